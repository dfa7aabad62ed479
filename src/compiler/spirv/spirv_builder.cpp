/*
 * Builds SPIR-V instructions into separate lists for the parts of a module and writes the header,
 * the source records and the uniform block as words. Instructions that define something take a
 * fresh id from next_id, while the rest are added without one; the block, decoration, name and
 * line helpers all go through these two paths. Body code lands in the list that current_list
 * points at, which the control-flow methods switch. The write methods change no generator state
 * and pass instructions to module_output, so they belong after generation, when next_id has
 * stopped growing.
 */
#include <algorithm>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

codegen_spirv::codegen_spirv(bool vulkan_semantics, bool debug_info, bool uniforms_to_spec_constants,
                             bool enable_16bit_types, bool flip_vertex_y)
    : debug_info(debug_info),
      vulkan_semantics(vulkan_semantics),
      uniforms_to_spec_constants(uniforms_to_spec_constants),
      enable_16bit_types(enable_16bit_types),
      flip_vertex_y(flip_vertex_y)
{
    // Reserved up front so that code can refer to the GLSL instruction set before write_header
    // emits the OpExtInstImport defining this id.
    glsl_import = next_id++;
    // Entry 0 of blocks stands for "no open block". close_block returns to it as well, so
    // current_list points at a real list even between blocks.
    current_list = &blocks[0];
}

// Searches rather than taking the first entry, because declare_function may put an OpLine ahead of
// the OpFunction. Gives 0 while no function has been declared in this body.
uint32_t spirv_function_body::function_id() const
{
    for (const spirv_instruction &instruction : declaration)
        if (instruction.opcode == spv::OpFunction) return instruction.result;
    return 0;
}

std::unique_ptr<codegen> new_spirv_generator(bool vulkan_semantics, bool debug_info, bool uniforms_to_spec_constants,
                                             bool enable_16bit_types, bool flip_vertex_y)
{
    return std::make_unique<codegen_spirv>(vulkan_semantics, debug_info, uniforms_to_spec_constants, enable_16bit_types,
                                           flip_vertex_y);
}

// Returns the new element so that the caller can add its operands. A result_type of 0 means no
// type, as for OpString or OpTypeStruct. Save the result id before appending to the same list
// again, since the reference may not survive growth.
spirv_instruction &codegen_spirv::add_instruction(spirv_instructions &list, uint32_t opcode, uint32_t result_type)
{
    spirv_instruction &instruction = list.emplace_back();
    instruction.opcode = opcode;
    instruction.result_type = result_type;
    instruction.result = next_id++;
    return instruction;
}

spirv_instruction &codegen_spirv::add_instruction_without_id(spirv_instructions &list, uint32_t opcode)
{
    spirv_instruction &instruction = list.emplace_back();
    instruction.opcode = opcode;
    return instruction;
}

spirv_instruction &codegen_spirv::add_block_instruction(uint32_t opcode, uint32_t result_type)
{
    return add_instruction(*current_list, opcode, result_type);
}

spirv_instruction &codegen_spirv::add_block_instruction(uint32_t opcode)
{
    return add_instruction_without_id(*current_list, opcode);
}

void codegen_spirv::add_decoration(uint32_t target, uint32_t decoration, std::initializer_list<uint32_t> literals)
{
    spirv_instruction &instruction = add_instruction_without_id(annotation_section, spv::OpDecorate);
    instruction.add_word(target).add_word(decoration);
    for (uint32_t literal : literals) instruction.add_word(literal);
}

// The member index goes between the target and the decoration, as OpMemberDecorate expects;
// literals follow in the order given.
void codegen_spirv::add_member_decoration(uint32_t target, uint32_t member, uint32_t decoration,
                                          std::initializer_list<uint32_t> literals)
{
    spirv_instruction &instruction = add_instruction_without_id(annotation_section, spv::OpMemberDecorate);
    instruction.add_word(target).add_word(member).add_word(decoration);
    for (uint32_t literal : literals) instruction.add_word(literal);
}

void codegen_spirv::add_name(uint32_t id, const std::string &text)
{
    if (!debug_info) return;
    add_instruction_without_id(name_section, spv::OpName).add_word(id).add_string(text);
}

void codegen_spirv::add_member_name(uint32_t id, uint32_t member, const std::string &text)
{
    if (!debug_info) return;
    add_instruction_without_id(name_section, spv::OpMemberName).add_word(id).add_word(member).add_string(text);
}

