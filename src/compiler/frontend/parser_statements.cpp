/*
 * Reads the statements of a function body and hands them to the code generator as a graph of
 * blocks, in one pass. read_statement picks a reader by the next token, and the readers for
 * blocks, ifs, switches and loops call it again for what is nested in them. The if, switch and
 * loop readers reserve block ids, end and begin blocks as they read, and call a finish_ method
 * once the block after the statement is open. break_targets and continue_targets tell read_jump
 * where to go. A reader returns false on failure, and read_block then skips to its closing brace.
 */
#include <string>
#include <unordered_set>
#include <vector>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"

namespace fxlang {
namespace {

struct statement_attribute {
  const char* name;
  uint32_t loop_flags;
  uint32_t selection_flags;
};

// In both masks the bits 1 and 2 exclude each other, which read_statement_attributes tests with &
// 3. loop and fastopt share bit 2 and may stand together. flatten with call gives 1 | 8 = 9, and 9
// & 3 = 1 passes, while flatten with branch gives 3 and is refused.
constexpr statement_attribute statement_attributes[] = {
    {"unroll", 1, 0}, {"loop", 2, 0},      {"fastopt", 2, 0}, {"flatten", 0, 1},
    {"branch", 0, 2}, {"forcecase", 0, 4}, {"call", 0, 8},
};

// Compares whole names with case, so "Unroll" is not found. nullptr means no match, which the
// caller reports as a warning.
const statement_attribute* find_statement_attribute(const std::string& name)
{
  for (const statement_attribute& attribute : statement_attributes) {
    if (name == attribute.name) return &attribute;
  }
  return nullptr;
}

// Closes the scope a statement opened on every way out.
class scope_guard {
 public:
  explicit scope_guard(fx_symbol_table& table) : table_(table) { table_.open_scope(); }
  ~scope_guard() { table_.close_scope(); }
  // A copy would close the same scope a second time.
  scope_guard(const scope_guard&) = delete;
  scope_guard& operator=(const scope_guard&) = delete;

 private:
  fx_symbol_table& table_;
};

// Pushes a jump target for the body of a loop or switch and pops it on every way out.
class target_guard {
 public:
  target_guard(std::vector<uint32_t>& targets, uint32_t target) : targets_(targets) { targets_.push_back(target); }
  // Removes the last entry, whichever it is, so guards on one vector must end in the reverse order
  // of their creation, as locals do.
  ~target_guard() { targets_.pop_back(); }
  target_guard(const target_guard&) = delete;
  target_guard& operator=(const target_guard&) = delete;

