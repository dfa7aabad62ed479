#include <algorithm>

#include "compiler/frontend/preprocessor.hpp"
#include "compiler/frontend/source_paths.hpp"
#include "platform/escaped_text.hpp"

namespace fxlang {

bool fx_preprocessor::is_being_read(const std::string& file) const
{
  for (const input_level& level : input_stack)
    if (!level.name.empty() && same_source_file(level.name, file)) return true;
  return false;
}

std::optional<found_source> fx_preprocessor::look_up(const std::filesystem::path& name)
{
  const std::string& reading_file = output_file.str();
  std::optional<found_source> found = find_source_file(reading_file, name, search_folders, &folders_left_out);
  const std::string written = path_to_utf8(name);
  const bool asked = std::any_of(lookups.begin(), lookups.end(), [&](const source_lookup& lookup) {
    return lookup.reading_file == reading_file && lookup.name == written;
  });
  if (!asked) lookups.push_back({reading_file, written, found ? path_to_utf8(found->path) : std::string()});
  return found;
}

void fx_preprocessor::handle_include()
{
  const source_position directive_position = current.position;
  // The file name may come from a macro.
  while (!input_stack.empty()) {
    if (lookahead_kind() == token_kind::space) {
      advance();
      continue;
    }
    if (lookahead_kind() != token_kind::identifier) break;
    advance();
    if (!try_expand_macro()) {
      report_error(current.position, "syntax error: unexpected identifier in #include");
      consume_until(token_kind::end_of_line);
      return;
    }
  }
  if (!require(token_kind::string_literal)) {
    consume_until(token_kind::end_of_line);
    return;
  }
  const std::string written = current.literal_text;
  const std::filesystem::path name = written_name_path(written);
  const std::optional<found_source> found = look_up(name);
  // Only a file that the search found is read: the last candidate may be one it passed over.
  if (!found) {
    report_error(directive_position, "could not open included file '" + platform::EscapedText(written) + "'");
    return;
  }
  const std::string key = path_to_utf8(found->path);
  // Compared by normalised path, so "./self.fxh" or "a/../self.fxh" is still caught.
  if (is_being_read(key)) {
    report_error(current.position, "recursive #include");
    return;
  }
  std::string text;
  const auto cached = file_cache.find(key);
  if (cached != file_cache.end()) {
    text = cached->second;
  } else {
    // Read from the file the search opened and judged, never by its name again.
    if (found->file.fd < 0 || !load_text_file(found->file.fd, text)) {
      report_error(directive_position,
                   "could not open included file '" + platform::EscapedText(written) + "'" + why_unread(*found));
      return;
    }
    file_cache.emplace(key, text);
  }
  finish_line();
  if (!input_stack.empty()) input_stack.resize(next_level + 1);
  push_input(std::move(text), key);
}

void fx_preprocessor::handle_pragma()
{
  if (!require(token_kind::identifier)) return;
  std::string text = current.literal_text;
  while (lookahead_kind() != token_kind::end_of_line && lookahead_kind() != token_kind::end_of_file) {
    advance();
    if (current.kind == token_kind::identifier && try_expand_macro()) continue;
    text += current.kind == token_kind::space ? std::string(" ") : current_text;
  }
  if (text == "once") {
    // Later includes of this file get an empty text; it stays listed as included.
    const auto cached = file_cache.find(output_file);
    if (cached != file_cache.end()) cached->second.clear();
    return;
  }
  output += "_Pragma(\"" + text + "\")\n";
}

}  // namespace fxlang
