/*
 * Parses expressions by precedence climbing and emits their code in the same pass, without a
 * syntax tree. Each reader turns the expression it was given into its result, which may be an
 * lvalue, a constant or a generated value. Comma lists are made of assignments, assignments of
 * binary chains, and the conditional is handled inside the binary loop as its loosest operator.
 * Types are checked and operands converted before values are loaded and combined. A false return
 * means the expression must be abandoned.
 */
#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/parser_shared.hpp"

namespace fxlang {
namespace {

// Precedences start at 1 because binary_precedence returns 0 for a token that is no binary
// operator.
struct binary_operator {
  token_kind kind;
  uint32_t precedence;  // higher binds tighter
};

constexpr binary_operator binary_operators[] = {
    {token_kind::question, 1},    {token_kind::pipe_pipe, 2},       {token_kind::ampersand_ampersand, 3},
    {token_kind::pipe, 4},        {token_kind::caret, 5},           {token_kind::ampersand, 6},
    {token_kind::equal_equal, 7}, {token_kind::exclaim_equal, 7},   {token_kind::less, 8},
    {token_kind::greater, 8},     {token_kind::less_equal, 8},      {token_kind::greater_equal, 8},
    {token_kind::less_less, 9},   {token_kind::greater_greater, 9}, {token_kind::plus, 10},
    {token_kind::minus, 10},      {token_kind::star, 11},           {token_kind::slash, 11},
    {token_kind::percent, 11},
};

constexpr token_kind assignment_operators[] = {
    token_kind::equal,       token_kind::percent_equal,   token_kind::ampersand_equal,
    token_kind::star_equal,  token_kind::plus_equal,      token_kind::minus_equal,
    token_kind::slash_equal, token_kind::less_less_equal, token_kind::greater_greater_equal,
    token_kind::caret_equal, token_kind::pipe_equal,
};

// 0 when the kind is no binary operator.
uint32_t binary_precedence(token_kind kind)
{
  for (const binary_operator& op : binary_operators) {
    if (op.kind == kind) return op.precedence;
  }
  return 0;
}

bool is_assignment(token_kind kind)
{
  for (token_kind op : assignment_operators) {
    if (op == kind) return true;
  }
  return false;
}

}  // namespace

// Every operand is read into the same object, so the last one is the result, while code emitted
// for earlier ones remains.
bool fx_parser::read_expression(fx_expression& expression)
{
  for (;;) {
    if (!read_assignment(expression)) return false;
    if (!accept(',')) return true;
  }
}

// Handles plain and compound assignment. The right side is read, and its code emitted, before the
// target is checked or its old value loaded.
bool fx_parser::read_assignment(fx_expression& left)
{
  if (!read_binary(left)) return false;
  if (!is_assignment(next.kind)) return true;
  advance();
  const token_kind op = current.kind;

  fx_expression right;
  // Precision flows from the target into the right side, and has to be set before that side is
  // read.
  inherit_precise(right, left.type.has_qualifiers(fx_type::q_precise));
  {
    // The recursion groups a = b = c as a = (b = c), and the guard bounds such chains. The braces
    // limit the guard to the recursive read.
    const nesting_guard nesting(*this);
    if (!nesting.entered() || !read_assignment(right)) return false;
  }

  if (left.type.has_qualifiers(fx_type::q_const) || !left.is_lvalue) {
    report(left.position, parser_message::const_lvalue);
    return false;
  }
  // A cost of 0 means that no conversion exists, not that it is free.
  if (fx_type::conversion_cost(right.type, left.type) == 0) {
    report(right.position, parser_message::cannot_convert, {right.type.describe(), left.type.describe()});
    return false;
  }
  const bool bitwise =
      op == token_kind::ampersand_equal || op == token_kind::caret_equal || op == token_kind::pipe_equal;
  if (bitwise && !left.type.integral_base()) {
    report(left.position, parser_message::integral_required);
    return false;
  }
  // Whole arrays and structs can be assigned, but have no arithmetic.
  if (op != token_kind::equal && !numeric_shape(left.type)) {
    report(left.position, parser_message::numeric_expected);
    return false;
  }
  if (right.type.element_count() > left.type.element_count())
    report(right.position, parser_message::implicit_truncation);

  const fx_type type = left.type;
  const source_position position = left.position;
  // A plain assignment converts straight to the target's type. A compound one converts to the
  // arithmetic type first, since the value is still an operand for combine_in_type.
  right.convert_to(op == token_kind::equal ? type : arithmetic_type(type));
  uint32_t value = generator->load_value(right, false);
  if (op != token_kind::equal) {
    // Loaded after the right side's code was emitted, so it sees writes made there.
    const uint32_t old_value = generator->load_value(left, false);
    value = combine_in_type(position, op, type, old_value, value);
  }
  generator->store_value(left, value);
  // The result is the stored value rather than the target, so an outer assignment in a chain can
  // use it directly.
  left.make_rvalue(position, value, type);
  return true;
}

// Takes only operators that bind tighter than `least_precedence`. In a + b * c, the right side of
// '+' is read with 10, so '*' at 11 is taken there and the sum gets the product.
bool fx_parser::read_binary(fx_expression& left, uint32_t least_precedence)
{
  // Taken before read_unary fills `left` in, because the caller passes the flag through the
  // incoming type.
  const bool precise = left.type.has_qualifiers(fx_type::q_precise);
  if (!read_unary(left)) return false;

  for (;;) {
    const uint32_t precedence = binary_precedence(next.kind);
    // Stopping at equal precedence makes operators group to the left: in a - b - c, the right side
    // read with 10 stops at the second '-', and this loop then subtracts c from a - b.
    if (precedence == 0 || least_precedence >= precedence) return true;
    advance();
    const token_kind op = current.kind;
    // At precedence 1, '?' is left alone by every right operand, so in a || b ? c : d the whole of
    // a || b is the condition.
    if (op == token_kind::question) {
      if (!read_conditional(left, precise)) return false;
      continue;
    }

    fx_expression right;
    inherit_precise(right, precise);
    if (!read_binary(right, precedence)) return false;

    fx_type type = fx_type::common_type(left.type, right.type);
    bool comparison = false;
    bool shape_checked = true;
    switch (op) {
      case token_kind::equal_equal:
      case token_kind::exclaim_equal:
        // Equality skips the numeric shape test below and relies on this check instead: no arrays,
        // and the same definition on both sides.
        if (left.type.array() || right.type.array() || left.type.definition != right.type.definition) {
          report(right.position, parser_message::type_mismatch);
          return false;
        }
        comparison = true;
        shape_checked = false;
        break;
      case token_kind::ampersand:
      case token_kind::pipe:
      case token_kind::caret:
        type = arithmetic_type(type);
        if (!left.type.integral_base()) {
          report(left.position, parser_message::integral_required);
          return false;
        }
        if (!right.type.integral_base()) {
          report(right.position, parser_message::integral_required);
          return false;
        }
        break;
      case token_kind::less:
      case token_kind::greater:
      case token_kind::less_equal:
      case token_kind::greater_equal:
        type = arithmetic_type(type);
        comparison = true;
        break;
      case token_kind::ampersand_ampersand:
      // Only the base becomes bool; the common shape stays. Both operands are evaluated, as there
      // is no branch: in i < n && f(i) the call is made even when i < n is false.
      case token_kind::pipe_pipe: type.base = fx_type::t_bool; break;
      default: type = arithmetic_type(type); break;
    }

    if (shape_checked) {
      if (!numeric_shape(left.type)) {
        report(left.position, parser_message::numeric_expected);
        return false;
      }
      if (!numeric_shape(right.type)) {
        report(right.position, parser_message::numeric_expected);
        return false;
      }
    }
    // Losing components is reported but does not stop the expression; the conversions below still
    // take place.
    if (left.type.element_count() > type.element_count()) report(left.position, parser_message::implicit_truncation);
    if (right.type.element_count() > type.element_count()) report(right.position, parser_message::implicit_truncation);

    left.convert_to(type);
    right.convert_to(type);
    // A successful fold leaves the result in `left` and emits nothing, so 2 * 3 + x can fold the
    // product before the addition is generated.
    if (right.is_constant && left.fold_binary(op, right.constant)) continue;

    const uint32_t left_value = generator->load_value(left, false);
    const uint32_t right_value = generator->load_value(right, false);
    // Operands are compared in `type`, but the result is bool with the same rows and columns:
    // comparing two float3 values gives a bool3.
    const fx_type result_type = comparison ? make_type(fx_type::t_bool, type.rows, type.cols) : type;
    const source_position position = left.position;
    const uint32_t value = generator->apply_binary(position, op, result_type, type, left_value, right_value);
    left.make_rvalue(position, value, result_type);
  }
}

// The part after '?'; both values are always evaluated, so no blocks are made.
bool fx_parser::read_conditional(fx_expression& condition, bool precise)
{
  const nesting_guard nesting(*this);
  if (!nesting.entered()) return false;
  if (!numeric_shape(condition.type) || condition.type.matrix_shaped()) {
    report(condition.position, parser_message::boolean_or_vector_expected);
    return false;
  }
  fx_expression on_true;
  inherit_precise(on_true, precise);
  // The middle part is delimited by ':' and may hold commas. The last part stops at a comma, and
  // since it is a full assignment, a ? b : c ? d : e groups as a ? b : (c ? d : e).
  if (!read_expression(on_true) || !require(':')) return false;
  fx_expression on_false;
  inherit_precise(on_false, precise);
  if (!read_assignment(on_false)) return false;

  // Values are selected component by component, so arrays and structs have none to select.
  if ((condition.type.rows != on_true.type.rows && condition.type.cols != on_true.type.cols) ||
      !numeric_shape(on_true.type)) {
    report(condition.position, parser_message::conditional_dimension);
    return false;
  }
  // common_type is asked only once both values agree in array length and definition.
  if (on_true.type.array_length != on_false.type.array_length || on_true.type.definition != on_false.type.definition) {
    report(on_false.position, parser_message::conditional_type_mismatch);
    return false;
  }
  const fx_type type = fx_type::common_type(on_true.type, on_false.type);
  if (on_true.type.element_count() > type.element_count())
    report(on_true.position, parser_message::implicit_truncation);
  if (on_false.type.element_count() > type.element_count())
    report(on_false.position, parser_message::implicit_truncation);

  // The selection needs one bool for each row of the result, so a float3 result takes a bool3
  // condition.
  condition.convert_to(make_type(fx_type::t_bool, type.rows, 1));
  on_true.convert_to(type);
  on_false.convert_to(type);
  const uint32_t condition_value = generator->load_value(condition, false);
  const uint32_t true_value = generator->load_value(on_true, false);
  const uint32_t false_value = generator->load_value(on_false, false);
  const source_position position = condition.position;
  const uint32_t value =
      generator->apply_ternary(position, token_kind::question, type, condition_value, true_value, false_value);
  condition.make_rvalue(position, value, type);
  return true;
}

}  // namespace fxlang
