/*
 * Parses one operand of an expression, with its prefix and postfix operators, into a record that
 * holds a constant, a variable still to be loaded or a computed value. read_unary chooses a reader
 * by the next token, and read_postfix then applies steps, subscripts and members to what that
 * reader left. Code goes out through the shared generator while tokens are read, so the order of
 * calls here is also the order of the instructions. A false result ends the operand at every level
 * above it. Calls and object uses also fill the current function's sorted id lists, which the
 * recursion check in read_call searches.
 */
#include <algorithm>
#include <iterator>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/parser_shared.hpp"

namespace fxlang {
namespace {

// The three letter sets of vector swizzles; one swizzle keeps to one set.
constexpr const char* swizzle_sets[] = {"xyzw", "rgba", "stpq"};

// Finds the set and the place of one letter: 'b' gives set 1 and component 2. On false both
// outputs keep their old values, so callers must test the result first.
bool swizzle_letter(char letter, int& set, int8_t& component)
{
  for (int s = 0; s < 3; ++s) {
    for (int8_t c = 0; c < 4; ++c) {
      if (swizzle_sets[s][c] == letter) {
        set = s;
        component = c;
        return true;
      }
    }
  }
  return false;
}

// Sorted insert without duplicates; the id lists of a function stay sorted.
void insert_sorted(std::vector<uint32_t>& ids, uint32_t id)
{
  // The binary search needs the list to be sorted already. Inserting 3 into {1, 3, 5} finds the 3
  // and changes nothing, while 4 goes in before the 5.
  auto at = std::lower_bound(ids.begin(), ids.end(), id);
  if (at == ids.end() || *at != id) ids.insert(at, id);
}

// A function calls the same helpers again and again, and the caller's list grows with the
// effect: only the ids it lacks are appended, and merged in only when they fall inside it.
void merge_sorted(std::vector<uint32_t>& into, const std::vector<uint32_t>& from)
{
  // Kept as an offset and not as an iterator, because push_back may move the storage and would
  // leave an iterator dangling.
  const auto old_size = static_cast<std::ptrdiff_t>(into.size());
  // The search covers only the old part, so the source must itself be sorted and free of
  // duplicates. Merging {3, 5} into {2, 5, 9} skips the 5 and gives {2, 5, 9, 3} at this point.
  for (const uint32_t id : from)
    if (!std::binary_search(into.begin(), into.begin() + old_size, id)) into.push_back(id);
  // Both parts are sorted, so comparing their touching ends decides whether a merge is needed: 3
  // after 9 needs one, 12 after 9 does not. The two iterator tests cover an empty old part, which
  // has no last id, and a call that added nothing.
  const auto added = into.begin() + old_size;
  if (added != into.begin() && added != into.end() && *added < *(added - 1))
    std::inplace_merge(into.begin(), added, into.end());
}

// A component of a vector or matrix value as its own expression.
fx_expression component_of(const fx_expression& value, uint32_t index)
{
  fx_expression component = value;
  if (value.type.matrix_shaped()) {
    // Components count row by row. Index 4 of a matrix with 2 rows and 3 columns gives row 4 / 3 =
    // 1 and column 4 % 3 = 1.
    component.index_constant(index / value.type.cols);
    component.index_constant(index % value.type.cols);
  } else {
    component.index_constant(index);
  }
  return component;
}

}  // namespace

// Prefix operators and casts call back in here for their operand, and that inner call takes the
// postfix steps first. So -a.x negates a.x, and does not take x from a negated a.
bool fx_parser::read_unary(fx_expression& expression)
{
  // Each prefix, cast or bracket adds a level of recursion, so every level must enter the guard
  // before it reads anything.
  const nesting_guard nesting(*this);
  if (!nesting.entered()) return false;
  const source_position start = next.position;
  // The caller passes this wish in the type of the still unread expression. It must be taken now,
  // since the readers below overwrite that type.
  const bool precise = expression.type.has_qualifiers(fx_type::q_precise);

  switch (next.kind) {
    case token_kind::exclaim:
    case token_kind::plus:
    case token_kind::minus:
    case token_kind::tilde:
    case token_kind::plus_plus:
    case token_kind::minus_minus:
      if (!read_prefix(expression, start)) return false;
      break;
    case token_kind::parenthesis_open: {
      bool was_cast = false;
      if (!read_parenthesis(expression, start, was_cast)) return false;
      // The operand was read by its own read_unary, which has already taken the postfix steps:
      // (int)v.x casts v.x.
      if (was_cast) return true;
      break;
    }
    // Returns at once, so no member or subscript can follow the closing brace of a list.
    case token_kind::brace_open: return read_initializer_list(expression, start, precise);
    case token_kind::true_literal:
    case token_kind::false_literal:
    case token_kind::int_literal:
    case token_kind::uint_literal:
    case token_kind::float_literal:
    case token_kind::string_literal: read_literal(expression, start); break;
    default: {
      fx_type type;
      if (read_type_class(type)) {
        if (!read_constructor(expression, type, start, precise)) return false;
      } else if (!read_identifier(expression, start, precise)) {
        return false;
      }
      break;
    }
  }

  if (!read_postfix(expression)) return false;
  // Only values are marked here; an lvalue keeps the qualifiers of the variable it stands for.
  if (!expression.is_lvalue && precise) expression.type.qualifiers |= fx_type::q_precise;
  return true;
}

bool fx_parser::read_prefix(fx_expression& expression, const source_position& start)
{
  advance();
  // Saved because reading the operand moves current on to later tokens.
  const token_kind op = current.kind;
  if (!read_unary(expression)) return false;
  if (!numeric_shape(expression.type)) {
    report(expression.position, parser_message::numeric_expected);
    return false;
  }

  switch (op) {
    case token_kind::plus_plus:
    case token_kind::minus_minus: {
      // The step writes back to the operand, so it needs a place that can be written. ++x++ fails
      // here, because the inner x++ has already become a plain value.
      if (expression.type.has_qualifiers(fx_type::q_const) || !expression.is_lvalue) {
        report(start, parser_message::const_lvalue);
        return false;
      }
      // The record stays the variable, so a later load reads the new value.
      step_in_place(expression, op, start, false);
      return true;
    }
    // Nothing to compute, so the operand passes through and no code is emitted.
    case token_kind::plus: return true;
    case token_kind::tilde:
      if (!expression.type.integral_base()) {
        report(expression.position, parser_message::integral_required);
        return false;
      }
      break;
    case token_kind::exclaim:
      // Logical not works on bool, component by component, so the shape is kept and only the base
      // type changes.
      if (expression.type.base != fx_type::t_bool)
        expression.convert_to(make_type(fx_type::t_bool, expression.type.rows, expression.type.cols));
      break;
    default: break;
  }
  // A bool operand becomes an int before the other operators: -true is worked out as -1. Logical
  // not is left out because it has to stay bool.
  if (op != token_kind::exclaim) expression.convert_to(arithmetic_type(expression.type));

  // A constant operand is folded in the record itself and needs no instruction. This comes after
  // the conversions, so folding works on the final type.
  if (expression.fold_unary(op)) return true;
  const fx_type type = expression.type;
  const uint32_t value = generator->load_value(expression, false);
  const uint32_t result = generator->apply_unary(start, op, type, value);
  expression.make_rvalue(start, result, type);
  return true;
}

// A cast, a constructor inside parentheses, or a parenthesised expression. A parenthesis
// that holds a type followed by '(' is a constructor call, so the type is read again.
bool fx_parser::read_parenthesis(fx_expression& expression, const source_position& start, bool& was_cast)
{
  advance();
  // Saved after the '(' so that a restore goes back to the type name. In (float2(1, 2)) the type
  // is read, the second '(' shows a constructor, and read_expression then starts again at float2.
  save_position();
  fx_type type;
  if (read_type_class(type)) {
    if (next.kind == token_kind::parenthesis_open) {
      restore_position();
    } else {
      // Set before the operand is read, so the caller can tell this path from a parenthesised
      // expression.
      was_cast = true;
      if (!require(')') || !read_unary(expression)) return false;
      // An equal type needs no conversion, and the record is left as the operand made it.
      if (expression.type == type) return true;
      // A cost of zero means that no conversion exists, not that it is free.
      if (fx_type::conversion_cost(expression.type, type) == 0) {
        report(start, parser_message::cannot_convert_argument, {expression.type.describe(), type.describe()});
        return false;
      }
      expression.convert_to(type);
      return true;
    }
  }
  return read_expression(expression) && require(')');
}

bool fx_parser::read_initializer_list(fx_expression& expression, const source_position& start, bool precise)
{
  advance();
  // Items convert to the element type of the array being initialized, or else to the
  // common type of them all. Lists inside the items have no such type.
  const fx_type element_type = list_element_type;
  list_element_type = fx_type();
  // Without a given element type, void stands for "no item seen yet" and gives way to the type of
  // the first item.
  fx_type type = element_type.base != fx_type::t_void ? element_type : make_type(fx_type::t_void, 1, 1);
  bool all_constant = true;
  std::vector<fx_expression> elements;

  while (next.kind != token_kind::brace_close) {
    if (!elements.empty() && !require_separator('}')) {
      // Skipping to the closing brace drops the remaining items, so one bad item does not cause a
      // row of follow-up errors.
      consume_until('}');
      return false;
    }
    if (next.kind == token_kind::brace_close) break;  // trailing comma
    fx_expression& element = elements.emplace_back();
    inherit_precise(element, precise);
    if (!read_assignment(element)) {
      consume_until('}');
      return false;
    }
    // A list nested inside this one comes back with an array type and is refused here too.
    if (element.type.array()) {
      report(element.position, parser_message::multi_dimensional_array);
      consume_until('}');
      return false;
    }
    // The definitions must match, so two different structs cannot share a list. Convertibility is
    // tested only against a given element type; the first item of an untyped list has nothing to
    // be compared with.
    if (type.base != fx_type::t_void &&
        (type.definition != element.type.definition ||
         (element_type.base != fx_type::t_void && fx_type::conversion_cost(element.type, element_type) == 0))) {
      report(element.position, parser_message::cannot_convert_argument, {element.type.describe(), type.describe()});
      consume_until('}');
      return false;
    }
    all_constant = all_constant && element.is_constant;
    // The common type grows from left to right over the items. With a given element type it stays
    // fixed, and an item with too many components is reported but still accepted.
    if (element_type.base == fx_type::t_void)
      type = fx_type::common_type(type, element.type);
    else if (element.type.element_count() > element_type.element_count())
      report(element.position, parser_message::implicit_truncation);
  }

  if (all_constant) {
    constant_value value;
    // Conversion waits until all items are read, because a later item can still change the common
    // type. Each item becomes one nested constant of the array.
    for (fx_expression& element : elements) {
      element.convert_to(type);
      value.elements.push_back(std::move(element.constant));
    }
    // Set only after the items are converted: until here the type describes a single element, and
    // converting to an array type would be wrong.
    type.array_length = static_cast<int32_t>(elements.size());
    expression.make_constant(start, std::move(value), type);
  } else {
    for (fx_expression& element : elements) {
      // Each item is converted, loaded and put back as a plain value, so build_composite gets
      // finished values of one type in list order.
      element.convert_to(type);
      const uint32_t value = generator->load_value(element, false);
      const source_position position = element.position;
      element.make_rvalue(position, value, type);
    }
    type.array_length = static_cast<int32_t>(elements.size());
    const uint32_t value = generator->build_composite(start, type, elements);
    expression.make_rvalue(start, value, type);
  }
  return require('}');
}

void fx_parser::read_literal(fx_expression& expression, const source_position& start)
{
  advance();
  switch (current.kind) {
    case token_kind::true_literal: expression.make_constant(start, true); break;
    case token_kind::false_literal: expression.make_constant(start, false); break;
    case token_kind::int_literal: expression.make_constant(start, current.literal.as_int); break;
    case token_kind::uint_literal: expression.make_constant(start, current.literal.as_uint); break;
    case token_kind::float_literal: expression.make_constant(start, current.literal.as_float); break;
    default: {
      // Adjacent string literals are one string.
      std::string text = current.literal_text;
      while (accept(token_kind::string_literal)) text += current.literal_text;
      expression.make_constant(start, std::move(text));
      break;
    }
  }
}

bool fx_parser::read_constructor(fx_expression& expression, const fx_type& type, const source_position& start,
                                 bool precise)
{
  if (!require('(')) return false;
  if (!type.numeric_base()) {
    report(start, parser_message::constructor_non_numeric);
    return false;
  }
  // An empty argument list is refused, so at least one argument exists below.
  if (accept(')')) {
    report(start, parser_message::constructor_argument_count);
    return false;
  }

  std::vector<fx_expression> arguments;
  uint32_t component_count = 0;
  bool all_constant = true;
  while (next.kind != token_kind::parenthesis_close) {
    if (!arguments.empty() && !require_separator(')')) return false;
    fx_expression& argument = arguments.emplace_back();
    inherit_precise(argument, precise);
    if (!read_assignment(argument)) return false;
    if (!argument.type.numeric_base()) {
      report(argument.position, parser_message::non_numeric_conversion);
      return false;
    }
    if (argument.type.array()) {
      report(argument.position, parser_message::cannot_convert_argument, {argument.type.describe(), type.describe()});
      return false;
    }
    // Arguments may have any shape as long as their components add up: a three-component vector
    // and a scalar give 3 + 1 = 4, which fits a four-component type.
    component_count += argument.type.element_count();
    all_constant = all_constant && argument.is_constant;
  }
  if (!require(')')) return false;
  // The constant path below relies on this check too, since it writes one slot per component
  // without testing the range.
  if (component_count != type.element_count()) {
    report(start, parser_message::constructor_argument_count);
    return false;
  }

  if (all_constant) {
    constant_value value;
    uint32_t slot = 0;
    for (fx_expression& argument : arguments) {
      // Only the base type changes here; each argument keeps its shape while its components are
      // laid end to end. A vector (1, 2) followed by 3 fills slots 0 and 1, then slot 2.
      argument.convert_to(make_type(type.base, argument.type.rows, argument.type.cols));
      for (uint32_t i = 0; i < argument.type.element_count(); ++i) value.slots[slot++] = argument.constant.slots[i];
    }
    expression.make_constant(start, std::move(value), type);
    return true;
  }
  // One argument already has the right number of components, so a single conversion does the work
  // and no composite is built.
  if (arguments.size() == 1) {
    expression = std::move(arguments[0]);
    expression.convert_to(type);
    return true;
  }

  // Mixed arguments are broken up into single components first, because build_composite is given
  // the parts of the new value one by one.
  std::vector<fx_expression> scalars;
  for (const fx_expression& argument : arguments) {
    if (argument.type.single_component()) {
      scalars.push_back(argument);
      continue;
    }
    for (uint32_t i = 0; i < argument.type.element_count(); ++i) scalars.push_back(component_of(argument, i));
  }
  for (fx_expression& scalar : scalars) {
    fx_type target = scalar.type;
    // Each part takes the base type of the result before it is loaded; its other type properties
    // stay as they were.
    target.base = type.base;
    scalar.convert_to(target);
    const uint32_t value = generator->load_value(scalar, false);
    const source_position position = scalar.position;
    scalar.make_rvalue(position, value, target);
  }
  const uint32_t value = generator->build_composite(start, type, scalars);
  expression.make_rvalue(start, value, type);
  return true;
}

bool fx_parser::read_identifier(fx_expression& expression, const source_position& start, bool precise)
{
  std::string name;
  scoped_symbol symbol;
  if (!read_qualified_name(name, symbol)) return false;
  // A name before '(' is taken as a call even when no symbol was found, because it may still be an
  // intrinsic. read_call reports the name if that fails too.
  if (accept('(')) return read_call(expression, name, symbol, start, precise);

  switch (symbol.kind) {
    case symbol_kind::none: report(start, parser_message::undeclared_identifier, {name}); return false;
    case symbol_kind::variable:
      // Only the variable is recorded; the load comes later, so the same record can serve as the
      // target of a store.
      expression.make_lvalue(start, symbol.id, symbol.type);
      note_object_use(symbol);
      return true;
    case symbol_kind::constant: expression.make_constant(start, symbol.constant, symbol.type); return true;
    default: report(start, parser_message::function_not_variable, {name}); return false;
  }
}

// The passes bind the samplers and storages that an entry point and its callees use.
void fx_parser::note_object_use(const scoped_symbol& symbol)
{
  fx_function* function = generator->current_function;
  // Locals and parameters sit deeper than their namespace, so equal levels mean a global. Only
  // globals are noted, and only while a function is being parsed.
  const bool global = symbol.scope.level == symbol.scope.namespace_level;
  if (function == nullptr || !global || symbol.id == failed_declaration_id) return;
  if (symbol.type.sampler_object()) insert_sorted(function->referenced_samplers, symbol.id);
  if (symbol.type.storage_object()) insert_sorted(function->referenced_storages, symbol.id);
}

bool fx_parser::read_call(fx_expression& expression, const std::string& name, const scoped_symbol& symbol,
                          const source_position& start, bool precise)
{
  // Id 0 means that the name was not found, which is still allowed here because resolve_call also
  // looks for intrinsics.
  if (symbol.id != 0 && symbol.kind != symbol_kind::function) {
    report(start, parser_message::variable_not_function, {name});
    return false;
  }
  std::vector<fx_expression> arguments;
  while (next.kind != token_kind::parenthesis_close) {
    if (!arguments.empty() && !require_separator(')')) return false;
    fx_expression& argument = arguments.emplace_back();
    inherit_precise(argument, precise);
    if (!read_assignment(argument)) return false;
  }
  if (!require(')')) return false;
  // A call emits instructions, and outside a function there is no body to hold them.
  if (generator->current_function == nullptr) {
    report(start, parser_message::call_outside_function);
    return false;
  }

  fx_symbol callee;
  bool ambiguous = false;
  // The cause is told apart afterwards: an unknown name, several equally good overloads, or a
  // known name with no fitting overload.
  if (!resolve_call(name, arguments, current_scope(), callee, ambiguous)) {
    if (symbol.id == 0)
      report(start, parser_message::undeclared_or_no_intrinsic, {name});
    else if (ambiguous)
      report(start, parser_message::ambiguous_call, {name});
    else
      report(start, parser_message::no_matching_overload, {name});
    return false;
  }

  // Shader stages have no call stack: a call that leads back to its caller cannot be built.
  const fx_function* caller = generator->current_function;
  // The callee's list also holds what its own callees use, so one search finds indirect recursion.
  // The binary search depends on that list being sorted.
  if (callee.kind == symbol_kind::function &&
      (callee.id == caller->id || std::binary_search(callee.function->referenced_functions.begin(),
                                                     callee.function->referenced_functions.end(), caller->id))) {
    report(start, parser_message::recursive_call, {name});
    return false;
  }

  std::vector<fx_expression> parameters;
  if (!pass_arguments(arguments, callee, name, start, parameters)) return false;

  // A copy, so that a precise call marks its own result and not the declaration of the callee.
  fx_type result_type = callee.type;
  if (precise) result_type.qualifiers |= fx_type::q_precise;
  const uint32_t value = callee.kind == symbol_kind::function
                             ? generator->call_function(start, callee.id, result_type, parameters)
                             : generator->call_intrinsic(start, callee.id, result_type, parameters);
  expression.make_rvalue(start, value, result_type);

  // Copy out comes after the call, when the temporaries hold their results. It runs from left to
  // right, so a variable passed to two out parameters ends up with the later one. Parameters
  // filled from defaults have no argument to write to and are not visited.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const fx_expression& parameter = parameters[i];
    if (!parameter.is_lvalue || !parameter.type.has_qualifiers(fx_type::q_out) || parameter.type.any_object()) continue;
    // The conversion runs from the parameter type back to the argument type, on a copy. The
    // argument itself must stay unconverted, since it names the place to store to.
    fx_expression copy = parameter;
    copy.convert_to(arguments[i].type);
    generator->store_value(arguments[i], generator->load_value(copy, false));
  }

