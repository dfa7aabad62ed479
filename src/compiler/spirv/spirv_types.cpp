/*
 * Turns front-end types and constant values into SPIR-V type and constant instructions, reusing
 * ids through caches kept in the generator. Type lowering first brings a type to a normal form,
 * looks it up, and otherwise recurses into its parts before adding its own instruction, so
 * operands are declared ahead of their users. Constants follow the same path and go into the same
 * section, because array types name their length by a constant's id and constants name their type.
 * Specialization constants bypass the constant cache and are recorded separately.
 */
#include <algorithm>
#include <cstring>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

namespace {

bool min16_base(uint32_t base)
{
    return base == fx_type::t_min16int || base == fx_type::t_min16uint || base == fx_type::t_min16float;
}

// lower_type applies this before it forms its cache key, so with 16-bit types off min16float and
// float end in the same id.
uint32_t full_width_base(uint32_t base)
{
    switch (base) {
    case fx_type::t_min16int: return fx_type::t_int;
    case fx_type::t_min16uint: return fx_type::t_uint;
    case fx_type::t_min16float: return fx_type::t_float;
    default: return base;
    }
}

// Half-precision bits of a float, rounded to nearest even; for 16-bit float literals.
uint32_t float_to_half(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    // Moves the exponent from a bias of 127 to one of 15: 1.0 stores 127 and gets 15, which leads
    // to 0x3C00.
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFF;
    // An all-ones exponent is infinity or NaN. A NaN keeps its sign but its payload is replaced by
    // one set bit, so it cannot turn into infinity when the mantissa is narrowed.
    if (((bits >> 23) & 0xFF) == 0xFF) return sign | 0x7C00 | (mantissa ? 0x200 : 0);
    // 65536.0 is the first power of two to land here, with 16 + 15 = 31.
    if (exponent >= 31) return sign | 0x7C00;
    if (exponent <= 0) {
        // Below 2^-25, half of the smallest subnormal, everything rounds to a signed zero. 2^-25
        // itself goes on and is a tie that rounds to even, also zero.
        if (exponent < -10) return sign;
        mantissa |= 0x800000;
        // The leading one, now explicit, shifts down into the subnormal range: 2^-15 has exponent
        // 0, so 0x800000 >> 14 gives 0x200, or 512 steps of 2^-24. Rounding up from 0x3FF yields
        // 0x400, which is the smallest normal number.
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1))) ++half;
        return sign | half;
    }
    uint32_t half = (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
    // The 13 dropped bits decide the rounding, with 0x1000 as the exact middle. 65520.0 gives
    // 0x7BFF with a rest of 0x1000; the tie meets an odd value and goes up to 0x7C00.
    const uint32_t rest = mantissa & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half; // may carry into the exponent, which rounds up to infinity correctly
    return sign | half;
}

// The key of an ordinary constant: its type, its element count, its slots and those of
// every element.
void fill_constant_key(const fx_type &type, const constant_value &value, std::vector<uint32_t> &key)
{
    // Assigning discards what the reused buffer held. The element count keeps a short initializer
    // apart from one that spells out its trailing zeros, and slots are compared as bits, so 0.0
    // and -0.0 get different keys.
    key.assign({type.base, type.rows, type.cols, static_cast<uint32_t>(type.array_length), type.definition,
                static_cast<uint32_t>(value.elements.size())});
    for (const constant_slot &slot : value.slots) key.push_back(slot.as_uint);
    for (const constant_value &element : value.elements)
        for (const constant_slot &slot : element.slots) key.push_back(slot.as_uint);
}

// Whether an array constant is zero throughout; a struct constant is always null.
bool zero_elements(const fx_type &type, const constant_value &value)
{
    fx_type element_type = type;
    element_type.array_length = 0;
    if (element_type.struct_type()) return true;
    // Only the slots the element type uses are compared. An array with no given elements passes as
    // zero, while -0.0 does not, because its sign bit is set.
    const unsigned components = std::min(element_type.element_count(), 16u);
    return std::all_of(value.elements.begin(), value.elements.end(), [&](const constant_value &element) {
        return std::all_of(element.slots.begin(), element.slots.begin() + components,
                           [](const constant_slot &slot) { return slot.as_uint == 0; });
    });
}

} // namespace

size_t words_hash::operator()(std::span<const uint32_t> words) const
{
    // FNV-1a taken a 32-bit word at a time instead of a byte; the multiplication wraps by design.
    // The final fold brings the high half into the low bits, which are all that a 32-bit size_t
    // keeps.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint32_t word : words) hash = (hash ^ word) * 0x100000001b3ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
}

