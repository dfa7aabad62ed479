#include "compiler/spirv/codegen_spirv.hpp"
#include "GLSL.std.450.h"
#include "spirv.hpp"

namespace fxlang {

namespace {

struct simple_intrinsic {
    uint32_t id;
    uint32_t instruction;
    bool extended; // a GLSL.std.450 instruction, else a core opcode
};

// Intrinsics that are one instruction over the arguments in order.
constexpr simple_intrinsic simple_intrinsics[] = {
    {0, GLSLstd450SAbs, true},         {1, GLSLstd450FAbs, true},
    {3, spv::OpAll, false},            {5, spv::OpAny, false},
    {6, GLSLstd450Asin, true},         {7, GLSLstd450Acos, true},
    {8, GLSLstd450Atan, true},         {9, GLSLstd450Atan2, true},
    {10, GLSLstd450Sin, true},         {11, GLSLstd450Sinh, true},
    {12, GLSLstd450Cos, true},         {13, GLSLstd450Cosh, true},
    {14, GLSLstd450Tan, true},         {15, GLSLstd450Tanh, true},
    {17, spv::OpBitcast, false},       {18, spv::OpBitcast, false},
    {19, spv::OpBitcast, false},       {20, spv::OpBitcast, false},
    {23, GLSLstd450FindILsb, true},    {24, GLSLstd450FindSMsb, true},
    {25, GLSLstd450FindUMsb, true},    {26, spv::OpBitCount, false},
    {27, spv::OpBitReverse, false},    {28, GLSLstd450Ceil, true},
    {29, GLSLstd450Floor, true},       {30, GLSLstd450SClamp, true},
    {31, GLSLstd450UClamp, true},      {32, GLSLstd450FClamp, true},
    {34, GLSLstd450Fma, true},         {36, GLSLstd450Pow, true},
    {37, GLSLstd450Exp, true},         {38, GLSLstd450Exp2, true},
    {39, GLSLstd450Log, true},         {40, GLSLstd450Log2, true},
    {42, GLSLstd450SSign, true},       {43, GLSLstd450FSign, true},
    {44, GLSLstd450Sqrt, true},        {45, GLSLstd450InverseSqrt, true},
    {46, GLSLstd450FMix, true},        {47, GLSLstd450Step, true},
    {49, GLSLstd450Fract, true},       {50, GLSLstd450Ldexp, true},
    {51, GLSLstd450Modf, true},        {52, GLSLstd450Frexp, true},
    {53, GLSLstd450Trunc, true},       {54, GLSLstd450Round, true},
    {55, GLSLstd450SMin, true},        {56, GLSLstd450FMin, true},
    {57, GLSLstd450SMax, true},        {58, GLSLstd450FMax, true},
    {59, GLSLstd450Degrees, true},     {60, GLSLstd450Radians, true},
    {61, spv::OpDPdx, false},          {64, spv::OpDPdy, false},
    {67, spv::OpFwidth, false},        {62, spv::OpDPdxCoarse, false},
    {63, spv::OpDPdxFine, false},      {65, spv::OpDPdyCoarse, false},
    {66, spv::OpDPdyFine, false},      {69, spv::OpDot, false},
    {70, GLSLstd450Cross, true},       {71, GLSLstd450Length, true},
    {72, GLSLstd450Distance, true},    {73, GLSLstd450Normalize, true},
    {74, spv::OpTranspose, false},     {75, GLSLstd450Determinant, true},
    {76, GLSLstd450Reflect, true},     {77, GLSLstd450Refract, true},
    {78, GLSLstd450FaceForward, true}, {86, spv::OpIsInf, false},
    {87, spv::OpIsNan, false},
};

struct atomic_intrinsic {
    uint32_t opcode;
    bool on_storage; // else on groupshared memory
};

// Ids 142 to 161 in order.
constexpr atomic_intrinsic atomic_intrinsics[] = {
    {spv::OpAtomicIAdd, false},     {spv::OpAtomicIAdd, true},     {spv::OpAtomicAnd, false},
    {spv::OpAtomicAnd, true},       {spv::OpAtomicOr, false},      {spv::OpAtomicOr, true},
    {spv::OpAtomicXor, false},      {spv::OpAtomicXor, true},      {spv::OpAtomicSMin, false},
    {spv::OpAtomicUMin, false},     {spv::OpAtomicSMin, true},     {spv::OpAtomicUMin, true},
    {spv::OpAtomicSMax, false},     {spv::OpAtomicUMax, false},    {spv::OpAtomicSMax, true},
    {spv::OpAtomicUMax, true},      {spv::OpAtomicExchange, false}, {spv::OpAtomicExchange, true},
    {spv::OpAtomicCompareExchange, false}, {spv::OpAtomicCompareExchange, true},
};

constexpr uint32_t scope_device = spv::ScopeDevice;
constexpr uint32_t scope_workgroup = spv::ScopeWorkgroup;
constexpr uint32_t semantics_workgroup = 0x108; // AcquireRelease | WorkgroupMemory
constexpr uint32_t semantics_all = 0x948;       // AcquireRelease | Uniform | Workgroup | Image memory

fx_type with_rows(fx_type type, uint32_t rows) {
    type.rows = rows;
    type.cols = 1;
    type.qualifiers = 0;
    return type;
}

bool integer_base(const fx_type &type) { return type.base >= fx_type::t_bool && type.base <= fx_type::t_uint; }

} // namespace

uint32_t codegen_spirv::extended(uint32_t result_type, uint32_t instruction, std::initializer_list<uint32_t> operands) {
    spirv_instruction &ext = add_block_instruction(spv::OpExtInst, result_type);
    ext.add_word(glsl_import).add_word(instruction);
    for (uint32_t operand : operands)
        ext.add_word(operand);
    return ext.result;
}

uint32_t codegen_spirv::texture_result(const fx_type &result_type, uint32_t value) {
    if (result_type.rows != 1)
        return value;
    return add_block_instruction(spv::OpCompositeExtract, lower_type(result_type)).add_word(value).add_word(0).result;
}

uint32_t codegen_spirv::offset_coordinates(const fx_expression &sampler, uint32_t coordinates,
                                           const fx_expression &offset, uint32_t level) {
    // Vulkan takes run-time offsets in gathers only, so a computed offset moves the
    // coordinates instead, by offset / size of the given level (the base level for
    // implicit and gradient sampling).
    const uint32_t components = offset.type.rows;
    const fx_type int_type = with_rows(make_type(fx_type::t_int), components);
    const fx_type float_type = with_rows(make_type(fx_type::t_float), components);
    const uint32_t image = add_block_instruction(spv::OpImage, lower_image_type(sampler.type, spv::ImageFormatUnknown))
                               .add_word(sampler.base)
                               .result;
    const uint32_t size =
        add_block_instruction(spv::OpImageQuerySizeLod, lower_type(int_type)).add_word(image).add_word(level).result;
    const uint32_t float_size = add_block_instruction(spv::OpConvertSToF, lower_type(float_type)).add_word(size).result;
    const uint32_t float_offset = add_block_instruction(spv::OpConvertSToF, lower_type(float_type))
                                      .add_word(offset.base)
                                      .result;
    const uint32_t step =
        add_block_instruction(spv::OpFDiv, lower_type(float_type)).add_word(float_offset).add_word(float_size).result;
    return add_block_instruction(spv::OpFAdd, lower_type(float_type)).add_word(coordinates).add_word(step).result;
}

uint32_t codegen_spirv::sample(const fx_type &result_type, const fx_expression &sampler, uint32_t opcode,
                               uint32_t coordinates, uint32_t mask, std::vector<uint32_t> operands,
                               const fx_expression *offset, uint32_t level) {
    if (offset != nullptr && offset->is_constant) {
        mask |= spv::ImageOperandsConstOffsetMask;
        operands.push_back(offset->base);
    } else if (offset != nullptr) {
        coordinates = offset_coordinates(sampler, coordinates, *offset, level);
    }
    spirv_instruction &instruction = add_block_instruction(opcode, lower_type(with_rows(result_type, 4)));
    instruction.add_word(sampler.base).add_word(coordinates);
    if (mask != spv::ImageOperandsMaskNone) {
        instruction.add_word(mask);
        for (uint32_t operand : operands)
            instruction.add_word(operand);
    }
    return texture_result(result_type, instruction.result);
}

uint32_t codegen_spirv::call_texture_intrinsic(uint32_t id, const fx_type &result_type,
                                               const std::vector<fx_expression> &args) {
    const auto offset_arg = [&](size_t index) { return args.size() > index ? &args[index] : nullptr; };
    const uint32_t lod_zero = make_int_constant(0);

    if (id >= 88 && id <= 93) {
        // The level of detail comes from derivatives, which only pixel shaders have; other
        // stages sample level 0 with this constant.
        explicit_level_zero = make_float_constant(0.0f);
        return sample(result_type, args[0], spv::OpImageSampleImplicitLod, args[1].base, spv::ImageOperandsMaskNone,
                      {}, (id - 88) % 2 ? offset_arg(2) : nullptr, lod_zero);
    }
    if (id >= 94 && id <= 99) {
        return sample(result_type, args[0], spv::OpImageSampleExplicitLod, args[1].base, spv::ImageOperandsGradMask,
                      {args[2].base, args[3].base}, (id - 94) % 2 ? offset_arg(4) : nullptr, lod_zero);
    }
    if (id >= 100 && id <= 105) {
        const uint32_t dimension = (id - 100) / 2 + 1;
        const uint32_t float_id = lower_type(make_type(fx_type::t_float));
        uint32_t coordinates = 0;
        if (dimension == 1) {
            coordinates = add_block_instruction(spv::OpCompositeExtract, float_id).add_word(args[1].base).add_word(0).result;
        } else {
            spirv_instruction &shuffle =
                add_block_instruction(spv::OpVectorShuffle, lower_type(make_type(fx_type::t_float, dimension)));
            shuffle.add_word(args[1].base).add_word(args[1].base);
            for (uint32_t i = 0; i < dimension; ++i)
                shuffle.add_word(i);
            coordinates = shuffle.result;
        }
        const uint32_t level = add_block_instruction(spv::OpCompositeExtract, float_id).add_word(args[1].base).add_word(3).result;
        const fx_expression *offset = (id - 100) % 2 ? offset_arg(2) : nullptr;
        uint32_t size_level = lod_zero;
        if (offset != nullptr && !offset->is_constant)
            size_level = add_block_instruction(spv::OpConvertFToS, lower_type(make_type(fx_type::t_int)))
                             .add_word(level)
                             .result;
        return sample(result_type, args[0], spv::OpImageSampleExplicitLod, coordinates, spv::ImageOperandsLodMask,
                      {level}, offset, size_level);
    }
    if (id >= 106 && id <= 114) {
        const uint32_t form = (id - 106) % 3;
        const fx_type vector_type = with_rows(result_type, 4);
        if (form == 2) {
            const uint32_t read = add_block_instruction(spv::OpImageRead, lower_type(vector_type))
                                      .add_word(args[0].base)
                                      .add_word(args[1].base)
                                      .result;
            return texture_result(result_type, read);
        }
        const uint32_t image = add_block_instruction(spv::OpImage, lower_image_type(args[0].type, spv::ImageFormatUnknown))
                                   .add_word(args[0].base)
                                   .result;
        spirv_instruction &fetch = add_block_instruction(spv::OpImageFetch, lower_type(vector_type));
        fetch.add_word(image).add_word(args[1].base);
        if (form == 1)
            fetch.add_word(spv::ImageOperandsLodMask).add_word(args[2].base);
        return texture_result(result_type, fetch.result);
    }
    if (id >= 115 && id <= 126) {
        const uint32_t component = make_uint_constant((id - 115) / 3);
        const uint32_t form = (id - 115) % 3;
        const auto gather = [&](uint32_t mask, uint32_t operand) {
            spirv_instruction &instruction = add_block_instruction(spv::OpImageGather, lower_type(result_type));
            instruction.add_word(args[0].base).add_word(args[1].base).add_word(component);
            if (mask != spv::ImageOperandsMaskNone)
                instruction.add_word(mask).add_word(operand);
            return instruction.result;
        };
        if (form == 0)
            return gather(spv::ImageOperandsMaskNone, 0);
        if (form == 1) {
            if (args[2].is_constant)
                return gather(spv::ImageOperandsConstOffsetMask, args[2].base);
            return gather(spv::ImageOperandsOffsetMask, args[2].base);
        }
        bool all_constant = true;
        for (size_t i = 2; i < 6; ++i)
            all_constant = all_constant && args[i].is_constant;
        if (all_constant) {
            fx_type array_type = make_type(fx_type::t_int, 2);
            array_type.array_length = 4;
            spirv_instruction &offsets = add_instruction(type_section, spv::OpConstantComposite, lower_type(array_type));
            for (size_t i = 2; i < 6; ++i)
                offsets.add_word(args[i].base);
            return gather(spv::ImageOperandsConstOffsetsMask, offsets.result);
        }
        // ConstOffsets needs constants: gather once per offset and keep texel i of gather i.
        const uint32_t scalar = lower_type(make_type(result_type.base));
        spirv_instruction texels;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t mask = args[2 + i].is_constant ? uint32_t(spv::ImageOperandsConstOffsetMask)
                                                          : uint32_t(spv::ImageOperandsOffsetMask);
            const uint32_t value = gather(mask, args[2 + i].base);
            texels.add_word(add_block_instruction(spv::OpCompositeExtract, scalar).add_word(value).add_word(i).result);
        }
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(result_type));
        construct.operands = texels.operands;
        return construct.result;
    }
    if (id >= 127 && id <= 129) {
        uint32_t value = args[2].base;
        if (args[2].type.rows == 1) {
            spirv_instruction &spread = add_block_instruction(spv::OpCompositeConstruct, lower_type(with_rows(args[2].type, 4)));
            for (int i = 0; i < 4; ++i)
                spread.add_word(value);
            value = spread.result;
        }
        add_block_instruction(spv::OpImageWrite).add_word(args[0].base).add_word(args[1].base).add_word(value);
        return 0;
    }
    if (id >= 130 && id <= 138) {
        const uint32_t form = (id - 130) % 3;
        if (form == 2)
            return add_block_instruction(spv::OpImageQuerySize, lower_type(result_type)).add_word(args[0].base).result;
        const uint32_t image = add_block_instruction(spv::OpImage, lower_image_type(args[0].type, spv::ImageFormatUnknown))
                                   .add_word(args[0].base)
                                   .result;
        const uint32_t level = form == 1 ? args[1].base : make_uint_constant(0);
        return add_block_instruction(spv::OpImageQuerySizeLod, lower_type(result_type))
            .add_word(image)
            .add_word(level)
            .result;
    }
    return 0;
}

