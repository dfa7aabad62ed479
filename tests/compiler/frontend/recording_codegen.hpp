#pragma once

// A code generator for tests: it hands out ids, keeps the module and the struct and function
// lists as the parser expects, and records every operation as one line of text:
// the operation's name followed by its key arguments, separated by single spaces.
// Ids are decimal; types are written with describe(); operators by their token number.
//
//   declare_struct <unique name> <member count>        -> id
//   declare_texture <unique name>                      -> id
//   declare_sampler <unique name> <texture unique name> -> id
//   declare_storage <unique name> <texture unique name> -> id
//   declare_uniform <unique name> <type>               -> 0xF0000000 | index
//   declare_variable <type> <name or -> <global 0/1> <initializer id>
//   declare_function <unique name> <parameter count>
//   declare_entry_point <entry point name> <stage>
//   load_value <base id or const> / store_value <base id> <value id>
//   make_constant <type>
//   apply_unary <op> <type> <value> / apply_binary <op> <result type> <left> <right>
//   apply_ternary <op> <type> <condition> <true> <false>
//   call_function <function id> <argument count> / call_intrinsic <intrinsic id> <argument count>
//   build_composite <type> <argument count>
//   finish_if <condition> <condition block> <true block> <false block> <control>
//   finish_loop <condition> <previous> <header> <condition block> <loop block> <continue> <control>
//   finish_switch <selector> <selector block> <default label> <default block> <case count> <control>
//   take_pragma <text>
//   begin_block <label> / end_block_discard / end_block_return <value>
//   end_block_switch <selector> <default label> / end_block_branch <target> <loop flow>
//   end_block_branch_if <condition> <true label> <false label>
//   end_function / assign_bindings
//
// new_block_id and pointer_to_chain are recorded as "new_block_id <id>" and
// "pointer_to_chain <base>". make_filled_constant goes through make_constant.

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "compiler/codegen.hpp"

namespace fxlang_test {

using namespace fxlang;

class recording_codegen : public codegen {
public:
    std::vector<std::string> calls;

    // The operation names alone, in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const std::string &call : calls)
            result.push_back(call.substr(0, call.find(' ')));
        return result;
    }

    // The recorded lines that start with the given operation name.
    std::vector<std::string> calls_of(const std::string &name) const
    {
        std::vector<std::string> result;
        for (const std::string &call : calls)
            if (call == name || call.rfind(name + " ", 0) == 0)
                result.push_back(call);
        return result;
    }

    std::string whole_module_output() override { return {}; }

    bool entry_point_output(const std::string &name, std::string &output) override
    {
        for (const fx_entry_point &entry : module.entry_points)
            if (entry.name == name) {
                output = "entry point " + name;
                return true;
            }
        return false;
    }

    uint32_t declare_struct(const source_position &, fx_struct &info) override
    {
        info.id = next_id++;
        structs.push_back(info);
        record("declare_struct", info.unique_name, info.members.size());
        return info.id;
    }

    uint32_t declare_texture(const source_position &, fx_texture &info) override
    {
        info.id = next_id++;
        module.textures.push_back(info);
        record("declare_texture", info.unique_name);
        return info.id;
    }

    uint32_t declare_sampler(const source_position &, const fx_texture &texture, fx_sampler &info) override
    {
        info.id = next_id++;
        module.samplers.push_back(info);
        record("declare_sampler", info.unique_name, texture.unique_name);
        return info.id;
    }

    uint32_t declare_storage(const source_position &, const fx_texture &texture, fx_storage &info) override
    {
        info.id = next_id++;
        module.storages.push_back(info);
        record("declare_storage", info.unique_name, texture.unique_name);
        return info.id;
    }

