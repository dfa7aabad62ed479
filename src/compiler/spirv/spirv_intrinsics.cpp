/*
 * Emits the SPIR-V for calls to the language's built-in functions. call_intrinsic is the entry: it
 * first looks for a one-instruction mapping in a table, then sends integer matrix products to
 * their own code, then tries a switch of special cases, and last the texture and atomic tables.
 * The helpers append instructions to the current block and return the id of the result, or 0 where
 * a call has no value. Those two last tables are indexed directly by intrinsic id, so their rows
 * must keep the order of the enum, which static assertions check. Arguments arrive as already
 * emitted ids, in the order of the shader's call.
 */
#include "compiler/spirv/codegen_spirv.hpp"
#include "GLSL.std.450.h"
#include "spirv.hpp"

namespace fxlang {

namespace {

// One row is enough for an intrinsic whose arguments need no reordering, conversion or extra
// operand.
struct simple_intrinsic {
    intrinsic id;
    // Read together with extended: the two instruction sets number their instructions
    // independently, so the same number means something else in the other.
    uint32_t instruction;
    bool extended; // a GLSL.std.450 instruction, else a core opcode
};

// Intrinsics that are one instruction over the arguments in order.
constexpr simple_intrinsic simple_intrinsics[] = {
    {intrinsic::abs_int, GLSLstd450SAbs, true},
    {intrinsic::abs_float, GLSLstd450FAbs, true},
    {intrinsic::all_vector, spv::OpAll, false},
    {intrinsic::any_vector, spv::OpAny, false},
    {intrinsic::asin, GLSLstd450Asin, true},
    {intrinsic::acos, GLSLstd450Acos, true},
    {intrinsic::atan, GLSLstd450Atan, true},
    {intrinsic::atan2, GLSLstd450Atan2, true},
    {intrinsic::sin, GLSLstd450Sin, true},
    {intrinsic::sinh, GLSLstd450Sinh, true},
    {intrinsic::cos, GLSLstd450Cos, true},
    {intrinsic::cosh, GLSLstd450Cosh, true},
    {intrinsic::tan, GLSLstd450Tan, true},
    {intrinsic::tanh, GLSLstd450Tanh, true},
    {intrinsic::asint, spv::OpBitcast, false},
    {intrinsic::asuint, spv::OpBitcast, false},
    {intrinsic::asfloat_int, spv::OpBitcast, false},
    {intrinsic::asfloat_uint, spv::OpBitcast, false},
    {intrinsic::firstbitlow, GLSLstd450FindILsb, true},
    {intrinsic::firstbithigh_int, GLSLstd450FindSMsb, true},
    {intrinsic::firstbithigh_uint, GLSLstd450FindUMsb, true},
    {intrinsic::countbits, spv::OpBitCount, false},
    {intrinsic::reversebits, spv::OpBitReverse, false},
    {intrinsic::ceil, GLSLstd450Ceil, true},
    {intrinsic::floor, GLSLstd450Floor, true},
    {intrinsic::clamp_int, GLSLstd450SClamp, true},
    {intrinsic::clamp_uint, GLSLstd450UClamp, true},
    {intrinsic::clamp_float, GLSLstd450FClamp, true},
    {intrinsic::mad, GLSLstd450Fma, true},
    {intrinsic::pow, GLSLstd450Pow, true},
    {intrinsic::exp, GLSLstd450Exp, true},
    {intrinsic::exp2, GLSLstd450Exp2, true},
    {intrinsic::log, GLSLstd450Log, true},
    {intrinsic::log2, GLSLstd450Log2, true},
    {intrinsic::sign_int, GLSLstd450SSign, true},
    {intrinsic::sign_float, GLSLstd450FSign, true},
    {intrinsic::sqrt, GLSLstd450Sqrt, true},
    {intrinsic::rsqrt, GLSLstd450InverseSqrt, true},
    {intrinsic::lerp, GLSLstd450FMix, true},
    {intrinsic::step, GLSLstd450Step, true},
    {intrinsic::frac, GLSLstd450Fract, true},
    {intrinsic::ldexp, GLSLstd450Ldexp, true},
    {intrinsic::modf, GLSLstd450Modf, true},
    {intrinsic::frexp, GLSLstd450Frexp, true},
    {intrinsic::trunc, GLSLstd450Trunc, true},
    {intrinsic::round, GLSLstd450Round, true},
    {intrinsic::min_int, GLSLstd450SMin, true},
    {intrinsic::min_float, GLSLstd450FMin, true},
    {intrinsic::max_int, GLSLstd450SMax, true},
    {intrinsic::max_float, GLSLstd450FMax, true},
    {intrinsic::degrees, GLSLstd450Degrees, true},
    {intrinsic::radians, GLSLstd450Radians, true},
    {intrinsic::ddx, spv::OpDPdx, false},
    {intrinsic::ddy, spv::OpDPdy, false},
    {intrinsic::fwidth, spv::OpFwidth, false},
    {intrinsic::ddx_coarse, spv::OpDPdxCoarse, false},
    {intrinsic::ddx_fine, spv::OpDPdxFine, false},
    {intrinsic::ddy_coarse, spv::OpDPdyCoarse, false},
    {intrinsic::ddy_fine, spv::OpDPdyFine, false},
    {intrinsic::dot_vector, spv::OpDot, false},
    {intrinsic::cross, GLSLstd450Cross, true},
    {intrinsic::length, GLSLstd450Length, true},
    {intrinsic::distance, GLSLstd450Distance, true},
    {intrinsic::normalize, GLSLstd450Normalize, true},
    {intrinsic::transpose, spv::OpTranspose, false},
    {intrinsic::determinant, GLSLstd450Determinant, true},
    {intrinsic::reflect, GLSLstd450Reflect, true},
    {intrinsic::refract, GLSLstd450Refract, true},
    {intrinsic::faceforward, GLSLstd450FaceForward, true},
    {intrinsic::isinf, spv::OpIsInf, false},
    {intrinsic::isnan, spv::OpIsNan, false},
};

// Describes an atomic by its opcode and by where it works. The arithmetic is the same in both
// places, only the way to the pointer differs.
struct atomic_intrinsic {
    intrinsic id;
    uint32_t opcode;
    // Also sets the argument layout: a storage object is followed by coordinates and then the
    // operands, groupshared memory by the operands directly.
    bool on_storage; // else on groupshared memory
};

// Signed and unsigned minimum and maximum need separate opcodes, while add, the bitwise operations
// and exchange work on the bits alike. A new row goes where its id stands in the enum, or the
// assertion below fails.
constexpr atomic_intrinsic atomic_intrinsics[] = {
    {intrinsic::atomicAdd, spv::OpAtomicIAdd, false},
    {intrinsic::atomicAdd_storage, spv::OpAtomicIAdd, true},
    {intrinsic::atomicAnd, spv::OpAtomicAnd, false},
    {intrinsic::atomicAnd_storage, spv::OpAtomicAnd, true},
    {intrinsic::atomicOr, spv::OpAtomicOr, false},
    {intrinsic::atomicOr_storage, spv::OpAtomicOr, true},
    {intrinsic::atomicXor, spv::OpAtomicXor, false},
    {intrinsic::atomicXor_storage, spv::OpAtomicXor, true},
    {intrinsic::atomicMin_int, spv::OpAtomicSMin, false},
    {intrinsic::atomicMin_uint, spv::OpAtomicUMin, false},
    {intrinsic::atomicMin_int_storage, spv::OpAtomicSMin, true},
    {intrinsic::atomicMin_uint_storage, spv::OpAtomicUMin, true},
    {intrinsic::atomicMax_int, spv::OpAtomicSMax, false},
    {intrinsic::atomicMax_uint, spv::OpAtomicUMax, false},
    {intrinsic::atomicMax_int_storage, spv::OpAtomicSMax, true},
    {intrinsic::atomicMax_uint_storage, spv::OpAtomicUMax, true},
    {intrinsic::atomicExchange, spv::OpAtomicExchange, false},
    {intrinsic::atomicExchange_storage, spv::OpAtomicExchange, true},
    {intrinsic::atomicCompareExchange, spv::OpAtomicCompareExchange, false},
    {intrinsic::atomicCompareExchange_storage, spv::OpAtomicCompareExchange, true},
};

// Selects the branch of call_texture_intrinsic, and with it the meaning of the arguments after the
// first.
enum class texture_operation : uint8_t { sample, sample_grad, sample_lod, fetch, gather, store, size };

// What sets apart the forms of one texture operation.
enum class texture_form : uint8_t {
    // No offset for sampling and gathering; a sampler's texture without a level argument for
    // fetching and sizing.
    plain,
    offset,  // sampling or gathering with one texel offset
    offsets, // gathering with an offset per texel
    level,   // fetching from or sizing a sampler's texture at a mip level
    storage, // fetching from or sizing a storage object
};

// Splits a texture intrinsic into independent traits, so that call_texture_intrinsic can branch on
// these instead of on every id.
struct texture_intrinsic {
    intrinsic id;
    texture_operation operation;
    texture_form form;
    // Read when sampling at an explicit level, where the coordinates share a vector with the level
    // and have to be cut out.
    uint32_t dimensions;
    uint32_t component; // that a gather takes: 0 red to 3 alpha
};

// The rows follow the enum without a gap, as row_of turns an id straight into an index.
constexpr texture_intrinsic texture_intrinsics[] = {
    {intrinsic::tex1D, texture_operation::sample, texture_form::plain, 1, 0},
    {intrinsic::tex1D_offset, texture_operation::sample, texture_form::offset, 1, 0},
    {intrinsic::tex2D, texture_operation::sample, texture_form::plain, 2, 0},
    {intrinsic::tex2D_offset, texture_operation::sample, texture_form::offset, 2, 0},
    {intrinsic::tex3D, texture_operation::sample, texture_form::plain, 3, 0},
    {intrinsic::tex3D_offset, texture_operation::sample, texture_form::offset, 3, 0},
    {intrinsic::tex1Dgrad, texture_operation::sample_grad, texture_form::plain, 1, 0},
    {intrinsic::tex1Dgrad_offset, texture_operation::sample_grad, texture_form::offset, 1, 0},
    {intrinsic::tex2Dgrad, texture_operation::sample_grad, texture_form::plain, 2, 0},
    {intrinsic::tex2Dgrad_offset, texture_operation::sample_grad, texture_form::offset, 2, 0},
    {intrinsic::tex3Dgrad, texture_operation::sample_grad, texture_form::plain, 3, 0},
    {intrinsic::tex3Dgrad_offset, texture_operation::sample_grad, texture_form::offset, 3, 0},
    {intrinsic::tex1Dlod, texture_operation::sample_lod, texture_form::plain, 1, 0},
    {intrinsic::tex1Dlod_offset, texture_operation::sample_lod, texture_form::offset, 1, 0},
    {intrinsic::tex2Dlod, texture_operation::sample_lod, texture_form::plain, 2, 0},
    {intrinsic::tex2Dlod_offset, texture_operation::sample_lod, texture_form::offset, 2, 0},
    {intrinsic::tex3Dlod, texture_operation::sample_lod, texture_form::plain, 3, 0},
    {intrinsic::tex3Dlod_offset, texture_operation::sample_lod, texture_form::offset, 3, 0},
    {intrinsic::tex1Dfetch, texture_operation::fetch, texture_form::plain, 1, 0},
    {intrinsic::tex1Dfetch_level, texture_operation::fetch, texture_form::level, 1, 0},
    {intrinsic::tex1Dfetch_storage, texture_operation::fetch, texture_form::storage, 1, 0},
    {intrinsic::tex2Dfetch, texture_operation::fetch, texture_form::plain, 2, 0},
    {intrinsic::tex2Dfetch_level, texture_operation::fetch, texture_form::level, 2, 0},
    {intrinsic::tex2Dfetch_storage, texture_operation::fetch, texture_form::storage, 2, 0},
    {intrinsic::tex3Dfetch, texture_operation::fetch, texture_form::plain, 3, 0},
    {intrinsic::tex3Dfetch_level, texture_operation::fetch, texture_form::level, 3, 0},
    {intrinsic::tex3Dfetch_storage, texture_operation::fetch, texture_form::storage, 3, 0},
    {intrinsic::tex2DgatherR, texture_operation::gather, texture_form::plain, 2, 0},
    {intrinsic::tex2DgatherR_offset, texture_operation::gather, texture_form::offset, 2, 0},
    {intrinsic::tex2DgatherR_offsets, texture_operation::gather, texture_form::offsets, 2, 0},
    {intrinsic::tex2DgatherG, texture_operation::gather, texture_form::plain, 2, 1},
    {intrinsic::tex2DgatherG_offset, texture_operation::gather, texture_form::offset, 2, 1},
    {intrinsic::tex2DgatherG_offsets, texture_operation::gather, texture_form::offsets, 2, 1},
    {intrinsic::tex2DgatherB, texture_operation::gather, texture_form::plain, 2, 2},
    {intrinsic::tex2DgatherB_offset, texture_operation::gather, texture_form::offset, 2, 2},
    {intrinsic::tex2DgatherB_offsets, texture_operation::gather, texture_form::offsets, 2, 2},
    {intrinsic::tex2DgatherA, texture_operation::gather, texture_form::plain, 2, 3},
    {intrinsic::tex2DgatherA_offset, texture_operation::gather, texture_form::offset, 2, 3},
    {intrinsic::tex2DgatherA_offsets, texture_operation::gather, texture_form::offsets, 2, 3},
    {intrinsic::tex1Dstore, texture_operation::store, texture_form::storage, 1, 0},
    {intrinsic::tex2Dstore, texture_operation::store, texture_form::storage, 2, 0},
    {intrinsic::tex3Dstore, texture_operation::store, texture_form::storage, 3, 0},
    {intrinsic::tex1Dsize, texture_operation::size, texture_form::plain, 1, 0},
    {intrinsic::tex1Dsize_level, texture_operation::size, texture_form::level, 1, 0},
    {intrinsic::tex1Dsize_storage, texture_operation::size, texture_form::storage, 1, 0},
    {intrinsic::tex2Dsize, texture_operation::size, texture_form::plain, 2, 0},
    {intrinsic::tex2Dsize_level, texture_operation::size, texture_form::level, 2, 0},
    {intrinsic::tex2Dsize_storage, texture_operation::size, texture_form::storage, 2, 0},
    {intrinsic::tex3Dsize, texture_operation::size, texture_form::plain, 3, 0},
    {intrinsic::tex3Dsize_level, texture_operation::size, texture_form::level, 3, 0},
    {intrinsic::tex3Dsize_storage, texture_operation::size, texture_form::storage, 3, 0},
};

// The row of an intrinsic in a table whose rows follow the ids without a gap, so the id
// indexes it; null for an intrinsic outside the table.
template <typename Row, size_t count>
constexpr const Row *row_of(const Row (&rows)[count], intrinsic id)
{
    // With a first id of 100, id 102 gives index 2, while id 99 wraps to 0xFFFFFFFF and fails the
    // bound like an id past the end. One comparison covers both sides.
    const uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(rows[0].id); // wraps below the first
    return index < count ? &rows[index] : nullptr;
}

// True when the rows are first to last, one row per id in the ids' order.
template <typename Row, size_t count>
constexpr bool rows_follow_ids(const Row (&rows)[count], intrinsic first, intrinsic last)
{
    // Each row must be found at its own index, which rules out gaps, swaps and duplicates inside
    // the table.
    for (size_t k = 0; k < count; ++k)
        if (row_of(rows, rows[k].id) != &rows[k]) return false;
    // The loop cannot see rows missing at either end, so the outer ids are checked by name.
    return rows[0].id == first && rows[count - 1].id == last;
}

static_assert(rows_follow_ids(atomic_intrinsics, intrinsic::atomicAdd, intrinsic::atomicCompareExchange_storage),
              "atomic rows must follow the intrinsic ids");
static_assert(rows_follow_ids(texture_intrinsics, intrinsic::tex1D, intrinsic::tex3Dsize_storage),
              "texture rows must follow the intrinsic ids");

// A range over the enum: whatever id is placed from ddx to fwidth is treated as a derivative, so
// take care when adding ids there.
constexpr bool is_derivative(intrinsic id)
{
    return id >= intrinsic::ddx && id <= intrinsic::fwidth;
}

// The range from mul_scalar_matrix to mul_matrix_matrix has to hold just the matrix products,
// because call_intrinsic sends integer ones among them to multiply_integer_matrix.
constexpr bool is_matrix_product(intrinsic id)
{
    return id >= intrinsic::mul_scalar_matrix && id <= intrinsic::mul_matrix_matrix;
}

// SPIR-V takes scopes and memory semantics as ids of constants, not as literals, which is why
// these values go through make_uint_constant at each use.
constexpr uint32_t scope_device = spv::ScopeDevice;
constexpr uint32_t scope_workgroup = spv::ScopeWorkgroup;
// The bits add up as 0x8 for AcquireRelease and 0x100 for WorkgroupMemory.
constexpr uint32_t semantics_workgroup = 0x108; // AcquireRelease | WorkgroupMemory
// As above, plus 0x40 for UniformMemory and 0x800 for ImageMemory.
constexpr uint32_t semantics_all = 0x948;       // AcquireRelease | Uniform | Workgroup | Image memory

// Makes a vector type with the same base. The parameter is a copy, so the caller's type keeps its
// shape and its qualifiers.
fx_type with_rows(fx_type type, uint32_t rows)
{
    type.rows = rows;
    type.cols = 1;
    type.qualifiers = 0;
    return type;
}

// Decides between the integer and float forms of multiplication. Bool falls on the integer side.
bool integer_base(const fx_type &type)
{
    return type.base >= fx_type::t_bool && type.base <= fx_type::t_uint;
}

} // namespace

// Emits one GLSL.std.450 instruction. The operands start with the id of the imported set and the
// literal instruction number, a layout operand_is_id counts on for OpExtInst.
uint32_t codegen_spirv::extended(uint32_t result_type, uint32_t instruction, std::initializer_list<uint32_t> operands)
{
    spirv_instruction &ext = add_block_instruction(spv::OpExtInst, result_type);
    ext.add_word(glsl_import).add_word(instruction);
    for (uint32_t operand : operands) ext.add_word(operand);
    return ext.result;
}

uint32_t codegen_spirv::texture_result(const fx_type &result_type, uint32_t value)
{
    // Sampling, fetching and reading are emitted with four components. A scalar result takes the
    // first one, and any other type gets the vector as it is, so it is expected to have four.
    if (result_type.rows != 1) return value;
    return add_block_instruction(spv::OpCompositeExtract, lower_type(result_type)).add_word(value).add_word(0).result;
}

uint32_t codegen_spirv::offset_coordinates(const fx_expression &sampler, uint32_t coordinates,
                                           const fx_expression &offset, uint32_t level)
{
    // Vulkan takes run-time offsets in gathers only, so a computed offset moves the
    // coordinates instead, by offset / size of the given level (the base level for
    // implicit and gradient sampling).
    const uint32_t components = offset.type.rows;
    // The size query returns one integer per dimension, so the offset's component count serves for
    // the size as well.
    const fx_type int_type = with_rows(make_type(fx_type::t_int), components);
    const fx_type float_type = with_rows(make_type(fx_type::t_float), components);
    // The size query works on an image, so the image is first taken out of the combined sampler.
    const uint32_t image = add_block_instruction(spv::OpImage, lower_image_type(sampler.type, spv::ImageFormatUnknown))
                               .add_word(sampler.base)
                               .result;
    const uint32_t size =
        add_block_instruction(spv::OpImageQuerySizeLod, lower_type(int_type)).add_word(image).add_word(level).result;
    // Both size and offset are integers and must become floats before the division, which would
    // otherwise lose the fraction.
    const uint32_t float_size = add_block_instruction(spv::OpConvertSToF, lower_type(float_type)).add_word(size).result;
    const uint32_t float_offset =
        add_block_instruction(spv::OpConvertSToF, lower_type(float_type)).add_word(offset.base).result;
    // Texels become normalized coordinates: an offset of 1 on a level 256 texels wide moves the
    // coordinate by 1/256.
    const uint32_t step =
        add_block_instruction(spv::OpFDiv, lower_type(float_type)).add_word(float_offset).add_word(float_size).result;
    return add_block_instruction(spv::OpFAdd, lower_type(float_type)).add_word(coordinates).add_word(step).result;
}

// The common end of the sampling operations. The caller passes the image operands that it needs,
// and this adds the offset, emits the instruction and narrows the result.
uint32_t codegen_spirv::sample(const fx_type &result_type, const fx_expression &sampler, uint32_t opcode,
                               uint32_t coordinates, uint32_t mask, std::vector<uint32_t> operands,
                               const fx_expression *offset, uint32_t level)
{
    // Image operands must follow the order of their mask bits. ConstOffset has a higher bit than
    // Lod and Grad, so its id is added behind the ones the caller passed.
    if (offset != nullptr && offset->is_constant) {
        mask |= spv::ImageOperandsConstOffsetMask;
        operands.push_back(offset->base);
    } else if (offset != nullptr) {
        // This emits instructions of its own, so it has to happen before the sampling instruction
        // is added.
        coordinates = offset_coordinates(sampler, coordinates, *offset, level);
    }
    spirv_instruction &instruction = add_block_instruction(opcode, lower_type(with_rows(result_type, 4)));
    instruction.add_word(sampler.base).add_word(coordinates);
    // Without image operands the mask word is left out as well.
    if (mask != spv::ImageOperandsMaskNone) {
        instruction.add_word(mask);
        for (uint32_t operand : operands) instruction.add_word(operand);
    }
    return texture_result(result_type, instruction.result);
}

// Handles the intrinsics of the texture table. The id must have a row there, which call_intrinsic
// checks first. args[0] is the sampler or storage object, and args[1] the coordinates wherever
// there are any.
uint32_t codegen_spirv::call_texture_intrinsic(intrinsic id, const fx_type &result_type,
                                               const std::vector<fx_expression> &args)
{
    const texture_intrinsic &texture = *row_of(texture_intrinsics, id);
    const bool with_offset = texture.form == texture_form::offset;
    // Gives null when the argument is not there, which sample takes as no offset.
    const auto offset_arg = [&](size_t index) { return args.size() > index ? &args[index] : nullptr; };
    // The level whose size scales a run-time offset when the call names no level itself. It is an
    // integer because the size query wants one.
    const uint32_t lod_zero = make_int_constant(0);

    if (texture.operation == texture_operation::sample) {
        // The level of detail comes from derivatives, which only pixel shaders have; other
        // stages sample level 0 with this constant.
        explicit_level_zero = make_float_constant(0.0f);
        return sample(result_type, args[0], spv::OpImageSampleImplicitLod, args[1].base, spv::ImageOperandsMaskNone, {},
                      with_offset ? offset_arg(2) : nullptr, lod_zero);
    }
    if (texture.operation == texture_operation::sample_grad) {
        // The two gradients go in as x then y, the order of the Grad operand, and a possible
        // offset comes after them as the fifth argument.
        return sample(result_type, args[0], spv::OpImageSampleExplicitLod, args[1].base, spv::ImageOperandsGradMask,
                      {args[2].base, args[3].base}, with_offset ? offset_arg(4) : nullptr, lod_zero);
    }
    if (texture.operation == texture_operation::sample_lod) {
        // The second argument packs everything into one four-component vector: coordinates from
        // the front, the level in the last component. In 2D that is u, v, an unused component and
        // the level.
        const uint32_t dimension = texture.dimensions;
        const uint32_t float_id = lower_type(make_type(fx_type::t_float));
        uint32_t coordinates = 0;
        // In one dimension the coordinate is a scalar, which a shuffle cannot produce.
        if (dimension == 1) {
            coordinates =
                add_block_instruction(spv::OpCompositeExtract, float_id).add_word(args[1].base).add_word(0).result;
        } else {
            spirv_instruction &shuffle =
                add_block_instruction(spv::OpVectorShuffle, lower_type(make_type(fx_type::t_float, dimension)));
            shuffle.add_word(args[1].base).add_word(args[1].base);
            for (uint32_t i = 0; i < dimension; ++i) shuffle.add_word(i);
            coordinates = shuffle.result;
        }
        const uint32_t level =
            add_block_instruction(spv::OpCompositeExtract, float_id).add_word(args[1].base).add_word(3).result;
        const fx_expression *offset = with_offset ? offset_arg(2) : nullptr;
        // Only a run-time offset needs the size of the level, so the conversion is emitted only
        // then. It cuts off the fraction: sampling at level 2.7 scales the offset by the size of
        // level 2.
        uint32_t size_level = lod_zero;
        if (offset != nullptr && !offset->is_constant)
            size_level =
                add_block_instruction(spv::OpConvertFToS, lower_type(make_type(fx_type::t_int))).add_word(level).result;
        return sample(result_type, args[0], spv::OpImageSampleExplicitLod, coordinates, spv::ImageOperandsLodMask,
                      {level}, offset, size_level);
    }
    if (texture.operation == texture_operation::fetch) {
        const fx_type vector_type = with_rows(result_type, 4);
        // A storage object is read directly. It has no sampler to strip off and takes no level.
        if (texture.form == texture_form::storage) {
            const uint32_t read = add_block_instruction(spv::OpImageRead, lower_type(vector_type))
                                      .add_word(args[0].base)
                                      .add_word(args[1].base)
                                      .result;
            return texture_result(result_type, read);
        }
        // OpImageFetch takes an image, not a combined sampler, so the image is extracted first.
        const uint32_t image =
            add_block_instruction(spv::OpImage, lower_image_type(args[0].type, spv::ImageFormatUnknown))
                .add_word(args[0].base)
                .result;
        spirv_instruction &fetch = add_block_instruction(spv::OpImageFetch, lower_type(vector_type));
        fetch.add_word(image).add_word(args[1].base);
        // The level is an optional image operand: the mask announces it and the id follows.
        if (texture.form == texture_form::level) fetch.add_word(spv::ImageOperandsLodMask).add_word(args[2].base);
        return texture_result(result_type, fetch.result);
    }
    if (texture.operation == texture_operation::gather) {
        const uint32_t component = make_uint_constant(texture.component);
        // Emits one gather with at most one image operand. The result type is used as it is, since
        // a gather yields four texels of one component.
        const auto gather = [&](uint32_t mask, uint32_t operand) {
            spirv_instruction &instruction = add_block_instruction(spv::OpImageGather, lower_type(result_type));
            instruction.add_word(args[0].base).add_word(args[1].base).add_word(component);
            if (mask != spv::ImageOperandsMaskNone) instruction.add_word(mask).add_word(operand);
            return instruction.result;
        };
        if (texture.form == texture_form::plain) return gather(spv::ImageOperandsMaskNone, 0);
        // A gather accepts a run-time offset, so unlike sample it needs no detour through the
        // coordinates; just the mask differs.
        if (texture.form == texture_form::offset) {
            if (args[2].is_constant) return gather(spv::ImageOperandsConstOffsetMask, args[2].base);
            return gather(spv::ImageOperandsOffsetMask, args[2].base);
        }
        // The four offsets are the arguments at positions 2 to 5. One that is not constant is
        // enough to rule out the single gather.
        bool all_constant = true;
        for (size_t i = 2; i < 6; ++i) all_constant = all_constant && args[i].is_constant;
        if (all_constant) {
            // ConstOffsets takes a single operand: a constant array of four int2 offsets.
            fx_type array_type = make_type(fx_type::t_int, 2);
            array_type.array_length = 4;
            // Constants are declared at module level among the types, not in the block that uses
            // them.
            spirv_instruction &offsets =
                add_instruction(type_section, spv::OpConstantComposite, lower_type(array_type));
            for (size_t i = 2; i < 6; ++i) offsets.add_word(args[i].base);
            return gather(spv::ImageOperandsConstOffsetsMask, offsets.result);
        }
        // ConstOffsets needs constants: gather once per offset and keep texel i of gather i.
        const uint32_t scalar = lower_type(make_type(result_type.base));
        // Used as a list of words and never emitted itself.
        spirv_instruction texels;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t mask = args[2 + i].is_constant ? uint32_t(spv::ImageOperandsConstOffsetMask)
                                                          : uint32_t(spv::ImageOperandsOffsetMask);
            const uint32_t value = gather(mask, args[2 + i].base);
            // With the gathers named g0 to g3, the result is g0.x, g1.y, g2.z and g3.w, at the
            // cost of four gathers instead of one.
            texels.add_word(add_block_instruction(spv::OpCompositeExtract, scalar).add_word(value).add_word(i).result);
        }
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(result_type));
        construct.operands = texels.operands;
        return construct.result;
    }
    if (texture.operation == texture_operation::store) {
        uint32_t value = args[2].base;
        // A scalar is repeated in all four components, so 0.5 is written as 0.5, 0.5, 0.5, 0.5.
        if (args[2].type.rows == 1) {
            spirv_instruction &spread =
                add_block_instruction(spv::OpCompositeConstruct, lower_type(with_rows(args[2].type, 4)));
            for (int i = 0; i < 4; ++i) spread.add_word(value);
            value = spread.result;
        }
        // OpImageWrite has no result, hence the 0 returned to the caller.
        add_block_instruction(spv::OpImageWrite).add_word(args[0].base).add_word(args[1].base).add_word(value);
        return 0;
    }
    if (texture.operation == texture_operation::size) {
        // Storage objects are queried without a level, directly on the image.
        if (texture.form == texture_form::storage)
            return add_block_instruction(spv::OpImageQuerySize, lower_type(result_type)).add_word(args[0].base).result;
        const uint32_t image =
            add_block_instruction(spv::OpImage, lower_image_type(args[0].type, spv::ImageFormatUnknown))
                .add_word(args[0].base)
                .result;
        // Without a level argument the size is that of level 0.
        const uint32_t level = texture.form == texture_form::level ? args[1].base : make_uint_constant(0);
        return add_block_instruction(spv::OpImageQuerySizeLod, lower_type(result_type))
            .add_word(image)
            .add_word(level)
            .result;
    }
    return 0;
}