 private:
  std::vector<uint32_t>& targets_;
};

}  // namespace

struct fx_parser::switch_state {
  uint32_t exit = 0;
  // Equals exit until a default label is read, so that a value without a match leaves the switch.
  uint32_t default_label = 0;
  // 0 means that a default label was read and its section has not ended yet.
  uint32_t default_end = 0;
  uint32_t section_label = 0;
  // Runs parallel to case_ends: entry i of both belongs to the same label, whose end is 0 until
  // its section's end is known.
  std::vector<switch_case> cases;
  std::vector<uint32_t> case_ends;
  // The case values met so far, and the first case whose section has not yet ended: a switch may
  // hold thousands of labels, each looked at once.
  std::unordered_set<uint32_t> values;
  size_t open_cases = 0;
  // Cleared by errors after which reading goes on, so that one pass can report several.
  bool ok = true;
};

// With scoped false, names declared in the block go into the scope already open, as for the body
// of a for or while loop. On failure the block is skipped through its '}' and false goes up, so an
// enclosing block skips its rest in the same way.
bool fx_parser::read_block(bool scoped)
{
  if (!require('{')) return false;
  if (scoped) open_scope();
  while (next.kind != token_kind::brace_close && next.kind != token_kind::end_of_file) {
    if (read_statement(true)) continue;
    if (scoped) close_scope();
    skip_rest_of_block();
    return false;
  }
  if (scoped) close_scope();
  return require('}');
}

// After a failed statement: pass over nested braces up to and including this block's '}'.
void fx_parser::skip_rest_of_block()
{
  // Starts at 1 for the block's own '{', already read. Over the rest "a { b } c }" the depth goes
  // 1, 2, 1, 0, and the last brace is consumed too.
  uint32_t depth = 1;
  while (next.kind != token_kind::end_of_file) {
    advance();
    if (current.kind == token_kind::brace_open) ++depth;
    if (current.kind == token_kind::brace_close && --depth == 0) return;
  }
}

bool fx_parser::read_statement(bool scoped)
{
  const nesting_guard nesting(*this);
  if (!nesting.entered()) return false;
  // Block 0 means that no block is open, as after a return. The test comes before the empty
  // statement is accepted, so even a lone ';' there is an error.
  if (generator->current_block == 0) {
    report(next.position, parser_message::unreachable_code);
    return false;
  }
  uint32_t loop_flags = 0;
  uint32_t selection_flags = 0;
  if (!read_statement_attributes(loop_flags, selection_flags)) return false;

  if (next.kind == token_kind::brace_open) return read_block(scoped);
  if (accept(';')) return true;

  const source_position keyword = next.position;
  switch (next.kind) {
    case token_kind::if_: advance(); return read_if(keyword, selection_flags);
    case token_kind::switch_: advance(); return read_switch(keyword, selection_flags);
    case token_kind::for_: advance(); return read_for(keyword, loop_flags);
    case token_kind::while_: advance(); return read_while(keyword, loop_flags);
    case token_kind::do_: advance(); return read_do(keyword, loop_flags);
    case token_kind::break_: advance(); return read_jump(keyword, true);
    case token_kind::continue_: advance(); return read_jump(keyword, false);
    case token_kind::return_: advance(); return read_return(keyword);
    case token_kind::discard:
      advance();
      generator->end_block_discard();
      return require(';');
    default: return read_declaration_or_expression();
  }
}

bool fx_parser::read_statement_attributes(uint32_t& loop_flags, uint32_t& selection_flags)
{
  while (accept('[')) {
    const std::string name = next.literal_text;
    if (!require(token_kind::identifier) || !require(']')) return false;
    if (const statement_attribute* attribute = find_statement_attribute(name)) {
      loop_flags |= attribute->loop_flags;
      selection_flags |= attribute->selection_flags;
    } else {
      report(current.position, parser_message::unknown_attribute, {name});
    }
    // Tested after each bracket because the flags add up: [unroll][loop] gives 1 | 2 = 3 at the
    // second.
    if ((loop_flags & 3) == 3) {
      report(current.position, parser_message::loop_and_unroll);
      return false;
    }
    if ((selection_flags & 3) == 3) {
      report(current.position, parser_message::branch_and_flatten);
      return false;
    }
  }
  return true;
}

// Reads a loop or if condition, checks that it is one value and loads it as a bool.
bool fx_parser::read_condition(uint32_t& value, parser_message not_scalar)
{
  fx_expression condition;
  if (!read_expression(condition)) return false;
  return load_condition(condition, value, not_scalar);
}

// Loads the value into the open block, so the caller must first begin the block where the test is
// to run. The conversion comes before the load, so the id in value stands for a bool.
bool fx_parser::load_condition(fx_expression& condition, uint32_t& value, parser_message not_scalar)
{
  if (!condition.type.single_component()) {
    report(condition.position, not_scalar);
    return false;
  }
  condition.convert_to(make_type(fx_type::t_bool));
  value = generator->load_value(condition, false);
  return true;
}

// A chain of "else if" is read in a loop, not by recursion: it is long, not deep. Each link
// is still its own if inside the else branch of the one before, closed innermost first.
bool fx_parser::read_if(const source_position& keyword, uint32_t selection_flags)
{
  struct link {
    source_position keyword;
    uint32_t selection_flags, condition, condition_block, then_end, merge_block;
  };
  std::vector<link> chain;
  link next_link{keyword, selection_flags, 0, 0, 0, 0};
  for (;;) {
    const uint32_t then_block = generator->new_block_id();
    const uint32_t else_block = generator->new_block_id();
    next_link.merge_block = generator->new_block_id();

    fx_expression condition_expression;
    if (!require('(') || !read_expression(condition_expression) || !require(')')) return false;
    if (!load_condition(condition_expression, next_link.condition, parser_message::if_condition_scalar)) return false;
    next_link.condition_block = generator->end_block_branch_if(next_link.condition, then_block, else_block);

    generator->begin_block(then_block);
    if (!read_statement(true)) return false;
    // The branch may have opened blocks of its own, so the block that ends here need not be
    // then_block; finish_if gets the real end.
    next_link.then_end = generator->end_block_branch(next_link.merge_block);

    generator->begin_block(else_block);
    // Kept even if no else follows: the else block then stays empty and just branches to the merge
    // block.
    chain.push_back(next_link);
    if (!accept(token_kind::else_)) break;
    // With an attribute between else and if, the next token is '[', so that if goes through
    // read_statement and keeps its flags. A link added to the chain has none and starts with 0.
    if (next.kind != token_kind::if_) {
      if (!read_statement(true)) return false;
      break;
    }
    next_link = link{next.position, 0, 0, 0, 0, 0};
    advance();
  }

  // For "if (a) X else if (b) Y else Z" the second if is closed first. Its merge block is then the
  // open one, and so becomes the end of the first if's else branch.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const uint32_t else_end = generator->end_block_branch(it->merge_block);
    generator->begin_block(it->merge_block);
    generator->finish_if(it->keyword, it->condition, it->condition_block, it->then_end, else_end, it->selection_flags);
  }
  return true;
}