uint32_t codegen_spirv::call_atomic_intrinsic(uint32_t id, const fx_type &result_type,
                                              const std::vector<fx_expression> &args) {
    const atomic_intrinsic &entry = atomic_intrinsics[id - 142];
    const uint32_t opcode = entry.opcode;
    const bool storage_form = entry.on_storage;

    uint32_t pointer = args[0].base;
    size_t next = 1;
    if (storage_form) {
        pointer = add_block_instruction(spv::OpImageTexelPointer, lower_type(result_type, true, spv::StorageClassImage))
                      .add_word(args[0].base)
                      .add_word(args[1].base)
                      .add_word(make_uint_constant(0))
                      .result;
        next = 2;
    }
    spirv_instruction &atomic = add_block_instruction(opcode, lower_type(result_type));
    atomic.add_word(pointer).add_word(make_uint_constant(scope_device)).add_word(make_uint_constant(0));
    if (opcode == spv::OpAtomicCompareExchange) {
        atomic.add_word(make_uint_constant(0)).add_word(args[next + 1].base).add_word(args[next].base);
    } else {
        atomic.add_word(args[next].base);
    }
    return atomic.result;
}

uint32_t codegen_spirv::call_intrinsic(const source_position &position, uint32_t id, const fx_type &result_type,
                                       const std::vector<fx_expression> &args) {
    add_line(position);
    const uint32_t type = lower_type(result_type);

    for (const simple_intrinsic &entry : simple_intrinsics) {
        if (entry.id != id)
            continue;
        const bool derivative = id >= 61 && id <= 67;
        const uint32_t zero = derivative ? make_filled_constant(result_type, 0) : 0;
        spirv_instruction &instruction = add_block_instruction(entry.extended ? uint32_t(spv::OpExtInst) : entry.instruction, type);
        if (entry.extended)
            instruction.add_word(glsl_import).add_word(entry.instruction);
        for (const fx_expression &argument : args)
            instruction.add_word(argument.base);
        // Only pixel shaders have neighbours to take a derivative over.
        if (derivative)
            zero_outside_pixel_shaders.emplace(instruction.result, zero);
        return instruction.result;
    }

    if (id >= 81 && id <= 85 && integer_base(result_type))
        return multiply_integer_matrix(id, result_type, args);
    switch (id) {
    case 2:
    case 4:
        return args[0].base;
    case 16: {
        const uint32_t argument_type = lower_type(args[0].type);
        const uint32_t sine = extended(argument_type, GLSLstd450Sin, {args[0].base});
        const uint32_t cosine = extended(argument_type, GLSLstd450Cos, {args[0].base});
        add_block_instruction(spv::OpStore).add_word(args[1].base).add_word(sine);
        add_block_instruction(spv::OpStore).add_word(args[2].base).add_word(cosine);
        return 0;
    }
    case 21:
    case 22:
        return convert_halves(result_type, args[0], id == 21);
    case 33:
        return extended(type, GLSLstd450FClamp,
                        {args[0].base, make_filled_constant(args[0].type, 0), make_filled_constant(args[0].type, 1)});
    case 35:
        return add_block_instruction(spv::OpFDiv, type)
            .add_word(make_filled_constant(args[0].type, 1))
            .add_word(args[0].base)
            .result;
    case 41: {
        const uint32_t log2 = extended(type, GLSLstd450Log2, {args[0].base});
        constant_value log2_of_10;
        for (uint32_t i = 0; i < args[0].type.rows * args[0].type.cols; ++i)
            log2_of_10.slots[i].as_uint = 0x40549A78;
        return add_block_instruction(spv::OpFDiv, type)
            .add_word(log2)
            .add_word(add_constant(args[0].type, log2_of_10, false))
            .result;
    }
    case 48:
        return extended(lower_type(args[2].type), GLSLstd450SmoothStep, {args[0].base, args[1].base, args[2].base});
    case 68:
        return add_block_instruction(spv::OpFMul, type).add_word(args[0].base).add_word(args[1].base).result;
    case 79:
    case 80:
        return multiply_vector_scalar(result_type, id == 79 ? args[1] : args[0], id == 79 ? args[0] : args[1]);
    case 81:
    case 82: {
        const fx_expression &matrix = id == 81 ? args[1] : args[0];
        const fx_expression &scalar = id == 81 ? args[0] : args[1];
        return add_block_instruction(spv::OpMatrixTimesScalar, type).add_word(matrix.base).add_word(scalar.base).result;
    }
    case 83:
        return add_block_instruction(spv::OpMatrixTimesVector, type).add_word(args[1].base).add_word(args[0].base).result;
    case 84:
        return add_block_instruction(spv::OpVectorTimesMatrix, type).add_word(args[1].base).add_word(args[0].base).result;
    case 85:
        return add_block_instruction(spv::OpMatrixTimesMatrix, type).add_word(args[1].base).add_word(args[0].base).result;
    case 139:
        add_block_instruction(spv::OpControlBarrier)
            .add_word(make_uint_constant(scope_workgroup))
            .add_word(make_uint_constant(scope_workgroup))
            .add_word(make_uint_constant(semantics_workgroup));
        return 0;
    case 140:
        add_block_instruction(spv::OpMemoryBarrier)
            .add_word(make_uint_constant(scope_device))
            .add_word(make_uint_constant(semantics_all));
        return 0;
    case 141:
        add_block_instruction(spv::OpMemoryBarrier)
            .add_word(make_uint_constant(scope_workgroup))
            .add_word(make_uint_constant(semantics_workgroup));
        return 0;
    default:
        break;
    }
    if (id >= 88 && id <= 138)
        return call_texture_intrinsic(id, result_type, args);
    if (id >= 142 && id <= 161)
        return call_atomic_intrinsic(id, result_type, args);
    return 0;
}

