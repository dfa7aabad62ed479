/*
 * Declares variables, structs, resources, specialization constants and functions, giving each an
 * id and filling the module's records. Variables, samplers and storages share add_variable, which
 * picks the list, the pointer type and the way an initializer is applied. Types are lowered before
 * the instruction that uses them is appended, so definitions come first. declare_function sets
 * current_function and current_body, which local variables depend on until end_function clears
 * them.
 */
#include <algorithm>
#include <iterator>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

namespace {

// These types may run at reduced precision. Unless real 16-bit types are enabled, variables and
// struct members of these types get a RelaxedPrecision decoration instead.
bool min16_type(const fx_type &type)
{
    return type.base == fx_type::t_min16int || type.base == fx_type::t_min16uint || type.base == fx_type::t_min16float;
}

struct storage_format {
    uint8_t texture_format;
    uint32_t image_format;
    // True for formats that SPIR-V allows only with the StorageImageExtendedFormats capability.
    bool extended;
};

// Texture formats (DXGI numbering) that storage images can name in SPIR-V. Every format a
// texture can be created with is listed: a storage without a format needs the read-without-
// format feature, which some drivers (lavapipe among them) do not offer.
constexpr storage_format storage_formats[] = {
    {2, spv::ImageFormatRgba32f, false},  {3, spv::ImageFormatRgba32ui, false},     {4, spv::ImageFormatRgba32i, false},
    {10, spv::ImageFormatRgba16f, false}, {11, spv::ImageFormatRgba16, true},       {16, spv::ImageFormatRg32f, true},
    {24, spv::ImageFormatRgb10A2, true},  {26, spv::ImageFormatR11fG11fB10f, true}, {28, spv::ImageFormatRgba8, false},
    {34, spv::ImageFormatRg16f, true},    {35, spv::ImageFormatRg16, true},         {41, spv::ImageFormatR32f, false},
    {42, spv::ImageFormatR32ui, false},   {43, spv::ImageFormatR32i, false},        {49, spv::ImageFormatRg8, true},
    {54, spv::ImageFormatR16f, true},     {56, spv::ImageFormatR16, true},          {61, spv::ImageFormatR8, true},
};

} // namespace

// Formats missing from the table, ImageFormatUnknown among them, give false.
bool extended_storage_format(uint32_t image_format)
{
    return std::any_of(std::begin(storage_formats), std::end(storage_formats), [&](const storage_format &entry) {
        return entry.image_format == image_format && entry.extended;
    });
}

uint32_t codegen_spirv::add_variable(const source_position &position, const fx_type &type, const std::string &name,
                                     uint32_t storage, uint32_t format, uint32_t initializer)
{
    // Locals are collected apart from the body code because SPIR-V wants them at the start of a
    // function's first block, even when declared deep inside a loop. This path needs a current
    // function.
    spirv_instructions &list = storage == spv::StorageClassFunction ? current_body->variables : global_section;
    add_line(position, list);
    // OpVariable's result type is a pointer to the storage class, hence the true argument.
    spirv_instruction &variable = add_instruction(list, spv::OpVariable, lower_type(type, true, storage, format));
    variable.add_word(storage);
    const uint32_t id = variable.result;

    // Zero means no initializer, so the variable starts undefined unless something stores to it.
    if (initializer != 0) {
        // Entry-point wrappers ('E') run once per invocation, so their locals may carry the
        // initializer; elsewhere a loop body would need the value stored again each time.
        const bool in_wrapper = current_function != nullptr && !current_function->unique_name.empty() &&
                                current_function->unique_name[0] == 'E';
        if (storage != spv::StorageClassFunction || in_wrapper) {
            variable.add_word(initializer);
        } else {
            // The store goes to the current block, so it runs again on each pass: a variable set
            // to 0 inside a loop body is back at 0 in each iteration.
            add_block_instruction(spv::OpStore).add_word(id).add_word(initializer);
        }
    }
    if (!name.empty()) add_name(id, name);
    if (!enable_16bit_types && min16_type(type)) add_decoration(id, spv::DecorationRelaxedPrecision);
    // Keeps the storage class and image format by variable id, as neither can be read from the id
    // itself.
    variable_classes[id] = {storage, format};
    return id;
}

// The groupshared qualifier is tested first, so it wins over global: such a variable becomes
// Workgroup, not Private.
uint32_t codegen_spirv::declare_variable(const source_position &position, const fx_type &type, const std::string &name,
                                         bool global, uint32_t initializer)
{
    uint32_t storage = spv::StorageClassFunction;
    if (type.has_qualifiers(fx_type::q_groupshared))
        storage = spv::StorageClassWorkgroup;
    else if (global)
        storage = spv::StorageClassPrivate;
    return add_variable(position, type, name, storage, spv::ImageFormatUnknown, initializer);
}

uint32_t codegen_spirv::declare_struct(const source_position &position, fx_struct &info)
{
    std::vector<uint32_t> members;
    // Members are lowered before the struct is appended. Their types must be defined first, and
    // the line record must stay directly before the OpTypeStruct.
    for (const fx_member &member : info.members) members.push_back(lower_type(member.type));
    add_line(position, type_section);
    spirv_instruction &instruction = add_instruction(type_section, spv::OpTypeStruct, 0);
    instruction.operands = members;
    // Set before info is added to structs, so the stored entry carries the id.
    info.id = instruction.result;
    origins.emplace(info.id, position);
    if (!info.unique_name.empty()) add_name(info.id, info.unique_name);
    for (uint32_t i = 0; i < info.members.size(); ++i) {
        add_member_name(info.id, i, info.members[i].name);
        if (!enable_16bit_types && min16_type(info.members[i].type))
            add_member_decoration(info.id, i, spv::DecorationRelaxedPrecision);
    }
    structs.push_back(info);
    return info.id;
}