// Emits an OpLine into the given list, which must happen just before the instruction it describes.
// Each file name gets one OpString, made on first use and found again through file_strings, so two
// lines from the same file share one string id. Without debug info or a file name nothing is
// added.
void codegen_spirv::add_line(const source_position &position, spirv_instructions &list)
{
    if (!debug_info || position.file.empty()) return;
    auto found = file_strings.find(position.file);
    if (found == file_strings.end()) {
        spirv_instruction &string = add_instruction(string_section, spv::OpString, 0);
        string.add_string(position.file.str());
        found = file_strings.emplace(position.file, string.result).first;
    }
    add_instruction_without_id(list, spv::OpLine)
        .add_word(found->second)
        .add_word(position.line)
        .add_word(position.column);
}

// Remembers the first instruction that write_to rejects, for later reporting. Once complete is
// false, further failures leave that record alone, though later instructions are still attempted.
// The operands are not kept, just the opcode, ids and word count.
void module_output::write(const spirv_instruction &instruction)
{
    if (instruction.write_to(bytes) || !complete) return;
    complete = false;
    too_long.opcode = instruction.opcode;
    too_long.result_type = instruction.result_type;
    too_long.result = instruction.result;
    too_long_words = instruction.word_count();
}

// Follows the order SPIR-V demands: five header words, capabilities, the import, then the memory
// model. One scratch instruction is reused throughout, so fields left from the previous use must
// be reset.
void codegen_spirv::write_header(module_output &output, const std::set<uint32_t> &capabilities) const
{
    append_word(output.bytes, spv::MagicNumber);
    // The version word holds major and minor in its middle bytes, here 1 and 3.
    append_word(output.bytes, 0x00010300);
    append_word(output.bytes, 0); // generator
    // The id bound: it must exceed every id in the module. As next_id is the next unused one, a
    // module whose last id is 41 writes 42.
    append_word(output.bytes, next_id);
    append_word(output.bytes, 0); // schema

    spirv_instruction instruction;
    instruction.opcode = spv::OpCapability;
    instruction.operands = {spv::CapabilityShader};
    output.write(instruction);
    for (uint32_t number : capabilities) {
        instruction.operands = {number};
        output.write(instruction);
    }

    instruction.opcode = spv::OpExtInstImport;
    instruction.result = glsl_import;
    // Drops the last capability number, which would otherwise sit in front of the import's name.
    instruction.operands.clear();
    instruction.add_string("GLSL.std.450");
    output.write(instruction);

    instruction.opcode = spv::OpMemoryModel;
    // OpMemoryModel defines nothing, so the import's id must not carry over.
    instruction.result = 0;
    instruction.operands = {spv::AddressingModelLogical, spv::MemoryModelGLSL450};
    output.write(instruction);
}

// OpSource is written regardless of debug_info; the file name strings follow only when it is set.
void codegen_spirv::write_debug_section(module_output &output) const
{
    spirv_instruction source;
    source.opcode = spv::OpSource;
    source.operands = {spv::SourceLanguageUnknown, 0};
    output.write(source);
    if (!debug_info) return;
    for (const spirv_instruction &instruction : string_section) output.write(instruction);
}

// The uniform block's struct, pointer and variable, whose ids were reserved with its first
// member: they follow the type section.
void codegen_spirv::write_uniform_block(module_output &output) const
{
    spirv_instruction block;
    block.opcode = spv::OpTypeStruct;
    block.result = uniform_struct;
    block.operands = uniform_member_types;
    output.write(block);

    spirv_instruction pointer;
    pointer.opcode = spv::OpTypePointer;
    // The pointer's id is the one right after the struct's. If uniform_struct is 20, the pointer
    // is 21, and the variable below uses 21 as its type. Changing how these ids are reserved means
    // changing both places.
    pointer.result = uniform_struct + 1;
    pointer.operands = {spv::StorageClassUniform, uniform_struct};
    output.write(pointer);

    spirv_instruction variable;
    variable.opcode = spv::OpVariable;
    variable.result_type = uniform_struct + 1;
    variable.result = uniform_variable;
    variable.operands = {spv::StorageClassUniform};
    output.write(variable);
}

void codegen_spirv::take_pragma(const std::string &) {}

} // namespace fxlang
