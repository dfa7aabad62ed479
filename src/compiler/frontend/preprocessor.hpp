#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compiler/frontend/lexer.hpp"
#include "compiler/frontend/source_paths.hpp"
#include "compiler/frontend/token.hpp"
#include "platform/files/held_folder.hpp"

namespace fxlang {

// Kinds of a parameter reference in a stored replacement text: 0x00, kind, parameter index.
constexpr unsigned char escape_expanded = 0xFD;    // argument macro-expanded before it is put in
constexpr unsigned char escape_stringized = 0xFE;  // argument put in as a string literal
constexpr unsigned char escape_verbatim = 0xFF;    // argument put in as written (operand of ##)

struct fx_macro {
  std::string replacement;  // stored form, with parameter references
  std::vector<std::string> parameters;
  bool predefined = false;  // given by the caller rather than by #define
  bool variadic = false;
  bool function_like = false;

  bool operator==(const fx_macro&) const = default;
};

// One text being read: a file, a macro expansion, a built-in macro value or an argument.
struct input_level {
  source_file name;  // file name of a file level; empty otherwise
  std::unique_ptr<fx_lexer> lexer;
  fx_token next;                                  // the token the next advance takes from this level
  std::unordered_set<std::string> hidden_macros;  // not expanded when read from this level
};

// One open conditional group.
struct if_level {
  bool branch_taken = false;
  bool skipping = false;
  fx_token directive;      // the group's latest #if, #ifdef, #ifndef, #elif or #else
  size_t level_index = 0;  // input level that supplied that directive
};

// Reads a whole source file from the open file; the text always ends with a line feed and has no
// byte-order mark. False when it is no regular file, cannot be read, or is too large to hold.
bool load_text_file(int fd, std::string& text);
// The same for the file at the path, opened through the judgement of files (see
// platform::OpenJudgedFile): false also when it does not pass.
bool load_text_file(const std::filesystem::path& path, std::string& text);

// One preprocessing run: macros and search folders in, texts and files fed; out come the
// output text with "#line" markers, the messages, the included files and the tested names.
class fx_preprocessor {
 public:
  fx_preprocessor();
  ~fx_preprocessor();
  fx_preprocessor(const fx_preprocessor&) = delete;
  fx_preprocessor& operator=(const fx_preprocessor&) = delete;

  // Adds a macro unless the name exists; then true only when the existing one is identical.
  bool define_macro(const std::string& name, const fx_macro& macro);
  // A folder judged and held by the caller; includes and exists look only there and beside.
  void add_search_folder(platform::HeldFolder folder);
  // The text must end with a line feed. An empty name reads "unknown" in markers and messages.
  bool process_text(std::string text, const std::wstring& name);
  // Reads the file when it passes the judgement of files (see platform::OpenJudgedFile); one that
  // is refused is listed with the folders left out.
  bool process_file(const std::filesystem::path& path);

  std::vector<std::filesystem::path> list_included_files() const;
  // Every name that #include or exists looked for, each once, in the order first asked.
  const std::vector<source_lookup>& list_lookups() const { return lookups; }
  // The folders and files that a lookup or process_file passed over because others can change
  // them, each once.
  const std::vector<folder_left_out>& list_folders_left_out() const { return folders_left_out; }
  // Object-like macros whose names #ifdef or #ifndef tested while undefined or predefined.
  std::vector<std::pair<std::string, std::string>> list_used_macros() const;

  std::string output;
  std::string messages;

 private:
  bool process_named_text(std::string text, const std::string& name);
  void run_directives();
  void handle_line_token(std::string& line);
  void append_to_line(std::string& line);
  void finish_line();
  void append_output_line(std::string& line);

  // Token stream over the input stack.
  void advance();
  bool accept(token_kind kind, bool skip = false);
  bool require(token_kind kind);
  void consume_until(token_kind kind);
  void skip_blanks();
  void push_input(std::string text, const std::string& name);
  void leave_used_up_levels();
  token_kind lookahead_kind() const;
  void report_error(const source_position& position, const std::string& message);
  void report_warning(const source_position& position, const std::string& message);

  // Macros.
  void handle_define();
  bool read_macro_parameters(fx_macro& macro);
  void encode_macro_body(fx_macro& macro);
  void handle_undef();
  bool is_macro_defined(const std::string& name) const;
  bool try_expand_macro();
  bool expand_builtin_macro(const std::string& name);
  bool collect_arguments(const source_position& position, const fx_macro& macro, std::vector<std::string>& arguments);
  void substitute_arguments(const std::string& name, const fx_macro& macro, const std::vector<std::string>& arguments);
  std::string pre_expand(const std::string& argument);

  // Conditional groups.
  if_level open_group() const;
  void handle_if();
  void handle_ifdef();
  void handle_ifndef();
  void handle_ifdef_or_ifndef(bool want_defined);
  void handle_elif();
  void handle_else();
  bool evaluate_condition();
  bool read_defined_operand(int32_t& value);
  bool read_exists_operand(int32_t& value);

  // Includes and pragmas.
  void handle_include();
  void handle_pragma();
  bool is_being_read(const std::string& file) const;
  std::optional<found_source> look_up(const std::filesystem::path& name);

  std::vector<input_level> input_stack;
  size_t next_level = 0;
  size_t current_level = 0;
  fx_token current;
  std::string current_text;
  // Whether `current` came from a file rather than from a macro's expansion.
  bool current_from_file = false;
  // The column at which the output line being built starts in its file.
  uint32_t line_column = 1;
  source_file output_file;
  int32_t output_line = 1;
  uint16_t expansion_count = 0;
  // Levels below this index read as used up while a macro argument is pre-expanded.
  size_t expansion_floor = 0;
  std::unordered_set<std::string> used_names;
  std::unordered_map<std::string, fx_macro> macros;
  std::vector<if_level> if_stack;
  std::vector<platform::HeldFolder> search_folders;
  std::vector<source_lookup> lookups;
  std::vector<folder_left_out> folders_left_out;
  std::unordered_map<std::string, std::string> file_cache;
};

}  // namespace fxlang