// Emits an atomic on groupshared memory or on a texel of a storage object. The id must have a row
// in the atomic table.
uint32_t codegen_spirv::call_atomic_intrinsic(intrinsic id, const fx_type &result_type,
                                              const std::vector<fx_expression> &args)
{
    const atomic_intrinsic &entry = *row_of(atomic_intrinsics, id);
    const uint32_t opcode = entry.opcode;
    const bool storage_form = entry.on_storage;

    uint32_t pointer = args[0].base;
    size_t next = 1;
    if (storage_form) {
        // Image atomics work through a pointer to one texel. The storage object itself is passed,
        // not a loaded value, and the last operand is the sample number, 0 for an image that is
        // not multisampled.
        pointer = add_block_instruction(spv::OpImageTexelPointer, lower_type(result_type, true, spv::StorageClassImage))
                      .add_word(args[0].base)
                      .add_word(args[1].base)
                      .add_word(make_uint_constant(0))
                      .result;
        // The coordinates took position 1, so the operands of the operation start one later.
        next = 2;
    }
    spirv_instruction &atomic = add_block_instruction(opcode, lower_type(result_type));
    // Device scope makes the operation atomic across the whole device. Semantics of 0 order no
    // other memory, so a shader that needs ordering has to add a barrier.
    atomic.add_word(pointer).add_word(make_uint_constant(scope_device)).add_word(make_uint_constant(0));
    if (opcode == spv::OpAtomicCompareExchange) {
        // The shader passes the comparison value first and the new value second, while SPIR-V
        // wants them the other way round. For a storage object that means args[3] before args[2].
        // The extra 0 is the semantics for a failed comparison.
        atomic.add_word(make_uint_constant(0)).add_word(args[next + 1].base).add_word(args[next].base);
    } else {
        atomic.add_word(args[next].base);
    }
    // SPIR-V atomics return the value that was in memory before the operation.
    return atomic.result;
}

