// The byte layout of the uniform block and the values read from it.
#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

namespace {

uint32_t round_up(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

fx_type element_of(fx_type type)
{
    type.array_length = 0;
    return type;
}

bool laid_out_matrix(const fx_type &type)
{
    return type.matrix_shaped() && type.rows >= 2 && type.floating_base();
}

} // namespace

// Scalars and vectors take their size and (for three or four components, 16 bytes) their
// alignment; matrix rows, array elements and structs start 16 bytes apart.
codegen_spirv::uniform_layout codegen_spirv::layout_of(const fx_type &type)
{
    if (type.array()) {
        const uint32_t stride = uniform_array_stride(type);
        return {static_cast<uint32_t>(type.array_length) * stride, 16};
    }
    if (type.struct_type()) {
        uint32_t end = 0;
        for (const fx_member &member : struct_of(type).members) {
            const uniform_layout layout = layout_of(member.type);
            end = round_up(end, layout.alignment) + layout.size;
        }
        return {round_up(end, 16), 16};
    }
    if (type.matrix_shaped()) return {type.rows * 16u, 16};
    return {type.rows * 4u, type.rows == 1 ? 4u : type.rows == 2 ? 8u : 16u};
}

uint32_t codegen_spirv::uniform_array_stride(const fx_type &type)
{
    return round_up(layout_of(element_of(type)).size, 16);
}

// The ArrayStride a uniform of this type is laid out with: arrays by element, integer
// matrices (arrays of rows in SPIR-V) by row, 16 bytes apart as float matrix rows are.
uint32_t codegen_spirv::uniform_stride(const fx_type &type)
{
    if (type.array()) return uniform_array_stride(type);
    if (type.matrix_shaped() && type.rows >= 2 && !type.floating_base()) return 16;
    return 0;
}

// The type as the block holds it: booleans as 32-bit words, structs as their laid-out twin.
fx_type codegen_spirv::block_form(fx_type type)
{
    if (type.base == fx_type::t_bool) type.base = fx_type::t_uint;
    if (type.struct_type()) type.definition = block_struct(type);
    type.qualifiers = 0;
    return type;
}

uint32_t codegen_spirv::lower_block_type(const fx_type &type, bool pointer)
{
    return lower_type(block_form(type), pointer, spv::StorageClassUniform, spv::ImageFormatUnknown,
                      uniform_stride(type));
}

// A struct with member offsets, made once per struct: struct types used elsewhere carry no
// layout, and their booleans have none.
uint32_t codegen_spirv::block_struct(const fx_type &type)
{
    const auto found = block_structs.find(type.definition);
    if (found != block_structs.end()) return found->second;
    const fx_struct &info = struct_of(type);
    std::vector<uint32_t> members;
    for (const fx_member &member : info.members) members.push_back(lower_block_type(member.type, false));
    spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeStruct, 0);
    instruction.operands = members;
    const uint32_t id = instruction.result;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < info.members.size(); ++i) {
        const uniform_layout layout = layout_of(info.members[i].type);
        offset = round_up(offset, layout.alignment);
        add_member_decoration(id, i, spv::DecorationOffset, {offset});
        if (laid_out_matrix(info.members[i].type)) {
            add_member_decoration(id, i, spv::DecorationColMajor);
            add_member_decoration(id, i, spv::DecorationMatrixStride, {16});
        }
        offset += layout.size;
    }
    block_structs.emplace(type.definition, id);
    return id;
}

// A value loaded from the block rebuilt as the type the rest of the code uses: laid-out
// arrays and structs are types of their own, and booleans come back from their words.
uint32_t codegen_spirv::from_block(const fx_type &type, uint32_t value)
{
    const auto parts = [&](const std::vector<fx_type> &part_types) {
        std::vector<uint32_t> rebuilt;
        for (uint32_t i = 0; i < part_types.size(); ++i) {
            const uint32_t part = add_block_instruction(spv::OpCompositeExtract, lower_block_type(part_types[i], false))
                                      .add_word(value)
                                      .add_word(i)
                                      .result;
            rebuilt.push_back(from_block(part_types[i], part));
        }
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
        construct.operands = rebuilt;
        return construct.result;
    };
    if (type.array()) return parts(std::vector<fx_type>(static_cast<size_t>(type.array_length), element_of(type)));
    if (type.struct_type()) {
        std::vector<fx_type> members;
        for (const fx_member &member : struct_of(type).members) members.push_back(member.type);
        return parts(members);
    }
    if (type.matrix_shaped() && type.rows >= 2 && !type.floating_base())
        return parts(std::vector<fx_type>(type.rows, make_type(type.base, type.cols)));
    if (type.base == fx_type::t_bool) {
        fx_type words = type;
        words.base = fx_type::t_uint;
        return add_block_instruction(spv::OpINotEqual, lower_type(type))
            .add_word(value)
            .add_word(make_filled_constant(words, 0))
            .result;
    }
    return value;
}

uint32_t codegen_spirv::declare_uniform(const source_position &position, fx_uniform &info)
{
    if (uniforms_to_spec_constants && info.has_value) return declare_spec_constant(info);

    if (uniform_struct == 0) {
        uniform_struct = next_id;
        origins.emplace(uniform_struct, position);
        next_id += 2; // the struct and its pointer type
        add_decoration(uniform_struct, spv::DecorationBlock);
        uniform_variable = next_id++;
        add_decoration(uniform_variable, spv::DecorationDescriptorSet, {0});
        add_decoration(uniform_variable, spv::DecorationBinding, {0});
    }

    const fx_type &type = info.type;
    const uniform_layout layout = layout_of(type);
    info.offset = round_up(module.uniform_block_size, layout.alignment);
    info.size = layout.size;
    module.uniform_block_size = info.offset + layout.size;
    uniform_member_types.push_back(lower_block_type(type, false));

    const auto member = static_cast<uint32_t>(module.uniforms.size());
    add_member_name(uniform_struct, member, info.unique_name);
    add_member_decoration(uniform_struct, member, spv::DecorationOffset, {info.offset});
    // A matrix of one row is a plain vector in SPIR-V, which takes no matrix layout.
    if (laid_out_matrix(type)) {
        add_member_decoration(uniform_struct, member, spv::DecorationColMajor);
        add_member_decoration(uniform_struct, member, spv::DecorationMatrixStride, {16});
    }
    module.uniforms.push_back(info);
    return 0xF0000000 | member;
}

} // namespace fxlang
