/*
 * Checks how statements are read: their messages, how reading recovers after a failure, and the
 * blocks and branches requested from the generator. Table rows are read by statement() in a fresh
 * parser_context, which stands for the inside of a function returning float, and the recorded
 * calls or messages are compared whole. Tests that need declarations in real function bodies run
 * parse_effect() on a complete function instead. Value ids and block ids come from one counter, so
 * the expected lines depend on the order in which both are requested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_context.hpp"

namespace fxlang {
namespace {

using fxlang_test::lines;
using fxlang_test::message_case;
using fxlang_test::parser_context;

// Statements inside a float function.
const message_case statement_messages[] = {
    {"{ return 1; f = 2; }", "(1, 13): error: unreachable code\n"},
    {"{ return 1;; }", "(1, 12): error: unreachable code\n"},
    {"{ if (b) return 1; else return 2; f = 1; }", ""},
    {"switch (i) { case 0: break; f = 1; }", "(1, 29): error: unreachable code\n"},
    {"[unroll][loop] for (;;) {}", "(1, 14): error X3524: can't use loop and unroll attributes together\n"},
    {"[unroll][fastopt] while (b) {}", "(1, 17): error X3524: can't use loop and unroll attributes together\n"},
    {"[branch][flatten] if (b) {}", "(1, 17): error X3524: can't use branch and flatten attributes together\n"},
    {"[flatten] for (;;) { break; }", ""},
    {"[maxiterations(8)] for (;;) {}", "(1, 15): error X3000: syntax error: unexpected '(', expected ']'\n"},
    {"[foo] f = 1;", "(1, 5): warning: unknown attribute 'foo'\n"},
    {"if (v2) f = 1;", "(1, 5): error X3019: if statement conditional expressions must evaluate to a scalar\n"},
    {"if (1.5) f = 1;", ""},
    {"switch (v3) { default: break; }", "(1, 9): error X3019: switch statement expression must evaluate to a scalar\n"},
    {"while (v3) {}", "(1, 8): error X3019: scalar value expected\n"},
    {"for (; v3; ) {}", "(1, 8): error X3019: scalar value expected\n"},
    {"do {} while (v3);", "(1, 14): error X3019: scalar value expected\n"},
    {"switch (i) { }",
     "(1, 14): error X3533: non-empty case statements must have break or return\n"
     "(1, 1): warning X5002: switch statement contains no 'case' or 'default' labels\n"},
    {"switch (i) { case 1: f = 1; }", "(1, 29): error X3533: non-empty case statements must have break or return\n"},
    {"switch (i) { case 1: f = 1; case 2: break; }",
     "(1, 29): error X3533: non-empty case statements must have break or return\n"},
    {"switch (i) { case 1: case 2: f = 1; break; }", ""},
    {"switch (i) { case 1: break; case 1: break; }", "(1, 34): error X3532: duplicate case 1\n"},
    {"switch (i) { case -1: break; case 0xFFFFFFFF: break; }", "(1, 35): error X3532: duplicate case 4294967295\n"},
    {"switch (i) { case 1.0: break; }",
     "(1, 19): error X3020: invalid type for case expression - value must be an integer scalar\n"},
    {"switch (i) { case i: break; }",
     "(1, 19): error X3020: invalid type for case expression - value must be an integer scalar\n"},
    {"switch (i) { default: break; default: break; }", "(1, 30): error X3532: duplicate default in switch statement\n"},
    {"switch (i) { case 1 break; }", "(1, 21): error X3000: syntax error: unexpected 'break', expected ':'\n"},
    {"break;", "(1, 1): error X3518: break must be inside loop\n"},
    {"continue;", "(1, 1): error X3519: continue must be inside loop\n"},
    {"switch (i) { case 0: continue; }", "(1, 22): error X3519: continue must be inside loop\n"},
    {"for (;;) { switch (i) { case 0: continue; default: break; } }", ""},
    {"return;", "(1, 1): error X3080: function must return a value\n"},
    {"return v4;", "(1, 8): warning X3206: implicit truncation of vector type\n"},
    {"return \"s\";", "(1, 1): error X3017: expression (string) does not match function return type (float)\n"},
    {"return a;", "(1, 1): error X3017: expression (float[3]) does not match function return type (float)\n"},
    {"discard;", ""},
    {"f = ;", "(1, 5): error X3000: syntax error: unexpected ';'\n"},
    {"{ f = 1 }", "(1, 9): error X3000: syntax error: unexpected '}', expected ';'\n"},
};

// Unreachable code is reported at the first statement after the one that ends the block, and a
// lone ';' is enough: "{ return 1;; }" fails at column 12. An if whose two branches both return
// does not count as such an end, so the row with "f = 1" after it expects no message.
TEST(parser_statements, messages) {
  for (const message_case& c : statement_messages) {
    parser_context context;
    const bool ok = context.statement(c.text);
    // Case values are compared as 32-bit unsigned numbers, which makes -1 and 0xFFFFFFFF
    // duplicates, reported as 4294967295. A section without an end is reported where the next
    // label or the closing brace stands: column 29 for "switch (i) { case 1: f = 1; }".
    EXPECT_EQ(context.parser.messages, c.messages) << c.text;
    EXPECT_EQ(ok, !c.fails()) << c.text;
    // Checked for failing rows too: a loop or switch that is left because of an error must still
    // remove its targets, or they would outlive the statement they belong to.
    EXPECT_TRUE(context.parser.break_targets.empty()) << c.text;
    EXPECT_TRUE(context.parser.continue_targets.empty()) << c.text;
  }
}

TEST(parser_statements, returns_of_a_void_function) {
  parser_context context;
  // Replaces the float return type that the table rows rely on, before anything is read.
  context.function.return_type = make_type(fx_type::t_void);
  EXPECT_TRUE(context.statement("return;"));
  // statement() reads a single statement, so "f = 2;" stays unread whatever becomes of the return.
  EXPECT_FALSE(context.statement("return 1; f = 2;"));
  // One message after two reads: the bare return added none.
  EXPECT_EQ(context.parser.messages, "(1, 1): error X3079: void functions cannot return a value\n");
  EXPECT_EQ(context.parser.next.literal_text, "f");  // the ';' was consumed
}

// A failed statement ends its block: the rest is skipped without further messages, nested
// braces included, and reading goes on after the block.
TEST(parser_statements, failed_statement_skips_the_rest_of_its_block) {
  parser_context context;
  // "undefined" would be reported as undeclared if it were read, so it shows whether the skipping
  // works. The inner braces of the if are there to be mistaken for the end of the block.
  context.start("{ nothing; if (b) { f = 1; } undefined; } f");
  EXPECT_FALSE(context.parser.read_block(true));
  EXPECT_EQ(context.parser.messages, "(1, 3): error X3004: undeclared identifier 'nothing'\n");
  // The token after the outer brace. Had the inner '}' ended the skipping, "undefined" would stand
  // here.
  EXPECT_EQ(context.parser.next.literal_text, "f");
}

// Declarations in a for initializer belong to the loop's scope; a failed declaration
// statement skips to its ';' and ends the block.
TEST(parser_statements, local_declarations) {
  struct effect_case {
    const char* text;
    const char* messages;
  };
  // Column 67 is the i in "return i", after the loop that declared it; the uses in the condition,
  // step and body are accepted. In the row with "int x = ;" the later uses of x give no errors of
  // their own, because the rest of the block is skipped.
  const effect_case cases[] = {
      {"float f() { int a = 1, b = a + 1; float3 c = b; return c.x + a; }", ""},
      {"float f() { for (int i = 0, j = 1; i < 4; ++i) { j += i; } return i; }",
       "(1, 67): error X3004: undeclared identifier 'i'\n"},
      {"float f() { while (true) { float k = 1; break; } return k; }",
       "(1, 57): error X3004: undeclared identifier 'k'\n"},
      {"float f() { int x = ; x = 2; return x; }", "(1, 21): error X3000: syntax error: unexpected ';'\n"},
      {"float f() { int x y; return 1; }", "(1, 19): error X3000: syntax error: unexpected 'identifier', expected ';' or ','\n"},
  };
  for (const effect_case& c : cases) {
    // Every row declares a function f, so parser and generator are made anew for each.
    fx_parser parser;
    fxlang_test::recording_codegen generator;
    // Success is expected exactly when no message is. That holds for these rows, whose messages
    // are errors; a row that expects just a warning would need a separate flag.
    EXPECT_EQ(parser.parse_effect(c.text, &generator), c.messages[0] == '\0') << c.text;
    EXPECT_EQ(parser.messages, c.messages) << c.text;
  }
}

// In "if (b) f = 1; else f = 2;" the blocks 2, 3 and 4 are requested before the condition is
// loaded as 5. Blocks 2 and 3 hold the branches and both go on to 4. finish_if then names the
// condition 5, the block 1 it was left from, and the two branch blocks. Without an else, block 3
// is still begun and simply branches to 4.
struct order_case {
  const char* text;
  // The last number of a finish line follows the attribute: 0 without one, 1 for [unroll], 2 for
  // [loop] and [branch], 4 for [forcecase]. The second number of end_block_branch is 1 for a
  // break, 2 for a continue and 0 otherwise.
  lines calls;
};

// Block ids come from the generator in creation order; the function's open block is 1.
const order_case statement_orders[] = {
    {"if (b) f = 1; else f = 2;",
     {"new_block_id 2", "new_block_id 3", "new_block_id 4", "load_value 103", "end_block_branch_if 5 2 3",
      "begin_block 2", "load_value const", "store_value 100 6", "end_block_branch 4 0", "begin_block 3",
      "load_value const", "store_value 100 7", "end_block_branch 4 0", "begin_block 4", "finish_if 5 1 2 3 0"}},
    {"[branch] if (b) discard;",
     {"new_block_id 2", "new_block_id 3", "new_block_id 4", "load_value 103", "end_block_branch_if 5 2 3",
      "begin_block 2", "end_block_discard", "end_block_branch 4 0", "begin_block 3", "end_block_branch 4 0",
      "begin_block 4", "finish_if 5 1 2 3 2"}},
    {"for (;;) { break; }",
     {"new_block_id 2", "new_block_id 3", "new_block_id 4", "new_block_id 5", "new_block_id 6",
      "end_block_branch 3 0", "begin_block 3", "end_block_branch 6 0", "begin_block 6", "end_block_branch 5 0",
      "begin_block 4", "end_block_branch 3 0", "begin_block 5", "end_block_branch 2 1", "end_block_branch 4 0",
      "begin_block 2", "finish_loop 0 1 3 6 5 4 0"}},
    {"[unroll] for (i = 0; i < 4; ++i) f += 1;",
     {"load_value const", "store_value 101 2", "new_block_id 3", "new_block_id 4", "new_block_id 5",
      "new_block_id 6", "new_block_id 7", "end_block_branch 4 0", "begin_block 4", "end_block_branch 7 0",
      "begin_block 7", "load_value 101", "load_value const", "apply_binary 60 bool 8 9", "load_value 10",
      "end_block_branch_if 11 6 3", "begin_block 5", "make_constant int", "load_value 101",
      "apply_binary 261 int 13 12", "store_value 101 14", "end_block_branch 4 0", "begin_block 6",
      "load_value const", "load_value 100", "apply_binary 262 float 16 15", "store_value 100 17",
      "end_block_branch 5 0", "begin_block 3", "finish_loop 11 1 4 7 6 5 1"}},
    {"while (b) { continue; }",
     {"new_block_id 2", "new_block_id 3", "new_block_id 4", "new_block_id 5", "new_block_id 6",
      "end_block_branch 3 0", "begin_block 3", "end_block_branch 6 0", "begin_block 6", "load_value 103",
      "end_block_branch_if 7 5 2", "begin_block 5", "end_block_branch 4 2", "end_block_branch 4 0",
      "begin_block 4", "end_block_branch 3 0", "begin_block 2", "finish_loop 7 1 3 6 5 4 0"}},
    {"[loop] do { f = 1; } while (b);",
     {"new_block_id 2", "new_block_id 3", "new_block_id 4", "new_block_id 5", "end_block_branch 3 0",
      "begin_block 3", "end_block_branch 5 0", "begin_block 5", "load_value const", "store_value 100 6",
      "end_block_branch 4 0", "begin_block 4", "load_value 103", "end_block_branch_if 7 3 2", "begin_block 2",
      "finish_loop 7 1 3 0 5 4 2"}},
    {"[forcecase] switch (i) { case 1: case 2: f = 1; break; default: break; }",
     {"new_block_id 2", "load_value 101", "end_block_switch 3 2", "new_block_id 4", "begin_block 4",
      "load_value const", "store_value 100 5", "end_block_branch 2 1", "new_block_id 6",
      "end_block_branch 6 0", "begin_block 6", "end_block_branch 2 1", "end_block_branch 2 0", "begin_block 2",
      "finish_switch 3 1 6 6 2 4"}},
};

// A for loop fills its continue block before its body, because the step is read first: in the
// [unroll] row block 5 is begun before block 6. The while loop does the reverse. A do loop tests
// its condition in the continue block, which branches to 3 or 2, so finish_loop has 0 where the
// others name a condition block.
TEST(parser_statements, generator_operations_in_order) {
  for (const order_case& c : statement_orders) {
    parser_context context;
    ASSERT_TRUE(context.statement(c.text)) << c.text << "\n" << context.parser.messages;
    // Closing calls are recorded even when the block has already ended: a break gives
    // "end_block_branch 2 1", and the body's usual "end_block_branch 4 0" still follows. Dropping
    // either call fails the row.
    EXPECT_EQ(context.generator.calls, c.calls) << c.text;
  }
}

// The calls list records only the number of cases, so their values and labels are taken from
// switch_cases.
TEST(parser_statements, switch_hands_over_case_values_and_section_ends) {
  parser_context context;
  // Shows both ways to end a section, break and return, and two labels that share one section.
  ASSERT_TRUE(context.statement("switch (u) { case 3: break; case 1: case -1: return 0; }"));
  ASSERT_EQ(context.generator.switch_cases.size(), 1u);
  const std::vector<switch_case>& cases = context.generator.switch_cases[0];
  // Stops the test on a wrong count, as the lines below index up to cases[2].
  ASSERT_EQ(cases.size(), 3u);
  // The cases keep the order of the source, 3 before 1, and are not sorted by value.
  EXPECT_EQ(cases[0].value, 3u);
  EXPECT_EQ(cases[1].value, 1u);
  EXPECT_EQ(cases[2].value, 0xFFFFFFFFu);
  // Separate sections get separate blocks, while labels that follow each other directly, here 1
  // and -1, lead to the same one.
  EXPECT_NE(cases[0].label, cases[1].label);
  EXPECT_EQ(cases[1].label, cases[2].label);
  // Without a default the exit block is the default label and the default section's end.
  EXPECT_EQ(context.generator.calls_of("finish_switch"), (lines{"finish_switch 3 1 2 2 3 0"}));
}

}  // namespace
}  // namespace fxlang