// Translates one call and returns the id of its value. A 0 means there is none: the call only has
// effects, or the id is in none of the tables and cases.
uint32_t codegen_spirv::call_intrinsic(const source_position &position, uint32_t intrinsic_id,
                                       const fx_type &result_type, const std::vector<fx_expression> &args)
{
    const auto id = static_cast<intrinsic>(intrinsic_id);
    // Comes first, so that the source position precedes the instructions of the call.
    add_line(position);
    const uint32_t type = lower_type(result_type);

    // A linear search, because these rows are not required to follow the ids as the texture and
    // atomic rows are.
    for (const simple_intrinsic &entry : simple_intrinsics) {
        if (entry.id != id) continue;
        const bool derivative = is_derivative(id);
        // The zero has the shape of the result, so it can stand in for the whole derivative,
        // vector or scalar.
        const uint32_t zero = derivative ? make_filled_constant(result_type, 0) : 0;
        spirv_instruction &instruction =
            add_block_instruction(entry.extended ? uint32_t(spv::OpExtInst) : entry.instruction, type);
        // An extended instruction needs the set and its number ahead of the arguments; a core
        // opcode takes the arguments alone.
        if (entry.extended) instruction.add_word(glsl_import).add_word(entry.instruction);
        for (const fx_expression &argument : args) instruction.add_word(argument.base);
        // Only pixel shaders have neighbours to take a derivative over.
        if (derivative) zero_outside_pixel_shaders.emplace(instruction.result, zero);
        return instruction.result;
    }

    // Must come before the switch, whose matrix cases emit instructions that accept floats only.
    if (is_matrix_product(id) && integer_base(result_type)) return multiply_integer_matrix(id, result_type, args);
    switch (id) {
    case intrinsic::all_scalar:
    // With a single component there is nothing to combine, so the argument is the answer and no
    // instruction is emitted.
    case intrinsic::any_scalar: return args[0].base;
    case intrinsic::sincos: {
        const uint32_t argument_type = lower_type(args[0].type);
        const uint32_t sine = extended(argument_type, GLSLstd450Sin, {args[0].base});
        const uint32_t cosine = extended(argument_type, GLSLstd450Cos, {args[0].base});
        // The second and third arguments are pointers to the outputs, sine first. The results go
        // there and the call itself has no value.
        add_block_instruction(spv::OpStore).add_word(args[1].base).add_word(sine);
        add_block_instruction(spv::OpStore).add_word(args[2].base).add_word(cosine);
        return 0;
    }
    case intrinsic::f16tof32:
    case intrinsic::f32tof16: return convert_halves(result_type, args[0], id == intrinsic::f16tof32);
    case intrinsic::saturate:
        // Clamps to 0 and 1, so 1.7 becomes 1 and -0.2 becomes 0. The bounds are shaped like the
        // argument, since the clamp takes operands of one type.
        return extended(type, GLSLstd450FClamp,
                        {args[0].base, make_filled_constant(args[0].type, 0), make_filled_constant(args[0].type, 1)});
    case intrinsic::rcp:
        // GLSL.std.450 has no reciprocal, so this divides a constant of ones by the argument.
        return add_block_instruction(spv::OpFDiv, type)
            .add_word(make_filled_constant(args[0].type, 1))
            .add_word(args[0].base)
            .result;
    case intrinsic::log10: {
        // There is no base-10 logarithm either, so it is log2(x) / log2(10). For 1000 that is
        // about 9.966 / 3.322, which is 3.
        const uint32_t log2 = extended(type, GLSLstd450Log2, {args[0].base});
        constant_value log2_of_10;
        // The constant is set as a bit pattern in each component, because the division works
        // component by component on operands of equal shape.
        for (uint32_t i = 0; i < args[0].type.rows * args[0].type.cols; ++i) log2_of_10.slots[i].as_uint = 0x40549A78;
        return add_block_instruction(spv::OpFDiv, type)
            .add_word(log2)
            .add_word(add_constant(args[0].type, log2_of_10, false))
            .result;
    }
    case intrinsic::smoothstep:
        return extended(lower_type(args[2].type), GLSLstd450SmoothStep, {args[0].base, args[1].base, args[2].base});
    case intrinsic::dot_scalar:
        // OpDot takes vectors only. For scalars the dot product is just the product.
        return add_block_instruction(spv::OpFMul, type).add_word(args[0].base).add_word(args[1].base).result;
    case intrinsic::mul_scalar_vector:
    case intrinsic::mul_vector_scalar: {
        const bool scalar_first = id == intrinsic::mul_scalar_vector;
        // The helper wants the vector first, whichever way round the shader wrote it.
        return multiply_vector_scalar(result_type, scalar_first ? args[1] : args[0], scalar_first ? args[0] : args[1]);
    }
    case intrinsic::mul_scalar_matrix:
    case intrinsic::mul_matrix_scalar: {
        const fx_expression &matrix = id == intrinsic::mul_scalar_matrix ? args[1] : args[0];
        const fx_expression &scalar = id == intrinsic::mul_scalar_matrix ? args[0] : args[1];
        // OpMatrixTimesScalar has a fixed operand order, so the matrix is picked out first.
        return add_block_instruction(spv::OpMatrixTimesScalar, type).add_word(matrix.base).add_word(scalar.base).result;
    }
    case intrinsic::mul_vector_matrix:
        // Opcode and operand order look reversed because they treat the shader's rows as SPIR-V
        // columns, so a matrix is held transposed. A vector times M then equals the transpose of M
        // times that vector.
        return add_block_instruction(spv::OpMatrixTimesVector, type)
            .add_word(args[1].base)
            .add_word(args[0].base)
            .result;
    case intrinsic::mul_matrix_vector:
        // The mirror case: each result component is the dot product of the vector with one SPIR-V
        // column, which is a row in the shader.
        return add_block_instruction(spv::OpVectorTimesMatrix, type)
            .add_word(args[1].base)
            .add_word(args[0].base)
            .result;
    case intrinsic::mul_matrix_matrix:
        // The transpose of A times B is the transpose of B times the transpose of A, so the
        // operands trade places here too.
        return add_block_instruction(spv::OpMatrixTimesMatrix, type)
            .add_word(args[1].base)
            .add_word(args[0].base)
            .result;
    case intrinsic::barrier:
        // Execution scope, memory scope, semantics: the invocations of a workgroup wait for each
        // other, and their groupshared writes become visible at the same point.
        add_block_instruction(spv::OpControlBarrier)
            .add_word(make_uint_constant(scope_workgroup))
            .add_word(make_uint_constant(scope_workgroup))
            .add_word(make_uint_constant(semantics_workgroup));
        return 0;
    case intrinsic::memoryBarrier:
        // Orders memory accesses but waits for no other invocation. It covers buffers, groupshared
        // memory and images across the device.
        add_block_instruction(spv::OpMemoryBarrier)
            .add_word(make_uint_constant(scope_device))
            .add_word(make_uint_constant(semantics_all));
        return 0;
    case intrinsic::groupMemoryBarrier:
        // The narrower form: groupshared memory within the workgroup.
        add_block_instruction(spv::OpMemoryBarrier)
            .add_word(make_uint_constant(scope_workgroup))
            .add_word(make_uint_constant(semantics_workgroup));
        return 0;
    default: break;
    }
    // A null row means the id is outside the table. These checks let the two functions dereference
    // their row directly.
    if (row_of(texture_intrinsics, id) != nullptr) return call_texture_intrinsic(id, result_type, args);
    if (row_of(atomic_intrinsics, id) != nullptr) return call_atomic_intrinsic(id, result_type, args);
    return 0;
}

