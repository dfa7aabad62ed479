/*
 * Checks the limit on how deeply source text may nest, by building long repeated texts and parsing
 * them as whole effects. Inputs far past 256 levels must give one error and return normally, an
 * input slightly past it fixes the position of that error, and inputs below it must parse without
 * messages. Long but flat input, such as else if chains and repeated qualifiers, must not count as
 * nesting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/frontend/preprocess_helpers.hpp"
#include "effect_parse.hpp"

namespace fxlang {
namespace {

using fxlang_test::effect_parse;
using test_support::repeated;

// The search moves on by one character, so overlapping matches count: "aa" is found twice in
// "aaa". The text is left without a match once find() returns npos, and the result is then 0.
size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Holds no position, so it can be counted wherever the error falls; a test that knows the place
// puts the position in front.
const std::string too_deep = "error: nesting is too deep: more than 256 levels\n";

struct deep_input {
  // Printed on failure in place of the text, which can be hundreds of thousands of characters
  // long.
  const char* name;
  std::string text;
};

// Each of these would run the recursive readers out of stack without a limit. Built when the test
// runs, not as the program starts: every other test of this program would wait for them.
std::vector<deep_input> deep_inputs() {
  return {
      {"parentheses", "static const float x = " + repeated("(", 10000) + "1" + repeated(")", 10000) + ";"},
      {"braces", "void f() " + repeated("{", 100000) + repeated("}", 100000)},
      {"prefix minus", "static const float x = " + repeated("- ", 100000) + "1;"},
      {"casts", "static const float x = " + repeated("(float)", 100000) + "1;"},
      {"namespaces", repeated("namespace a { ", 100000) + repeated("}", 100000)},
      {"assignments", "void f() { float a; " + repeated("a = ", 100000) + "1; }"},
      {"conditionals", "static const float x = " + repeated("true ? 1 : ", 100000) + "1;"},
      {"initializer lists", "static const float x[1] = " + repeated("{", 100000) + "1" + repeated("}", 100000) + ";"},
      {"subscripts", "void f() { int a[2]; a" + repeated("[a", 100000) + repeated("]", 100000) + "; }"},
      {"calls", "float g(float v) { return v; } void f() { " + repeated("g(", 100000) + "1" + repeated(")", 100000) +
                    "; }"},
      {"ifs", "void f() { " + repeated("if (true) ", 100000) + "; }"},
      {"else ifs in else blocks", "void f() { if (true) ; " + repeated("else { if (true) ; ", 100000) + "}"},
      {"loops", "void f() { " + repeated("while (true) ", 100000) + "; }"},
  };
}

TEST(parser_nesting, deep_input_is_refused_with_one_error_and_no_crash) {
  for (const deep_input& input : deep_inputs()) {
    effect_parse effect(input.text);
    EXPECT_FALSE(effect.ok) << input.name;
    // Thousands of open levels are left when the limit is hit, and none of them may repeat the
    // error on the way out. The messages are cut to 2000 characters to keep a failure readable.
    EXPECT_EQ(count_of(effect.messages(), too_deep), 1u) << input.name << "\n" << effect.messages().substr(0, 2000);
  }
}

TEST(parser_nesting, the_error_points_at_the_first_token_past_the_limit) {
  effect_parse effect("static const float x = " + repeated("(", 300) + "1" + repeated(")", 300) + ";");
  // The text before the first parenthesis has 23 characters, so parenthesis number 257 stands at
  // column 280. The first 256 are accepted.
  EXPECT_EQ(effect.messages(), "(1, " + std::to_string(23 + 257) + "): " + too_deep);
}

TEST(parser_nesting, nesting_below_the_limit_parses_as_before) {
  const deep_input inputs[] = {
      {"parentheses", "static const float x = " + repeated("(", 250) + "1" + repeated(")", 250) + ";"},
      {"braces", "void f() " + repeated("{", 250) + repeated("}", 250)},
      {"namespaces", repeated("namespace a { ", 250) + "static float x;" + repeated("}", 250)},
      // A chain of else ifs is long, not deep.
      {"else ifs", "void f() { if (true) ; " + repeated("else if (true) ; ", 10000) + "}"},
      {"else ifs with attributes", "void f() { if (true) ; " + repeated("else [branch] if (true) ; ", 250) + "}"},
  };
  for (const deep_input& input : inputs) {
    effect_parse effect(input.text);
    EXPECT_TRUE(effect.ok) << input.name;
    // Warnings would fail this as well as errors.
    EXPECT_EQ(effect.messages(), "") << input.name;
  }
}

TEST(parser_nesting, a_long_run_of_qualifiers_warns_once_a_repeat_and_parses) {
  effect_parse effect(repeated("static ", 100000) + "float x = 1;");
  EXPECT_TRUE(effect.ok);
  // The first "static" is no repeat, so 100000 of them give 99999 warnings, and warnings alone
  // leave the parse successful.
  EXPECT_EQ(count_of(effect.messages(), "duplicate usages"), 99999u);
}

}  // namespace
}  // namespace fxlang