  if (callee.kind == symbol_kind::function) {
    fx_function& calling = *generator->current_function;
    const fx_function& function = *callee.function;
    // Taking over the callee's lists keeps the caller's lists transitive: if f calls g and g
    // already lists h, then f lists h as well. The callee itself is added last.
    merge_sorted(calling.referenced_samplers, function.referenced_samplers);
    merge_sorted(calling.referenced_storages, function.referenced_storages);
    merge_sorted(calling.referenced_functions, function.referenced_functions);
    insert_sorted(calling.referenced_functions, callee.id);
  }
  return true;
}

// Builds the callee's parameter list: temporaries of the parameter types filled with the
// arguments (copy in), pointers for objects and group-shared values, and default values.
bool fx_parser::pass_arguments(const std::vector<fx_expression>& arguments, const fx_symbol& callee,
                               const std::string& name, const source_position& start,
                               std::vector<fx_expression>& parameters)
{
  // Arguments and declared parameters are paired by position without a range check, so there must
  // not be more arguments than parameters, which is for resolve_call to ensure.
  const std::vector<fx_member>& declared = callee.function->parameter_list;
  parameters.assign(declared.size(), fx_expression());

  for (size_t i = 0; i < arguments.size(); ++i) {
    const fx_expression& argument = arguments[i];
    const fx_type& type = declared[i].type;
    const bool out = type.has_qualifiers(fx_type::q_out);
    // The result is written back, so the argument must be a writable place. Objects may be const,
    // as they are passed by pointer and never copied back.
    if (out &&
        (!argument.is_lvalue || (argument.type.has_qualifiers(fx_type::q_const) && !argument.type.any_object()))) {
      report(argument.position, parser_message::const_out_argument);
      return false;
    }
    if (argument.type.element_count() > type.element_count())
      report(argument.position, parser_message::implicit_truncation);

    // Inputs of intrinsics are passed directly as values and need no temporary. A constant keeps
    // its value in the parameter, so the generator can still see it.
    if (callee.kind == symbol_kind::intrinsic && !out) {
      fx_expression copy = argument;
      copy.convert_to(type);
      const uint32_t value = generator->load_value(copy, false);
      parameters[i].make_rvalue(copy.position, value, type);
      if (copy.is_constant) {
        parameters[i].is_constant = true;
        parameters[i].constant = std::move(copy.constant);
      }
    } else if (type.any_object() || type.has_qualifiers(fx_type::q_groupshared)) {
      // These go in by pointer, with no temporary in which to convert, so the types must be equal.
      if (argument.type != type) {
        report(start, parser_message::no_matching_intrinsic, {name});
        return false;
      }
      uint64_t consumed = 0;
      const uint32_t pointer = generator->pointer_to_chain(argument, consumed);
      parameters[i].make_lvalue(argument.position, pointer, type);
      parameters[i].is_lvalue = false;  // no copy in or out
    } else {
      const uint32_t temporary = generator->declare_variable(argument.position, type, std::string(), false, 0);
      parameters[i].make_lvalue(argument.position, temporary, type);
    }
  }

  // All checks that can fail are in the loop above, so no argument is stored into a temporary for
  // a refused call. Parameters that are out but not in are skipped and start unfilled.
  for (size_t i = 0; i < arguments.size(); ++i) {
    fx_expression& parameter = parameters[i];
    if (!parameter.is_lvalue || !parameter.type.has_qualifiers(fx_type::q_in) || parameter.type.any_object()) continue;
    fx_expression copy = arguments[i];
    copy.convert_to(parameter.type);
    generator->store_value(parameter, generator->load_value(copy, false));
  }

  // Parameters without an argument get a temporary too, so the callee finds every one in the same
  // form.
  for (size_t i = arguments.size(); i < declared.size(); ++i) {
    const fx_member& member = declared[i];
    const uint32_t temporary = generator->declare_variable(member.position, member.type, std::string(), false, 0);
    parameters[i].make_lvalue(member.position, temporary, member.type);
    generator->store_value(parameters[i], generator->make_constant(member.type, member.default_value));
  }
  return true;
}