bool fx_parser::read_switch(const source_position& keyword, uint32_t selection_flags)
{
  switch_state state;
  state.exit = generator->new_block_id();

  fx_expression selector;
  if (!require('(') || !read_expression(selector) || !require(')')) return false;
  if (!selector.type.single_component()) {
    report(selector.position, parser_message::switch_selector_scalar);
    return false;
  }
  selector.convert_to(make_type(fx_type::t_int));
  const uint32_t selector_value = generator->load_value(selector, false);
  const uint32_t selector_block = generator->end_block_switch(selector_value, state.exit);

  if (!require('{')) return false;
  // Covers break alone: a continue inside the switch still goes to the enclosing loop.
  target_guard break_target(break_targets, state.exit);
  state.default_label = state.exit;
  state.default_end = state.exit;
  state.section_label = generator->new_block_id();
  generator->begin_block(state.section_label);
  if (!read_switch_sections(state)) return false;

  if (state.cases.empty() && state.default_label == state.exit) report(keyword, parser_message::switch_without_labels);
  generator->finish_switch(keyword, selector_value, selector_block, state.default_label, state.default_end, state.cases,
                           state.case_ends, selection_flags);
  // The brace is required first, so that it is consumed even when ok is false.
  return require('}') && state.ok;
}

// Sections until the switch's '}', which is left for the caller. A failure skips past it.
bool fx_parser::read_switch_sections(switch_state& state)
{
  // A pass reads the labels in front and then one statement. The section ends when a label or the
  // '}' comes next; otherwise the next pass reads another statement of the same section.
  for (;;) {
    while (next.kind == token_kind::case_ || next.kind == token_kind::default_) {
      if (!read_switch_label(state)) {
        consume_until('}');
        return false;
      }
    }
    const bool at_end = next.kind == token_kind::brace_close;
    if (!at_end) {
      if (!read_statement(true)) {
        consume_until('}');
        return false;
      }
      if (next.kind != token_kind::case_ && next.kind != token_kind::default_) continue;
    }

    // A section must not run into the next one.
    if (generator->current_block != 0) {
      report(next.position, parser_message::case_fall_through);
      state.ok = false;
    }
    const uint32_t next_label = at_end ? state.exit : generator->new_block_id();
    const uint32_t section_end = generator->end_block_branch(next_label);
    if (state.default_end == 0) state.default_end = section_end;
    // A section that ends unreachable leaves its cases to the end of the next one.
    if (section_end != 0) {
      // For "case 1: case 2:" before one body, both labels are open, so both get the same end and
      // open_cases moves from 0 to 2.
      for (size_t i = state.open_cases; i < state.case_ends.size(); ++i) state.case_ends[i] = section_end;
      state.open_cases = state.case_ends.size();
    }
    // After the last section this opens the exit block, where the code following the switch goes.
    generator->begin_block(next_label);
    state.section_label = next_label;
    if (at_end) return true;
  }
}

