#include "compiler/frontend/preprocessor.hpp"

#include "compiler/frontend/source_paths.hpp"
#include "platform/escaped_text.hpp"
#include "platform/wide_text.hpp"

namespace fxlang {

fx_preprocessor::fx_preprocessor() = default;
fx_preprocessor::~fx_preprocessor() = default;

bool fx_preprocessor::define_macro(const std::string& name, const fx_macro& macro)
{
  const auto [existing, inserted] = macros.emplace(name, macro);
  return inserted || existing->second == macro;
}

void fx_preprocessor::add_search_folder(platform::HeldFolder folder)
{
  search_folders.push_back(std::move(folder));
}

bool fx_preprocessor::process_text(std::string text, const std::wstring& name)
{
  return process_named_text(std::move(text), name.empty() ? "unknown" : platform::Utf8FromWide(name));
}

bool fx_preprocessor::process_file(const std::filesystem::path& path)
{
  platform::FolderProblem unread;
  const platform::UniqueDescriptor file = open_source_file(path, &folders_left_out, &unread);
  std::string text;
  const std::string name = path_to_utf8(path);
  // A file that is there and cannot be read says why; one that is not there, or is refused and
  // named as left out, adds nothing.
  if (unread) messages += name + "(1, 1): preprocessor error: could not open file: " + unread.Text() + "\n";
  if (file.fd < 0 || !load_text_file(file.fd, text)) return false;
  return process_named_text(std::move(text), name.empty() ? "unknown" : name);
}

bool fx_preprocessor::process_named_text(std::string text, const std::string& name)
{
  if (text.empty() || text.back() != '\n') return false;
  const size_t first_message = messages.size();
  push_input(std::move(text), name);
  run_directives();
  return messages.find(": preprocessor error: ", first_message) == std::string::npos;
}

std::vector<std::filesystem::path> fx_preprocessor::list_included_files() const
{
  std::vector<std::filesystem::path> files;
  for (const auto& entry : file_cache) files.push_back(path_from_utf8(entry.first));
  return files;
}

std::vector<std::pair<std::string, std::string>> fx_preprocessor::list_used_macros() const
{
  std::vector<std::pair<std::string, std::string>> used;
  for (const std::string& name : used_names) {
    const auto found = macros.find(name);
    if (found == macros.end() || found->second.function_like) continue;
    used.emplace_back(name, found->second.replacement);
  }
  return used;
}

void fx_preprocessor::report_error(const source_position& position, const std::string& message)
{
  messages += platform::EscapedText(position.file.str()) + "(" + std::to_string(position.line) + ", " +
              std::to_string(position.column) + "): preprocessor error: " + message + "\n";
}

void fx_preprocessor::report_warning(const source_position& position, const std::string& message)
{
  messages += platform::EscapedText(position.file.str()) + "(" + std::to_string(position.line) + ", " +
              std::to_string(position.column) + "): preprocessor warning: " + message + "\n";
}

token_kind fx_preprocessor::lookahead_kind() const
{
  if (input_stack.empty() || next_level < expansion_floor) return token_kind::end_of_file;
  return input_stack[next_level].next.kind;
}

void fx_preprocessor::advance()
{
  current_level = next_level;
  if (input_stack.empty()) return;
  input_stack.resize(current_level + 1);
  input_level& level = input_stack[current_level];
  if (!level.name.empty() && level.name != output_file) {
    const uint32_t line = level.next.position.line;
    output += "#line " + std::to_string(line) + " \"" + string_escaped(level.name.str()) + "\"\n";
    output_line = static_cast<int32_t>(line - 1);
    output_file = level.name;
  }
  current = std::move(level.next);
  current_from_file = !level.name.empty();
  const std::string& input = level.lexer->input();
  if (current.offset < input.size())
    current_text.assign(input, current.offset, current.length);
  else
    current_text.clear();
  level.next = level.lexer->next_token();
  // A lone quote is as unterminated as one whose line ended before its closing quote.
  if (current.kind == token_kind::string_literal && (current_text.size() < 2 || current_text.back() != '"'))
    report_error(current.position, "unterminated string literal");
  leave_used_up_levels();
}

// A used-up level stays on the stack until the next advance, so that its hidden names still
// govern the token taken from it; reading continues with the level below without a break.
void fx_preprocessor::leave_used_up_levels()
{
  while (!input_stack.empty() && input_stack[next_level].next.kind == token_kind::end_of_file) {
    while (!if_stack.empty() && if_stack.back().level_index >= next_level) {
      report_error(if_stack.back().directive.position, "unterminated #if");
      if_stack.pop_back();
    }
    if (next_level == 0) {
      input_stack.clear();
      return;
    }
    --next_level;
  }
}

bool fx_preprocessor::accept(token_kind kind, bool skip)
{
  if (skip) skip_blanks();
  if (lookahead_kind() != kind) return false;
  advance();
  return true;
}

void fx_preprocessor::skip_blanks()
{
  while (lookahead_kind() == token_kind::space) advance();
}

bool fx_preprocessor::require(token_kind kind)
{
  if (accept(kind, true)) return true;
  if (input_stack.empty()) return kind == token_kind::end_of_line;
  const input_level& level = input_stack[next_level];
  source_position position = level.next.position;
  position.file = output_file;
  if (level.next.kind == token_kind::end_of_line) {
    report_error(position, "syntax error: unexpected new line");
    return false;
  }
  const std::string& input = level.lexer->input();
  const std::string text = level.next.offset < input.size() ? input.substr(level.next.offset, level.next.length) : "";
  report_error(position, "syntax error: unexpected token '" + text + "'");
  return false;
}

void fx_preprocessor::consume_until(token_kind kind)
{
  while (lookahead_kind() != token_kind::end_of_file) {
    advance();
    if (current.kind == kind) return;
  }
}

void fx_preprocessor::push_input(std::string text, const std::string& name)
{
  const source_position start = name.empty() ? current.position : source_position{name, 1, 1};
  input_level level;
  level.name = name;
  level.lexer = std::make_unique<fx_lexer>(std::move(text), start, preprocessor_lexer_options());
  level.next.kind = token_kind::unknown;
  level.next.position = start;
  level.next.length = 0;
  if (!input_stack.empty()) level.hidden_macros = input_stack.back().hidden_macros;
  input_stack.push_back(std::move(level));
  next_level = input_stack.size() - 1;
  // Makes the placeholder look-ahead `current` and reads the first real token.
  advance();
}

void fx_preprocessor::finish_line()
{
  if (!require(token_kind::end_of_line)) consume_until(token_kind::end_of_line);
}

// Writes a finished output line, preceded by a line marker when it does not follow the
// line written before it.
void fx_preprocessor::append_output_line(std::string& line)
{
  if (line.empty()) return;
  // Lines come from "#line" markers too, so the count wraps rather than overflows.
  output_line = static_cast<int32_t>(static_cast<uint32_t>(output_line) + 1);
  if (static_cast<int32_t>(current.position.line) != output_line) {
    output += "#line " + std::to_string(current.position.line) + "\n";
    output_line = static_cast<int32_t>(current.position.line);
  }
  output += line;
  output += '\n';
  line.clear();
}

void fx_preprocessor::run_directives()
{
  std::string line;
  for (;;) {
    if (lookahead_kind() == token_kind::end_of_file) {
      output += line;
      output += '\n';
      return;
    }
    advance();
    expansion_count = 0;
    const bool dropping = !if_stack.empty() && if_stack.back().skipping;
    switch (current.kind) {
      case token_kind::hash_if: handle_if(); break;
      case token_kind::hash_ifdef: handle_ifdef(); break;
      case token_kind::hash_ifndef: handle_ifndef(); break;
      case token_kind::hash_else: handle_else(); break;
      case token_kind::hash_elif: handle_elif(); break;
      case token_kind::hash_endif:
        if (if_stack.empty())
          report_error(current.position, "missing #if for #endif");
        else
          if_stack.pop_back();
        break;
      default:
        if (!dropping) handle_line_token(line);
        continue;
    }
    // A conditional directive read while lines were dropped does not end its line: what
    // follows on it is handled in the state after the directive.
    if (!dropping) finish_line();
  }
}

void fx_preprocessor::handle_line_token(std::string& line)
{
  // An expansion's tokens take their column from the macro's name, which starts the line.
  if (line.empty() && current_from_file) line_column = current.position.column;
  switch (current.kind) {
    case token_kind::end_of_line: append_output_line(line); return;
    case token_kind::identifier:
      if (!try_expand_macro()) append_to_line(line);
      return;
    case token_kind::hash_define: handle_define(); break;
    case token_kind::hash_undef: handle_undef(); break;
    case token_kind::hash_error:
    case token_kind::hash_warning: {
      const token_kind kind = current.kind;
      const source_position position = current.position;
      if (require(token_kind::string_literal)) {
        if (kind == token_kind::hash_error)
          report_error(position, current.literal_text);
        else
          report_warning(position, current.literal_text);
      }
      break;
    }
    case token_kind::hash_pragma: handle_pragma(); break;
    case token_kind::hash_include: handle_include(); return;
    case token_kind::hash_unknown:
      // A "#" alone on its line is passed over silently.
      if (current.length != 0)
        report_error(current.position, "unrecognized preprocessing directive '" + current.literal_text + "'");
      break;
    default: append_to_line(line); return;
  }
  finish_line();
}

// A line keeps its first token's column, so that the parser's messages point where the
// source has it. The lexer gives no blank token for indentation; blanks stand in for it.
void fx_preprocessor::append_to_line(std::string& line)
{
  if (line.empty() && line_column > 1) line.assign(line_column - 1, ' ');
  line += current_text;
}

}  // namespace fxlang
