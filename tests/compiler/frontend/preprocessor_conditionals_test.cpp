/*
 * Checks how #if conditions are evaluated, which branch of a conditional group reaches the output
 * and what is reported for malformed ones. Four tests are tables whose rows go through the shared
 * helpers as small source texts. The last one drives fx_preprocessor itself, because it needs a
 * predefined macro in place before the text is processed and reads the used-macro list afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/preprocess_helpers.hpp"
#include "compiler/frontend/preprocessor.hpp"

namespace fxlang {
namespace {

using test_support::body;
using test_support::preprocess;
using test_support::run_result;

// Arithmetic is 32-bit and wraps, and a nonzero result such as 2 - 3 = -1 counts as true. A shift
// by 33 acts as a shift by 33 - 32 = 1, so 1 << 33 gives 2. In 2 != 2 == 2 the == goes first,
// leaving 2 != 1, which is true; left to right it would be 0 == 2. X is false because it expands
// to Y, which is no macro and counts as 0.
TEST(ConditionalExpressions, Values) {
  const struct {
    const char* expression;
    bool taken;
  } cases[] = {
      {"2 - 3", true},
      {"4294967295 == -1", true},
      {"(1 << 33) == 2", true},
      {"2 != 2 == 2", true},  // != binds less tightly than ==
      {"1 + 2 * 3 == 7", true},
      {"(1 + 2) * 3 == 9", true},
      {"10 - 4 - 3 == 3", true},
      {"- -1 == 1 && !0 + 1 == 2 && ~0 == -1 && +3 == 3", true},
      {"1 || 0 && 0", true},
      {"(6 & 3) == 2 && (6 | 3) == 7 && (6 ^ 3) == 5", true},
      {"-8 >> 1 == -4 && 1 << 31 < 0", true},
      {"-7 / 2 == -3 && -7 % 2 == -1 && 7 % -2 == 1", true},
      {"3 > 2 && 2 >= 2 && 1 < 2 && 2 <= 2", true},
      // Wrapping arithmetic and the one quotient that does not fit.
      {"2147483647 + 1 == -2147483647 - 1", true},
      {"-(-2147483647 - 1) == -2147483647 - 1", true},
      {"65536 * 65536 == 0", true},
      {"(-2147483647 - 1) / -1 == -2147483647 - 1", true},
      {"(-2147483647 - 1) % -1 == 0", true},
      {"1u == 1", true},
      {"FOO", false},
      {"!FOO && !true", true},
      {"0", false},
      {"defined X && defined(X) && defined ( X )", true},
      {"defined(X) + 1 == 2", true},
      {"defined(Y) || defined NOPE", false},  // X expands to Y, but defined tests X itself
      {"X", false},
      {"ONE + ONE == 2", true},
      {"ADD(1, 2) == 3", true},
  };
  for (const auto& c : cases) {
    const run_result result = preprocess(
        "#define X Y\n#define ONE 1\n#define ADD(a, b) a + b\n#if " + std::string(c.expression) +
        "\nyes\n#else\nno\n#endif\n");
    EXPECT_EQ(result.messages, "") << c.expression;
    EXPECT_NE(result.output.find(c.taken ? "yes" : "no"), std::string::npos) << c.expression;
  }
}

// An expression starts at column 5, after "#if ". The error for 0 && 1/0 shows that the right side
// of && is evaluated even when the left is 0. The 129 parentheses fill columns 5 to 133: the
// 128th, at column 132, meets the stack limit, and the 129th is the unread token reported next.
TEST(ConditionalExpressions, Errors) {
  const struct {
    std::string expression;
    const char* message;
  } cases[] = {
      {"", "t.fx(1, 1): preprocessor error: invalid expression\n"},
      {"0 && 1/0", "t.fx(1, 12): preprocessor error: division by zero\n"},
      {"1 % (2 - 2)", "t.fx(1, 15): preprocessor error: right operand of '%' is zero\n"},
      {"(1", "t.fx(1, 6): preprocessor error: unmatched ')'\n"},
      {"1)", "t.fx(1, 6): preprocessor error: unmatched ')'\n"},
      {"1.5", "t.fx(1, 5): preprocessor error: invalid expression\n"},
      {"1 +", "t.fx(1, 7): preprocessor error: invalid expression\n"},
      {"1 2", "t.fx(1, 7): preprocessor error: invalid expression\n"},
      // The rest of the line stays unread, so the end-of-line check reports its next token.
      {"1 ? 2 : 3",
       "t.fx(1, 7): preprocessor error: invalid expression\n"
       "t.fx(1, 9): preprocessor error: syntax error: unexpected token '2'\n"},
      {std::string(129, '('),
       "t.fx(1, 132): preprocessor error: expression evaluator ran out of stack space\n"
       "t.fx(1, 133): preprocessor error: syntax error: unexpected token '('\n"},
      {"exists foo", "t.fx(1, 12): preprocessor error: syntax error: unexpected identifier after 'exists'\n"},
      {"defined", "t.fx(1, 12): preprocessor error: syntax error: unexpected new line\n"},
  };
  for (const auto& c : cases) {
    const run_result result = preprocess("#if " + c.expression + "\nyes\n#endif\n");
    EXPECT_EQ(result.messages, c.message) << c.expression;
    // A condition that cannot be evaluated drops the group's text, just as a false one does.
    EXPECT_EQ(result.output.find("yes"), std::string::npos) << c.expression;
    EXPECT_FALSE(result.ok);
  }
}

TEST(ConditionalGroups, BranchSelection) {
  const struct {
    const char* text;
    const char* body;
  } cases[] = {
      {"#if 0\na\n#elif 1\nb\n#elif 1\nc\n#else\nd\n#endif\n", "#line 4\nb"},
      {"#if 0\na\n#elif 0\nb\n#else\nd\n#endif\n", "#line 6\nd"},
      {"#if 0\n#if 1\na\n#else\nb\n#endif\n#endif\nc\n", "#line 8\nc"},
      {"#ifdef A\na\n#endif\n#ifndef A\nb\n#endif\n", "#line 5\nb"},
      {"#define A\n#ifdef A\na\n#else\nb\n#endif\n", "#line 3\na"},
      // A directive read while lines are dropped does not end its line; c keeps its column.
      {"#if 1\na\n#else\nb\n#endif c\n", "#line 2\na\n#line 5\n       c"},
      {"#if 0\n#if 1/0\n#elif exists\n#endif\n#endif\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(body(c.text), c.body) << c.text;
}

TEST(ConditionalGroups, Messages) {
  const struct {
    const char* text;
    const char* messages;
  } cases[] = {
      {"#elif 1\n",
       "t.fx(1, 1): preprocessor error: missing #if for #elif\n"
       "t.fx(1, 7): preprocessor error: syntax error: unexpected token '1'\n"},
      {"#else\n", "t.fx(1, 1): preprocessor error: missing #if for #else\n"},
      {"#if 1\n#else\n#else\n#endif\n", "t.fx(3, 1): preprocessor error: #else is not allowed after #else\n"},
      {"#if 1\n#else\n#elif 1\n#endif\n", "t.fx(3, 1): preprocessor error: #elif is not allowed after #else\n"},
      {"#ifdef\n#endif\n",
       "t.fx(1, 7): preprocessor error: syntax error: unexpected new line\n"
       "t.fx(2, 1): preprocessor error: missing #if for #endif\n"},
      {"#if 1\n#elif 1/0\n#endif\n", "t.fx(2, 9): preprocessor error: division by zero\n"},
      {"#if 1\n#if 0\n#else\n", "t.fx(3, 1): preprocessor error: unterminated #if\n"
                                 "t.fx(1, 1): preprocessor error: unterminated #if\n"},
      // An invocation in the expression that reads to the end of the input closes the group.
      {"#define F(x) x\n#if 0\n#elif F(1\n",
       "t.fx(3, 1): preprocessor error: unterminated #if\n"
       "t.fx(3, 7): preprocessor error: unexpected end of file in macro expansion\n"},
      {"#define F(x) x\n#if F(1\n",
       "t.fx(2, 5): preprocessor error: unexpected end of file in macro expansion\n"
       "t.fx(2, 1): preprocessor error: unterminated #if\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(preprocess(c.text).messages, c.messages) << c.text;
}

// P comes from outside the text, and X is tested before the text defines it, so both are listed
// with their values. Y is left out because the text defined it before the test, F because it takes
// parameters, and Z and W because they have no definition to list.
TEST(ConditionalGroups, UsedMacrosForIfdefAndIfndef) {
  fx_preprocessor preprocessor;
  fx_macro predefined;
  predefined.replacement = "3";
  predefined.predefined = true;
  preprocessor.define_macro("P", predefined);
  ASSERT_TRUE(preprocessor.process_text(
      "#ifndef X\n#define X 1\n#endif\n"
      "#define Y 2\n#ifdef Y\n#endif\n"
      "#ifdef P\n#endif\n"
      "#ifdef F\n#endif\n#define F(a) a\n"
      "#ifdef Z\n#endif\n"
      "#if defined(W)\n#endif\n",
      L"t.fx"));
  std::vector<std::pair<std::string, std::string>> used = preprocessor.list_used_macros();
  // Sorted so that the comparison does not depend on the order in which the list comes back.
  std::sort(used.begin(), used.end());
  const std::vector<std::pair<std::string, std::string>> expected = {{"P", "3"}, {"X", "1"}};
  EXPECT_EQ(used, expected);
}

}  // namespace
}  // namespace fxlang