    // A simple block layout: 4-byte components, vectors of three or four and everything
    // larger aligned to 16 bytes.
    uint32_t declare_uniform(const source_position &, fx_uniform &info) override
    {
        const uint32_t count = info.type.array_length > 0 ? uint32_t(info.type.array_length) : 1;
        const uint32_t element_size = 4 * info.type.element_count();
        const uint32_t alignment = count > 1 || info.type.element_count() > 2 ? 16 : element_size;
        info.size = count > 1 ? 16 * (count - 1) + element_size : element_size;
        info.offset = alignment == 0 ? module.uniform_block_size
                                     : (module.uniform_block_size + alignment - 1) / alignment * alignment;
        module.uniform_block_size = info.offset + info.size;
        module.uniforms.push_back(info);
        record("declare_uniform", info.unique_name, info.type.describe());
        return 0xF0000000u | uint32_t(module.uniforms.size() - 1);
    }

    uint32_t declare_variable(const source_position &, const fx_type &type, const std::string &name, bool global,
                              uint32_t initializer) override
    {
        record("declare_variable", type.describe(), name.empty() ? "-" : name, global ? 1 : 0, initializer);
        return next_id++;
    }

    uint32_t declare_function(const source_position &, fx_function &info) override
    {
        info.id = next_id++;
        for (fx_member &parameter : info.parameter_list)
            parameter.id = next_id++;
        functions.push_back(std::make_unique<fx_function>(info));
        current_function = functions.back().get();
        record("declare_function", info.unique_name, info.parameter_list.size());
        return info.id;
    }

    void declare_entry_point(fx_function &function) override
    {
        std::string name = function.unique_name;
        if (!name.empty())
            name[0] = 'E';
        if (function.shader_stage == fx_shader_stage::compute)
            name += "_" + std::to_string(function.num_threads[0]) + "_" + std::to_string(function.num_threads[1]) +
                    "_" + std::to_string(function.num_threads[2]);
        function.unique_name = name;
        const bool known = std::any_of(module.entry_points.begin(), module.entry_points.end(),
                                       [&](const fx_entry_point &entry) { return entry.name == name; });
        if (!known)
            module.entry_points.push_back({name, function.shader_stage});
        record("declare_entry_point", name, static_cast<uint32_t>(function.shader_stage));
    }

    uint32_t load_value(const fx_expression &expression, bool) override
    {
        if (expression.is_constant) {
            record("load_value", "const");
            return constant_id(expression.type, expression.constant);
        }
        record("load_value", expression.base);
        return next_id++;
    }

    void store_value(const fx_expression &expression, uint32_t value) override
    {
        record("store_value", expression.base, value);
    }

    uint32_t pointer_to_chain(const fx_expression &expression, uint64_t &consumed) override
    {
        consumed = expression.chain.size();
        record("pointer_to_chain", expression.base);
        return next_id++;
    }

    // Equal constants of one type share an id, as in a real generator.
    uint32_t make_constant(const fx_type &type, const constant_value &value) override
    {
        record("make_constant", type.describe());
        return constant_id(type, value);
    }

    uint32_t apply_unary(const source_position &, token_kind op, const fx_type &type, uint32_t value) override
    {
        record("apply_unary", static_cast<uint32_t>(op), type.describe(), value);
        return next_id++;
    }

    uint32_t apply_binary(const source_position &, token_kind op, const fx_type &result_type, const fx_type &,
                          uint32_t left, uint32_t right) override
    {
        record("apply_binary", static_cast<uint32_t>(op), result_type.describe(), left, right);
        return next_id++;
    }

    uint32_t apply_ternary(const source_position &, token_kind op, const fx_type &type, uint32_t condition,
                           uint32_t true_value, uint32_t false_value) override
    {
        record("apply_ternary", static_cast<uint32_t>(op), type.describe(), condition, true_value, false_value);
        return next_id++;
    }

    uint32_t call_function(const source_position &, uint32_t function, const fx_type &,
                           const std::vector<fx_expression> &arguments) override
    {
        record("call_function", function, arguments.size());
        return next_id++;
    }

    uint32_t call_intrinsic(const source_position &, uint32_t intrinsic, const fx_type &result_type,
                            const std::vector<fx_expression> &arguments) override
    {
        record("call_intrinsic", intrinsic, arguments.size());
        return result_type.base == fx_type::t_void ? 0 : next_id++;
    }

