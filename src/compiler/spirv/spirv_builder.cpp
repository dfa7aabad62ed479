#include <algorithm>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

codegen_spirv::codegen_spirv(bool vulkan_semantics, bool debug_info, bool uniforms_to_spec_constants,
                             bool enable_16bit_types, bool flip_vertex_y)
    : debug_info(debug_info), vulkan_semantics(vulkan_semantics),
      uniforms_to_spec_constants(uniforms_to_spec_constants), enable_16bit_types(enable_16bit_types),
      flip_vertex_y(flip_vertex_y) {
    glsl_import = next_id++;
    current_list = &blocks[0];
}

std::unique_ptr<codegen> new_spirv_generator(bool vulkan_semantics, bool debug_info, bool uniforms_to_spec_constants,
                                             bool enable_16bit_types, bool flip_vertex_y) {
    return std::make_unique<codegen_spirv>(vulkan_semantics, debug_info, uniforms_to_spec_constants,
                                           enable_16bit_types, flip_vertex_y);
}

spirv_instruction &codegen_spirv::add_instruction(spirv_instructions &list, uint32_t opcode, uint32_t result_type) {
    spirv_instruction &instruction = list.emplace_back();
    instruction.opcode = opcode;
    instruction.result_type = result_type;
    instruction.result = next_id++;
    return instruction;
}

spirv_instruction &codegen_spirv::add_instruction_without_id(spirv_instructions &list, uint32_t opcode) {
    spirv_instruction &instruction = list.emplace_back();
    instruction.opcode = opcode;
    return instruction;
}

spirv_instruction &codegen_spirv::add_block_instruction(uint32_t opcode, uint32_t result_type) {
    return add_instruction(*current_list, opcode, result_type);
}

spirv_instruction &codegen_spirv::add_block_instruction(uint32_t opcode) {
    return add_instruction_without_id(*current_list, opcode);
}

void codegen_spirv::add_capability(uint32_t capability) { capabilities.insert(capability); }

void codegen_spirv::add_decoration(uint32_t target, uint32_t decoration, std::initializer_list<uint32_t> literals) {
    spirv_instruction &instruction = add_instruction_without_id(annotation_section, spv::OpDecorate);
    instruction.add_word(target).add_word(decoration);
    for (uint32_t literal : literals)
        instruction.add_word(literal);
}

void codegen_spirv::add_member_decoration(uint32_t target, uint32_t member, uint32_t decoration,
                                          std::initializer_list<uint32_t> literals) {
    spirv_instruction &instruction = add_instruction_without_id(annotation_section, spv::OpMemberDecorate);
    instruction.add_word(target).add_word(member).add_word(decoration);
    for (uint32_t literal : literals)
        instruction.add_word(literal);
}

void codegen_spirv::add_name(uint32_t id, const std::string &text) {
    if (!debug_info)
        return;
    add_instruction_without_id(name_section, spv::OpName).add_word(id).add_string(text);
}

void codegen_spirv::add_member_name(uint32_t id, uint32_t member, const std::string &text) {
    if (!debug_info)
        return;
    add_instruction_without_id(name_section, spv::OpMemberName).add_word(id).add_word(member).add_string(text);
}

void codegen_spirv::add_line(const source_position &position, spirv_instructions &list) {
    if (!debug_info || position.file.empty())
        return;
    auto found = file_strings.find(position.file);
    if (found == file_strings.end()) {
        spirv_instruction &string = add_instruction(string_section, spv::OpString, 0);
        string.add_string(position.file.str());
        found = file_strings.emplace(position.file, string.result).first;
    }
    add_instruction_without_id(list, spv::OpLine).add_word(found->second).add_word(position.line).add_word(position.column);
}

namespace {

bool write_all(const spirv_instructions &instructions, std::string &output) {
    bool written = true;
    for (const spirv_instruction &instruction : instructions)
        written = instruction.write_to(output) && written;
    return written;
}

} // namespace

bool codegen_spirv::write_header(std::string &output) const {
    append_word(output, spv::MagicNumber);
    append_word(output, 0x00010300);
    append_word(output, 0); // generator
    append_word(output, next_id);
    append_word(output, 0); // schema

    spirv_instructions header;
    spirv_instruction &shader = header.emplace_back();
    shader.opcode = spv::OpCapability;
    shader.operands = {spv::CapabilityShader};
    for (uint32_t number : capabilities) {
        spirv_instruction &capability = header.emplace_back();
        capability.opcode = spv::OpCapability;
        capability.operands = {number};
    }

    spirv_instruction &import = header.emplace_back();
    import.opcode = spv::OpExtInstImport;
    import.result = glsl_import;
    import.add_string("GLSL.std.450");

    spirv_instruction &memory_model = header.emplace_back();
    memory_model.opcode = spv::OpMemoryModel;
    memory_model.operands = {spv::AddressingModelLogical, spv::MemoryModelGLSL450};
    return write_all(header, output);
}

bool codegen_spirv::write_debug_section(std::string &output) const {
    spirv_instruction source;
    source.opcode = spv::OpSource;
    source.operands = {spv::SourceLanguageUnknown, 0};
    const bool written = source.write_to(output);
    if (!debug_info)
        return written;
    return write_all(string_section, output) && written;
}

bool codegen_spirv::write_types_section(std::string &output) const {
    const bool written = write_all(type_section, output);
    if (uniform_struct == 0 || uniform_variable == 0)
        return written;

    spirv_instructions uniforms;
    spirv_instruction &block = uniforms.emplace_back();
    block.opcode = spv::OpTypeStruct;
    block.result = uniform_struct;
    block.operands = uniform_member_types;

    spirv_instruction &pointer = uniforms.emplace_back();
    pointer.opcode = spv::OpTypePointer;
    pointer.result = uniform_struct + 1;
    pointer.operands = {spv::StorageClassUniform, uniform_struct};

    spirv_instruction &variable = uniforms.emplace_back();
    variable.opcode = spv::OpVariable;
    variable.result_type = uniform_struct + 1;
    variable.result = uniform_variable;
    variable.operands = {spv::StorageClassUniform};
    return write_all(uniforms, output) && written;
}