// Multiplies each component by the scalar, in the form the base type allows. For an int3 and the
// scalar 2, the second operand becomes 2, 2, 2.
uint32_t codegen_spirv::multiply_vector_scalar(const fx_type &result_type, const fx_expression &vector,
                                               const fx_expression &scalar)
{
    const uint32_t type = lower_type(result_type);
    if (!integer_base(result_type))
        return add_block_instruction(spv::OpVectorTimesScalar, type).add_word(vector.base).add_word(scalar.base).result;
    // OpVectorTimesScalar is for floats only: spread the integer and multiply per component.
    spirv_instruction &spread = add_block_instruction(spv::OpCompositeConstruct, type);
    for (uint32_t i = 0; i < result_type.rows; ++i) spread.add_word(scalar.base);
    const uint32_t spread_id = spread.result;
    // One opcode serves signed and unsigned, since the low 32 bits of the product are the same.
    return add_block_instruction(spv::OpIMul, type).add_word(vector.base).add_word(spread_id).result;
}

// The first composite index of a matrix is its row, and a row has as many components as the matrix
// has columns: a row of a 3x4 matrix is a four-component vector.
uint32_t codegen_spirv::matrix_row(const fx_expression &matrix, uint32_t row)
{
    return add_block_instruction(spv::OpCompositeExtract, lower_type(make_type(matrix.type.base, matrix.type.cols)))
        .add_word(matrix.base)
        .add_word(row)
        .result;
}

