/*
 * Decides which parts of an effect's source are kept, by handling the directives that open a
 * conditional group or start another branch of it. Each open group is an entry of if_stack, where
 * skipping says whether the present branch is left out and branch_taken whether a branch has
 * already been chosen. Groups inside a skipped one are still pushed, so that their own directives
 * find them, but their conditions are not evaluated. Conditions are read token by token to the
 * line end, put into postfix order and computed with 32-bit integers.
 */
#include <system_error>

#include "compiler/frontend/preprocessor.hpp"
#include "compiler/frontend/source_paths.hpp"

namespace fxlang {

namespace {

// Bounds the operator stack and the postfix queue separately; an expression that needs more is
// refused with an error.
constexpr size_t evaluator_stack_size = 128;
// Above the highest binary precedence, 10, so that in -2 * 3 the sign is applied before the
// product.
constexpr int unary_precedence = 11;

// A higher precedence binds more tightly: in 1 + 2 * 3 the star has 10 and the plus 9, so the
// product is made first.
struct binary_operator {
  token_kind kind;
  int precedence;
};

// "!=" binds less tightly than "==".
constexpr binary_operator binary_operators[] = {
    {token_kind::pipe_pipe, 0},
    {token_kind::ampersand_ampersand, 1},
    {token_kind::pipe, 2},
    {token_kind::caret, 3},
    {token_kind::ampersand, 4},
    {token_kind::exclaim_equal, 5},
    {token_kind::equal_equal, 6},
    {token_kind::less, 7},
    {token_kind::greater, 7},
    {token_kind::less_equal, 7},
    {token_kind::greater_equal, 7},
    {token_kind::less_less, 8},
    {token_kind::greater_greater, 8},
    {token_kind::plus, 9},
    {token_kind::minus, 9},
    {token_kind::percent, 10},
    {token_kind::slash, 10},
    {token_kind::star, 10},
};

int binary_precedence(token_kind kind)
{
  for (const binary_operator& op : binary_operators)
    if (op.kind == kind) return op.precedence;
  // Marks a token that is no binary operator; evaluate_condition refuses it on this value.
  return -1;
}

// An entry of the operator stack or the postfix queue.
struct expression_item {
  enum class what { value, binary, unary, parenthesis } type;
  token_kind kind = token_kind::unknown;
  int32_t value = 0;