std::string codegen_spirv::whole_module_output() { return {}; }

namespace {

// Position of an id in a binding list, or -1.
int64_t position_in(const std::vector<uint32_t> &ids, uint32_t id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : found - ids.begin();
}

uint32_t function_id_of(const spirv_function_body &body) {
    for (const spirv_instruction &instruction : body.declaration)
        if (instruction.opcode == spv::OpFunction)
            return instruction.result;
    return 0;
}

} // namespace

// False as well when the module would hold an instruction too long for SPIR-V, such as a
// constant array of tens of thousands of elements: drivers must never see such a module.
bool codegen_spirv::entry_point_output(const std::string &name, std::string &output) {
    const auto entry = std::find_if(functions.begin(), functions.end(),
                                    [&](const auto &function) { return function->unique_name == name; });
    if (entry == functions.end())
        return false;
    const fx_function &function = **entry;

    output.clear();
    bool written = write_header(output);
    const auto write = [&](const spirv_instruction &instruction) { written = instruction.write_to(output) && written; };

    // The module holds only the functions that its entry point calls; every id that the
    // other functions and entry points define is left out, with its names and decorations.
    std::unordered_set<uint32_t> excluded_functions;
    std::unordered_set<uint32_t> excluded_ids;
    for (const spirv_instruction &instruction : entry_point_section) {
        if (instruction.operands[1] == function.id) {
            write(instruction);
            continue;
        }
        // Operands: execution model, function, name words, interface ids.
        size_t name_words = 0;
        while ((instruction.operands[2 + name_words] >> 24) != 0)
            ++name_words;
        for (size_t i = 3 + name_words; i < instruction.operands.size(); ++i)
            excluded_ids.insert(instruction.operands[i]);
    }
    for (const spirv_function_body &body : function_bodies) {
        const uint32_t id = function_id_of(body);
        if (id == function.id || std::binary_search(function.referenced_functions.begin(),
                                                    function.referenced_functions.end(), id))
            continue;
        excluded_functions.insert(id);
        for (const spirv_instructions *list : {&body.declaration, &body.variables, &body.definition})
            for (const spirv_instruction &instruction : *list)
                if (instruction.result != 0)
                    excluded_ids.insert(instruction.result);
    }

    for (const spirv_instruction &instruction : execution_mode_section)
        if (instruction.operands[0] == function.id)
            write(instruction);

    written = write_debug_section(output) && written;

    for (const spirv_instruction &instruction : name_section)
        if (!excluded_ids.count(instruction.operands[0]))
            write(instruction);

    for (const spirv_instruction &instruction : annotation_section) {
        const uint32_t target = instruction.operands[0];
        if (excluded_ids.count(target))
            continue;
        if (instruction.opcode != spv::OpDecorate || instruction.operands[1] != spv::DecorationBinding) {
            write(instruction);
            continue;
        }
        spirv_instruction binding = instruction;
        if (const int64_t sampler = position_in(function.referenced_samplers, target); sampler >= 0)
            binding.operands[2] = static_cast<uint32_t>(sampler);
        else if (const int64_t storage = position_in(function.referenced_storages, target); storage >= 0)
            binding.operands[2] = static_cast<uint32_t>(storage);
        write(binding);
    }

    written = write_types_section(output) && written;

    for (const spirv_instruction &instruction : global_section)
        if (instruction.opcode != spv::OpVariable || !excluded_ids.count(instruction.result))
            write(instruction);

    const bool pixel = function.shader_stage == fx_shader_stage::pixel;
    for (const spirv_function_body &body : function_bodies) {
        if (body.definition.empty() || excluded_functions.count(function_id_of(body)))
            continue;
        for (const spirv_instruction &instruction : body.declaration)
            write(instruction);
        write(body.definition.front());
        for (const spirv_instruction &instruction : body.variables)
            write(instruction);
        for (size_t i = 1; i < body.definition.size(); ++i)
            write(pixel ? body.definition[i] : outside_pixel_shaders(body.definition[i]));
    }
    if (!written)
        output.clear();
    return written;
}

// Implicit-level sampling reads level 0 and derivatives are 0 in the stages without them.
spirv_instruction codegen_spirv::outside_pixel_shaders(const spirv_instruction &instruction) const {
    spirv_instruction rewritten = instruction;
    if (instruction.opcode == spv::OpImageSampleImplicitLod) {
        // Operands: sampled image, coordinates, then an optional mask with its operands; the
        // level comes first among them, as its mask bit is the lowest one present.
        rewritten.opcode = spv::OpImageSampleExplicitLod;
        const uint32_t mask = instruction.operands.size() > 2 ? instruction.operands[2] : 0;
        rewritten.operands = {instruction.operands[0], instruction.operands[1], mask | spv::ImageOperandsLodMask,
                              explicit_level_zero};
        rewritten.operands.insert(rewritten.operands.end(), instruction.operands.begin() + std::min<size_t>(3, instruction.operands.size()),
                                  instruction.operands.end());
        return rewritten;
    }
    if (const auto zero = zero_outside_pixel_shaders.find(instruction.result); zero != zero_outside_pixel_shaders.end()) {
        rewritten.opcode = spv::OpCopyObject;
        rewritten.operands = {zero->second};
    }
    return rewritten;
}

void codegen_spirv::take_pragma(const std::string &) {}

} // namespace fxlang