bool fx_parser::read_postfix(fx_expression& expression)
{
  // Steps chain from left to right, each working on the result of the one before: a.b[2].x takes
  // b, then element 2, then x.
  while (next.kind != token_kind::end_of_file) {
    const source_position position = next.position;
    switch (next.kind) {
      case token_kind::plus_plus:
      case token_kind::minus_minus:
        if (!read_postfix_step(expression, position)) return false;
        break;
      case token_kind::dot:
        if (!read_member(expression)) return false;
        break;
      case token_kind::bracket_open:
        if (!read_subscript(expression, position)) return false;
        break;
      default: return true;
    }
  }
  return true;
}

// x++ and x--: the value is the one before the change.
bool fx_parser::read_postfix_step(fx_expression& expression, const source_position& position)
{
  advance();
  const token_kind op = current.kind;
  if (!numeric_shape(expression.type)) {
    report(expression.position, parser_message::numeric_expected);
    return false;
  }
  if (expression.type.has_qualifiers(fx_type::q_const) || !expression.is_lvalue) {
    report(expression.position, parser_message::const_lvalue);
    return false;
  }
  // Copied before the step, because make_rvalue replaces the record that the type belongs to.
  const fx_type type = expression.type;
  const uint32_t old_value = step_in_place(expression, op, position, true);
  expression.make_rvalue(position, old_value, type);
  return true;
}