  // Plus and minus exist in both forms with the same token kind, so the type has to be asked
  // first: a minus is 11 as a sign and 9 as a subtraction.
  int precedence() const { return type == what::unary ? unary_precedence : binary_precedence(kind); }
};

// Wrapping arithmetic is done on unsigned values, so no operand can overflow a signed type.
int32_t wrap(uint32_t value)
{
  return static_cast<int32_t>(value);
}

int32_t apply_unary(token_kind kind, int32_t a)
{
  switch (kind) {
    case token_kind::minus: return wrap(0u - static_cast<uint32_t>(a));
    case token_kind::exclaim: return a == 0 ? 1 : 0;
    case token_kind::tilde: return wrap(~static_cast<uint32_t>(a));
    // Unary plus ends here and leaves its operand unchanged.
    default: return a;
  }
}

// For division and remainder b must not be 0; evaluate_condition reports that case before it
// calls. Both operands are already computed, so && and || do not spare the right side.
int32_t apply_binary(token_kind kind, int32_t a, int32_t b)
{
  const uint32_t ua = static_cast<uint32_t>(a);
  const uint32_t ub = static_cast<uint32_t>(b);
  switch (kind) {
    case token_kind::pipe_pipe: return (a != 0 || b != 0) ? 1 : 0;
    case token_kind::ampersand_ampersand: return (a != 0 && b != 0) ? 1 : 0;
    case token_kind::pipe: return wrap(ua | ub);
    case token_kind::caret: return wrap(ua ^ ub);
    case token_kind::ampersand: return wrap(ua & ub);
    case token_kind::exclaim_equal: return a != b ? 1 : 0;
    case token_kind::equal_equal: return a == b ? 1 : 0;
    case token_kind::less: return a < b ? 1 : 0;
    case token_kind::greater: return a > b ? 1 : 0;
    case token_kind::less_equal: return a <= b ? 1 : 0;
    case token_kind::greater_equal: return a >= b ? 1 : 0;
    // A shift by 32 or more is undefined in C++, so only the low five bits of the count are used:
    // 1 << 33 becomes 1 << 1, which is 2.
    case token_kind::less_less: return wrap(ua << (ub & 31));
    case token_kind::greater_greater: return a >> (ub & 31);
    case token_kind::plus: return wrap(ua + ub);
    case token_kind::minus: return wrap(ua - ub);
    case token_kind::star: return wrap(ua * ub);
    // The smallest value divided by -1 does not fit: it wraps to itself, with remainder 0.
    case token_kind::slash: return b == -1 ? wrap(0u - ua) : a / b;
    case token_kind::percent: return b == -1 ? 0 : a % b;
    default: return 0;
  }
}

}  // namespace

// Has to be called while current is still the directive itself, since reading a name or a
// condition moves current on.
if_level fx_preprocessor::open_group() const
{
  if_level group;
  group.directive = current;
  group.level_index = current_level;
  return group;
}

void fx_preprocessor::handle_if()
{
  if_level group = open_group();
  if (!if_stack.empty() && if_stack.back().skipping) {
    group.skipping = true;
  } else {
    // A condition with an error counts as false, so the group is skipped and a later branch can
    // still be chosen.
    group.branch_taken = evaluate_condition();
    group.skipping = !group.branch_taken;
    // A macro invocation in the expression may have read to the end of the input.
    if (input_stack.empty()) {
      report_error(group.directive.position, "unterminated #if");
      return;
    }
  }
  if_stack.push_back(std::move(group));
}

void fx_preprocessor::handle_ifdef()
{
  handle_ifdef_or_ifndef(true);
}

void fx_preprocessor::handle_ifndef()
{
  handle_ifdef_or_ifndef(false);
}

void fx_preprocessor::handle_ifdef_or_ifndef(bool want_defined)
{
  if_level group = open_group();
  if (!require(token_kind::identifier)) return;
  if (!if_stack.empty() && if_stack.back().skipping) {
    group.skipping = true;
  } else {
    const std::string& name = current.literal_text;
    const bool defined = is_macro_defined(name);
    // For #ifndef with an unknown name, defined and want_defined are both false, so they match and
    // the branch is taken.
    group.branch_taken = defined == want_defined;
    group.skipping = !group.branch_taken;
    // Names the effect tests without defining them itself are the ones a user may set.
    const auto found = macros.find(name);
    if (found == macros.end() || found->second.predefined) used_names.insert(name);
  }
  if_stack.push_back(std::move(group));
}

void fx_preprocessor::handle_elif()
{
  if (if_stack.empty()) {
    report_error(current.position, "missing #if for #elif");
    return;
  }
  if (if_stack.back().directive.kind == token_kind::hash_else) {
    report_error(current.position, "#elif is not allowed after #else");
    return;
  }
  // The last entry is the group of this #elif, so the one before it is the enclosing group. If
  // that is skipped, no branch in here may be kept, whatever its condition.
  const bool outer_skipping = if_stack.size() > 1 && if_stack[if_stack.size() - 2].skipping;
  // The entry remembers the latest directive of its group, which is how an #elif or #else after an
  // #else is recognised.
  if_stack.back().directive = current;
  if_stack.back().level_index = current_level;
  if (outer_skipping) {
    if_stack.back().branch_taken = false;
    if_stack.back().skipping = true;
    return;
  }
  // Evaluated even after a taken branch, so that its errors are reported.
  const size_t depth = if_stack.size();
  const bool value = evaluate_condition();
  // Reading the expression may end the input level of the group, which then closes it.
  if (if_stack.size() != depth) return;
  // The reference is taken only now because evaluate_condition can change if_stack, which could
  // leave an earlier one dangling.
  if_level& group = if_stack.back();
  // At most one branch is kept. With #if 0, #elif 1, #elif 1, the first #elif sets branch_taken
  // and the second is skipped although its condition holds.
  if (group.branch_taken) {
    group.skipping = true;
  } else {
    group.branch_taken = value;
    group.skipping = !value;
  }
}

void fx_preprocessor::handle_else()
{
  if (if_stack.empty()) {
    report_error(current.position, "missing #if for #else");
    return;
  }
  // Holding the reference throughout works here, unlike in handle_elif, because no expression is
  // read that could change the stack.
  if_level& group = if_stack.back();
  if (group.directive.kind == token_kind::hash_else) {
    report_error(current.position, "#else is not allowed after #else");
    return;
  }
  const bool outer_skipping = if_stack.size() > 1 && if_stack[if_stack.size() - 2].skipping;
  group.directive = current;
  group.level_index = current_level;
  if (outer_skipping) {
    group.branch_taken = false;
    group.skipping = true;
  } else if (group.branch_taken) {
    group.skipping = true;
  } else {
    group.branch_taken = true;
    group.skipping = false;
  }
}

// Takes both "defined NAME" and "defined(NAME)". The name is read without expanding it, since the
// question is about the macro itself and not its value.
bool fx_preprocessor::read_defined_operand(int32_t& value)
{
  const bool parenthesis = accept(token_kind::parenthesis_open, true);
  if (!require(token_kind::identifier)) return false;
  // Copied, because reading the closing parenthesis replaces current.
  const std::string name = current.literal_text;
  if (parenthesis && !require(token_kind::parenthesis_close)) return false;
  value = is_macro_defined(name) ? 1 : 0;
  return true;
}

bool fx_preprocessor::read_exists_operand(int32_t& value)
{
  const bool parenthesis = accept(token_kind::parenthesis_open, true);
  skip_blanks();
  // The file name may come from a macro, or from one that leads to another: every expansion puts
  // new tokens in front, and the loop goes on until something other than an identifier follows.
  while (lookahead_kind() == token_kind::identifier) {
    advance();
    if (!try_expand_macro()) {
      report_error(current.position, "syntax error: unexpected identifier after 'exists'");
      return false;
    }
    skip_blanks();
  }
  if (!require(token_kind::string_literal)) return false;
  const std::string written = current.literal_text;
  const std::filesystem::path name = written_name_path(written);
  if (parenthesis && !require(token_kind::parenthesis_close)) return false;
  const std::optional<found_source> found = look_up(name);
  // Something there that cannot be read is neither there nor missing for the effect to go on with.
  if (found && found->file.fd < 0 && !why_unread(*found).empty()) {
    report_error(current.position, "could not open file '" + written + "'" + why_unread(*found));
    return false;
  }
  // An entry that was found counts as 1 even without an open file, as long as why_unread has no
  // reason to give.
  value = found.has_value();
  return true;
}

// Shunting-yard conversion to postfix order, then evaluation on a value stack.
bool fx_preprocessor::evaluate_condition()
{
  using what = expression_item::what;
  std::vector<expression_item> operators;
  std::vector<expression_item> queue;
  // Tells a sign from an operator. In 3 - -2 the first minus follows an operand and subtracts, the
  // second follows an operator and negates, which gives 5.
  bool after_operand = false;
  const auto report = [this](const char* message) {
    report_error(current.position, message);
    return false;
  };

  // Looks ahead without consuming, so the line end is still unread when the loop stops.
  while (lookahead_kind() != token_kind::end_of_line && lookahead_kind() != token_kind::end_of_file) {
    if (operators.size() >= evaluator_stack_size || queue.size() >= evaluator_stack_size)
      return report("expression evaluator ran out of stack space");
    advance();
    const token_kind kind = current.kind;
    if (kind == token_kind::space) continue;
    if (kind == token_kind::parenthesis_open) {
      operators.push_back({what::parenthesis});
      after_operand = false;
      continue;
    }
    if (kind == token_kind::parenthesis_close) {
      // Moves the operators inside the parentheses to the queue, so that they are applied before
      // anything outside. One token can move several, hence the size check on each round.
      while (!operators.empty() && operators.back().type != what::parenthesis) {
        if (queue.size() >= evaluator_stack_size) return report("expression evaluator ran out of stack space");
        queue.push_back(operators.back());
        operators.pop_back();
      }
      if (operators.empty()) return report("unmatched ')'");
      operators.pop_back();
      after_operand = true;
      continue;
    }
    if (kind == token_kind::int_literal || kind == token_kind::uint_literal) {
      queue.push_back({what::value, kind, current.literal.as_int});
      after_operand = true;
      continue;
    }
    if (kind == token_kind::identifier) {
      // The tokens of an expanded macro come up in the next rounds. A name that is no macro keeps
      // the value 0 unless it is one of the two tests below.
      if (try_expand_macro()) continue;
      int32_t value = 0;
      if (current.literal_text == "exists" && !read_exists_operand(value)) return false;
      if (current.literal_text == "defined" && !read_defined_operand(value)) return false;
      queue.push_back({what::value, kind, value});
      after_operand = true;
      continue;
    }
    const bool unary = kind == token_kind::exclaim || kind == token_kind::tilde ||
                       ((kind == token_kind::plus || kind == token_kind::minus) && !after_operand);
    if (!unary && binary_precedence(kind) < 0) return report("invalid expression");
    const expression_item op{unary ? what::unary : what::binary, kind};
    // Binary operators group from the left, unary ones from the right.
    while (
        !operators.empty() && operators.back().type != what::parenthesis && queue.size() < evaluator_stack_size &&
        (unary ? operators.back().precedence() > op.precedence() : operators.back().precedence() >= op.precedence())) {
      // In 8 - 4 - 2 the second minus moves the first (9 >= 9), giving 8 4 - 2 - and the result 2.
      // In !-1 the minus leaves the ! in place (11 > 11 fails), so the sign is applied first. A
      // full queue ends the loop early, and the next size check reports it.
      queue.push_back(operators.back());
      operators.pop_back();
    }
    operators.push_back(op);
    after_operand = false;
  }
  while (!operators.empty()) {
    // Closed parentheses have been removed by now, so one still on the stack never met its
    // partner.
    if (operators.back().type == what::parenthesis) return report("unmatched ')'");
    if (queue.size() >= evaluator_stack_size) return report("expression evaluator ran out of stack space");
    queue.push_back(operators.back());
    operators.pop_back();
  }

  std::vector<int32_t> values;
  // Operands pile up until an operator takes them: 1 + 2 * 3 is queued as 1 2 3 * +, and the
  // values go from 1 2 3 to 1 6 and then 7.
  for (const expression_item& item : queue) {
    if (item.type == what::value) {
      values.push_back(item.value);
      continue;
    }
    if (item.type == what::unary) {
      if (values.empty()) return report("invalid expression");
      values.back() = apply_unary(item.kind, values.back());
      continue;
    }
    // Checked before the operator is applied, because dividing an integer by zero is undefined in
    // C++.
    if (item.kind == token_kind::slash && !values.empty() && values.back() == 0) return report("division by zero");
    if (item.kind == token_kind::percent && !values.empty() && values.back() == 0)
      return report("right operand of '%' is zero");
    if (values.size() < 2) return report("invalid expression");
    // The right operand was pushed last and comes off first; the result then replaces the left
    // one.
    const int32_t right = values.back();
    values.pop_back();
    values.back() = apply_binary(item.kind, values.back(), right);
  }
  // Exactly one value must remain: an empty condition leaves none, and "1 2" leaves two.
  if (values.size() != 1) return report("invalid expression");
  return values.back() != 0;
}

}  // namespace fxlang