bool fx_parser::read_switch_label(switch_state& state)
{
  advance();
  if (current.kind == token_kind::case_) {
    fx_expression label;
    if (!read_expression(label)) return false;
    if (!label.is_constant || !label.type.single_component() || !label.type.integral_base()) {
      report(label.position, parser_message::case_type);
      return false;
    }
    const uint32_t value = label.constant.slots[0].as_uint;
    // Values are compared as unsigned, so case -1 is reported as 4294967295. A duplicate is still
    // added to both lists, which keeps them the same length.
    if (!state.values.insert(value).second) {
      report(label.position, parser_message::duplicate_case, {std::to_string(value)});
      state.ok = false;
    }
    state.case_ends.push_back(0);
    state.cases.push_back({value, state.section_label});
  } else {
    if (state.default_label != state.exit) {
      report(current.position, parser_message::duplicate_default);
      state.ok = false;
    }
    state.default_label = state.section_label;
    state.default_end = 0;
  }
  return require(':');
}

bool fx_parser::read_for(const source_position& keyword, uint32_t loop_flags)
{
  if (!require('(')) return false;
  // Opened before the initializer, so a variable declared there lasts through the condition, the
  // step and the body, and ends with the loop.
  scope_guard scope(*this);

  fx_type type;
  if (read_full_type(type)) {
    if (!read_declarators(type)) return false;
  } else if (next.kind != token_kind::semicolon) {
    fx_expression initializer;
    if (!read_expression(initializer)) return false;
  }
  if (!require(';')) return false;

  const uint32_t exit_block = generator->new_block_id();
  const uint32_t header_block = generator->new_block_id();
  const uint32_t continue_block = generator->new_block_id();
  const uint32_t body_block = generator->new_block_id();
  const uint32_t condition_block = generator->new_block_id();

  const uint32_t previous_block = generator->end_block_branch(header_block);
  generator->begin_block(header_block);
  generator->end_block_branch(condition_block);
  generator->begin_block(condition_block);

  // Stays 0 when the condition is left out, as in "for (;;)", which branches straight to the body.
  uint32_t condition = 0;
  uint32_t condition_end = 0;
  if (next.kind != token_kind::semicolon) {
    if (!read_condition(condition, parser_message::scalar_expected)) return false;
    condition_end = generator->end_block_branch_if(condition, body_block, exit_block);
  } else {
    condition_end = generator->end_block_branch(body_block);
  }
  if (!require(';')) return false;

  // The step stands before the body in the source but runs after it. It is therefore put into the
  // continue block now, and the end of the body and any continue branch to it.
  generator->begin_block(continue_block);
  if (next.kind != token_kind::parenthesis_close) {
    fx_expression step;
    if (!read_expression(step)) return false;
  }
  if (!require(')')) return false;
  generator->end_block_branch(header_block);

  generator->begin_block(body_block);
  if (!read_loop_body(exit_block, continue_block, false)) return false;
  const uint32_t loop_end = generator->end_block_branch(continue_block);
  generator->begin_block(exit_block);

  generator->finish_loop(keyword, condition, previous_block, header_block, condition_end, loop_end, continue_block,
                         loop_flags);
  return true;
}

// Uses the block layout of read_for, but the continue block holds no step and just leads back to
// the header, from where the condition is tested again.
bool fx_parser::read_while(const source_position& keyword, uint32_t loop_flags)
{
  scope_guard scope(*this);
  const uint32_t exit_block = generator->new_block_id();
  const uint32_t header_block = generator->new_block_id();
  const uint32_t continue_block = generator->new_block_id();
  const uint32_t body_block = generator->new_block_id();
  const uint32_t condition_block = generator->new_block_id();

  const uint32_t previous_block = generator->end_block_branch(header_block);
  generator->begin_block(header_block);
  generator->end_block_branch(condition_block);
  generator->begin_block(condition_block);

  fx_expression condition_expression;
  if (!require('(') || !read_expression(condition_expression) || !require(')')) return false;
  uint32_t condition = 0;
  if (!load_condition(condition_expression, condition, parser_message::scalar_expected)) return false;
  const uint32_t condition_end = generator->end_block_branch_if(condition, body_block, exit_block);

  generator->begin_block(body_block);
  if (!read_loop_body(exit_block, continue_block, false)) return false;
  const uint32_t loop_end = generator->end_block_branch(continue_block);
  generator->begin_block(continue_block);
  generator->end_block_branch(header_block);
  generator->begin_block(exit_block);

  generator->finish_loop(keyword, condition, previous_block, header_block, condition_end, loop_end, continue_block,
                         loop_flags);
  return true;
}

