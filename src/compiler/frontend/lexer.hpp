#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/frontend/token.hpp"

namespace fxlang {

// Character class of every byte value: 255 end (NUL), 10 line break, 32 blank, 48 digit,
// 65 word, the byte itself for punctuators and quotes, 0 for anything the language does not know.
extern const uint32_t char_classes[256];

// What a client wants to see of its text.
struct lexer_options {
  bool skip_comments = true;
  bool skip_whitespace = true;
  bool skip_directive_lines = true;
  bool keep_line_directives = false;  // "#line" becomes an unknown directive instead of moving the position
  bool no_keywords = false;           // every word is an identifier
  bool decode_escapes = true;         // backslash escapes in string literals and "#line" file names are decoded
};

// The parser reads only meaningful tokens with keywords classified.
inline lexer_options parser_lexer_options()
{
  return lexer_options{};
}

// The preprocessor copies source text through, so it keeps blanks, line breaks, directives
// and string spellings, and treats every word as a possible macro name.
inline lexer_options preprocessor_lexer_options()
{
  return lexer_options{true, false, false, false, true, false};
}

// Cuts a text into tokens. The preprocessor keeps blanks, line breaks and directives and
// sees every word as an identifier; the parser wants only meaningful tokens.
class fx_lexer {
 public:
  fx_lexer(std::string input, source_position start, lexer_options options = parser_lexer_options());

  // Returns the next token and moves past it; after the input, end of file forever.
  fx_token next_token();

  // Rewinds (or moves) the read cursor to a byte offset of the input; line and column stay.
  void set_cursor(size_t offset);
  // Rewinds to a remembered token: the cursor to the offset behind it and the position
  // (file, line, column) the lexer had there.
  void reset(size_t offset, source_position position);

  const std::string& input() const { return input_; }
  const source_position& position() const { return position_; }

 private:
  void skip_space();
  void read_word(fx_token& token);
  void read_number(fx_token& token);
  bool read_directive(fx_token& token);
  void read_string(fx_token& token, bool decode);
  size_t decode_escape(size_t offset, std::string& text) const;
  bool read_operator(fx_token& token) const;
  token_kind pass_comment();
  void advance_column_over_string(const fx_token& token);
  bool continuation_at(size_t offset) const;
  // Byte at an offset; NUL stands for everything from the end on.
  char at(size_t offset) const { return offset < end_ ? input_[offset] : '\0'; }

  std::string input_;
  source_position position_;
  size_t cursor_ = 0;
  size_t end_ = 0;
  lexer_options options_;
};

}  // namespace fxlang