    uint32_t build_composite(const source_position &, const fx_type &type,
                             const std::vector<fx_expression> &arguments) override
    {
        record("build_composite", type.describe(), arguments.size());
        return next_id++;
    }

    void finish_if(const source_position &, uint32_t condition, uint32_t condition_block, uint32_t true_block,
                   uint32_t false_block, uint32_t control) override
    {
        record("finish_if", condition, condition_block, true_block, false_block, control);
    }

    uint32_t merge_values(const source_position &, uint32_t condition, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, const fx_type &) override
    {
        record("merge_values", condition);
        return next_id++;
    }

    void finish_loop(const source_position &, uint32_t condition, uint32_t previous, uint32_t header,
                     uint32_t condition_block, uint32_t loop_block, uint32_t continue_block, uint32_t control) override
    {
        record("finish_loop", condition, previous, header, condition_block, loop_block, continue_block, control);
    }

    void finish_switch(const source_position &, uint32_t selector, uint32_t selector_block, uint32_t default_label,
                       uint32_t default_block, const std::vector<switch_case> &cases,
                       const std::vector<uint32_t> &, uint32_t control) override
    {
        record("finish_switch", selector, selector_block, default_label, default_block, cases.size(), control);
        switch_cases.push_back(cases);
    }

    void take_pragma(const std::string &text) override { record("take_pragma", text); }

    uint32_t new_block_id() override
    {
        record("new_block_id", next_id);
        return next_id++;
    }

    uint32_t switch_to_block(uint32_t block) override
    {
        record("switch_to_block", block);
        const uint32_t previous = current_block;
        current_block = block;
        return previous;
    }

    void begin_block(uint32_t block) override
    {
        record("begin_block", block);
        last_block = current_block;
        current_block = block;
    }

    uint32_t end_block_discard() override
    {
        record("end_block_discard");
        return end_block(0);
    }

    uint32_t end_block_return(uint32_t value) override
    {
        record("end_block_return", value);
        return end_block(0);
    }

    uint32_t end_block_switch(uint32_t selector, uint32_t default_label) override
    {
        record("end_block_switch", selector, default_label);
        return end_block(last_block);
    }

    uint32_t end_block_branch(uint32_t target, uint32_t loop_flow) override
    {
        record("end_block_branch", target, loop_flow);
        return end_block(last_block);
    }

    uint32_t end_block_branch_if(uint32_t condition, uint32_t true_label, uint32_t false_label) override
    {
        record("end_block_branch_if", condition, true_label, false_label);
        return end_block(last_block);
    }

    void end_function() override
    {
        record("end_function");
        current_function = nullptr;
    }

    void assign_bindings() override { record("assign_bindings"); }

    // The case lists passed to finish_switch, one per call.
    std::vector<std::vector<switch_case>> switch_cases;

private:
    template <typename... Args>
    void record(const std::string &name, const Args &...args)
    {
        std::ostringstream line;
        line << name;
        ((line << ' ' << args), ...);
        calls.push_back(line.str());
    }

    // Ends the open block and returns its label; with no open block, returns the fallback.
    uint32_t end_block(uint32_t fallback)
    {
        if (current_block == 0)
            return fallback;
        last_block = current_block;
        current_block = 0;
        return last_block;
    }

    uint32_t constant_id(const fx_type &type, const constant_value &value)
    {
        auto key = std::make_tuple(type.base, type.rows, type.cols, type.array_length, type.definition, slots(value));
        const auto found = constants_.find(key);
        if (found != constants_.end())
            return found->second;
        return constants_[key] = next_id++;
    }

    static std::vector<uint32_t> slots(const constant_value &value)
    {
        std::vector<uint32_t> words;
        for (const constant_slot &slot : value.slots)
            words.push_back(slot.as_uint);
        for (const constant_value &element : value.elements) {
            const std::vector<uint32_t> inner = slots(element);
            words.insert(words.end(), inner.begin(), inner.end());
        }
        return words;
    }

    std::map<std::tuple<uint32_t, uint32_t, uint32_t, int32_t, uint32_t, std::vector<uint32_t>>, uint32_t>
        constants_;
};

} // namespace fxlang_test