uint32_t codegen_spirv::multiply_vector_scalar(const fx_type &result_type, const fx_expression &vector,
                                               const fx_expression &scalar) {
    const uint32_t type = lower_type(result_type);
    if (!integer_base(result_type))
        return add_block_instruction(spv::OpVectorTimesScalar, type).add_word(vector.base).add_word(scalar.base).result;
    // OpVectorTimesScalar is for floats only: spread the integer and multiply per component.
    spirv_instruction &spread = add_block_instruction(spv::OpCompositeConstruct, type);
    for (uint32_t i = 0; i < result_type.rows; ++i)
        spread.add_word(scalar.base);
    const uint32_t spread_id = spread.result;
    return add_block_instruction(spv::OpIMul, type).add_word(vector.base).add_word(spread_id).result;
}

uint32_t codegen_spirv::matrix_row(const fx_expression &matrix, uint32_t row) {
    return add_block_instruction(spv::OpCompositeExtract, lower_type(make_type(matrix.type.base, matrix.type.cols)))
        .add_word(matrix.base)
        .add_word(row)
        .result;
}

// The sum over k of vector[k] times row k of the matrix: a vector times a matrix, one
// matrix row at a time.
uint32_t codegen_spirv::vector_times_rows(uint32_t vector, const fx_type &vector_type, const fx_expression &matrix) {
    const fx_type row_type = make_type(matrix.type.base, matrix.type.cols);
    const fx_type scalar_type = make_type(vector_type.base);
    uint32_t sum = 0;
    for (uint32_t k = 0; k < vector_type.rows; ++k) {
        fx_expression row;
        row.make_rvalue(source_position{}, matrix_row(matrix, k), row_type);
        fx_expression scalar;
        scalar.make_rvalue(source_position{},
                           add_block_instruction(spv::OpCompositeExtract, lower_type(scalar_type))
                               .add_word(vector)
                               .add_word(k)
                               .result,
                           scalar_type);
        const uint32_t term = multiply_vector_scalar(row_type, row, scalar);
        sum = k == 0 ? term : add_block_instruction(spv::OpIAdd, lower_type(row_type)).add_word(sum).add_word(term).result;
    }
    return sum;
}

