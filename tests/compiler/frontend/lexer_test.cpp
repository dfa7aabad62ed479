/*
 * Pins what the lexer produces under its two settings: token kinds, literal values, source lengths
 * and positions. Most tests drain a string through lex, which builds the lexer with make_lexer,
 * and compare the kinds as numbers. Single-character tokens use their character code, so 10 is a
 * line break, 32 a blank and 46 a dot; 280 is an identifier. Renumbering token_kind therefore
 * breaks many of these expectations. Tests that need custom options, an embedded NUL or cursor
 * moves drive fx_lexer directly.
 */
#include "compiler/frontend/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fxlang {
namespace {

// The parser setting drops blanks and line breaks, recognises keywords and decodes string escapes.
// The preprocessor setting reports blanks, line breaks and directives as tokens, and leaves
// keywords as identifiers and backslashes as written.
enum class setting { parser, preprocessor };

// The parser setting relies on the constructor's default options; the preprocessor one has to pass
// its options explicitly.
fx_lexer make_lexer(std::string text, setting mode) {
  if (mode == setting::parser) return fx_lexer(std::move(text), source_position{});
  return fx_lexer(std::move(text), source_position{"x.fx", 1, 1}, preprocessor_lexer_options());
}

// Every token up to, not including, the end of input.
std::vector<fx_token> lex(const std::string& text, setting mode = setting::parser) {
  fx_lexer lexer = make_lexer(text, mode);
  std::vector<fx_token> tokens;
  for (fx_token token = lexer.next_token(); token.kind != token_kind::end_of_file;
       token = lexer.next_token())
    tokens.push_back(token);
  return tokens;
}

// Strips tokens down to their numeric kinds, so that a whole sequence can be compared in one
// expectation.
std::vector<uint32_t> kinds(const std::vector<fx_token>& tokens) {
  std::vector<uint32_t> result;
  for (const fx_token& token : tokens) result.push_back(static_cast<uint32_t>(token.kind));
  return result;
}

// Keywords and kinds are not one to one, since several words can give the same kind: half and
// Texture2D both lex as 279.
TEST(TokenTables, HoldEveryNamedKindKeywordAndDirective) {
  EXPECT_EQ(token_kind_names.size(), 195u);
  EXPECT_EQ(keyword_kinds.size(), 260u);
  EXPECT_EQ(directive_kinds.size(), 12u);
}

// Kinds without a display name fall back to "unknown", among them the blank, the line break and
// the define directive (422). Signed and unsigned integers, 283 and 284, share one name.
TEST(TokenTables, DisplayNames) {
  const struct {
    uint32_t kind;
    const char* name;
  } cases[] = {
      {0, "end of file"}, {33, "!"},          {64, "@"},           {124, "|"},
      {256, "!="},        {266, "..."},       {267, "/="},         {277, "|="},
      {278, "||"},        {279, "reserved word"}, {283, "integral literal"},
      {284, "integral literal"}, {285, "floating point literal"}, {287, "_Pragma"},
      {288, "namespace"}, {303, "discard"},   {316, "centroid"},   {318, "void"},
      {319, "bool"},      {386, "float3"},    {392, "float3x3"},   {381, "min16uint4x2"},
      {409, "min16float4x4"}, {421, "storage3D"}, {10, "unknown"}, {32, "unknown"},
      {422, "unknown"},   {436, "unknown"},   {0xFFFFFFFF, "unknown"}, {34, "unknown"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(token_kind_name(static_cast<token_kind>(c.kind)), c.name) << c.kind;
}

// The whole word must match, so floaty is an identifier despite its prefix. Aliases share a kind,
// but literal_text keeps the spelling from the source.
TEST(Lexer, KeywordsAndTheirAliases) {
  const struct {
    const char* word;
    uint32_t kind;
  } cases[] = {
      {"float2x1", 385}, {"dword3x3", 366}, {"dword3x1", 360}, {"dword", 358}, {"TRUE", 281},
      {"false", 282},    {"half", 279},     {"Texture2D", 279}, {"texture", 414}, {"sampler", 417},
      {"storage", 420},  {"centroid", 316}, {"_Pragma", 287},  {"min16int2x1", 280},
      {"floaty", 280},   {"technique", 290},
  };
  for (const auto& c : cases) {
    const std::vector<fx_token> tokens = lex(c.word);
    ASSERT_EQ(tokens.size(), 1u) << c.word;
    EXPECT_EQ(static_cast<uint32_t>(tokens[0].kind), c.kind) << c.word;
    EXPECT_EQ(tokens[0].literal_text, c.word);
  }
  // In the preprocessor setting even a keyword is an identifier.
  EXPECT_EQ(kinds(lex("float", setting::preprocessor)), std::vector<uint32_t>{280});
}

// A leading 0 means octal, so 017 is 1*8+7 = 15. The number ends at the first non-octal digit: 08
// becomes 0 and 8, and 019.5 becomes 1 and 9.5. When all the digits are octal and a dot follows,
// as in 017.5, the text is read as decimal 17.5 instead.
TEST(Lexer, Numbers) {
  // An exponent needs digits: 1e is the integer 1 followed by the identifier e. An L suffix makes
  // a float, just as f does. Integers keep their low 32 bits, so 4294967296 becomes 0.
  const struct {
    const char* text;
    std::vector<uint32_t> kinds;
    // Floats are compared through as_uint, which exposes their IEEE bits: 1.5 is 0x3FC00000.
    uint32_t first_value;  // bits of the first token's literal
  } cases[] = {
      {"0x1F", {283}, 31},
      {"0X1f", {283}, 31},
      {"017", {283}, 15},
      {"08", {283, 283}, 0},
      {"019.5", {283, 285}, 1},
      {"017.5", {285}, 0x418C0000},  // 17.5f
      {"0.5", {285}, 0x3F000000},
      {".5", {285}, 0x3F000000},
      {"1e5", {285}, 0x47C35000},
      {"1e", {283, 280}, 1},
      {"1e+", {283, 280, 43}, 1},
      {"1u", {284}, 1},
      {"1.5u", {285, 280}, 0x3FC00000},
      {"1f", {285}, 0x3F800000},
      {"1L", {285}, 0x3F800000},
      {"1.2.3", {285, 285}, 0x3F99999A},
      {"4294967296", {283}, 0},
      {"4294967295", {283}, 0xFFFFFFFF},
      {"1234567890123456789012345", {283}, static_cast<uint32_t>(1234567890123456789ull)},
      {"0", {283}, 0},
      {"0x", {283}, 0},
  };
  for (const auto& c : cases) {
    const std::vector<fx_token> tokens = lex(c.text);
    EXPECT_EQ(kinds(tokens), c.kinds) << c.text;
    // Guards the access to tokens[0] below.
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].literal.as_uint, c.first_value) << c.text;
  }
  // All 25 digits belong to the token, although only the first 19 contribute to its value.
  EXPECT_EQ(lex("1234567890123456789012345")[0].length, 25u);
}

// The longest operator wins: three dots are one token, 266, while two dots stay two separate 46s.
TEST(Lexer, OperatorsByLongestMatch) {
  EXPECT_EQ(kinds(lex("a/=b")), (std::vector<uint32_t>{280, 267, 280}));
  EXPECT_EQ(kinds(lex("...")), std::vector<uint32_t>{266});
  EXPECT_EQ(kinds(lex("..")), (std::vector<uint32_t>{46, 46}));
  EXPECT_EQ(kinds(lex("<<= << <= < >>= >> >= > -> -- -= || |= | :: : && &= ++ += != == ^= %= *=")),
            (std::vector<uint32_t>{269, 270, 271, 60, 273, 274, 275, 62, 265, 263, 264, 278, 277,
                                   124, 268, 58, 258, 259, 261, 262, 256, 272, 276, 257, 260}));
  // The # comes last, away from the start of the line, so it is an ordinary character token and
  // not a directive.
  EXPECT_EQ(kinds(lex("$()[]{};,?@~\\#")),
            (std::vector<uint32_t>{36, 40, 41, 91, 93, 123, 125, 59, 44, 63, 64, 126, 92, 35}));
}

// Input is read by bytes: the last character is two bytes in UTF-8 and gives two unknown tokens,
// which makes four in total.
TEST(Lexer, UnknownBytesAreOneTokenEach) {
  EXPECT_EQ(kinds(lex("'`\xC3\xA9")),
            (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
}

// The explicit length 3 keeps the NUL and the b in the string. The NUL at offset 1 ends the input,
// and further calls report the end again at the same offset.
TEST(Lexer, EndOfInputRepeatsAndStopsAtNul) {
  fx_lexer lexer = make_lexer(std::string("a\0b", 3), setting::parser);
  EXPECT_EQ(lexer.next_token().kind, token_kind::identifier);
  const fx_token first_end = lexer.next_token();
  const fx_token second_end = lexer.next_token();
  EXPECT_EQ(first_end.kind, token_kind::end_of_file);
  EXPECT_EQ(second_end.kind, token_kind::end_of_file);
  EXPECT_EQ(first_end.offset, 1u);
  EXPECT_EQ(second_end.offset, 1u);
}

// Hex and octal escapes are decoded, and an unknown escape yields the character itself, so \q is q
// and \8 is 8. A backslash before a line break joins the lines, and a bare carriage return is
// dropped.
TEST(Lexer, StringsDecodedForTheParser) {
  const struct {
    const char* text;
    const char* content;
    // Source characters including both quotes, not decoded ones: three escapes of four characters
    // plus two quotes make 14 for the content AAJ.
    size_t length;
  } cases[] = {
      {R"("\x41\101\x4a")", "AAJ", 14},
      {R"("\q\n")", "q\n", 6},
      {R"("\"\\\'\8")", "\"\\'8", 10},
      {R"("\x")", "x", 4},
      {R"("\x141")", "A", 7},  // only the low 8 bits of 0x141
      {"\"a\\\nb\"", "ab", 6},
      {"\"a\\\r\nb\"", "ab", 7},
      {"\"a\rb\"", "ab", 5},
  };
  for (const auto& c : cases) {
    const std::vector<fx_token> tokens = lex(c.text);
    ASSERT_EQ(tokens.size(), 1u) << c.text;
    EXPECT_EQ(tokens[0].kind, token_kind::string_literal);
    EXPECT_EQ(tokens[0].literal_text, c.content) << c.text;
    EXPECT_EQ(tokens[0].length, c.length) << c.text;
  }
}

TEST(Lexer, StringsKeepBackslashesForThePreprocessor) {
  const std::vector<fx_token> tokens = lex(R"("a\" x)", setting::preprocessor);
  ASSERT_EQ(kinds(tokens), (std::vector<uint32_t>{286, 32, 280}));
  EXPECT_EQ(tokens[0].literal_text, "a\\");
  EXPECT_EQ(tokens[0].length, 4u);
}

TEST(Lexer, UnterminatedStringEndsBeforeTheLineBreak) {
  const std::vector<fx_token> tokens = lex("\"abc\r\nx", setting::preprocessor);
  ASSERT_EQ(kinds(tokens), (std::vector<uint32_t>{286, 10, 280}));
  EXPECT_EQ(tokens[0].length, 4u);
  EXPECT_EQ(tokens[0].literal_text, "abc");
  EXPECT_EQ(tokens[2].position.line, 2u);
}

// The second line is bc" d, so d sits in column 5 counted from the break inside the string.
TEST(Lexer, StringContinuationCountsColumnsFromTheLastBreak) {
  const std::vector<fx_token> tokens = lex("\"a\\\nbc\" d");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[1].position.line, 2u);
  EXPECT_EQ(tokens[1].position.column, 5u);
}

TEST(Lexer, BlanksAndLineBreaksInThePreprocessorSetting) {
  const std::vector<fx_token> tokens = lex("  a \t b  \nc\\\nd\n", setting::preprocessor);
  EXPECT_EQ(kinds(tokens), (std::vector<uint32_t>{280, 32, 280, 10, 280, 32, 280, 10}));
  EXPECT_EQ(tokens[1].length, 3u);
  EXPECT_EQ(tokens[6].position.line, 3u);
  EXPECT_EQ(tokens[6].position.column, 1u);
  // A continuation at the very end of the input still gives its blank.
  EXPECT_EQ(kinds(lex("a\\\n", setting::preprocessor)), (std::vector<uint32_t>{280, 32}));
}

TEST(Lexer, DirectivesOnlyAtLineStart) {
  const std::vector<fx_token> tokens = lex("#   define X\na #   define\n", setting::preprocessor);
  ASSERT_EQ(kinds(tokens), (std::vector<uint32_t>{422, 32, 280, 10, 280, 32, 35, 32, 280, 10}));
  EXPECT_EQ(tokens[0].literal_text, "define");
  // Offset and length describe the word define, past the # and the blanks, while the position is
  // that of the # in column 1.
  EXPECT_EQ(tokens[0].offset, 4u);
  EXPECT_EQ(tokens[0].length, 6u);
  EXPECT_EQ(tokens[0].position.column, 1u);

  // Blanks may come before the #. An unrecognised directive and a lone # share kind 434.
  EXPECT_EQ(kinds(lex("  #if\n#foo\n#\n", setting::preprocessor)),
            (std::vector<uint32_t>{424, 10, 434, 10, 434, 10}));
  // The length measures the directive's name, which is empty here.
  EXPECT_EQ(lex("#\n", setting::preprocessor)[0].length, 0u);
  // The parser setting skips the whole directive line, leaving only the x after it.
  EXPECT_EQ(kinds(lex("#define X 1\nx\n")), std::vector<uint32_t>{280});
}

TEST(Lexer, LineMarkersMovePositionAndFile) {
  const std::vector<fx_token> tokens = lex("#line 10 \"b.fx\"\nx\n#line 0\ny\n#line 1\nz");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].position.file, "b.fx");
  EXPECT_EQ(tokens[0].position.line, 10u);
  EXPECT_EQ(tokens[1].position.line, 1u);
  EXPECT_EQ(tokens[2].position.line, 1u);
  EXPECT_EQ(tokens[2].position.file, "b.fx");

  // A marker is consumed without a token by default, so only its line break remains;
  // keep_line_directives turns it into a token.
  EXPECT_EQ(kinds(lex("#line 3\n", setting::preprocessor)), std::vector<uint32_t>{10});
  lexer_options keep_markers = preprocessor_lexer_options();
  keep_markers.keep_line_directives = true;
  fx_lexer kept("#line 3\n", source_position{}, keep_markers);
  EXPECT_EQ(kept.next_token().kind, token_kind::hash_unknown);
}