// The sum over k of vector[k] times row k of the matrix: a vector times a matrix, one
// matrix row at a time.
uint32_t codegen_spirv::vector_times_rows(uint32_t vector, const fx_type &vector_type, const fx_expression &matrix)
{
    // The type of a row, and so of the sum: the result has one component per matrix column. The
    // vector needs as many components as the matrix has rows.
    const fx_type row_type = make_type(matrix.type.base, matrix.type.cols);
    const fx_type scalar_type = make_type(vector_type.base);
    uint32_t sum = 0;
    for (uint32_t k = 0; k < vector_type.rows; ++k) {
        fx_expression row;
        // multiply_vector_scalar takes expressions, so the bare ids are wrapped together with
        // their types.
        row.make_rvalue(source_position{}, matrix_row(matrix, k), row_type);
        fx_expression scalar;
        scalar.make_rvalue(
            source_position{},
            add_block_instruction(spv::OpCompositeExtract, lower_type(scalar_type)).add_word(vector).add_word(k).result,
            scalar_type);
        const uint32_t term = multiply_vector_scalar(row_type, row, scalar);
        // The first term starts the sum, which spares adding to a zero. For the vector 1, 2 and
        // the rows 3, 4 and 5, 6 the terms are 3, 4 and 10, 12, and the sum is 13, 16.
        sum = k == 0 ? term
                     : add_block_instruction(spv::OpIAdd, lower_type(row_type)).add_word(sum).add_word(term).result;
    }
    return sum;
}

