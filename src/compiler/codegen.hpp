#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/expression.hpp"
#include "compiler/frontend/symbol_table.hpp"
#include "compiler/frontend/token.hpp"
#include "compiler/frontend/types.hpp"
#include "compiler/fx_module.hpp"

namespace fxlang {

// One case label of a switch: its literal and the label of the block of its section.
struct switch_case {
    uint32_t value = 0;
    uint32_t label = 0;
};

// The seam between the parser and the code it produces. The parser calls these operations
// in source order and keeps only the ids they return; 0 never names anything. No operation
// reports an error: the parser has checked everything before it calls. Only writing a module
// can fail, on what SPIR-V itself cannot hold.
class codegen {
public:
    fx_module module;
    std::vector<fx_struct> structs;
    // Owned copies of the declared functions; pointers to them stay valid for the compile.
    std::vector<std::unique_ptr<fx_function>> functions;
    uint32_t next_id = 1;
    uint32_t last_block = 0;    // the block the latest end-of-block operation closed
    uint32_t current_block = 0; // the open block, 0 when none
    fx_function *current_function = nullptr;
    // Why the latest entry_point_output gave no module: a line with the position in the source,
    // ": error: " and the reason.
    std::string messages;

    virtual ~codegen() = default;

    virtual std::string whole_module_output() = 0;
    // Replaces output with the module of that one entry point; false, with the reason in
    // messages, when there is none or it cannot be written.
    virtual bool entry_point_output(const std::string &entry_point_name, std::string &output) = 0;

    virtual uint32_t declare_struct(const source_position &position, fx_struct &info) = 0;
    virtual uint32_t declare_texture(const source_position &position, fx_texture &info) = 0;
    virtual uint32_t declare_sampler(const source_position &position, const fx_texture &texture, fx_sampler &info) = 0;
    virtual uint32_t declare_storage(const source_position &position, const fx_texture &texture, fx_storage &info) = 0;
    virtual uint32_t declare_uniform(const source_position &position, fx_uniform &info) = 0;
    virtual uint32_t declare_variable(const source_position &position, const fx_type &type, const std::string &name,
                                      bool global, uint32_t initializer_value) = 0;
    virtual uint32_t declare_function(const source_position &position, fx_function &info) = 0;
    virtual void declare_entry_point(fx_function &function) = 0;

    // keep_valid asks for an id that survives a following store (the old value of x++).
    virtual uint32_t load_value(const fx_expression &expression, bool keep_valid) = 0;
    virtual void store_value(const fx_expression &expression, uint32_t value) = 0;
    // A pointer to the leading part of the access chain; consumed gets the steps it covers.
    virtual uint32_t pointer_to_chain(const fx_expression &expression, uint64_t &consumed)
    {
        consumed = expression.chain.size();
        return load_value(expression, false);
    }
    virtual uint32_t make_constant(const fx_type &type, const constant_value &value) = 0;

    virtual uint32_t apply_unary(const source_position &position, token_kind op, const fx_type &type,
                                 uint32_t value) = 0;
    virtual uint32_t apply_binary(const source_position &position, token_kind op, const fx_type &result_type,
                                  const fx_type &operand_type, uint32_t left, uint32_t right) = 0;
    virtual uint32_t apply_ternary(const source_position &position, token_kind op, const fx_type &type,
                                   uint32_t condition, uint32_t true_value, uint32_t false_value) = 0;
    virtual uint32_t call_function(const source_position &position, uint32_t function_id, const fx_type &result_type,
                                   const std::vector<fx_expression> &arguments) = 0;
    virtual uint32_t call_intrinsic(const source_position &position, uint32_t intrinsic_id, const fx_type &result_type,
                                    const std::vector<fx_expression> &arguments) = 0;
    virtual uint32_t build_composite(const source_position &position, const fx_type &type,
                                     const std::vector<fx_expression> &arguments) = 0;

    // Selection control: flatten 1, branch 2, forcecase 4, call 8. Loop control: unroll 1, loop 2.
    virtual void finish_if(const source_position &position, uint32_t condition, uint32_t condition_block,
                           uint32_t true_block, uint32_t false_block, uint32_t selection_control) = 0;
    virtual uint32_t merge_values(const source_position &position, uint32_t condition, uint32_t condition_block,
                                  uint32_t true_value, uint32_t true_block, uint32_t false_value, uint32_t false_block,
                                  const fx_type &type) = 0;
    virtual void finish_loop(const source_position &position, uint32_t condition, uint32_t previous_block,
                             uint32_t header_block, uint32_t condition_block, uint32_t loop_block,
                             uint32_t continue_block, uint32_t loop_control) = 0;
    virtual void finish_switch(const source_position &position, uint32_t selector, uint32_t selector_block,
                               uint32_t default_label, uint32_t default_block, const std::vector<switch_case> &cases,
                               const std::vector<uint32_t> &case_blocks, uint32_t selection_control) = 0;

    virtual void take_pragma(const std::string &text) = 0;

    virtual uint32_t new_block_id() { return next_id++; }
    virtual uint32_t switch_to_block(uint32_t block) = 0;
    virtual void begin_block(uint32_t block) = 0;
    virtual uint32_t end_block_discard() = 0;
    virtual uint32_t end_block_return(uint32_t value) = 0;
    virtual uint32_t end_block_switch(uint32_t selector, uint32_t default_label) = 0;
    // loop_flow: 1 for break, 2 for continue, 0 otherwise.
    virtual uint32_t end_block_branch(uint32_t target, uint32_t loop_flow = 0) = 0;
    virtual uint32_t end_block_branch_if(uint32_t condition, uint32_t true_label, uint32_t false_label) = 0;
    virtual void end_function() = 0;

    // Called once after a parse without errors: fills every pass's binding lists.
    virtual void assign_bindings() = 0;

    // A constant of the type whose every component is value (integral kinds as integers,
    // the others converted to float).
    uint32_t make_filled_constant(const fx_type &type, uint32_t value);

    std::vector<fx_texture>::iterator find_texture(uint32_t id)
    {
        return std::find_if(module.textures.begin(), module.textures.end(),
                            [id](const fx_texture &texture) { return texture.id == id; });
    }
};

// Makes the SPIR-V generator; null only when it cannot be allocated.
std::unique_ptr<codegen> new_spirv_generator(bool vulkan_semantics, bool debug_info, bool uniforms_to_spec_constants,
                                             bool enable_16bit_types, bool flip_vertex_y);

} // namespace fxlang
