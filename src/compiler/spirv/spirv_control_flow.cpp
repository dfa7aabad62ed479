/*
 * Opens and closes basic blocks and folds finished if, loop, switch and value-merge constructs
 * into one instruction list per function. begin_block makes a block current and labels it, an
 * end_block method adds the terminator and closes it, and a finish method, or merge_values, runs
 * once the merge block is open with its label as the last instruction. Because folded code goes in
 * front of that label, the list stored under a block id ends with that block's own code, so the id
 * still names the right predecessor. end_function then takes the last closed block as the body.
 */
#include <algorithm>
#include <iterator>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

// Constructs are joined by folding: each finished construct copies the blocks before it and
// its branches into its merge block, so the block that ends last holds the whole body.

uint32_t codegen_spirv::switch_to_block(uint32_t id)
{
    last_block = current_block;
    current_block = id;
    current_list = &blocks[id];
    return last_block;
}

void codegen_spirv::begin_block(uint32_t id)
{
    switch_to_block(id);
    spirv_instruction &label = add_instruction_without_id(*current_list, spv::OpLabel);
    // The id was chosen by the caller, since branches may already name it, so no new one is drawn
    // from next_id.
    label.result = id;
}

void codegen_spirv::close_block()
{
    last_block = current_block;
    current_block = 0;
    current_list = &blocks[0];
}

// Like the other end_block methods, does nothing when no block is open, so code after a return or
// discard cannot add a second terminator. Here and in end_block_return that case gives 0; the
// branch and switch variants give last_block instead.
uint32_t codegen_spirv::end_block_discard()
{
    if (current_block == 0) return 0;
    add_block_instruction(spv::OpKill);
    close_block();
    return last_block;
}

uint32_t codegen_spirv::end_block_return(uint32_t value)
{
    if (current_block == 0) return 0;
    const fx_type &return_type = current_body->return_type;
    if (return_type.base == fx_type::t_void) {
        add_block_instruction(spv::OpReturn);
    } else {
        // A non-void function must return some value, so a missing one becomes an OpUndef. It goes
        // to the type section, and its type is lowered first so that the definition precedes the
        // use.
        if (value == 0) value = add_instruction(type_section, spv::OpUndef, lower_type(return_type)).result;
        add_block_instruction(spv::OpReturnValue).add_word(value);
    }
    close_block();
    return last_block;
}

// Writes just the selector and default label. The case pairs are added by finish_switch, once the
// cases are known.
uint32_t codegen_spirv::end_block_switch(uint32_t selector, uint32_t default_label)
{
    if (current_block == 0) return last_block;
    add_block_instruction(spv::OpSwitch).add_word(selector).add_word(default_label);
    close_block();
    return last_block;
}

uint32_t codegen_spirv::end_block_branch(uint32_t target, uint32_t)
{
    if (current_block == 0) return last_block;
    add_block_instruction(spv::OpBranch).add_word(target);
    close_block();
    return last_block;
}

uint32_t codegen_spirv::end_block_branch_if(uint32_t condition, uint32_t true_label, uint32_t false_label)
{
    if (current_block == 0) return last_block;
    add_block_instruction(spv::OpBranchConditional).add_word(condition).add_word(true_label).add_word(false_label);
    close_block();
    return last_block;
}

// A block is joined into one construct only, so its instructions move rather than copy:
// copies would repeat at every level of nesting.
void codegen_spirv::append_block(uint32_t id)
{
    spirv_instructions &source = blocks[id];
    if (&source == current_list) {
        // The copy leaves the source in place, so the list then holds its former contents twice.
        const spirv_instructions copy = source; // inserting a range of itself is not allowed
        current_list->insert(current_list->end(), copy.begin(), copy.end());
        return;
    }
    current_list->insert(current_list->end(), std::make_move_iterator(source.begin()),
                         std::make_move_iterator(source.end()));
    // Empties the source and releases its storage. Appending the same id again therefore adds
    // nothing.
    spirv_instructions().swap(source);
}

spirv_instruction codegen_spirv::take_last()
{
    spirv_instruction last = std::move(current_list->back());
    current_list->pop_back();
    return last;
}

