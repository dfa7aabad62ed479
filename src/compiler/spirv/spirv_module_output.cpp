/*
 * Writes a self-contained SPIR-V module for one entry point from the sections and function bodies
 * gathered during code generation. entry_point_output picks the bodies, brings the id index up to
 * date, lets module_ids mark the reachable ids and collect capabilities, then writes each section
 * filtered by those marks. The index must be current before definition_of is used, and marking
 * must finish before the header is written, since the header takes the capabilities. Marking and
 * writing both pass instructions through outside_pixel_shaders, so the ids kept match the ids
 * written. An instruction too long to encode empties the output and leaves an error in messages.
 */
#include <algorithm>

#include "compiler/spirv/codegen_spirv.hpp"
#include "platform/escaped_text.hpp"
#include "spirv.hpp"

namespace fxlang {

// A module holds what its entry point reaches and nothing else: the functions it calls, and
// the types, constants, variables, names, decorations and capabilities that those need. The
// driver compiles every function it is given, so a pass's shader must not carry the rest of
// the effect.

namespace {

// Position of an id in a binding list, or -1.
int64_t position_in(const std::vector<uint32_t> &ids, uint32_t id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : found - ids.begin();
}

// The plain derivative opcodes are left out because they need no capability beyond Shader; only
// the fine and coarse forms need DerivativeControl.
bool derivative_control(uint32_t opcode)
{
    return opcode == spv::OpDPdxFine || opcode == spv::OpDPdyFine || opcode == spv::OpFwidthFine ||
           opcode == spv::OpDPdxCoarse || opcode == spv::OpDPdyCoarse || opcode == spv::OpFwidthCoarse;
}

} // namespace

// Yields an empty string; module words come only from entry_point_output, one entry point at a
// time.
std::string codegen_spirv::whole_module_output()
{
    return {};
}

// Sections only grow, so each output indexes what was added since the last one.
void codegen_spirv::index_definitions()
{
    // Growing comes first so that each result id below next_id has a slot. New slots hold 0, which
    // means the id is defined in neither section.
    definitions.resize(next_id, 0);
    for (; indexed_types < type_section.size(); ++indexed_types)
        if (const uint32_t id = type_section[indexed_types].result; id != 0)
            definitions[id] = static_cast<uint32_t>(indexed_types + 1);
    for (; indexed_globals < global_section.size(); ++indexed_globals)
        if (const uint32_t id = global_section[indexed_globals].result; id != 0)
            definitions[id] = global_bit | static_cast<uint32_t>(indexed_globals);
}

// Returns null for an id past the index or defined outside the type and global sections, such as a
// function or a local result. The pointer refers into a section, so it should not be held while
// that section grows.
const spirv_instruction *codegen_spirv::definition_of(uint32_t id) const
{
    const uint32_t place = id < definitions.size() ? definitions[id] : 0;
    if (place == 0) return nullptr;
    return (place & global_bit) != 0 ? &global_section[place & ~global_bit] : &type_section[place - 1];
}

// Whether a type is, or is built of, 16-bit numbers.
bool codegen_spirv::sixteen_bit(uint32_t type) const
{
    const spirv_instruction *definition = definition_of(type);
    if (definition == nullptr) return false;
    switch (definition->opcode) {
    case spv::OpTypeInt:
    // For a number type operand 0 is the width in bits; for the composites below it is the id of
    // the element type, hence the recursion. A vector of 16-bit floats goes vector, then float,
    // then 16 == 16. Structs and pointers fall to the default and give false.
    case spv::OpTypeFloat: return definition->operands[0] == 16;
    case spv::OpTypeVector:
    case spv::OpTypeMatrix:
    case spv::OpTypeArray: return sixteen_bit(definition->operands[0]);
    default: return false;
    }
}

// Adds what this one instruction demands; the set absorbs repeats. Callers pass the instruction as
// it will be written, so one rewritten for a non-pixel stage asks only for what its new form
// needs.
void codegen_spirv::note_capabilities(const spirv_instruction &instruction, bool pixel,
                                      std::set<uint32_t> &capabilities) const
{
    const std::vector<uint32_t> &operands = instruction.operands;
    switch (instruction.opcode) {
    case spv::OpTypeInt:
        if (operands[0] == 16) capabilities.insert(spv::CapabilityInt16);
        break;
    case spv::OpTypeFloat:
        if (operands[0] == 16) capabilities.insert(spv::CapabilityFloat16);
        break;
    case spv::OpTypePointer:
        if ((operands[0] == spv::StorageClassInput || operands[0] == spv::StorageClassOutput) &&
            sixteen_bit(operands[1]))
            capabilities.insert(spv::CapabilityStorageInputOutput16);
        break;
    case spv::OpTypeImage: {
        // Operands: sampled type, dimension, depth, arrayed, multisampled, sampled, format.
        const bool storage = operands[5] == 2;
        if (operands[1] == spv::Dim1D) capabilities.insert(storage ? spv::CapabilityImage1D : spv::CapabilitySampled1D);
        if (storage && operands[6] == spv::ImageFormatUnknown) {
            capabilities.insert(spv::CapabilityStorageImageReadWithoutFormat);
            capabilities.insert(spv::CapabilityStorageImageWriteWithoutFormat);
        }
        if (storage && extended_storage_format(operands[6]))
            capabilities.insert(spv::CapabilityStorageImageExtendedFormats);
        break;
    }
    case spv::OpImageQuerySize:
    case spv::OpImageQuerySizeLod:
    case spv::OpImageQueryLevels: capabilities.insert(spv::CapabilityImageQuery); break;
    case spv::OpImageGather:
        // The image operand mask is optional and follows the sampled image, coordinates and
        // component, so the size is tested before operand 3 is read.
        if (operands.size() > 3 && (operands[3] & (spv::ImageOperandsOffsetMask | spv::ImageOperandsConstOffsetsMask)))
            capabilities.insert(spv::CapabilityImageGatherExtended);
        break;
    default:
        // Other stages take derivatives as zero.
        if (pixel && derivative_control(instruction.opcode)) capabilities.insert(spv::CapabilityDerivativeControl);
        break;
    }
}

// Every id the module defines or uses, starting from its functions and entry point and
// following operands into the type and global sections.
std::vector<bool> codegen_spirv::module_ids(const std::vector<const spirv_function_body *> &bodies,
                                            const spirv_instruction *entry, bool pixel,
                                            std::set<uint32_t> &capabilities) const
{
    // A worklist walk: an id is marked when first seen, and its definition is queued at that
    // moment. Marking before queueing means no definition is queued twice, however many
    // instructions share it.
    std::vector<bool> kept(next_id, false);
    std::vector<const spirv_instruction *> pending;
    const auto keep = [&](uint32_t id) {
        // Id 0 stands for "no result" or "no type" and is never marked, which write_kept in
        // entry_point_output relies on.
        if (id == 0 || id >= kept.size() || kept[id]) return;
        kept[id] = true;
        if (const spirv_instruction *definition = definition_of(id)) pending.push_back(definition);
    };
    const auto keep_operands = [&](const spirv_instruction &instruction) {
        note_capabilities(instruction, pixel, capabilities);
        keep(instruction.result_type);
        for (size_t i = 0; i < instruction.operands.size(); ++i)
            if (operand_is_id(instruction, i)) keep(instruction.operands[i]);
    };

    for (const spirv_function_body *body : bodies) {
        for (const spirv_instructions *list : {&body->declaration, &body->variables, &body->definition}) {
            for (const spirv_instruction &instruction : *list) {
                keep(instruction.result);
                spirv_instruction rewritten;
                // The rewritten form is walked because it can name constants the original does
                // not, such as explicit_level_zero, and can drop operands that would otherwise
                // keep unused definitions.
                keep_operands(!pixel && outside_pixel_shaders(instruction, rewritten) ? rewritten : instruction);
            }
        }
    }
    if (entry != nullptr) keep_operands(*entry);
    bool block_done = false;
    for (;;) {
        while (!pending.empty()) {
            const spirv_instruction *instruction = pending.back();
            pending.pop_back();
            keep_operands(*instruction);
        }
        // The uniform block is written apart from the type section.
        if (block_done || uniform_variable == 0 || !kept[uniform_variable]) break;
        block_done = true;
        keep(uniform_struct);
        keep(uniform_struct + 1);
        for (uint32_t member : uniform_member_types) keep(member);
    }
    return kept;
}

// Returns true with the module in output, or false with the reason in messages. An unknown name
// returns before output is touched; a module that cannot be encoded leaves it empty.
bool codegen_spirv::entry_point_output(const std::string &name, std::string &output)
{
    messages.clear();
    const auto entry = std::find_if(functions.begin(), functions.end(),
                                    [&](const auto &function) { return function->unique_name == name; });
    if (entry == functions.end()) {
        messages = "error: the effect has no entry point " + name + "\n";
        return false;
    }
    const fx_function &function = **entry;
    const bool pixel = function.shader_stage == fx_shader_stage::pixel;

    std::vector<const spirv_function_body *> bodies;
    const spirv_function_body *entry_body = nullptr;
    for (const spirv_function_body &body : function_bodies) {
        const uint32_t id = body.function_id();
        if (id == function.id) entry_body = &body;
        // Bodies without a definition are skipped, and the writing loop below depends on that when
        // it takes definition.front(). The binary search needs referenced_functions sorted in
        // ascending order.
        if (!body.definition.empty() &&
            (id == function.id ||
             std::binary_search(function.referenced_functions.begin(), function.referenced_functions.end(), id)))
            bodies.push_back(&body);
    }
    const auto entry_point =
        std::find_if(entry_point_section.begin(), entry_point_section.end(),
                     [&](const spirv_instruction &instruction) { return instruction.operands[1] == function.id; });
    const spirv_instruction *entry_instruction = entry_point == entry_point_section.end() ? nullptr : &*entry_point;
    index_definitions();
    std::set<uint32_t> capabilities;
    const std::vector<bool> kept = module_ids(bodies, entry_instruction, pixel, capabilities);
    const auto is_kept = [&](uint32_t id) { return id < kept.size() && kept[id]; };

    output.clear();
    module_output out{output};
    // From here the order of writes follows the layout SPIR-V prescribes: capabilities, entry
    // point, execution modes, debug information, names, decorations, types and globals, then
    // functions.
    write_header(out, capabilities);
    // Line markers in a section belong to the instruction after them.
    const auto write_kept = [&](const spirv_instructions &section) {
        for (size_t i = 0; i < section.size(); ++i) {
            const spirv_instruction &instruction = section[i];
            const bool line = instruction.opcode == spv::OpLine;
            // A line marker has no result of its own, so it borrows the next instruction's: a
            // marker before type 12 is written only if 12 is kept. A marker at the end of a
            // section gets id 0 and is dropped.
            const uint32_t id = line ? (i + 1 < section.size() ? section[i + 1].result : 0) : instruction.result;
            if (is_kept(id)) out.write(instruction);
        }
    };

    if (entry_instruction != nullptr) out.write(*entry_instruction);
    for (const spirv_instruction &instruction : execution_mode_section)
        if (instruction.operands[0] == function.id) out.write(instruction);

    write_debug_section(out);

    for (const spirv_instruction &instruction : name_section)
        if (is_kept(instruction.operands[0])) out.write(instruction);

    for (const spirv_instruction &instruction : annotation_section) {
        const uint32_t target = instruction.operands[0];
        if (!is_kept(target)) continue;
        // The opcode is tested first because operand 1 is a decoration only in OpDecorate; in
        // OpMemberDecorate it is a member index, which could equal the Binding value by chance.
        if (instruction.opcode != spv::OpDecorate || instruction.operands[1] != spv::DecorationBinding) {
            out.write(instruction);
            continue;
        }
        // Bindings are renumbered per entry point from the order of its reference lists. With
        // referenced_samplers {40, 52}, sampler 52 gets binding 1. Samplers and storages count
        // separately, each from 0, and a target in neither list keeps its number. The change is
        // made on a copy, as the section serves later outputs too.
        spirv_instruction binding = instruction;
        if (const int64_t sampler = position_in(function.referenced_samplers, target); sampler >= 0)
            binding.operands[2] = static_cast<uint32_t>(sampler);
        else if (const int64_t storage = position_in(function.referenced_storages, target); storage >= 0)
            binding.operands[2] = static_cast<uint32_t>(storage);
        out.write(binding);
    }

    write_kept(type_section);
    // The block sits between the two sections because its members use types that must already be
    // declared.
    if (is_kept(uniform_variable)) write_uniform_block(out);
    write_kept(global_section);

    const spirv_function_body *holder = nullptr; // the function that holds the first unwritable instruction
    for (const spirv_function_body *body : bodies) {
        const bool complete_before = out.complete;
        for (const spirv_instruction &instruction : body->declaration) out.write(instruction);
        // SPIR-V wants a function's variables at the start of its first block, so the block's
        // opening instruction goes out first, then the variables, then the rest of the body.
        out.write(body->definition.front());
        for (const spirv_instruction &instruction : body->variables) out.write(instruction);
        for (size_t i = 1; i < body->definition.size(); ++i) {
            spirv_instruction rewritten;
            out.write(!pixel && outside_pixel_shaders(body->definition[i], rewritten) ? rewritten
                                                                                      : body->definition[i]);
        }
        // Only the body during which complete turned false is recorded. If a section before the
        // functions had already failed, holder stays null.
        if (complete_before && !out.complete) holder = body;
    }
    if (out.complete) return true;
    // Drivers must never see a module with an instruction cut short.
    output.clear();
    // Named by the declaration of its array or struct, else by the function that holds it,
    // else by the entry point's function.
    const auto origin = origins.find(out.too_long.result);
    if (holder == nullptr) holder = entry_body;
    messages = unwritable_reason(out, origin != origins.end() ? origin->second
                                      : holder != nullptr     ? holder->position
                                                              : source_position{});
    return false;
}

// What the instruction that could not be written holds, in the words of the source.
std::string codegen_spirv::unwritable_reason(const module_output &output, const source_position &position) const
{
    const spirv_instruction &instruction = output.too_long;
    // Element counts are recovered from the word count by taking off the fixed words. A composite
    // has three (opcode, result type, result), so 70003 words mean 70000 elements; a struct type
    // has two (opcode, result).
    const size_t words = output.too_long_words;
    std::string subject;
    const spirv_instruction *type = definition_of(instruction.result_type);
    switch (instruction.opcode) {
    case spv::OpConstantComposite:
    case spv::OpSpecConstantComposite:
    case spv::OpCompositeConstruct:
        subject = type != nullptr && type->opcode == spv::OpTypeArray
                      ? "the value of this array of " + std::to_string(words - 3) + " elements"
                      : "the value of this struct of " + std::to_string(words - 3) + " members";
        break;
    case spv::OpTypeStruct:
        subject = instruction.result == uniform_struct
                      ? "the block of the effect's " + std::to_string(words - 2) + " uniforms"
                      : "this struct of " + std::to_string(words - 2) + " members";
        break;
    // Three fixed words (opcode, selector, default label), then a literal and a label for each
    // case: 66003 words give 33000 cases.
    case spv::OpSwitch: subject = "a switch of " + std::to_string((words - 3) / 2) + " cases in this function"; break;
    default: subject = "this function"; break;
    }
    return platform::EscapedText(position.file.str()) + "(" + std::to_string(position.line) + ", " +
           std::to_string(position.column) + "): error: " + subject + " needs a SPIR-V instruction of " +
           std::to_string(words) + " words, more than the " + std::to_string(max_instruction_words) + " one can hold\n";
}

// Implicit-level sampling reads level 0 and derivatives are 0 in the stages without them;
// false when the instruction stays as it is.
bool codegen_spirv::outside_pixel_shaders(const spirv_instruction &instruction, spirv_instruction &rewritten) const
{
    if (instruction.opcode == spv::OpImageSampleImplicitLod) {
        // Operands: sampled image, coordinates, then an optional mask with its operands; the
        // level comes first among them, as its mask bit is the lowest one present.
        rewritten = instruction;
        rewritten.opcode = spv::OpImageSampleExplicitLod;
        const uint32_t mask = instruction.operands.size() > 2 ? instruction.operands[2] : 0;
        // With operands {image, coordinates, 0x8, offset}, the mask becomes 0xA and the result is
        // {image, coordinates, 0xA, explicit_level_zero, offset}.
        rewritten.operands = {instruction.operands[0], instruction.operands[1], mask | spv::ImageOperandsLodMask,
                              explicit_level_zero};
        // Copies what followed the old mask. Without a mask there are only two operands, and the
        // min makes the range empty instead of starting past the end.
        rewritten.operands.insert(rewritten.operands.end(),
                                  instruction.operands.begin() + std::min<size_t>(3, instruction.operands.size()),
                                  instruction.operands.end());
        return true;
    }
    // The map leads from a result id to the id of the zero that replaces it. Copying that zero
    // under the old result id keeps every later reference valid.
    const auto zero = zero_outside_pixel_shaders.find(instruction.result);
    if (zero == zero_outside_pixel_shaders.end()) return false;
    rewritten = instruction;
    rewritten.opcode = spv::OpCopyObject;
    rewritten.operands = {zero->second};
    return true;
}

} // namespace fxlang
