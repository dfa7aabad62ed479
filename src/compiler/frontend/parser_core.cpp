/*
 * Keeps the token stream one token ahead of the grammar: `next` is the token being decided on and
 * `current` the one consumed last. A token that does not match stays in `next`, so a failed read
 * leaves the caller free to try something else or to skip ahead. Reporting only appends a line to
 * `messages`; it neither stops the parse nor marks it as failed, so callers must return their own
 * status.
 */
#include "compiler/frontend/parser.hpp"
#include "platform/escaped_text.hpp"

#include <string>
#include <utility>

namespace fxlang {

namespace {

// Far beyond any real effect, and far within the stack of a compiler thread.
constexpr uint32_t max_nesting_depth = 256;

}  // namespace

// The depth is raised even when entry is refused: a count of 256 still enters, 257 does not.
// Callers must test entered() before they recurse.
fx_parser::nesting_guard::nesting_guard(fx_parser& parser)
    : parser_(parser), entered_(++parser.nesting_depth <= max_nesting_depth)
{
  if (!entered_)
    parser.report(parser.next.position, parser_message::nesting_too_deep, {std::to_string(max_nesting_depth)});
}

void fx_parser::advance()
{
  // The order matters, since `next` is overwritten right after. The first call on a new text only
  // fills `next`, which is why parse_effect advances once before it looks at a token.
  current = std::move(next);
  next = lexer->next_token();
}

bool fx_parser::accept(token_kind kind)
{
  if (next.kind != kind) return false;
  advance();
  return true;
}

// Sign extension keeps a byte above 127 from matching a multi-character kind.
bool fx_parser::accept(char c)
{
  return accept(static_cast<token_kind>(static_cast<int32_t>(c)));
}

bool fx_parser::require(token_kind kind)
{
  if (accept(kind)) return true;
  report(next.position, parser_message::syntax_unexpected_expected,
         {token_kind_name(next.kind), token_kind_name(kind)});
  return false;
}

bool fx_parser::require(char c)
{
  return require(static_cast<token_kind>(static_cast<int32_t>(c)));
}

// Consumes a comma only. `end` is merely named in the message as the other choice, so callers test
// for it themselves before or after this call.
bool fx_parser::require_separator(char end)
{
  if (accept(',')) return true;
  const auto end_kind = static_cast<token_kind>(static_cast<int32_t>(end));
  report(next.position, parser_message::syntax_unexpected_expected_either,
         {token_kind_name(next.kind), token_kind_name(end_kind), token_kind_name(token_kind::comma)});
  return false;
}

// Consumes the wanted token as well, and stops at the first one without counting nested brackets.
// The end of the file is left in `next`, so the loop terminates when the token is absent.
void fx_parser::consume_until(token_kind kind)
{
  while (next.kind != kind && next.kind != token_kind::end_of_file) advance();
  if (next.kind == kind) advance();
}

void fx_parser::consume_until(char c)
{
  consume_until(static_cast<token_kind>(static_cast<int32_t>(c)));
}

// There is one slot, so a second save replaces the first. `current` is not saved and keeps its
// latest value after a restore.
void fx_parser::save_position()
{
  saved = next;
  saved_lexer_position = lexer->position();
}

void fx_parser::restore_position()
{
  // The lexer restarts just behind the saved token because `next` already holds that token: with
  // offset 10 and length 3 it resumes at 13.
  lexer->reset(saved.offset + saved.length, saved_lexer_position);
  next = saved;
}

namespace {

// Builds lines such as "file(3, 7): error X12: text". With code 0 the " X12" part is dropped.
// `kind` brings its own leading colon and space.
void append_line(std::string& messages, const source_position& position, const char* kind, uint32_t code,
                 std::string_view message)
{
  messages += platform::EscapedText(position.file.str());
  messages += '(';
  messages += std::to_string(position.line);
  messages += ", ";
  messages += std::to_string(position.column);
  messages += ')';
  messages += kind;
  if (code != 0) {
    messages += " X";
    messages += std::to_string(code);
  }
  messages += ": ";
  messages += message;
  messages += '\n';
}

}  // namespace

void fx_parser::report_error(const source_position& position, uint32_t code, std::string_view message)
{
  append_line(messages, position, ": error", code, message);
}

void fx_parser::report_warning(const source_position& position, uint32_t code, std::string_view message)
{
  append_line(messages, position, ": warning", code, message);
}

void fx_parser::report(const source_position& position, parser_message id, std::initializer_list<std::string_view> args)
{
  const parser_message_info& info = message_info(id);
  std::string text = format_message(id, args);
  if (info.warning)
    report_warning(position, info.code, text);
  else
    report_error(position, info.code, text);
}

}  // namespace fxlang
