#pragma once

// A parser standing inside the body of a float function, its block open, with a few
// variables, a struct and user functions declared, driving a recording generator.

#include <memory>
#include <string>
#include <vector>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "recording_codegen.hpp"

namespace fxlang_test {

using namespace fxlang;

inline fx_type qualified(fx_type type, uint32_t qualifiers) {
  type.qualifiers |= qualifiers;
  return type;
}

inline fx_type array_of(fx_type type, int32_t length) {
  type.array_length = length;
  return type;
}

inline fx_member parameter(const char* name, fx_type type) {
  fx_member member;
  member.name = name;
  member.type = type;
  return member;
}

using lines = std::vector<std::string>;

// A text for one reader with every message line it must give, in order; the reader fails
// exactly when one of them is an error.
struct message_case {
  const char* text;
  const char* messages;

  bool fails() const { return std::string(messages).find(": error") != std::string::npos; }
};

class parser_context {
 public:
  // Ids of the declared variables and functions; the generator's own ids start at 1.
  enum : uint32_t {
    f_id = 100, i_id, u_id, b_id, v2_id, v3_id, v4_id, m_id, m2_id, cf_id, a_id, st_id,
    sampler_id = 120, storage_id, local_sampler_id,
    g_id = 200, h3_id, h2_id, k_id,
    struct_id = 50,
  };

  parser_context() {
    parser.generator = &generator;
    function.return_type = make_type(fx_type::t_float);
    generator.current_function = &function;
    parser.open_scope();  // the function's scope: variables below are locals unless global

    variable("f", make_type(fx_type::t_float), f_id);
    variable("i", make_type(fx_type::t_int), i_id);
    variable("u", make_type(fx_type::t_uint), u_id);
    variable("b", make_type(fx_type::t_bool), b_id);
    variable("v2", make_type(fx_type::t_float, 2), v2_id);
    variable("v3", make_type(fx_type::t_float, 3), v3_id);
    variable("v4", make_type(fx_type::t_float, 4), v4_id);
    variable("m", make_type(fx_type::t_float, 4, 4), m_id);
    variable("m2", make_type(fx_type::t_float, 2, 2), m2_id);
    variable("cf", qualified(make_type(fx_type::t_float), fx_type::q_const), cf_id);
    variable("a", array_of(make_type(fx_type::t_float), 3), a_id);

    fx_struct definition;
    definition.id = struct_id;
    definition.name = "S";
    definition.members = {parameter("x", make_type(fx_type::t_float)),
                          parameter("y", make_type(fx_type::t_float, 3))};
    generator.structs.push_back(definition);
    fx_type struct_type = make_type(fx_type::t_struct, 0, 0);
    struct_type.definition = struct_id;
    variable("st", struct_type, st_id);

    variable("smp", make_type(fx_type::t_sampler2d_float, 4), sampler_id, true);
    variable("sto", make_type(fx_type::t_storage2d_float, 4), storage_id, true);
    variable("lsmp", make_type(fx_type::t_sampler2d_float, 4), local_sampler_id);

    // void g(out float x, float y = 2)
    g.return_type = make_type(fx_type::t_void);
    g.parameter_list = {parameter("x", qualified(make_type(fx_type::t_float), fx_type::q_out)),
                        parameter("y", qualified(make_type(fx_type::t_float), fx_type::q_in))};
    g.parameter_list[1].has_default_value = true;
    g.parameter_list[1].default_value.slots[0].as_float = 2.0f;
    user_function("g", g, g_id);
    // float h(float3) and float h(float2): a float4 argument fits both equally.
    h3.return_type = make_type(fx_type::t_float);
    h3.parameter_list = {parameter("p", qualified(make_type(fx_type::t_float, 3), fx_type::q_in))};
    user_function("h", h3, h3_id);
    h2.return_type = make_type(fx_type::t_float);
    h2.parameter_list = {parameter("p", qualified(make_type(fx_type::t_float, 2), fx_type::q_in))};
    user_function("h", h2, h2_id);
    // bool k(), which samples through smp and calls function 150.
    k.return_type = make_type(fx_type::t_bool);
    k.referenced_samplers = {sampler_id};
    k.referenced_functions = {150};
    user_function("k", k, k_id);
  }

  void variable(const std::string& name, const fx_type& type, uint32_t id, bool global = false) {
    fx_symbol symbol;
    symbol.kind = symbol_kind::variable;
    symbol.id = id;
    symbol.type = type;
    parser.declare(name, symbol, global);
  }

  void user_function(const std::string& name, fx_function& record, uint32_t id) {
    record.id = id;
    record.name = name;
    fx_symbol symbol;
    symbol.kind = symbol_kind::function;
    symbol.id = id;
    symbol.type = record.return_type;
    symbol.function = &record;
    parser.declare(name, symbol, true);
  }

  // Starts reading the text with the function's block open and no call recorded yet.
  void start(std::string text) {
    parser.lexer = std::make_unique<fx_lexer>(std::move(text), source_position{});
    parser.advance();
    generator.begin_block(generator.new_block_id());
    generator.calls.clear();
  }

  bool expression(std::string text) {
    start(std::move(text));
    return parser.read_expression(result);
  }

  bool statement(std::string text) {
    start(std::move(text));
    return parser.read_statement(true);
  }

  fx_parser parser;
  recording_codegen generator;
  fx_function function;
  fx_function g, h3, h2, k;
  fx_expression result;
};

}  // namespace fxlang_test