uint32_t fx_parser::step_in_place(const fx_expression& variable, token_kind op, const source_position& position,
                                  bool keep_old)
{
  const fx_type type = variable.type;
  // The one is built in the arithmetic type, since combine_in_type does not convert its operand.
  // For a bool, true-- gives 1 - 1 = 0 and so false, while false-- gives -1 and so true.
  const uint32_t one = generator->make_filled_constant(arithmetic_type(type), 1);
  // The postfix form uses this value after the store and so asks for it to be kept; the prefix
  // form ignores the returned id.
  const uint32_t old_value = generator->load_value(variable, keep_old);
  generator->store_value(variable, combine_in_type(position, op, type, old_value, one));
  return old_value;
}

// A bool value is worked on as an int, and the result goes back to bool, non-zero being true.
uint32_t fx_parser::combine_in_type(const source_position& position, token_kind op, const fx_type& type, uint32_t value,
                                    uint32_t operand)
{
  const fx_type operation = arithmetic_type(type);
  // Only the value is converted. The operand must already have the arithmetic type, or the two
  // sides would differ.
  const uint32_t combined = generator->apply_binary(position, op, operation, operation,
                                                    convert_value(position, value, type, operation), operand);
  return convert_value(position, combined, operation, type);
}

uint32_t fx_parser::convert_value(const source_position& position, uint32_t value, const fx_type& from,
                                  const fx_type& to)
{
  if (from == to) return value;
  // The id is wrapped in a temporary record so that the usual conversion and load can be used.
  // Equal types return the same id and emit nothing.
  fx_expression converted;
  converted.make_rvalue(position, value, from);
  converted.convert_to(to);
  return generator->load_value(converted, false);
}