size_t codegen_spirv::type_key_hash::operator()(const type_key &key) const
{
    const uint32_t words[] = {key.base,       key.rows,    key.cols,   static_cast<uint32_t>(key.array_length),
                              key.definition, key.pointer, key.stride, key.storage,
                              key.format};
    return words_hash()(words);
}

// Returns the id of the type, or 0 where SPIR-V has none. The stride is part of the key, so an
// array laid out for a block and the same array without layout are separate types, and only the
// first carries ArrayStride.
uint32_t codegen_spirv::lower_type(fx_type type, bool pointer, uint32_t storage, uint32_t format, uint32_t stride)
{
    // The shape has no effect on an image type, so it is fixed to keep one key per object type.
    if (type.sampler_object() || type.storage_object()) {
        type.rows = 1;
        type.cols = 1;
    }
    // Objects live in UniformConstant whatever the caller asks for. A type that is not a pointer
    // has no storage class, so a fixed one stops equal types from being declared once per class.
    if (type.any_object())
        storage = spv::StorageClassUniformConstant;
    else if (!pointer)
        storage = spv::StorageClassFunction;
    if (!enable_16bit_types) type.base = full_width_base(type.base);
    if (!type.numeric_base() && !type.any_object()) {
        type.rows = 0; // void and structs come with any shape from the front end
        type.cols = 0;
    }

    const type_key key{type.base, type.rows, type.cols, type.array_length, type.definition, pointer ? 1u : 0u,
                       stride,    storage,   format};
    if (const auto found = type_cache.find(key); found != type_cache.end()) return found->second;

    uint32_t id = 0;
    if (pointer) {
        // The pointee is lowered first so that its declaration precedes the pointer's, and it
        // takes the stride along, since the decoration belongs to the array.
        const uint32_t pointee = lower_type(type, false, storage, format, stride);
        spirv_instruction &instruction = add_instruction(type_section, spv::OpTypePointer, 0);
        instruction.add_word(storage).add_word(pointee);
        id = instruction.result;
    } else if (type.array()) {
        fx_type element = type;
        element.array_length = 0;
        // Laid-out arrays of integer matrices need their rows laid out too.
        const uint32_t element_stride = stride != 0 ? uniform_stride(element) : 0;
        const uint32_t element_id = lower_type(element, false, storage, format, element_stride);
        // OpTypeArray takes its length as the id of a constant, not as a literal number.
        const uint32_t length = make_uint_constant(static_cast<uint32_t>(type.array_length));
        spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeArray, 0);
        instruction.add_word(element_id).add_word(length);
        id = instruction.result;
        if (stride != 0) add_decoration(id, spv::DecorationArrayStride, {stride});
    } else if (type.matrix_shaped()) {
        // An effect-language row is a SPIR-V column: R rows of C become R columns of C components.
        const uint32_t column = lower_type(make_type(type.base, type.cols, 1));
        // One row is just a vector, already cached under the column's own key. For a type of 3
        // rows and 4 columns the code goes on to a matrix of 3 columns, each a vector of 4.
        if (type.rows == 1) return column;
        if (type.floating_base()) {
            spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeMatrix, 0);
            instruction.add_word(column).add_word(type.rows);
            id = instruction.result;
        } else {
            // SPIR-V matrices hold floats only: other matrices are arrays of the same columns,
            // which composite instructions and access chains index alike.
            const uint32_t length = make_uint_constant(type.rows);
            spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeArray, 0);
            instruction.add_word(column).add_word(length);
            id = instruction.result;
            if (stride != 0) add_decoration(id, spv::DecorationArrayStride, {stride});
        }
    } else if (type.vector_shaped()) {
        const uint32_t component = lower_type(make_type(type.base));
        spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeVector, 0);
        instruction.add_word(component).add_word(type.rows);
        id = instruction.result;
    } else if (type.sampler_object()) {
        const uint32_t image = lower_image_type(type, format);
        spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeSampledImage, 0);
        instruction.add_word(image);
        id = instruction.result;
    } else if (type.storage_object()) {
        // Not entered in type_cache; lower_image_type does its own caching.
        return lower_image_type(type, format);
    } else {
        switch (type.base) {
        case fx_type::t_void: id = add_instruction(type_section, spv::OpTypeVoid, 0).result; break;
        case fx_type::t_bool: id = add_instruction(type_section, spv::OpTypeBool, 0).result; break;
        case fx_type::t_int:
        case fx_type::t_uint:
            id = add_instruction(type_section, spv::OpTypeInt, 0)
                     .add_word(32)
                     .add_word(type.base == fx_type::t_int ? 1 : 0)
                     .result;
            break;
        case fx_type::t_float: id = add_instruction(type_section, spv::OpTypeFloat, 0).add_word(32).result; break;
        // Reached only with 16-bit types enabled, as the base was widened above otherwise.
        case fx_type::t_min16int:
        case fx_type::t_min16uint:
            id = add_instruction(type_section, spv::OpTypeInt, 0)
                     .add_word(16)
                     .add_word(type.base == fx_type::t_min16int ? 1 : 0)
                     .result;
            break;
        case fx_type::t_min16float: id = add_instruction(type_section, spv::OpTypeFloat, 0).add_word(16).result; break;
        // The definition is already the id of a struct type, such as the one block_struct made.
        case fx_type::t_struct: id = type.definition; break;
        default: return 0; // strings and textures have no SPIR-V type
        }
    }
    type_cache.emplace(key, id);
    return id;
}