// Lays out condition, merge instruction, branch, true side, false side and merge label. The
// condition block must end in its conditional branch.
void codegen_spirv::finish_if(const source_position &position, uint32_t, uint32_t condition_block, uint32_t true_block,
                              uint32_t false_block, uint32_t selection_control)
{
    const spirv_instruction merge_label = take_last();
    append_block(condition_block);
    // OpSelectionMerge has to stand directly before the branch, so the branch is lifted off and
    // put back after it.
    const spirv_instruction branch = take_last();
    add_line(position);
    // Masking keeps the two hint bits, flatten and don't flatten: 5 becomes 1.
    add_block_instruction(spv::OpSelectionMerge).add_word(merge_label.result).add_word(selection_control & 3);
    current_list->push_back(branch);
    append_block(true_block);
    append_block(false_block);
    current_list->push_back(merge_label);
}

uint32_t codegen_spirv::merge_values(const source_position &position, uint32_t, uint32_t condition_block,
                                     uint32_t true_value, uint32_t true_block, uint32_t false_value,
                                     uint32_t false_block, const fx_type &type)
{
    const spirv_instruction merge_label = take_last();
    append_block(condition_block);
    // For a short-circuit expression one value may come straight from the condition block, which
    // has already been appended. If a && b is evaluated in blocks 5 and 6, false arrives from 5
    // and b from 6, so only block 6 is added here.
    if (true_block != condition_block) append_block(true_block);
    if (false_block != condition_block) append_block(false_block);
    current_list->push_back(merge_label);
    add_line(position);
    // OpPhi must come before ordinary instructions in its block, which holds because the label was
    // just put back with at most an OpLine after it.
    return add_block_instruction(spv::OpPhi, lower_type(type))
        .add_word(true_value)
        .add_word(true_block)
        .add_word(false_value)
        .add_word(false_block)
        .result;
}

void codegen_spirv::finish_loop(const source_position &position, uint32_t, uint32_t previous_block,
                                uint32_t header_block, uint32_t condition_block, uint32_t loop_block,
                                uint32_t continue_block, uint32_t loop_control)
{
    const spirv_instruction merge_label = take_last();
    append_block(previous_block);
    spirv_instructions header;
    header.swap(blocks[header_block]);
    // The header must consist of exactly a label and a branch: entry 0 opens it, and entry 1 goes
    // back after the OpLoopMerge, which has to sit directly before the branch.
    current_list->push_back(std::move(header[0]));
    add_line(position);
    add_block_instruction(spv::OpLoopMerge)
        .add_word(merge_label.result)
        .add_word(continue_block)
        .add_word(loop_control & 3);
    current_list->push_back(std::move(header[1]));
    // Zero means the loop has no separate condition block.
    if (condition_block != 0) append_block(condition_block);
    append_block(loop_block);
    append_block(continue_block);
    current_list->push_back(merge_label);
}

void codegen_spirv::finish_switch(const source_position &position, uint32_t, uint32_t selector_block,
                                  uint32_t default_label, uint32_t default_block, const std::vector<switch_case> &cases,
                                  const std::vector<uint32_t> &case_blocks, uint32_t selection_control)
{
    const spirv_instruction merge_label = take_last();
    append_block(selector_block);
    spirv_instruction switch_instruction = take_last();
    add_line(position);
    add_block_instruction(spv::OpSelectionMerge).add_word(merge_label.result).add_word(selection_control & 3);

    // Operand 0 is the selector and operand 1 the default label given earlier, replaced here by
    // the final one. Each case then adds a value and label pair.
    switch_instruction.operands[1] = default_label;
    for (const switch_case &entry : cases) switch_instruction.add_word(entry.value).add_word(entry.label);
    current_list->push_back(switch_instruction);

    // Block ids grow in source order, so sorting restores it and drops shared blocks.
    std::vector<uint32_t> ordered = case_blocks;
    // When the default label is the merge label, there is no default body to add. With case blocks
    // 12, 9, 12 and default block 15, the order becomes 9, 12, 15.
    if (default_label != merge_label.result) ordered.push_back(default_block);
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    for (uint32_t block : ordered) append_block(block);
    current_list->push_back(merge_label);
}

// Needs the final block closed, since last_block is where the folded body is found. OpFunctionEnd
// is added before the two passes, so they see a complete definition, and current_body is cleared
// after them.
void codegen_spirv::end_function()
{
    spirv_instructions &body = blocks[last_block];
    if (current_body->definition.empty())
        current_body->definition.swap(body);
    else
        current_body->definition.insert(current_body->definition.end(), std::make_move_iterator(body.begin()),
                                        std::make_move_iterator(body.end()));
    spirv_instructions().swap(body);
    add_instruction_without_id(current_body->definition, spv::OpFunctionEnd);
    promote_local_values(*current_body);
    rebuild_transposed_products(*current_body);
    current_function = nullptr;
    current_body = nullptr;
}

} // namespace fxlang