// The matrix instructions take float matrices only; integer matrices are arrays of rows
// and are multiplied component by component.
uint32_t codegen_spirv::multiply_integer_matrix(intrinsic id, const fx_type &result_type,
                                                const std::vector<fx_expression> &args)
{
    const uint32_t type = lower_type(result_type);
    // This result is a single vector, while the other products are assembled row by row below.
    if (id == intrinsic::mul_vector_matrix) return vector_times_rows(args[0].base, args[0].type, args[1]);

    // The matrix that sets the number of rows is the left operand, except when a scalar stands
    // there.
    const fx_expression &matrix = id == intrinsic::mul_scalar_matrix ? args[1] : args[0];
    const fx_type row_type = make_type(matrix.type.base, matrix.type.cols);
    const uint32_t scalar_type = lower_type(make_type(result_type.base));
    std::vector<uint32_t> results;
    for (uint32_t r = 0; r < matrix.type.rows; ++r) {
        if (id == intrinsic::mul_matrix_matrix) {
            // Row r of a product of two matrices is row r of the left one times the whole right
            // one.
            results.push_back(vector_times_rows(matrix_row(matrix, r), row_type, args[1]));
        } else if (id == intrinsic::mul_matrix_vector) {
            const uint32_t row = matrix_row(matrix, r);
            // OpDot does not take integers either, so the dot product is a multiplication followed
            // by adding up the components: the row 1, 2 and the vector 3, 4 give 3, 8 and then 11.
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
            // What remains is a matrix with a scalar on either side, where each row is scaled by
            // itself.
            results.push_back(
                multiply_vector_scalar(row_type, row, id == intrinsic::mul_scalar_matrix ? args[0] : args[1]));
        }
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, type);
    // The parts are rows for a matrix result and scalars for a matrix times a vector. Either way
    // there is one per row of the left matrix.
    construct.operands = results;
    return construct.result;
}