bool fx_parser::read_member(fx_expression& expression)
{
  advance();
  if (!require(token_kind::identifier)) return false;
  // Position and name are taken now, because a successful accept below replaces the current token.
  const source_position position = current.position;
  const std::string name = current.literal_text;
  const fx_type& type = expression.type;

  if (accept('(')) {
    const bool structure = type.base == fx_type::t_struct && !type.array();
    report(position, structure ? parser_message::struct_methods : parser_message::object_methods);
    return false;
  }
  // Tested before the shapes, so that a member name on an array of vectors is not taken for a
  // swizzle.
  if (type.array()) {
    report(position, parser_message::subscript_on_array);
    return false;
  }
  if (type.vector_shaped()) return read_vector_swizzle(expression, name, position);
  if (type.matrix_shaped()) return read_matrix_swizzle(expression, name, position);
  if (type.base == fx_type::t_struct) {
    // The type holds only the id of its struct, so the members are found by searching for that id.
    // The position in the member list becomes the index to select.
    for (const fx_struct& definition : generator->structs) {
      if (definition.id != type.definition) continue;
      for (size_t k = 0; k < definition.members.size(); ++k) {
        if (definition.members[k].name != name) continue;
        expression.select_member(static_cast<uint32_t>(k), definition.members[k].type);
        return true;
      }
      break;
    }
    report(position, parser_message::invalid_subscript, {name});
    return false;
  }
  if (type.single_component()) return read_scalar_swizzle(expression, name, position);
  report(position, parser_message::invalid_subscript, {name});
  return false;
}

