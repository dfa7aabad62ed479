/*
 * Pins down the text the preprocessor writes, the messages it reports and how it expands macros.
 * Tables of short source texts run through the shared helpers, while tests that need several calls
 * on one object, or a macro defined from outside, use fx_preprocessor directly. Such an object
 * keeps its macros and adds to its output from one process_text call to the next, so the order of
 * calls matters there. Where source lines leave nothing behind, the expected output has a #line
 * marker in place of blank lines, which is why many expected strings begin with one.
 */
#include "compiler/frontend/preprocessor.hpp"

#include <gtest/gtest.h>

#include "compiler/frontend/preprocess_helpers.hpp"

#include <string>
#include <vector>

namespace fxlang {
namespace {

using test_support::body;
using test_support::preprocess;
using test_support::repeated;
using test_support::run_result;

TEST(PreprocessorOutput, LineMarkersAndBlankLines) {
  const run_result result = preprocess("a\n\n\nb\n", L"x.fx");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.output, "#line 1 \"x.fx\"\na\n#line 4\nb\n\n");
  EXPECT_EQ(result.messages, "");

  // Text at the start of an output line keeps its source column, filled up with blanks. A tab
  // counts as one column, so two tabs become two blanks. In the row with the empty E, y stands in
  // column 6 and gets five blanks in front. The last row steps past the largest signed 32-bit line
  // number and still expects b right after a, with no marker.
  const struct {
    const char* text;
    const char* body;
  } cases[] = {
      {"  a  b\t c  \n", "  a  b\t c"},                 // trailing blanks go
      {"\t\ta\n", "  a"},                                // indentation keeps the column, in blanks
      {"#define F(x) [x]\n  F(1) y\n", "#line 2\n  [1] y"},  // an expansion starts at the name
      {"#define E\n  E  y\n", "#line 2\n     y"},          // an empty one leaves what follows
      {"/* x\n*/  b\n", "#line 2\n    b"},
      {"a\n#line 10\nb\nc\n", "a\n#line 10\nb\nc"},       // a marker in the source
      {"#define A 1\n\nA\n", "#line 3\n1"},              // directive and blank lines write nothing
      {"a /* x\ny */ b\nc\n", "#line 2\na  b\nc"},       // a line counts where it ends
      {"\n", ""},
      {"#line 2147483647\na\nb\n", "#line 2147483647\na\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(body(c.text), c.body) << c.text;
}

// The refusal is silent: there is neither output nor a message, so the caller has to supply the
// line feed, as load_text_file does for files.
TEST(PreprocessorOutput, TextWithoutFinalLineFeedIsRefused) {
  const run_result result = preprocess("a");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.messages, "");
}

TEST(PreprocessorOutput, NamesAndRepeatedCalls) {
  EXPECT_EQ(preprocess("#error \"e\"\n", L"").messages,
            "unknown(1, 1): preprocessor error: e\n");
  EXPECT_EQ(preprocess("a\n", L"").output, "#line 1 \"unknown\"\na\n\n");
  // The wide name comes out as UTF-8: U+00E9 becomes C3 A9 and U+00E0 becomes C3 A0.
  EXPECT_EQ(preprocess("a\n", L"d\u00e9j\u00e0.fx").output, "#line 1 \"d\xC3\xA9j\xC3\xA0.fx\"\na\n\n");

  // The second call still knows A from the first, and its text is appended under the marker
  // already written, because the file name is the same.
  fx_preprocessor preprocessor;
  EXPECT_TRUE(preprocessor.process_text("#define A 1\n", L"same.fx"));
  EXPECT_TRUE(preprocessor.process_text("A\n", L"same.fx"));
  EXPECT_EQ(preprocessor.output, "#line 1 \"same.fx\"\n\n1\n\n");
}

TEST(PreprocessorOutput, LineMarkerFileNameReachesMessagesOnly) {
  const run_result result = preprocess("#line 5 \"o.fx\"\n#warning \"w\"\nx\n");
  EXPECT_EQ(result.messages, "o.fx(5, 1): preprocessor warning: w\n");
  EXPECT_EQ(result.output, "#line 1 \"t.fx\"\n#line 6\nx\n\n");
}

TEST(PreprocessorDirectives, MessagesWithPositions) {
  const struct {
    const char* text;
    // An error makes this false; a warning leaves it true, as the rows for #warning and #undef
    // defined show.
    bool ok;
    const char* messages;
  } cases[] = {
      {"#endif\n", false, "t.fx(1, 1): preprocessor error: missing #if for #endif\n"},
      {"#\n", true, ""},
      {"#foo\n", false, "t.fx(1, 1): preprocessor error: unrecognized preprocessing directive 'foo'\n"},
      {"#error \"bad\"\n", false, "t.fx(1, 1): preprocessor error: bad\n"},
      {"#warning \"careful\"\n", true, "t.fx(1, 1): preprocessor warning: careful\n"},
      {"#error x\n", false,
       "t.fx(1, 8): preprocessor error: syntax error: unexpected token 'x'\n"
       "t.fx(1, 8): preprocessor error: syntax error: unexpected token 'x'\n"},
      {"#undef A B\n", false, "t.fx(1, 10): preprocessor error: syntax error: unexpected token 'B'\n"},
      {"#define\n", false, "t.fx(1, 8): preprocessor error: syntax error: unexpected new line\n"},
      {"x = \"abc\n", false, "t.fx(1, 5): preprocessor error: unterminated string literal\n"},
      {"x = \"\n", false, "t.fx(1, 5): preprocessor error: unterminated string literal\n"},
      {"#define defined 1\n", false,
       "t.fx(1, 9): preprocessor warning: macro name 'defined' is reserved\n"
       "t.fx(1, 17): preprocessor error: syntax error: unexpected token '1'\n"},
      {"#undef NOPE\n#undef defined\n", true,
       "t.fx(2, 8): preprocessor warning: macro name 'defined' is reserved\n"},
  };
  // Positions count from 1. An unterminated string is reported at its opening quote, column 5 in
  // both rows. After the reserved name in #define defined 1 the rest of the line is left unread,
  // so the 1 at column 17 is reported as a leftover token.
  for (const auto& c : cases) {
    const run_result result = preprocess(c.text);
    EXPECT_EQ(result.ok, c.ok) << c.text;
    EXPECT_EQ(result.messages, c.messages) << c.text;
  }
}

// Defining the same macro again is accepted as long as nothing differs. Either another replacement
// or another predefined flag is enough for a refusal, and the definition already there stays.
TEST(PreprocessorDirectives, DefineMacroKeepsTheFirstDefinition) {
  fx_preprocessor preprocessor;
  fx_macro one;
  one.replacement = "1";
  one.predefined = true;
  fx_macro two = one;
  two.replacement = "2";
  EXPECT_TRUE(preprocessor.define_macro("A", one));
  EXPECT_TRUE(preprocessor.define_macro("A", one));
  EXPECT_FALSE(preprocessor.define_macro("A", two));
  fx_macro not_predefined = one;
  not_predefined.predefined = false;
  EXPECT_FALSE(preprocessor.define_macro("A", not_predefined));

  // The effect's own #define of a predefined name always differs in its flags.
  EXPECT_FALSE(preprocessor.process_text("#define A 1\nA\n", L"t.fx"));
  EXPECT_EQ(preprocessor.messages, "t.fx(1, 9): preprocessor error: redefinition of 'A'\n");
  EXPECT_EQ(preprocessor.output, "#line 1 \"t.fx\"\n#line 2\n1\n\n");
}

// Operands of # and ## are taken as written: CAT(X, Y) gives XY although X is 1, while F(X)
// expands its argument first and gives [1]. A name is not expanded again inside its own expansion,
// so R and the pair A and B come to rest. In TWICE(F)(1) just the second F meets the parenthesis,
// hence F [1]. NEG after a minus gets a blank in front, as the two signs would otherwise join into
// one -- token.
TEST(MacroExpansion, Cases) {
  const struct {
    const char* text;
    const char* body;
  } cases[] = {
      {"#define F (x) x\nF\n", "#line 2\n(x) x"},
      {"#define G(x) [x]\nG(2) G (3)\n", "#line 2\n[2] [3]"},
      {"#define NEG -1\na-NEG\n", "#line 2\na- -1"},
      {"#define S(x) #x\nS( a  \"b\" c)\n", "#line 2\n\"a \\\"b\\\" c\""},
      {"#define CAT(a, b) a ## b\n#define X 1\nCAT(X, Y) CAT(X,X)\n", "#line 3\nXY XX"},
      {"#define F(x) [x]\n#define X 1\nF(X)\n", "#line 3\n[1]"},
      {"#define G(...) f(0, ## __VA_ARGS__)\nG()\nG(1, 2)\n", "#line 2\nf(0)\nf(0,1, 2)"},
      {"#define S(...) #__VA_ARGS__\nS()\n", "#line 2\n\"\""},
      {"#define V(a, ...) a:__VA_ARGS__\nV(1)\nV(1,2,(3,4))\n", "#line 2\n1:\n1:2,(3,4)"},
      {"#define P(a , ...) <a|__VA_ARGS__>\nP(x, y)\n", "#line 2\n<x|y>"},
      {"#define F(x) x\nF y\nF  (1)\n", "#line 2\nF y\n1"},
      {"#define R R\nR\n", "#line 2\nR"},
      {"#define A B\n#define B A\nA B\n", "#line 3\nA B"},
      {"#define E\n#define F(x)\n[E F(1)]\n", "#line 3\n[ ]"},
      {"#define F(x, y) x y\nF(,2)\nF((a,b),c)\n", "#line 2\n 2\n(a,b) c"},
      {"#define H # x\na H\n", "#line 2\na # x"},
      {"#define F(a) [a]\n#define TWICE(x) x x\nTWICE(F)(1)\n", "#line 3\nF [1]"},
      {"#define ID(x) x\n#define F(a) [a]\nID(F)(1)\n", "#line 3\n[1]"},
      {"#define L __LINE__\n\nL\n", "#line 3\n3"},
  };
  for (const auto& c : cases) EXPECT_EQ(body(c.text), c.body) << c.text;
}

// An argument that ends in an expansion must leave no hidden name behind: every argument is
// fully expanded, and the names it used are expanded again in the rest of the invocation.
TEST(MacroExpansion, ArgumentsEndingInAnExpansionHideNothing) {
  const char* definitions =
      "#define N 5\n#define PI 3.14\n#define SQ(x) ((x) * (x))\n#define ADD(a, b) (a + b)\n"
      "#define MID(a, b, c) a b c\n#define ID(x) x\n#define DEG2RAD(x) ((x)*PI/180)\n"
      "#define AREA SQ(N)\n";
  // In ADD(N, 1) N the argument ends right where the expansion of N ends. If N stayed hidden from
  // then on, the N after the call would be left as a name instead of becoming 5.
  const struct {
    const char* text;
    const char* body;
  } cases[] = {
      {"SQ(N)", "((5) * (5))"},
      {"ADD(N, N)", "(5 + 5)"},
      {"ADD(N, 1) N", "(5 + 1) 5"},
      {"MID(1, N, N) N", "1 5 5 5"},
      {"DEG2RAD(PI)", "((3.14)*3.14/180)"},
      {"ID(ID(N)) ID(N) N", "5 5 5"},
      {"ADD(ID(N), SQ(N))", "(5 + ((5) * (5)))"},
      {"AREA N", "((5) * (5)) 5"},
      {"#if SQ(N) == 25 && ADD(N, N) == 10\nyes\n#else\nno\n#endif", "yes"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(definitions) + c.text + "\n";
    const run_result result = preprocess(text);
    EXPECT_EQ(result.messages, "") << c.text;
    const size_t last_marker = result.output.rfind("#line ");
    std::string output = result.output.substr(result.output.find('\n', last_marker) + 1);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    EXPECT_EQ(output, c.body) << c.text;
  }
}

// A wrong number of arguments is a warning placed at the closing parenthesis, column 3 for F() and
// column 7 for F(1, 2). An invocation that runs to the end of the input is an error placed at the
// macro's name instead. Repeating #define A 1 word for word gives no message.
TEST(MacroExpansion, DefinitionAndInvocationMessages) {
  const struct {
    const char* text;
    const char* messages;
  } cases[] = {
      {"#define A 1\n#define A 1\n#define A 2\nA\n",
       "t.fx(3, 9): preprocessor error: redefinition of 'A'\n"},
      {"#define F(x) x\nF()\nF(1, 2)\n",
       "t.fx(2, 3): preprocessor warning: not enough arguments for function-like macro invocation 'F'\n"
       "t.fx(3, 7): preprocessor warning: too many arguments for function-like macro invocation 'F'\n"},
      {"#define A ## b\n",
       "t.fx(1, 12): preprocessor error: ## cannot appear at start of macro expansion\n"
       "t.fx(1, 14): preprocessor error: syntax error: unexpected token 'b'\n"},
      {"#define A b ##\n", "t.fx(1, 14): preprocessor error: ## cannot appear at end of macro expansion\n"},
      {"#define S(x) #y\n", "t.fx(1, 15): preprocessor error: # must be followed by parameter name\n"},
      {"#define F(x\n", "t.fx(1, 12): preprocessor error: syntax error: unexpected new line\n"},
      {"#define F(x) x\nF(1\n", "t.fx(2, 1): preprocessor error: unexpected end of file in macro expansion\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(preprocess(c.text).messages, c.messages) << c.text;
  EXPECT_EQ(body("#define A 1\n#define A 2\nA\n"), "#line 3\n1");
  // A #define that fails leaves no macro behind, so F stays plain text.
  EXPECT_EQ(body("#define F(x\nF\n"), "#line 2\nF");
}

TEST(MacroExpansion, BuiltInMacros) {
  EXPECT_EQ(preprocess("__LINE__ __FILE__ __FILE_NAME__ __FILE_STEM__\n", L"dir/a.fx").output,
            "#line 1 \"dir/a.fx\"\n1 \"dir/a.fx\" \"a.fx\" \"a\"\n\n");
  // A backslash separates folders as well, so the name is cut down to a.fx. Inside the quoted
  // strings and the marker each backslash is doubled.
  EXPECT_EQ(preprocess("__FILE__ __FILE_NAME__\n", L"c:\\fx\\a.fx").output,
            "#line 1 \"c:\\\\fx\\\\a.fx\"\n\"c:\\\\fx\\\\a.fx\" \"a.fx\"\n\n");
  // The values are fixed here so that a change in how names are hashed does not go unnoticed.
  EXPECT_EQ(preprocess("__FILE_NAME_HASH__ __FILE_STEM_HASH__\n", L"dir/a.fx").output,
            "#line 1 \"dir/a.fx\"\n2043779528 2248273036\n\n");
  // A #define of a built-in name does not change its expansion.
  EXPECT_EQ(body("#define __LINE__ 7\n__LINE__\n"), "#line 2\n2");
  // Built-in names count as defined although no #define introduced them.
  EXPECT_EQ(body("#if defined(__LINE__) && defined __FILE_STEM_HASH__\ny\n#endif\n"), "#line 2\ny");
}

TEST(MacroExpansion, ParameterLimit) {
  // Builds a macro that adds up all its parameters, and one call of it. For a count of 2 this is
  // "#define M(p0,p1) p0+p1" followed by "M(0,1)", which expands to 0+1.
  const auto definition = [](int count) {
    std::string parameters, body, arguments;
    for (int i = 0; i < count; ++i) {
      const std::string sep = i == 0 ? "" : ",";
      parameters += sep + "p" + std::to_string(i);
      body += (i == 0 ? "" : "+") + std::string("p") + std::to_string(i);
      arguments += sep + std::to_string(i);
    }
    return "#define M(" + parameters + ") " + body + "\nM(" + arguments + ")\n";
  };
  std::string expected = "#line 2\n";
  for (int i = 0; i < 254; ++i) expected += (i == 0 ? "" : "+") + std::to_string(i);
  // 254 parameters is the largest number accepted; one more is an error. The sum also proves that
  // the last parameter still gets its own argument.
  EXPECT_EQ(body(definition(254)), expected);
  EXPECT_EQ(preprocess(definition(254)).messages, "");
  const run_result too_many = preprocess(definition(255));
  EXPECT_FALSE(too_many.ok);
  EXPECT_NE(too_many.messages.find("preprocessor error: too many macro parameters\n"),
            std::string::npos);
}

// The 300 names stand side by side and not inside one another, yet they share one limit because
// they belong to the same outer token F. Of them, 300 - 45 = 255 expand in the argument and the
// other 45 give an error. The text still comes out complete, so the errors are the one sign that
// the limit was met.
TEST(MacroExpansion, RecursionLimitPerTopLevelToken) {
  std::string invocations;
  for (int i = 0; i < 300; ++i) invocations += i == 0 ? "O" : " O";
  const run_result result = preprocess("#define O o\n#define F(x) x\nF(" + invocations + ")\n");
  // The names left as written in the argument are expanded when its text is read again.
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += i == 0 ? "o" : " o";
  EXPECT_EQ(result.output, "#line 1 \"t.fx\"\n#line 3\n" + expected + "\n\n");
  size_t errors = 0;
  for (size_t at = result.messages.find("macro recursion too high"); at != std::string::npos;
       at = result.messages.find("macro recursion too high", at + 1))
    ++errors;
  EXPECT_EQ(errors, 45u);
}

// Each argument is expanded while its invocation is, so nesting must stop at the limit.
TEST(MacroExpansion, DeeplyNestedInvocationsStopAtTheRecursionLimit) {
  // The same 300 nested calls are read from plain text, from an #if condition and from an #include
  // name, since the limit has to hold for directives too.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"calls", "#define F(x) x\n" + repeated("F(", 300) + "1" + repeated(")", 300) + "\n"},
      {"calls in #if", "#define F(x) x\n#if " + repeated("F(", 300) + "1" + repeated(")", 300) + "\n#endif\n"},
      {"calls in #include", "#define F(x) x\n#include " + repeated("F(", 300) + "\"a\"" + repeated(")", 300) + "\n"},
  };
  for (const auto& c : cases) {
    const run_result result = preprocess(c.text);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.messages.find("preprocessor error: macro recursion too high\n"), std::string::npos) << c.name;
  }
}

TEST(MacroExpansion, ArgumentEndIsNotAByteOfTheText) {
  // Bytes the lexer does not know, the old end mark among them, stay inside the argument.
  EXPECT_EQ(body("#define F(x) [x]\n#define A 1\nF(A ` A \xFD A)\nA\n"),
            "#line 3\n[1 ` 1 \xFD 1]\n1");
  // G hands its argument on to F, so these bytes pass through two invocations, and the second call
  // follows the first without a blank.
  EXPECT_EQ(body("#define F(x) <x>\n#define G(x) F(x)\nG(`)G(\xFD)\n"), "#line 3\n<`><\xFD>");
}

}  // namespace
}  // namespace fxlang