uint32_t codegen_spirv::lower_image_type(const fx_type &type, uint32_t format)
{
    // Relies on the enumerators running in nines from t_sampler1d_int, three per element kind:
    // offset 13 becomes 4, then group 1.
    const uint32_t group = (type.base - fx_type::t_sampler1d_int) % 9 / 3; // 0 int, 1 uint, 2 float elements
    const bool signed_format = format >= spv::ImageFormatRgba32i && format <= spv::ImageFormatR8i;
    const bool unsigned_format = format >= spv::ImageFormatRgba32ui && format <= spv::ImageFormatR8ui;
    // The format can override the element kind of uint and float objects: float elements with an
    // Rgba32ui format give a uint component. Int objects stay int for any format.
    uint32_t component = fx_type::t_int;
    if (group == 1)
        component = signed_format ? fx_type::t_int : fx_type::t_uint;
    else if (group == 2)
        component = signed_format ? fx_type::t_int : unsigned_format ? fx_type::t_uint : fx_type::t_float;

    const uint32_t dimension = type.texture_dimension() - 1; // Dim1D 0, Dim2D 1, Dim3D 2
    // kind_class doubles as the Sampled operand written below: 1 for images read through a
    // sampler, 2 for storage images. Keying by the resulting component lets objects with different
    // element kinds share a type, as SPIR-V forbids declaring the same image type twice.
    const image_key key{type.sampler_object() ? 1u : 2u, component, dimension, format};
    if (const auto found = image_cache.find(key); found != image_cache.end()) return found->second;

    const uint32_t component_id = lower_type(make_type(component));
    spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeImage, 0);
    instruction.add_word(component_id)
        .add_word(dimension)
        .add_word(0) // depth
        .add_word(0) // arrayed
        .add_word(0) // multisampled
        .add_word(key.kind_class)
        .add_word(format);
    image_cache.emplace(key, instruction.result);
    return instruction.result;
}

uint32_t codegen_spirv::lower_function_type(const spirv_function_body &body)
{
    // The return type comes first, as OpTypeFunction expects, then the parameters, which are
    // passed as pointers.
    std::vector<uint32_t> signature{lower_type(body.return_type)};
    for (const fx_type &parameter : body.parameter_types)
        signature.push_back(lower_type(parameter, true, spv::StorageClassFunction));
    return function_type_of(std::move(signature));
}

// Keyed by the lowered ids, so that types the front end spells differently share one.
uint32_t codegen_spirv::function_type_of(std::vector<uint32_t> signature)
{
    if (const auto found = function_type_cache.find(std::span<const uint32_t>(signature));
        found != function_type_cache.end())
        return found->second;

    spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeFunction, 0);
    // Copied, because the signature itself moves into the cache as the key.
    instruction.operands = signature;
    function_type_cache.emplace(std::move(signature), instruction.result);
    return instruction.result;
}