bool fx_parser::read_vector_swizzle(fx_expression& expression, const std::string& name, const source_position& position)
{
  if (name.size() > 4) {
    report(position, parser_message::swizzle_too_long, {name});
    return false;
  }
  // Unused places stay at -1, so xyz gives {0, 1, 2, -1} with a count of 3. Letters may repeat.
  std::array<int8_t, 4> components{-1, -1, -1, -1};
  int first_set = -1;
  for (size_t k = 0; k < name.size(); ++k) {
    int set = 0;
    int8_t component = 0;
    if (!swizzle_letter(name[k], set, component)) {
      report(position, parser_message::invalid_subscript, {name});
      return false;
    }
    // The first letter sets the set for the rest: xg mixes sets 0 and 1 and is refused.
    if (k > 0 && set != first_set) {
      report(position, parser_message::mixed_swizzle_sets, {name});
      return false;
    }
    first_set = set;
    // A vector keeps its size in rows, so z, component 2, is out of range for a vector of two.
    if (component >= static_cast<int8_t>(expression.type.rows)) {
      report(position, parser_message::swizzle_out_of_range, {name});
      return false;
    }
    components[k] = component;
  }
  expression.apply_swizzle(components, static_cast<unsigned>(name.size()));
  return true;
}

// A scalar takes x, r or s in any mix; several letters splat it to a vector.
bool fx_parser::read_scalar_swizzle(fx_expression& expression, const std::string& name, const source_position& position)
{
  if (name.size() > 4) {
    report(position, parser_message::swizzle_too_long, {name});
    return false;
  }
  for (char letter : name) {
    if (letter != 'x' && letter != 'r' && letter != 's') {
      report(position, parser_message::invalid_subscript, {name});
      return false;
    }
  }
  // One letter leaves the scalar record as it is. Longer names widen it to one component per
  // letter: xxx gives a vector of three.
  if (name.size() >= 2) {
    fx_type type = expression.type;
    type.rows = static_cast<uint32_t>(name.size());
    expression.convert_to(type);
  }
  return true;
}