// Only reserves an id and records the texture; no instruction is emitted. The variables shaders
// use come from declare_sampler and declare_storage.
uint32_t codegen_spirv::declare_texture(const source_position &, fx_texture &info)
{
    info.id = next_id++;
    module.textures.push_back(info);
    return info.id;
}

uint32_t codegen_spirv::declare_sampler(const source_position &position, const fx_texture &, fx_sampler &info)
{
    info.id = add_variable(position, info.type, info.unique_name, spv::StorageClassUniformConstant,
                           spv::ImageFormatUnknown, 0);
    // The binding is the sampler's index in module.samplers, so it must be read before the push
    // below: the first sampler gets 0, the next 1. Samplers live in descriptor set 1 and storages
    // in set 2, so their bindings are counted separately and cannot collide.
    add_decoration(info.id, spv::DecorationBinding, {static_cast<uint32_t>(module.samplers.size())});
    add_decoration(info.id, spv::DecorationDescriptorSet, {1});
    module.samplers.push_back(info);
    return info.id;
}

uint32_t codegen_spirv::declare_storage(const source_position &position, const fx_texture &texture, fx_storage &info)
{
    // Stays unknown if the table has no entry for the texture's format. A texture with format 28
    // gets Rgba8.
    uint32_t format = spv::ImageFormatUnknown;
    for (const storage_format &entry : storage_formats)
        if (entry.texture_format == texture.format) format = entry.image_format;
    info.id = add_variable(position, info.type, info.unique_name, spv::StorageClassUniformConstant, format, 0);
    add_decoration(info.id, spv::DecorationBinding, {static_cast<uint32_t>(module.storages.size())});
    add_decoration(info.id, spv::DecorationDescriptorSet, {2});
    module.storages.push_back(info);
    return info.id;
}

// SPIR-V specializes scalars only, so a vector, matrix or array is split into one constant per
// scalar. add_constant collects these in spec_scalars as pairs of id and value bits, and the list
// is cleared on both sides so that no scalars leak between uniforms.
uint32_t codegen_spirv::declare_spec_constant(const fx_uniform &info)
{
    spec_scalars.clear();
    const uint32_t id = add_constant(info.type, info.value, true);
    add_name(id, info.unique_name);

    const uint32_t components = info.type.rows * info.type.cols;
    for (size_t i = 0; i < spec_scalars.size(); ++i) {
        // The SpecId is the index the record is about to get in module.spec_constants. With five
        // present, a two-component uniform takes 5 and 6.
        add_decoration(spec_scalars[i].first, spv::DecorationSpecId,
                       {static_cast<uint32_t>(module.spec_constants.size())});
        fx_uniform record = info;
        record.type.rows = 1;
        record.type.cols = 1;
        record.type.array_length = 0;
        record.size = 4;
        // The component index within one array element. For an array of two three-component
        // vectors, scalar 4 has offset 4 % 3 = 1, the second component of the second element.
        record.offset = static_cast<uint32_t>(i % components);
        record.value = constant_value{};
        // Stored as raw bits, so a float keeps its exact pattern.
        record.value.slots[0].as_uint = spec_scalars[i].second;
        module.spec_constants.push_back(std::move(record));
    }
    spec_scalars.clear();
    return id;
}

// Starts a function: fills its body record, emits OpFunction and its parameters, and makes it
// current. Blocks and local variables may follow once this returns.
uint32_t codegen_spirv::declare_function(const source_position &position, fx_function &info)
{
    spirv_function_body &body = function_bodies.emplace_back();
    body.return_type = info.return_type;
    // Must be complete before lower_function_type, which receives nothing but the body.
    for (const fx_member &parameter : info.parameter_list) body.parameter_types.push_back(parameter.type);
    body.position = position;
    add_line(position, body.declaration);

    const uint32_t return_type = lower_type(info.return_type);
    const uint32_t function_type = lower_function_type(body);
    // Functions with the same signature may share one type, so the first position recorded for it
    // is kept.
    if (!position.file.empty()) origins.try_emplace(function_type, position);
    spirv_instruction &function = add_instruction(body.declaration, spv::OpFunction, return_type);
    function.add_word(spv::FunctionControlMaskNone).add_word(function_type);
    info.id = function.result;
    if (!info.name.empty()) add_name(info.id, info.name);

    for (fx_member &parameter : info.parameter_list) {
        add_line(parameter.position, body.declaration);
        // Parameters are declared as pointers to Function storage. The ids are written back into
        // info before it is copied below, so the copy has them too.
        parameter.id = add_instruction(body.declaration, spv::OpFunctionParameter,
                                       lower_type(parameter.type, true, spv::StorageClassFunction))
                           .result;
        add_name(parameter.id, parameter.name);
    }

    functions.push_back(std::make_unique<fx_function>(info));
    // Points at the stored copy, so later changes to the caller's info do not reach
    // current_function.
    current_function = functions.back().get();
    current_body = &body;
    return info.id;
}

} // namespace fxlang
