/*
 * Stores macro definitions and replaces their uses in the preprocessor's token stream. A macro
 * body is turned once into a string where a parameter use is a three-byte reference: NUL, a kind
 * (expanded, stringized or verbatim) and an argument index. A use of the macro gathers its
 * arguments as text, fills in the references and pushes the result as a new input level, so that
 * macros inside it are found when it is read in turn. Names hidden on a level stop a macro from
 * expanding inside its own result.
 */
#include <filesystem>

#include "compiler/frontend/preprocessor.hpp"
#include "compiler/frontend/source_paths.hpp"

namespace fxlang {

namespace {

// References keep the index in one byte, and the variadic rest takes the index after the last
// parameter: with 254 parameters that is 254, which still fits.
constexpr size_t max_macro_parameters = 254;
constexpr uint16_t max_expansions_per_token = 256;

// Position of a parameter reference's index: the parameter, or the variadic rest.
bool find_parameter(const fx_macro& macro, const std::string& name, unsigned char& index)
{
  for (size_t i = 0; i < macro.parameters.size(); ++i) {
    if (macro.parameters[i] != name) continue;
    index = static_cast<unsigned char>(i);
    return true;
  }
  // The name counts as a reference only in a variadic macro. Its index is the parameter count, the
  // slot where collect_arguments puts the rest: 2 for (a, b, ...).
  if (!macro.variadic || name != "__VA_ARGS__") return false;
  index = static_cast<unsigned char>(macro.parameters.size());
  return true;
}

void append_reference(std::string& replacement, unsigned char kind, unsigned char index)
{
  replacement += '\0';
  replacement += static_cast<char>(kind);
  replacement += static_cast<char>(index);
}

void remove_trailing_blank(std::string& text)
{
  if (!text.empty() && text.back() == ' ') text.pop_back();
}

std::string string_literal(const std::string& content)
{
  return "\"" + content + "\"";
}

std::string stringized(const std::string& argument)
{
  std::string result = "\"";
  for (char c : argument) {
    if (c == '"') result += '\\';
    result += c;
  }
  return result + "\"";
}

// FNV-1a over 64 bits, of which the low 32 are returned; the multiplication wraps modulo 2^64, as
// the hash requires.
uint32_t fnv1a_low_bits(const std::string& text)
{
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return static_cast<uint32_t>(hash);
}

std::string file_stem(const std::string& file)
{
  return path_to_utf8(path_from_utf8(last_name_component(file)).stem());
}

}  // namespace

void fx_preprocessor::handle_define()
{
  if (!require(token_kind::identifier)) return;
  const std::string name = current.literal_text;
  if (name == "defined") {
    report_warning(current.position, "macro name 'defined' is reserved");
    return;
  }
  const source_position position = current.position;
  fx_macro macro;
  // Only a parenthesis right after the name, with no blank between, opens a parameter list.
  if (lookahead_kind() == token_kind::parenthesis_open) {
    advance();
    macro.function_like = true;
    if (!read_macro_parameters(macro)) return;
  }
  encode_macro_body(macro);
  // emplace leaves an existing entry alone, so the first definition stays in force. Repeating an
  // equal one is accepted silently; a different one is an error at the name's position, saved
  // before the body was read.
  const auto [existing, inserted] = macros.emplace(name, macro);
  if (!inserted && !(existing->second == macro)) report_error(position, "redefinition of '" + name + "'");
}

bool fx_preprocessor::read_macro_parameters(fx_macro& macro)
{
  // For (a, b, ...) the second comma leads back to the top, where the ellipsis is no identifier
  // and ends the loop with two parameters, ready for the check below.
  for (;;) {
    skip_blanks();
    if (lookahead_kind() != token_kind::identifier) break;
    advance();
    macro.parameters.push_back(current.literal_text);
    skip_blanks();
    if (lookahead_kind() != token_kind::comma) break;
    advance();
  }
  skip_blanks();
  if (lookahead_kind() == token_kind::ellipsis) {
    advance();
    macro.variadic = true;
  }
  return require(token_kind::parenthesis_close);
}

// Stops in front of the line end without consuming it. For CAT(a, b) with the body a ## b: a is
// stored as expanded reference 0, the blank after it is dropped, ## turns that reference verbatim,
// and b follows as verbatim reference 1 with nothing between them.
void fx_preprocessor::encode_macro_body(fx_macro& macro)
{
  if (macro.parameters.size() > max_macro_parameters) {
    report_error(current.position, "too many macro parameters");
    return;
  }
  skip_blanks();
  std::string& replacement = macro.replacement;
  bool paste = false;
  // Where the latest parameter reference ends, so that "##" only retags a real reference and
  // never a 0xFD byte of the effect's own text.
  size_t reference_end = std::string::npos;
  while (lookahead_kind() != token_kind::end_of_line && lookahead_kind() != token_kind::end_of_file) {
    advance();
    unsigned char index = 0;
    switch (current.kind) {
      case token_kind::space: replacement += ' '; continue;
      case token_kind::hash:
        if (lookahead_kind() == token_kind::hash) {
          advance();
          if (replacement.empty()) {
            report_error(current.position, "## cannot appear at start of macro expansion");
            return;
          }
          if (lookahead_kind() == token_kind::end_of_line) {
            report_error(current.position, "## cannot appear at end of macro expansion");
            return;
          }
          remove_trailing_blank(replacement);
          skip_blanks();
          if (replacement.size() == reference_end &&
              static_cast<unsigned char>(replacement[reference_end - 2]) == escape_expanded)
            replacement[reference_end - 2] = static_cast<char>(escape_verbatim);
          // The continue below skips the reset at the loop's end, so the operand read next is
          // stored verbatim if it is a parameter.
          paste = true;
          continue;
        }
        if (!macro.function_like) {
          replacement += '#';
          break;
        }
        if (!require(token_kind::identifier)) return;
        if (!find_parameter(macro, current.literal_text, index)) {
          report_error(current.position, "# must be followed by parameter name");
          return;
        }
        append_reference(replacement, escape_stringized, index);
        reference_end = replacement.size();
        break;
      case token_kind::minus:
        // Keeps "a-NEG" with NEG defined as -1 from becoming a decrement.
        if (replacement.empty()) replacement += ' ';
        replacement += '-';
        break;
      case token_kind::identifier:
        if (find_parameter(macro, current.literal_text, index)) {
          append_reference(replacement, paste ? escape_verbatim : escape_expanded, index);
          reference_end = replacement.size();
        } else {
          replacement += current_text;
        }
        break;
      default: replacement += current_text; break;
    }
    paste = false;
  }
  remove_trailing_blank(replacement);
}

void fx_preprocessor::handle_undef()
{
  if (!require(token_kind::identifier)) return;
  if (current.literal_text == "defined") {
    report_warning(current.position, "macro name 'defined' is reserved");
    return;
  }
  // Erasing an unknown name does nothing, and built-in macros are not in this map, so #undef
  // cannot remove them.
  macros.erase(current.literal_text);
}

namespace {

// Must list the same names as the chain in expand_builtin_macro: this list answers whether a name
// is defined, the chain supplies its value.
constexpr const char* builtin_macro_names[] = {"__LINE__",           "__FILE__",      "__FILE_STEM__",
                                               "__FILE_STEM_HASH__", "__FILE_NAME__", "__FILE_NAME_HASH__"};

}  // namespace

bool fx_preprocessor::is_macro_defined(const std::string& name) const
{
  if (macros.count(name) != 0) return true;
  for (const char* builtin : builtin_macro_names)
    if (name == builtin) return true;
  return false;
}

bool fx_preprocessor::expand_builtin_macro(const std::string& name)
{
  if (name.compare(0, 2, "__") != 0) return false;
  const std::string& file = current.position.file;
  std::string value;
  if (name == "__LINE__")
    value = std::to_string(current.position.line);
  else if (name == "__FILE__")
    value = string_literal(string_escaped(file));
  else if (name == "__FILE_NAME__")
    value = string_literal(string_escaped(last_name_component(file)));
  else if (name == "__FILE_STEM__")
    value = string_literal(string_escaped(file_stem(file)));
  else if (name == "__FILE_NAME_HASH__")
    value = std::to_string(fnv1a_low_bits(last_name_component(file)));
  else if (name == "__FILE_STEM_HASH__")
    value = std::to_string(fnv1a_low_bits(file_stem(file)));
  else
    return false;
  push_input(std::move(value), std::string());
  return true;
}

// Expects an identifier in current. True means the name is used up and whatever replaces it comes
// from the input, so the caller reads on; false means no replacement was made.
bool fx_preprocessor::try_expand_macro()
{
  const std::string name = current.literal_text;
  if (expand_builtin_macro(name)) return true;
  const auto found = macros.find(name);
  if (found == macros.end()) return false;
  // With X defined as X + 1, the X inside the result is hidden on that level and stays a plain
  // name instead of expanding without end.
  if (current_level < input_stack.size() && input_stack[current_level].hidden_macros.count(name) != 0) return false;
  const fx_token name_token = current;
  const uint16_t started = expansion_count;
  // The counter stops at the limit: uses that find 0 to 255 go on, and one that finds 256 is
  // refused with an error.
  if (expansion_count < max_expansions_per_token) ++expansion_count;
  if (started >= max_expansions_per_token) {
    report_error(name_token.position, "macro recursion too high");
    return false;
  }
  const fx_macro macro = found->second;
  std::vector<std::string> arguments;
  if (macro.function_like) {
    std::string written = current_text;
    while (lookahead_kind() == token_kind::space) {
      advance();
      written += current_text;
    }
    if (lookahead_kind() != token_kind::parenthesis_open) {
      // Not an invocation: the name stays as written, with the blanks read after it.
      current = name_token;
      current_text = std::move(written);
      return false;
    }
    advance();
    if (!collect_arguments(name_token.position, macro, arguments)) return false;
  }
  substitute_arguments(name, macro, arguments);
  return true;
}

// Starts behind the opening parenthesis and, on success, ends behind the closing one. Only
// parentheses nest: F((a, b), c) gives the two arguments (a, b) and c, but a comma inside brackets
// or braces separates, so F(x[a, b]) gives x[a and b].
bool fx_preprocessor::collect_arguments(const source_position& position, const fx_macro& macro,
                                        std::vector<std::string>& arguments)
{
  for (;;) {
    std::string argument;
    int depth = 0;
    skip_blanks();
    // Checked before an argument is begun, so F() yields no argument rather than an empty one.
    if (lookahead_kind() == token_kind::parenthesis_close) {
      advance();
      return true;
    }
    bool list_ended = false;
    for (bool argument_ended = false; !argument_ended;) {
      // In pre_expand the end of the argument reads as end of file, so an invocation must close
      // within the argument it started in.
      if (lookahead_kind() == token_kind::end_of_file) {
        report_error(position, "unexpected end of file in macro expansion");
        return false;
      }
      advance();
      switch (current.kind) {
        case token_kind::comma:
          // The variadic rest is one argument, commas included.
          if (depth > 0 || (macro.variadic && arguments.size() == macro.parameters.size()))
            argument += ',';
          else
            argument_ended = true;
          break;
        case token_kind::parenthesis_open:
          ++depth;
          argument += '(';
          break;
        case token_kind::parenthesis_close:
          if (--depth < 0)
            argument_ended = list_ended = true;
          else
            argument += ')';
          break;
        case token_kind::space: argument += ' '; break;
        default: argument += current_text; break;
      }
    }
    remove_trailing_blank(argument);
    arguments.push_back(std::move(argument));
    if (list_ended) return true;
  }
}

void fx_preprocessor::substitute_arguments(const std::string& name, const fx_macro& macro,
                                           const std::vector<std::string>& arguments)
{
  // An empty body needs no input level, and the argument count is then not checked.
  if (macro.replacement.empty()) return;
  if (arguments.size() < macro.parameters.size()) {
    report_warning(current.position, "not enough arguments for function-like macro invocation '" + name + "'");
    return;
  }
  if (arguments.size() > macro.parameters.size() && !macro.variadic) {
    report_warning(current.position, "too many arguments for function-like macro invocation '" + name + "'");
    return;
  }
  const std::string& replacement = macro.replacement;
  std::string text;
  for (size_t i = 0; i < replacement.size(); ++i) {
    if (replacement[i] != '\0' || i + 2 >= replacement.size()) {
      text += replacement[i];
      continue;
    }
    const unsigned char kind = static_cast<unsigned char>(replacement[i + 1]);
    const unsigned char index = static_cast<unsigned char>(replacement[i + 2]);
    i += 2;
    if (index < arguments.size()) {
      // Only a plain use expands the argument before inserting it. With ONE defined as 1, the body
      // x inserts 1 for F(ONE), while x ## 2 inserts ONE untouched and forms the single name ONE2.
      if (kind == escape_expanded)
        text += pre_expand(arguments[index]);
      else if (kind == escape_stringized)
        text += stringized(arguments[index]);
      else
        text += arguments[index];
    } else if (macro.variadic) {
      // An absent variadic rest: "a, ## __VA_ARGS__" loses its comma, "#__VA_ARGS__" is "".
      if (kind == escape_verbatim && !text.empty() && text.back() == ',') text.pop_back();
      if (kind == escape_stringized) text += "\"\"";
    }
  }
  push_input(std::move(text), std::string());
  // Done after the push, because the name has to be hidden on the level of the pushed text, not on
  // the one the invocation stood in.
  if (current_level < input_stack.size()) input_stack[current_level].hidden_macros.insert(name);
}

// Expands an argument on its own input level. The level's end reads as the end of input
// until the argument is done, so the expansion never runs into the text after it, even when
// the argument holds bytes the lexer does not know.
std::string fx_preprocessor::pre_expand(const std::string& argument)
{
  const size_t outer_floor = expansion_floor;
  expansion_floor = input_stack.size();
  push_input(argument, std::string());
  std::string expanded;
  while (lookahead_kind() != token_kind::end_of_file) {
    advance();
    // An expanded name adds nothing itself; its replacement comes through the following rounds of
    // this loop and is expanded in turn.
    if (current.kind == token_kind::identifier && try_expand_macro()) continue;
    expanded += current_text;
  }
  // The argument's levels are used up but still on the stack; left there, the hidden names of
  // its last expansion would pass to every level pushed next.
  if (input_stack.size() > expansion_floor) input_stack.resize(expansion_floor);
  expansion_floor = outer_floor;
  return expanded;
}

}  // namespace fxlang