// _11 to _44 (one-based) or _m00 to _m33 (zero-based); the second character picks the form.
bool fx_parser::read_matrix_swizzle(fx_expression& expression, const std::string& name, const source_position& position)
{
  // The shortest valid name has three characters, and the check also makes reading the second one
  // valid.
  if (name.size() < 3) {
    report(position, parser_message::invalid_subscript, {name});
    return false;
  }
  const bool zero_based = name[1] == 'm';
  // One group is _m00 with 4 characters or _11 with 3. The first group fixes the form and width
  // for the whole name.
  const size_t width = zero_based ? 4 : 3;
  const char lowest = zero_based ? '0' : '1';
  const char highest = zero_based ? '3' : '4';
  // Past the end this gives a zero character, which is no digit, so a cut-off last group fails
  // like any wrong letter: _11_2 has no column in its second group.
  auto at = [&name](size_t i) { return i < name.size() ? name[i] : '\0'; };
  auto digit = [&](char c) { return c >= lowest && c <= highest; };

  std::array<int8_t, 4> components{-1, -1, -1, -1};
  unsigned count = 0;
  for (size_t start = 0; start < name.size(); start += width, ++count) {
    const char row = at(start + width - 2);
    const char column = at(start + width - 1);
    if (at(start) != '_' || !digit(row) || !digit(column)) {
      report(position, parser_message::invalid_subscript, {name});
      return false;
    }
    if (zero_based && at(start + 1) != 'm') {
      report(position, parser_message::mixed_swizzle_sets, {name});
      return false;
    }
    const uint32_t r = static_cast<uint32_t>(row - lowest);
    const uint32_t c = static_cast<uint32_t>(column - lowest);
    // The digits allow for the largest matrix, so a smaller one needs this second check. Testing
    // the count here also stops a fifth group before it is written past the four places.
    if (r >= expression.type.rows || c >= expression.type.cols || count > 3) {
      report(position, parser_message::swizzle_out_of_range, {name});
      return false;
    }
    // Row and column are packed with a fixed stride of 4, whatever the column count of the matrix.
    // Both _m21 and _32 mean row 2, column 1, and give 2 * 4 + 1 = 9.
    components[count] = static_cast<int8_t>(r * 4 + c);
  }
  expression.apply_swizzle(components, count);
  return true;
}