// The matrix instructions take float matrices only; integer matrices are arrays of rows
// and are multiplied component by component.
uint32_t codegen_spirv::multiply_integer_matrix(uint32_t id, const fx_type &result_type,
                                                const std::vector<fx_expression> &args) {
    const uint32_t type = lower_type(result_type);
    if (id == 83)
        return vector_times_rows(args[0].base, args[0].type, args[1]);

    const fx_expression &matrix = id == 81 ? args[1] : args[0];
    const fx_type row_type = make_type(matrix.type.base, matrix.type.cols);
    const uint32_t scalar_type = lower_type(make_type(result_type.base));
    std::vector<uint32_t> results;
    for (uint32_t r = 0; r < matrix.type.rows; ++r) {
        if (id == 85) {
            results.push_back(vector_times_rows(matrix_row(matrix, r), row_type, args[1]));
        } else if (id == 84) {
            const uint32_t row = matrix_row(matrix, r);
            const uint32_t product =
                add_block_instruction(spv::OpIMul, lower_type(row_type)).add_word(row).add_word(args[1].base).result;
            uint32_t sum = 0;
            for (uint32_t c = 0; c < row_type.rows; ++c) {
                const uint32_t component =
                    add_block_instruction(spv::OpCompositeExtract, scalar_type).add_word(product).add_word(c).result;
                sum = c == 0 ? component
                             : add_block_instruction(spv::OpIAdd, scalar_type).add_word(sum).add_word(component).result;
            }
            results.push_back(sum);
        } else {
            fx_expression row;
            row.make_rvalue(source_position{}, matrix_row(matrix, r), row_type);
            results.push_back(multiply_vector_scalar(row_type, row, id == 81 ? args[0] : args[1]));
        }
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, type);
    construct.operands = results;
    return construct.result;
}

