/*
 * Splits source text into tokens, one per next_token call. The first character's class in a lookup
 * table decides which reader runs. Word, number and operator readers fill in the token without
 * moving the cursor, and next_token then advances cursor and column by the token's length. Blanks,
 * comments, strings and line markers move them separately, since they can cross lines or change
 * the position. cursor_ and position_ describe the same place and have to move together. The
 * options decide which tokens are dropped, kept or decoded.
 */
#include "compiler/frontend/lexer.hpp"

#include <array>
#include <charconv>
#include <string_view>

namespace fxlang {

// Sixteen character codes a row; the formatter would pack them to the line width.
// clang-format off
const uint32_t char_classes[256] = {
    255, 0, 0, 0, 0, 0, 0, 0, 0, 32, 10, 32, 32, 32, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 58, 59, 60, 61, 62, 63,
    64, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65,
    65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 91, 92, 93, 94, 65,
    0, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65,
    65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 65, 123, 124, 125, 126, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

namespace {

// Classes stored in char_classes. Operators and other punctuation are stored under their own
// character code, which matches none of these values.
constexpr uint32_t class_end = 255;
constexpr uint32_t class_line_break = 10;
constexpr uint32_t class_blank = 32;
constexpr uint32_t class_digit = 48;
constexpr uint32_t class_word = 65;
constexpr uint32_t class_other = 0;

// Not every operator is listed: a lone '/' has no entry, and next_token then uses its character
// code as the token kind.
struct operator_spelling {
  std::string_view spelling;
  token_kind kind;
};

// For each first character the longer spellings come first, so the first hit is the
// longest match.
constexpr operator_spelling operators[] = {
    {"!=", token_kind::exclaim_equal},
    {"!", token_kind::exclaim},
    {"%=", token_kind::percent_equal},
    {"%", token_kind::percent},
    {"&&", token_kind::ampersand_ampersand},
    {"&=", token_kind::ampersand_equal},
    {"&", token_kind::ampersand},
    {"*=", token_kind::star_equal},
    {"*", token_kind::star},
    {"++", token_kind::plus_plus},
    {"+=", token_kind::plus_equal},
    {"+", token_kind::plus},
    {"--", token_kind::minus_minus},
    {"-=", token_kind::minus_equal},
    {"->", token_kind::arrow},
    {"-", token_kind::minus},
    {"/=", token_kind::slash_equal},
    {"::", token_kind::colon_colon},
    {":", token_kind::colon},
    {"<<=", token_kind::less_less_equal},
    {"<<", token_kind::less_less},
    {"<=", token_kind::less_equal},
    {"<", token_kind::less},
    {"==", token_kind::equal_equal},
    {"=", token_kind::equal},
    {">>=", token_kind::greater_greater_equal},
    {">>", token_kind::greater_greater},
    {">=", token_kind::greater_equal},
    {">", token_kind::greater},
    {"^=", token_kind::caret_equal},
    {"^", token_kind::caret},
    {"|=", token_kind::pipe_equal},
    {"||", token_kind::pipe_pipe},
    {"|", token_kind::pipe},
};

// The spellings of each first character, as a range of `operators`.
struct operator_range {
  // Half-open: equal bounds mean that no operator starts with this character.
  uint8_t first = 0;
  uint8_t last = 0;
};

// Built at compile time. Spellings with the same first character stand together in the table, so a
// range covers just those: '&' has entries 4, 5 and 6 and gets the range 4 to 7. The uint8_t
// bounds limit the table to 255 entries.
constexpr std::array<operator_range, 128> operator_ranges = [] {
  std::array<operator_range, 128> ranges{};
  for (uint8_t i = 0; i < std::size(operators); ++i) {
    operator_range& range = ranges[static_cast<unsigned char>(operators[i].spelling[0])];
    // The bounds are equal only until the first entry is recorded; later entries extend last
    // alone.
    if (range.first == range.last) range.first = i;
    range.last = static_cast<uint8_t>(i + 1);
  }
  return ranges;
}();

uint32_t class_of(char c)
{
  // Where char is signed, bytes of 128 and up would give a negative index without the cast.
  return char_classes[static_cast<unsigned char>(c)];
}

bool is_hex_digit(char c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked is_hex_digit, because anything else falls through to the upper-case
// formula.
uint32_t hex_value(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Simple escapes after a backslash; 0 where the letter is not one of them.
char simple_escape(char c)
{
  switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return 0;
  }
}

}  // namespace

// end_ is taken from input_ because the parameter has already been moved from. This needs input_
// to be declared before end_ in the class.
fx_lexer::fx_lexer(std::string input, source_position start, lexer_options options)
    : input_(std::move(input)), position_(std::move(start)), cursor_(0), end_(input_.size()), options_(options)
{
}

void fx_lexer::set_cursor(size_t offset)
{
  // Clamped, so an offset past the text puts the lexer at its end.
  cursor_ = offset < end_ ? offset : end_;
}

// The position is taken as given and not worked out from the offset, so the caller must pass the
// pair that belongs together.
void fx_lexer::reset(size_t offset, source_position position)
{
  set_cursor(offset);
  position_ = std::move(position);
}

// A backslash directly before a line break joins two lines. Both LF and CRLF breaks count.
bool fx_lexer::continuation_at(size_t offset) const
{
  if (at(offset) != '\\') return false;
  return at(offset + 1) == '\n' || (at(offset + 1) == '\r' && at(offset + 2) == '\n');
}

void fx_lexer::skip_space()
{
  while (cursor_ < end_) {
    if (continuation_at(cursor_)) {
      // Two characters for a backslash and LF, three when a CR stands between them. The line count
      // still grows, although no end_of_line token results.
      cursor_ += input_[cursor_ + 1] == '\n' ? 2 : 3;
      position_.line++;
      position_.column = 1;
    } else if (class_of(input_[cursor_]) == class_blank) {
      cursor_++;
      position_.column++;
    } else {
      return;
    }
  }
}

// Finds the word at the cursor. Without a word character there the token has length 0, which
// read_directive can meet after a bare '#'.
void fx_lexer::read_word(fx_token& token)
{
  size_t end = cursor_;
  while (class_of(at(end)) == class_word || class_of(at(end)) == class_digit) end++;
  token.kind = token_kind::identifier;
  token.offset = cursor_;
  token.length = end - cursor_;
  token.literal_text.assign(input_, cursor_, end - cursor_);
  if (options_.no_keywords) return;
  const auto found = keyword_kinds.find(token.literal_text);
  if (found != keyword_kinds.end()) token.kind = found->second;
}

// Reads an integer or float with its prefix, exponent and suffix. The integer value is gathered
// along the way, while a nonzero float is parsed again from its text.
void fx_lexer::read_number(fx_token& token)
{
  const size_t start = cursor_;
  size_t p = cursor_;
  uint64_t value = 0;
  uint32_t base = 10;
  if (at(p) == '0') {
    if (at(p + 1) == 'x' || at(p + 1) == 'X') {
      base = 16;
      p += 2;
    } else {
      // The leading zero stays among the digits, where it adds nothing: 017 gives 1 * 8 + 7 = 15.
      base = 8;
    }
  }
  const size_t digits_start = p;
  bool is_float = false;
  // Nineteen decimal digits fit in 64 bits, since 10^19 is below 2^64.
  for (size_t count = 0; count < 19; ++count, ++p) {
    const char c = at(p);
    if (c >= '0' && c <= '9') {
      if (static_cast<uint32_t>(c - '0') >= base) break;
      value = value * base + static_cast<uint32_t>(c - '0');
    } else if (base == 16 && is_hex_digit(c)) {
      value = value * 16 + hex_value(c);
    } else if (base != 16 && c == '.' && !is_float) {
      is_float = true;
      // A point shows that the leading zero did not mean octal. The digits before it are counted
      // again in base 10, so 012.5 goes from 10 back to 12.
      if (base == 8) {
        value = 0;
        for (size_t q = digits_start; q < p; ++q) value = value * 10 + static_cast<uint32_t>(input_[q] - '0');
      }
      base = 10;
    } else {
      break;
    }
  }
  // Digits past the nineteenth character are passed over without counting.
  for (;;) {
    const char c = at(p);
    const bool digit = base == 16 ? is_hex_digit(c) : (c >= '0' && c < static_cast<char>('0' + base));
    if (!digit) break;
    p++;
  }
  token.kind = is_float ? token_kind::float_literal : token_kind::int_literal;
  if (at(p) == 'e' || at(p) == 'E') {
    size_t q = p + 1;
    if (at(q) == '+' || at(q) == '-') q++;
    // An 'e' belongs to the number only if digits follow, so in "1e" it is left for the next
    // token. In hexadecimal it has already been taken as a digit.
    if (at(q) >= '0' && at(q) <= '9') {
      while (at(q) >= '0' && at(q) <= '9') q++;
      p = q;
      token.kind = token_kind::float_literal;
    }
  }
  const char suffix = at(p);
  // 'u' is accepted on integers only, while 'f' or 'l' makes a float even of a number without a
  // point, as in 1f. In 0x1f the 'f' is a digit.
  if ((suffix == 'u' || suffix == 'U') && token.kind == token_kind::int_literal) {
    token.kind = token_kind::uint_literal;
    p++;
  } else if (suffix == 'f' || suffix == 'F' || suffix == 'l' || suffix == 'L') {
    token.kind = token_kind::float_literal;
    p++;
  }
  token.offset = start;
  token.length = p - start;
  token.literal.as_uint = 0;
  // Zero has all bits clear both as an integer and as a float, so literal is already right.
  if (value == 0) return;
  if (token.kind != token_kind::float_literal) {
    // Keeps the low 32 bits: 4294967297 becomes 1.
    token.literal.as_uint = static_cast<uint32_t>(value);
    return;
  }
  float number = 0;
  // Parsed from the text because value holds neither the point nor the exponent. from_chars
  // ignores the locale and stops before the suffix.
  const char* text = input_.data() + start;
  std::from_chars(text, text + token.length, number, std::chars_format::general);
  token.literal.as_float = number;
}

// Handles a '#' at the start of a line. True means that the token holds a directive for next_token
// to deal with; false means that a line marker was applied to position_ and there is no token.
bool fx_lexer::read_directive(fx_token& token)
{
  cursor_++;
  position_.column++;
  skip_space();
  read_word(token);
  // Looked up by text and not by kind, since read_word may have classed the word as a keyword.
  const auto found = directive_kinds.find(token.literal_text);
  if (found != directive_kinds.end()) {
    token.kind = found->second;
    return true;
  }
  if (options_.keep_line_directives || token.literal_text != "line") {
    token.kind = token_kind::hash_unknown;
    return true;
  }
  // next_token does not advance over a marker that returns false, so its parts are passed over
  // here.
  cursor_ += token.length;
  position_.column += static_cast<uint32_t>(token.length);
  skip_space();
  fx_token scratch;
  read_number(scratch);
  cursor_ += scratch.length;
  position_.column += static_cast<uint32_t>(scratch.length);
  // The line break that ends the marker brings the count to the number given.
  position_.line = scratch.literal.as_uint == 0 ? 0 : scratch.literal.as_uint - 1;
  skip_space();
  // The preprocessor writes the file name in string escapes for the lexer that decodes strings;
  // its own lexers read the markers of the source as they were written.
  if (at(cursor_) == '"') {
    read_string(scratch, options_.decode_escapes);
    position_.file = scratch.literal_text;
  }
  // The file name was read without moving the cursor; next_token skips it along with the rest of
  // the line.
  return false;
}

// Reads the string at the cursor into the token, whose length includes the quotes. The cursor
// stays put, but position_.line already counts the continuations inside. A string that is not
// closed ends at the line break or at the end of the text.
void fx_lexer::read_string(fx_token& token, bool decode)
{
  size_t p = cursor_ + 1;
  std::string text;
  for (;;) {
    const char c = at(p);
    if (c == '"') {
      p++;
      break;
    }
    if (c == '\0') break;
    if (c == '\n') {
      // The line break is not part of the string. With CRLF the CR has already been passed, so
      // step back to leave it outside as well.
      if (input_[p - 1] == '\r' && p - 1 > cursor_) p--;
      break;
    }
    if (c == '\r') {
      p++;
      continue;
    }
    if (continuation_at(p)) {
      p += input_[p + 1] == '\n' ? 2 : 3;
      position_.line++;
      continue;
    }
    // Without decoding a backslash is ordinary text, so a quote right after it ends the string.
    // With decoding, decode_escape consumes that quote.
    if (c != '\\' || !decode) {
      text += c;
      p++;
      continue;
    }
    p = decode_escape(p, text);
  }
  token.kind = token_kind::string_literal;
  token.offset = cursor_;
  token.length = p - cursor_;
  token.literal.as_uint = 0;
  token.literal_text = std::move(text);
}

// Decodes the escape whose backslash is at the offset, appends its byte and returns the
// offset after it.
size_t fx_lexer::decode_escape(size_t p, std::string& text) const
{
  const char next = at(p + 1);
  // Nothing follows the backslash, so it is dropped and read_string finds the end at the returned
  // offset.
  if (next == '\0') return p + 1;
  if (const char simple = simple_escape(next)) {
    text += simple;
    return p + 2;
  }
  if (next >= '0' && next <= '7') {
    uint32_t value = 0;
    size_t q = p + 1;
    // At most three octal digits: \101 is 65, or 'A', and a fourth digit is plain text. Values
    // above 255 keep their low byte.
    for (int digits = 0; digits < 3 && at(q) >= '0' && at(q) <= '7'; ++digits, ++q)
      value = value * 8 + static_cast<uint32_t>(at(q) - '0');
    text += static_cast<char>(value & 0xFF);
    return q;
  }
  if (next == 'x' && is_hex_digit(at(p + 2))) {
    uint32_t value = 0;
    size_t q = p + 2;
    // Takes as many hex digits as follow but keeps only the low byte, so \x141 gives 0x41.
    for (; is_hex_digit(at(q)); ++q) value = value * 16 + hex_value(at(q));
    text += static_cast<char>(value & 0xFF);
    return q;
  }
  text += next;
  return p + 2;
}

// Reads an operator at the cursor by longest match; false when none starts there.
bool fx_lexer::read_operator(fx_token& token) const
{
  const auto first = static_cast<unsigned char>(input_[cursor_]);
  if (first >= operator_ranges.size()) return false;
  const std::string_view rest = std::string_view(input_).substr(cursor_);
  for (uint8_t i = operator_ranges[first].first; i < operator_ranges[first].last; ++i) {
    const operator_spelling& op = operators[i];
    // substr stops at the end of the text, so an operator cut off there fails the comparison and a
    // shorter one is tried.
    if (rest.substr(0, op.spelling.size()) != op.spelling) continue;
    token.kind = op.kind;
    token.length = op.spelling.size();
    return true;
  }
  return false;
}

// Passes over a comment at the cursor, counting its lines; returns its kind.
token_kind fx_lexer::pass_comment()
{
  if (at(cursor_ + 1) == '/') {
    // Stops in front of the line break, which next_token then counts and uses to mark a new line
    // start.
    while (at(cursor_) != '\n' && at(cursor_) != '\0') {
      cursor_++;
      position_.column++;
    }
    return token_kind::single_line_comment;
  }
  cursor_ += 2;
  position_.column += 2;
  while (at(cursor_) != '\0') {
    if (at(cursor_) == '*' && at(cursor_ + 1) == '/') {
      cursor_ += 2;
      position_.column += 2;
      break;
    }
    if (at(cursor_) == '\n') {
      position_.line++;
      // Zero, because the step over the line break below adds one and gives column 1.
      position_.column = 0;
    }
    cursor_++;
    position_.column++;
  }
  return token_kind::multi_line_comment;
}

fx_token fx_lexer::next_token()
{
  // A '#' opens a directive only at the start of a line. The flag outlives the loop's passes, so
  // blanks and skipped comments in front of the '#' do not clear it.
  bool at_line_start = position_.column <= 1;
  fx_token token;
  for (;;) {
    token.position = position_;
    token.offset = cursor_;
    token.length = 1;
    token.literal.as_uint = 0;
    token.literal_text.clear();

    const char c = at(cursor_);
    const uint32_t char_class = class_of(c);
    // The cursor does not move, so further calls return end_of_file again.
    if (char_class == class_end) {
      token.kind = token_kind::end_of_file;
      return token;
    }
    if (char_class == class_line_break) {
      cursor_++;
      position_.line++;
      position_.column = 1;
      at_line_start = true;
      if (options_.skip_whitespace) continue;
      token.kind = token_kind::end_of_line;
      return token;
    }
    if (char_class == class_blank || continuation_at(cursor_)) {
      const bool blank = char_class == class_blank;
      skip_space();
      token.length = cursor_ - token.offset;
      // Indentation and blanks before a line break give no token. Other runs give a single space
      // token, however long they are, unless whitespace is skipped.
      if (options_.skip_whitespace || (blank && (at_line_start || at(cursor_) == '\n'))) continue;
      token.kind = token_kind::space;
      return token;
    }
    if (c == '#' && at_line_start) {
      // A directive token leaves the loop with the length of its word. Otherwise the rest of the
      // line is passed over, and the line break is left for the next pass to count.
      if (read_directive(token) && !options_.skip_directive_lines) break;
      while (at(cursor_) != '\n' && at(cursor_) != '\0') {
        cursor_++;
        position_.column++;
      }
      continue;
    }
    if (c == '/' && (at(cursor_ + 1) == '/' || at(cursor_ + 1) == '*')) {
      token.kind = pass_comment();
      token.length = cursor_ - token.offset;
      if (options_.skip_comments) continue;
      return token;
    }
    if (c == '"') {
      read_string(token, options_.decode_escapes);
      // Strings return early because one with a continuation needs its own column count instead of
      // the shared step at the end.
      cursor_ += token.length;
      advance_column_over_string(token);
      return token;
    }
    if (char_class == class_word) {
      read_word(token);
    } else if (char_class == class_digit || (c == '.' && class_of(at(cursor_ + 1)) == class_digit)) {
      read_number(token);
    } else if (c == '.') {
      const bool ellipsis = at(cursor_ + 1) == '.' && at(cursor_ + 2) == '.';
      token.kind = ellipsis ? token_kind::ellipsis : token_kind::dot;
      token.length = ellipsis ? 3 : 1;
    } else if (char_class == class_other || c == '\'') {
      token.kind = token_kind::unknown;
    } else if (!read_operator(token)) {
      // Single punctuation characters use their code as the token kind, so those enumerators must
      // keep their character values.
      token.kind = static_cast<token_kind>(static_cast<unsigned char>(c));
    }
    break;
  }
  cursor_ += token.length;
  position_.column += static_cast<uint32_t>(token.length);
  return token;
}

// A string with a continuation counts its column from the last line break inside it.
void fx_lexer::advance_column_over_string(const fx_token& token)
{
  // The search runs backwards from the token's last character, so a break found before its offset
  // belongs to earlier text.
  const size_t last_break = input_.rfind('\n', token.offset + token.length - 1);
  if (last_break == std::string::npos || last_break < token.offset) {
    position_.column += static_cast<uint32_t>(token.length);
    return;
  }
  // For a token at offset 10 with length 7 and its last break at 13, three characters follow the
  // break, and the next column is 10 + 7 - 13 = 4.
  position_.column = static_cast<uint32_t>(token.offset + token.length - last_break);
}

}  // namespace fxlang