// Composites are built by recursion, parts first. An ordinary constant is shared by equal type and
// value; a specialization constant gets new instructions on every call, since sharing would tie
// independently set values together.
uint32_t codegen_spirv::add_constant(const fx_type &type, const constant_value &value, bool specialization)
{
    if (!specialization) {
        fill_constant_key(type, value, constant_key);
        if (const auto found = constant_cache.find(std::span<const uint32_t>(constant_key));
            found != constant_cache.end())
            return found->second;
    }

    uint32_t id = 0;
    if (type.array() && !specialization && zero_elements(type, value)) {
        // A null constant of any length is one short instruction; a list of every element
        // would not fit one for the longest arrays.
        id = add_instruction(type_section, spv::OpConstantNull, lower_type(type)).result;
    } else if (type.array()) {
        fx_type element_type = type;
        element_type.array_length = 0;
        std::vector<uint32_t> elements;
        for (const constant_value &element : value.elements)
            elements.push_back(add_constant(element_type, element, specialization));
        // Elements the initializer leaves out are filled with empty values: length 4 with two
        // given elements adds two more.
        for (size_t i = elements.size(); i < static_cast<size_t>(type.array_length); ++i)
            elements.push_back(add_constant(element_type, constant_value{}, specialization));
        const uint32_t type_id = lower_type(type);
        spirv_instruction &instruction = add_instruction(
            type_section, specialization ? spv::OpSpecConstantComposite : spv::OpConstantComposite, type_id);
        for (uint32_t element : elements) instruction.add_word(element);
        id = instruction.result;
    } else if (type.struct_type()) {
        id = add_instruction(type_section, spv::OpConstantNull, lower_type(type)).result;
    } else if (type.vector_shaped() || type.matrix_shaped()) {
        // Slots are stored row by row, so row 1 of a 2 by 3 matrix takes slots 3 to 5. A vector
        // has one column, so its rows are scalars and the same loop ends the recursion.
        const fx_type row_type = make_type(type.base, type.cols, 1);
        std::vector<uint32_t> rows;
        for (uint32_t r = 0; r < type.rows; ++r) {
            constant_value row;
            for (uint32_t c = 0; c < type.cols; ++c) row.slots[c] = value.slots[r * type.cols + c];
            rows.push_back(add_constant(row_type, row, specialization));
        }
        // Matches lower_type, where a matrix of one row is the vector itself.
        if (type.rows == 1) {
            id = rows.front();
        } else {
            spirv_instruction &instruction =
                add_instruction(type_section, specialization ? spv::OpSpecConstantComposite : spv::OpConstantComposite,
                                lower_type(type));
            for (uint32_t row : rows) instruction.add_word(row);
            id = instruction.result;
        }
    } else if (type.base == fx_type::t_bool) {
        const bool truth = value.slots[0].as_uint != 0;
        const uint32_t opcode = specialization ? (truth ? spv::OpSpecConstantTrue : spv::OpSpecConstantFalse)
                                               : (truth ? spv::OpConstantTrue : spv::OpConstantFalse);
        id = add_instruction(type_section, opcode, lower_type(type)).result;
    } else {
        // The raw bits serve int, uint and float alike. With 16-bit types off, a min16float also
        // keeps its 32-bit form, which fits its widened type.
        uint32_t word = value.slots[0].as_uint;
        if (enable_16bit_types && type.base == fx_type::t_min16float) {
            word = float_to_half(value.slots[0].as_float);
        } else if (enable_16bit_types && min16_base(type.base)) {
            // Narrow integer literals sit in the low bits, sign-extended when signed.
            word &= 0xFFFF;
            // For -2 the masked word 0xFFFE has its top bit set and becomes 0xFFFFFFFE; a
            // min16uint of 0xFFFE stays as it is.
            if (type.base == fx_type::t_min16int && (word & 0x8000)) word |= 0xFFFF0000;
        }
        id = add_instruction(type_section, specialization ? spv::OpSpecConstant : spv::OpConstant, lower_type(type))
                 .add_word(word)
                 .result;
    }
    // Composites add their scalars here through the recursive calls. The recorded value is the
    // original slot, before any narrowing to 16 bits.
    if (specialization && type.single_component()) spec_scalars.emplace_back(id, value.slots[0].as_uint);

    if (specialization) {
        // Returning before the cache insert keeps an ordinary constant of equal value from picking
        // up a specializable id.
        spec_constant_ids.insert(id);
        return id;
    }
    // Elements and rows made above searched the cache with keys of their own.
    fill_constant_key(type, value, constant_key);
    constant_cache.emplace(constant_key, id);
    return id;
}

uint32_t codegen_spirv::make_constant(const fx_type &type, const constant_value &value)
{
    return add_constant(type, value, false);
}

// The constant's type is a plain scalar, so when lower_type asks for an array length the recursion
// ends here.
uint32_t codegen_spirv::make_uint_constant(uint32_t value)
{
    return make_filled_constant(make_type(fx_type::t_uint), value);
}

uint32_t codegen_spirv::make_int_constant(int32_t value)
{
    // Only slot 0 is set, but the cache key covers every slot, so the others must keep their
    // initial values for equal numbers to share one constant.
    constant_value constant;
    constant.slots[0].as_int = value;
    return add_constant(make_type(fx_type::t_int), constant, false);
}

uint32_t codegen_spirv::make_float_constant(float value)
{
    constant_value constant;
    constant.slots[0].as_float = value;
    return add_constant(make_type(fx_type::t_float), constant, false);
}

} // namespace fxlang