uint32_t codegen_spirv::convert_halves(const fx_type &result_type, const fx_expression &argument, bool to_float) {
    const uint32_t float_id = lower_type(make_type(fx_type::t_float));
    const uint32_t uint_id = lower_type(make_type(fx_type::t_uint));
    const uint32_t float2_id = lower_type(make_type(fx_type::t_float, 2));
    std::vector<uint32_t> results;
    for (uint32_t i = 0; i < argument.type.rows; ++i) {
        uint32_t component = argument.base;
        if (argument.type.rows >= 2) {
            component = add_block_instruction(spv::OpCompositeExtract, to_float ? uint_id : float_id)
                            .add_word(argument.base)
                            .add_word(i)
                            .result;
        }
        if (to_float) {
            const uint32_t pair = extended(float2_id, GLSLstd450UnpackHalf2x16, {component});
            results.push_back(add_block_instruction(spv::OpCompositeExtract, float_id).add_word(pair).add_word(0).result);
        } else {
            const uint32_t pair = add_block_instruction(spv::OpCompositeConstruct, float2_id)
                                      .add_word(component)
                                      .add_word(make_float_constant(0.0f))
                                      .result;
            results.push_back(extended(uint_id, GLSLstd450PackHalf2x16, {pair}));
        }
    }
    if (result_type.rows == 1)
        return results.front();
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(result_type));
    construct.operands = results;
    return construct.result;
}

} // namespace fxlang