uint32_t codegen_spirv::convert_halves(const fx_type &result_type, const fx_expression &argument, bool to_float)
{
    const uint32_t float_id = lower_type(make_type(fx_type::t_float));
    const uint32_t uint_id = lower_type(make_type(fx_type::t_uint));
    const uint32_t float2_id = lower_type(make_type(fx_type::t_float, 2));
    std::vector<uint32_t> results;
    for (uint32_t i = 0; i < argument.type.rows; ++i) {
        uint32_t component = argument.base;
        // A composite extract needs a composite, so a scalar argument is used as it is.
        if (argument.type.rows >= 2) {
            component = add_block_instruction(spv::OpCompositeExtract, to_float ? uint_id : float_id)
                            .add_word(argument.base)
                            .add_word(i)
                            .result;
        }
        if (to_float) {
            const uint32_t pair = extended(float2_id, GLSLstd450UnpackHalf2x16, {component});
            // Component 0 comes from the low 16 bits, so the upper half of the uint is ignored:
            // 0x3C00 gives 1.0.
            results.push_back(
                add_block_instruction(spv::OpCompositeExtract, float_id).add_word(pair).add_word(0).result);
        } else {
            // The second float of the pair fills the upper 16 bits, and 0 leaves them clear: 1.0
            // becomes 0x00003C00.
            const uint32_t pair = add_block_instruction(spv::OpCompositeConstruct, float2_id)
                                      .add_word(component)
                                      .add_word(make_float_constant(0.0f))
                                      .result;
            results.push_back(extended(uint_id, GLSLstd450PackHalf2x16, {pair}));
        }
    }
    // A scalar result is already complete, as a composite is built from several parts only for
    // vectors.
    if (result_type.rows == 1) return results.front();
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(result_type));
    construct.operands = results;
    return construct.result;
}

} // namespace fxlang