// The body is entered without a test and so runs at least once. It is read as scoped, so names
// from a braced body are gone before the condition is read.
bool fx_parser::read_do(const source_position& keyword, uint32_t loop_flags)
{
  const uint32_t exit_block = generator->new_block_id();
  const uint32_t header_block = generator->new_block_id();
  const uint32_t continue_block = generator->new_block_id();
  const uint32_t body_block = generator->new_block_id();

  const uint32_t previous_block = generator->end_block_branch(header_block);
  generator->begin_block(header_block);
  generator->end_block_branch(body_block);
  generator->begin_block(body_block);

  if (!read_loop_body(exit_block, continue_block, true)) return false;
  const uint32_t loop_end = generator->end_block_branch(continue_block);
  // The condition goes into the continue block, so that a continue jumps to the test and not past
  // it.
  generator->begin_block(continue_block);

  fx_expression condition;
  if (!require(token_kind::while_) || !require('(') || !read_expression(condition) || !require(')') || !require(';'))
    return false;
  uint32_t condition_value = 0;
  if (!load_condition(condition, condition_value, parser_message::scalar_expected)) return false;
  generator->end_block_branch_if(condition_value, header_block, exit_block);
  generator->begin_block(exit_block);

  generator->finish_loop(keyword, condition_value, previous_block, header_block, 0, loop_end, continue_block,
                         loop_flags);
  return true;
}

// The targets hold while the body is read and come off on return, so a jump after an inner loop
// goes to the outer one again.
bool fx_parser::read_loop_body(uint32_t exit_block, uint32_t continue_block, bool scoped)
{
  target_guard break_target(break_targets, exit_block);
  target_guard continue_target(continue_targets, continue_block);
  return read_statement(scoped);
}

bool fx_parser::read_jump(const source_position& keyword, bool is_break)
{
  // The last entry is the innermost target: in a switch within a loop, break leaves the switch and
  // continue goes on with the loop. In a switch outside a loop, continue finds no target and is an
  // error.
  const std::vector<uint32_t>& targets = is_break ? break_targets : continue_targets;
  if (targets.empty()) {
    report(keyword, is_break ? parser_message::break_outside_loop : parser_message::continue_outside_loop);
    return false;
  }
  generator->end_block_branch(targets.back(), is_break ? 1 : 2);
  return require(';');
}

bool fx_parser::read_return(const source_position& keyword)
{
  const fx_type return_type = generator->current_function->return_type;
  const bool void_function = return_type.base == fx_type::t_void;

  if (next.kind == token_kind::semicolon) {
    if (!void_function) {
      report(keyword, parser_message::missing_return_value);
      accept(';');
      return false;
    }
    generator->end_block_return(0);
    return require(';');
  }

  fx_expression value;
  if (!read_expression(value)) {
    consume_until(';');
    return false;
  }
  // Tested after the expression has been read, so that its tokens are already consumed when the
  // error is reported.
  if (void_function) {
    report(keyword, parser_message::void_return_value);
    accept(';');
    return false;
  }
  // A cost of 0 means that no conversion exists. Arrays are refused whatever their cost.
  if (value.type.array() || fx_type::conversion_cost(value.type, return_type) == 0) {
    report(keyword, parser_message::return_type_mismatch, {value.type.describe(), return_type.describe()});
    accept(';');
    return false;
  }
  // A warning that does not stop the return: a four-component value in a function returning three
  // is reported and still converted.
  if (value.type.element_count() > return_type.element_count())
    report(value.position, parser_message::implicit_truncation);
  value.convert_to(return_type);
  generator->end_block_return(generator->load_value(value, false));
  return require(';');
}

// Declarators of one local declaration up to, not including, the ';'.
bool fx_parser::read_declarators(const fx_type& type)
{
  for (;;) {
    if (!require(token_kind::identifier)) return false;
    // A fresh copy for each name, so that changes read_variable makes to the type do not reach the
    // next declarator.
    fx_type declared = type;
    if (!read_variable(declared, current.literal_text, false)) return false;
    if (next.kind == token_kind::semicolon) return true;
    if (!require_separator(';')) return false;
  }
}

// If read_full_type finds no type, the statement is read as an expression. After a failure the
// tokens are skipped up to the ';' before false goes up.
bool fx_parser::read_declaration_or_expression()
{
  fx_type type;
  bool ok = false;
  if (read_full_type(type)) {
    ok = read_declarators(type);
  } else {
    fx_expression expression;
    ok = read_expression(expression);
  }
  if (!ok) {
    consume_until(';');
    return false;
  }
  return require(';');
}

}  // namespace fxlang