TEST(Lexer, CommentsAreSkippedWithTheirLines) {
  const std::vector<fx_token> tokens = lex("/* a\n*/ x // y\nz /* open");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].position.line, 2u);
  EXPECT_EQ(tokens[0].position.column, 4u);
  EXPECT_EQ(tokens[1].position.line, 3u);

  lexer_options keep_comments = parser_lexer_options();
  // With skipping off, comments become tokens. The line comment stops before its line break, which
  // gives length 4.
  keep_comments.skip_comments = false;
  fx_lexer lexer("a // c\n/* d */", source_position{}, keep_comments);
  EXPECT_EQ(lexer.next_token().kind, token_kind::identifier);
  const fx_token line_comment = lexer.next_token();
  EXPECT_EQ(line_comment.kind, token_kind::single_line_comment);
  EXPECT_EQ(line_comment.length, 4u);
  const fx_token block_comment = lexer.next_token();
  EXPECT_EQ(block_comment.kind, token_kind::multi_line_comment);
  EXPECT_EQ(block_comment.length, 7u);
}

TEST(Lexer, SetCursorRereadsFromAnOffset) {
  fx_lexer lexer("float a = 1;", source_position{});
  lexer.next_token();
  const fx_token name = lexer.next_token();
  lexer.next_token();
  // The cursor is an offset into the text. The name a is at offset 6 with length 1, so reading
  // resumes at 7 and returns the equal sign that was already consumed.
  lexer.set_cursor(name.offset + name.length);
  EXPECT_EQ(lexer.next_token().kind, token_kind::equal);
}

}  // namespace
}  // namespace fxlang
