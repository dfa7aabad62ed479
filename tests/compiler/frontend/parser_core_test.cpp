/*
 * Exercises the token handling of fx_parser beneath the grammar: requiring, accepting and skipping
 * tokens, saving and restoring a position, and turning reports into message lines. Most tests load
 * a text through start and then step with advance, where next is the token about to be read and
 * current the one consumed last. Reports append to parser.messages, so a test that checks several
 * in turn clears it in between. Exact lines and columns are compared, which makes the layout of
 * the test texts significant.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/symbol_table.hpp"
#include "recording_codegen.hpp"

namespace fxlang {
namespace {

// A parser reading the given text, as parse_effect leaves it after its first advance.
class parser_core : public ::testing::Test {
 protected:
  // One advance is enough to put the first token into next; current still holds its default,
  // end_of_file. Can be called once per test or again to swap the text.
  void start(std::string text) {
    parser.lexer = std::make_unique<fx_lexer>(std::move(text), source_position{});
    parser.generator = &generator;
    parser.advance();
  }

  fx_parser parser;
  fxlang_test::recording_codegen generator;
};

// Columns count from 1: in "x = 1;" the '=' is at 3 and the ';' at 6.
TEST_F(parser_core, require_reports_the_found_and_the_wanted_kind_and_consumes_nothing) {
  start("x = 1;\n  name;");
  ASSERT_TRUE(parser.require(token_kind::identifier));
  EXPECT_FALSE(parser.require(';'));
  EXPECT_EQ(parser.next.kind, token_kind::equal);
  EXPECT_EQ(parser.messages, "(1, 3): error X3000: syntax error: unexpected '=', expected ';'\n");

  // Moves next from '=' over the 1 to the ';'.
  parser.advance();
  parser.advance();
  parser.messages.clear();
  EXPECT_FALSE(parser.require(token_kind::int_literal));
  EXPECT_EQ(parser.messages,
            "(1, 6): error X3000: syntax error: unexpected ';', expected 'integral literal'\n");
  parser.advance();
  parser.messages.clear();
  EXPECT_FALSE(parser.require(';'));
  EXPECT_EQ(parser.messages, "(2, 3): error X3000: syntax error: unexpected 'identifier', expected ';'\n");
}

// Code 0 leaves out the X number, and a position without a file leaves out the name but still
// prints (1, 1). The calls to report take severity, code and wording from the message kind,
// filling its holes in order.
TEST_F(parser_core, message_lines) {
  source_position position{"effect.fx", 3, 14};
  parser.report_error(position, 0, "unreachable code");
  parser.report_warning(position, 3206, "implicit truncation of vector type");
  parser.report_error(source_position{}, 3504, "array index out of bounds");
  parser.report(position, parser_message::render_target_size, {"8", "4", "16", "16"});
  parser.report(position, parser_message::unknown_attribute, {"maxvertexcount"});
  EXPECT_EQ(parser.messages,
            "effect.fx(3, 14): error: unreachable code\n"
            "effect.fx(3, 14): warning X3206: implicit truncation of vector type\n"
            "(1, 1): error X3504: array index out of bounds\n"
            "effect.fx(3, 14): error X4545: cannot use multiple render targets with different texture "
            "dimensions (is 8x4, but expected 16x16)\n"
            "effect.fx(3, 14): warning: unknown attribute 'maxvertexcount'\n");
}

TEST_F(parser_core, accept_and_consume_until) {
  start("a b } ; c");
  EXPECT_FALSE(parser.accept('}'));
  EXPECT_EQ(parser.next.literal_text, "a");
  EXPECT_EQ(parser.current.kind, token_kind::end_of_file);

  // The wanted token itself is consumed, so next stands behind it.
  parser.consume_until('}');
  EXPECT_EQ(parser.current.kind, token_kind::brace_close);
  EXPECT_EQ(parser.next.kind, token_kind::semicolon);

  // No brace is left, so the skip runs to the end of the text; the call after it starts there and
  // must return instead of looping.
  parser.consume_until('}');
  EXPECT_EQ(parser.next.kind, token_kind::end_of_file);
  parser.consume_until(';');
  EXPECT_EQ(parser.next.kind, token_kind::end_of_file);
  EXPECT_TRUE(parser.messages.empty());
}

// The saved token is the one in next, here "second", while current is "first".
TEST_F(parser_core, restore_rereads_the_tokens_after_the_saved_one) {
  start("first second third fourth");
  parser.advance();
  parser.save_position();
  parser.advance();
  parser.advance();
  EXPECT_EQ(parser.next.literal_text, "fourth");
  parser.restore_position();
  EXPECT_EQ(parser.next.literal_text, "second");
  EXPECT_EQ(parser.current.literal_text, "third");  // current is not rewound
  parser.advance();
  EXPECT_EQ(parser.next.literal_text, "third");
}

// A rewind over several lines must put line and column back too, or every later
// message points further down the text.
TEST_F(parser_core, restore_after_a_multi_line_look_ahead_keeps_lines_and_columns) {
  start("#line 7 \"a.fx\"\nx\n  y\n\n z\n#line 40 \"b.fx\"\nw");
  parser.save_position();
  // Four steps pass y, z and w and reach the end of the text, so the file name has changed as well
  // before the rewind.
  for (int i = 0; i < 4; ++i) parser.advance();
  EXPECT_EQ(parser.next.position.file, "b.fx");
  parser.restore_position();
  parser.advance();
  EXPECT_EQ(parser.next.literal_text, "y");
  EXPECT_EQ(parser.next.position.file, "a.fx");
  EXPECT_EQ(parser.next.position.line, 8u);
  EXPECT_EQ(parser.next.position.column, 3u);
  parser.advance();
  EXPECT_EQ(parser.next.position.line, 10u);
  EXPECT_EQ(parser.next.position.column, 2u);
}

// The parenthesis makes the parser try a type name and rewind over two line breaks.
TEST(parser_rewind, messages_after_a_rewind_name_the_right_line) {
  fx_parser parser;
  fxlang_test::recording_codegen generator;
  EXPECT_FALSE(parser.parse_effect("float f(float x)\n{\n    return (x\n\n        + missing);\n}\n", &generator));
  EXPECT_EQ(parser.messages, "(5, 11): error X3004: undeclared identifier 'missing'\n");
}

// A hole without an argument becomes empty text, as the redefinition case shows.
TEST(parser_messages, format_fills_the_holes_in_order) {
  EXPECT_EQ(format_message(parser_message::missing_default_value, {"f", "b"}),
            "'f': missing default value for parameter 'b'");
  EXPECT_EQ(format_message(parser_message::duplicate_case, {"4294967295"}), "duplicate case 4294967295");
  EXPECT_EQ(format_message(parser_message::redefinition), "redefinition of ''");
  EXPECT_EQ(message_info(parser_message::integer_parameter_interpolation).code, 4568u);
  EXPECT_TRUE(message_info(parser_message::integer_parameter_interpolation).warning);
  EXPECT_FALSE(message_info(parser_message::interpolation_mismatch).warning);
}

}  // namespace
}  // namespace fxlang