bool fx_parser::read_subscript(fx_expression& expression, const source_position& position)
{
  advance();
  if (!expression.type.array() && !expression.type.vector_shaped() && !expression.type.matrix_shaped()) {
    report(position, parser_message::index_target);
    return false;
  }
  fx_expression index;
  if (!read_expression(index) || !require(']')) return false;
  const fx_type& index_type = index.type;
  // The index must be a single integer; a vector, matrix or array is refused even if its base type
  // is integral.
  if (!index_type.numeric_base() || index_type.vector_shaped() || index_type.matrix_shaped() || index_type.array() ||
      !index_type.integral_base()) {
    report(index.position, parser_message::index_type);
    return false;
  }

  if (index.is_constant) {
    // Vectors and matrices are checked like arrays: folding must never read past a value.
    const uint32_t value = index.constant.slots[0].as_uint;
    // The slot is read as unsigned, so a constant -1 arrives here as 4294967295 and not as a
    // negative index.
    if (!index_in_range(expression.type, value)) {
      report(index.position, parser_message::index_out_of_bounds);
      return false;
    }
    expression.index_constant(value);
    return true;
  }
  if (expression.is_constant) {
    // A constant indexed at run time needs an address.
    const fx_type type = expression.type;
    // The constant becomes the initial value of a new variable, and the record then points to that
    // variable. Its type and position are copied first, because make_lvalue overwrites them.
    const uint32_t initializer = generator->make_constant(type, expression.constant);
    const uint32_t variable = generator->declare_variable(position, type, std::string(), false, initializer);
    const source_position start = expression.position;
    expression.make_lvalue(start, variable, type);
  }
  expression.index_dynamic(generator->load_value(index, false));
  return true;
}

}  // namespace fxlang
