// Function definitions with their parameters, and struct definitions with their members.
#include <utility>

#include "compiler/codegen.hpp"
#include "compiler/frontend/declaration_names.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/parser_shared.hpp"

namespace fxlang {

namespace {

using m = parser_message;

// A qualifier or kind that a parameter or struct member must not have, and its message.
struct declarator_rule {
  uint32_t qualifiers;  // any of these bits breaks the rule; 0 for a rule on the base kind
  uint32_t base;
  parser_message message;
};

constexpr declarator_rule parameter_rules[] = {
    {0, fx_type::t_void, m::parameter_void},
    {fx_type::q_extern, 0, m::parameter_extern},
    {fx_type::q_static, 0, m::parameter_static},
    {fx_type::q_uniform, 0, m::parameter_uniform},
    {fx_type::q_groupshared, 0, m::parameter_groupshared},
};

constexpr declarator_rule member_rules[] = {
    {0, fx_type::t_void, m::member_void},       {0, fx_type::t_struct, m::nested_struct},
    {fx_type::q_inout, 0, m::member_in_out},    {fx_type::q_const, 0, m::member_const},
    {fx_type::q_extern, 0, m::member_extern},   {fx_type::q_static, 0, m::member_static},
    {fx_type::q_uniform, 0, m::member_uniform}, {fx_type::q_groupshared, 0, m::member_groupshared},
};

// Reports every rule the declarator breaks; true when it breaks none.
template <size_t N>
bool check_rules(fx_parser& parser, const fx_member& declarator, const declarator_rule (&rules)[N])
{
  bool ok = true;
  for (const declarator_rule& rule : rules) {
    const bool broken =
        rule.qualifiers != 0 ? (declarator.type.qualifiers & rule.qualifiers) != 0 : declarator.type.base == rule.base;
    if (broken) {
      parser.report(declarator.position, rule.message, {declarator.name});
      ok = false;
    }
  }
  return ok;
}

bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

// Reads the identifier after ':' as the semantic of a parameter or member. Semantics without
// an index get 0, system values lose a redundant 0, and integral inputs cannot be interpolated.
bool read_semantic(fx_parser& parser, fx_member& declarator, parser_message integral_warning)
{
  if (!parser.require(token_kind::identifier)) return false;
  std::string semantic = upper_case(parser.current.literal_text);
  const bool system_value = semantic.compare(0, 3, "SV_") == 0;
  if (!system_value) {
    if (!is_digit(semantic.back())) semantic += '0';
    if (declarator.type.integral_base() && !declarator.type.has_qualifiers(fx_type::q_nointerpolation)) {
      declarator.type.qualifiers |= fx_type::q_nointerpolation;
      parser.report(declarator.position, integral_warning, {declarator.name});
    }
  } else if (semantic.back() == '0' && !is_digit(semantic[semantic.size() - 2])) {
    semantic.pop_back();
  }
  declarator.semantic = std::move(semantic);
  return true;
}

// Reads one parameter; false when the list is malformed and must be skipped. Errors that
// leave the list readable only clear `ok`.
bool read_parameter(fx_parser& parser, const fx_function& function, fx_member& parameter, bool& ok)
{
  if (!parser.read_full_type(parameter.type)) {
    parser.report(parser.next.position, m::syntax_expected_parameter_type, {token_kind_name(parser.next.kind)});
    return false;
  }
  if (!parser.require(token_kind::identifier)) return false;
  parameter.name = parser.current.literal_text;
  parameter.position = parser.current.position;

  fx_type& type = parameter.type;
  if (!check_rules(parser, parameter, parameter_rules)) ok = false;
  if (!type.has_qualifiers(fx_type::q_out)) {
    type.qualifiers |= fx_type::q_in;
  } else if (type.has_qualifiers(fx_type::q_const)) {
    parser.report(parameter.position, m::out_parameter_const, {parameter.name});
    ok = false;
  }

  if (!parser.read_array_size(type)) return false;
  if (type.array_length < 0) {
    parser.report(parameter.position, m::parameter_array_implicit, {parameter.name});
    type.array_length = 0;
    ok = false;
  }
  if (parser.accept(':') && !read_semantic(parser, parameter, m::integer_parameter_interpolation)) return false;

  if (parser.accept('=')) {
    fx_expression value;
    if (!parser.read_binary(value, 0)) return false;
    value.convert_to(type);
    if (!value.is_constant) {
      parser.report(value.position, m::named_literal_expected, {parameter.name});
      ok = false;
    }
    parameter.has_default_value = true;
    parameter.default_value = std::move(value.constant);
  } else if (!function.parameter_list.empty() && function.parameter_list.back().has_default_value) {
    parser.report(parameter.position, m::missing_default_value, {function.name, parameter.name});
    ok = false;
  }
  return true;
}

// Reads the parameters and the closing ')'; false only when the ')' is missing. A malformed
// parameter skips the list, so that the body is still compiled and checked.
bool read_parameter_list(fx_parser& parser, fx_function& function, bool& ok)
{
  if (parser.next.kind == ')') return parser.require(')');
  do {
    fx_member parameter;
    const bool separated = function.parameter_list.empty() || parser.require_separator(')');
    if (!separated || !read_parameter(parser, function, parameter, ok)) {
      parser.consume_until(')');
      ok = false;
      return true;
    }
    function.parameter_list.push_back(std::move(parameter));
  } while (parser.next.kind != ')');
  return parser.require(')');
}

// Closes the parameter scope and forgets the function on every way out of the reader.
struct function_scope {
  fx_parser& parser;
  ~function_scope()
  {
    parser.close_scope();
    parser.generator->current_function = nullptr;
  }
};

// The definition just declared is the generator's newest record.
const fx_function* generator_copy(const codegen& generator, uint32_t id)
{
  for (auto function = generator.functions.rbegin(); function != generator.functions.rend(); ++function) {
    if ((*function)->id == id) return function->get();
  }
  return nullptr;
}

// One member declaration with its declarators; false when it is malformed.
bool read_member_declaration(fx_parser& parser, fx_struct& definition, bool& ok)
{
  fx_type declared;
  if (!parser.read_full_type(declared)) {
    parser.report(parser.next.position, m::syntax_expected_member_type, {token_kind_name(parser.next.kind)});
    return false;
  }
  for (bool first = true;; first = false) {
    if ((!first && !parser.require_separator(';')) || !parser.require(token_kind::identifier)) return false;
    // Each declarator starts from the declared type and without a semantic, so that what
    // one declarator adds does not leak into the next.
    fx_member member;
    member.type = declared;
    member.name = parser.current.literal_text;
    member.position = parser.current.position;
    if (!check_rules(parser, member, member_rules)) ok = false;

    if (!parser.read_array_size(member.type)) return false;
    if (member.type.array_length < 0) {
      parser.report(member.position, m::member_array_implicit, {member.name});
      ok = false;
    }
    if (parser.accept(':') && !read_semantic(parser, member, m::integer_field_interpolation)) return false;

    definition.members.push_back(std::move(member));
    if (parser.accept(';')) return true;
  }
}

}  // namespace

bool fx_parser::read_function(fx_type return_type, std::string name, uint32_t shader_stage,
                              const int32_t num_threads[3])
{
  const source_position position = current.position;
  if (!require('(')) return false;
  if (return_type.qualifiers != 0) {
    report(position, m::return_type_qualifiers, {name});
    return false;
  }

  fx_function function;
  function.return_type = return_type;
  function.name = name;
  function.unique_name = unique_name('F', current_scope(), name);
  function.shader_stage = static_cast<fx_shader_stage>(shader_stage);
  for (int axis = 0; axis < 3; ++axis) function.num_threads[axis] = num_threads[axis];

  generator->current_function = &function;
  open_scope();
  function_scope guard{*this};
  bool ok = true;

  if (!read_parameter_list(*this, function, ok)) return false;
  if (accept(':')) {
    if (!require(token_kind::identifier)) return false;
    if (return_type.base == fx_type::t_void) {
      report(current.position, m::void_function_semantic, {name});
      return false;
    }
    function.return_semantic = upper_case(current.literal_text);
  }
  if (next.kind == ';') {
    report(position, m::missing_implementation, {name});
    return false;
  }

  // Entered before the body, so that a function can call itself. Function symbols are never
  // refused: overloads and repeated definitions are told apart at the call.
  fx_symbol symbol;
  symbol.kind = symbol_kind::function;
  symbol.id = generator->declare_function(position, function);
  symbol.type = make_type(function_symbol_base, 0, 0);
  symbol.function = generator_copy(*generator, symbol.id);
  declare(name, symbol, true);
  ++definitions_by_unique_name[function.unique_name];

  for (const fx_member& parameter : function.parameter_list) {
    fx_symbol variable;
    variable.kind = symbol_kind::variable;
    variable.id = parameter.id;
    variable.type = parameter.type;
    if (!declare(parameter.name, variable, false)) {
      generator->end_function();
      report(parameter.position, m::redefinition, {parameter.name});
      return false;
    }
  }

  generator->begin_block(generator->new_block_id());
  const bool body_ok = read_block(false);
  // Falling off the end returns no value, whatever the return type.
  if (generator->current_block != 0) generator->end_block_return(0);
  generator->end_function();
  return body_ok && ok;
}

bool fx_parser::read_struct()
{
  const source_position position = current.position;
  fx_struct definition;
  if (accept(token_kind::identifier))
    definition.name = current.literal_text;
  else
    definition.name = "_anonymous_struct_" + std::to_string(position.line) + "_" + std::to_string(position.column);
  definition.unique_name = unique_name('S', current_scope(), definition.name);

  if (!require('{')) return false;
  bool ok = true;
  while (next.kind != '}') {
    if (!read_member_declaration(*this, definition, ok)) {
      consume_until('}');
      accept(';');
      return false;
    }
  }
  if (definition.members.empty()) report(position, m::empty_struct);

  fx_symbol symbol;
  symbol.kind = symbol_kind::structure;
  symbol.id = generator->declare_struct(position, definition);
  if (!declare(definition.name, symbol, true)) {
    report(position, m::redefinition, {definition.name});
    return false;
  }
  return require('}') && ok;
}

}  // namespace fxlang
