// Messages of whole effect texts taken through the preprocessor and then the parser, as the
// effect runtime compiles them: the positions are those of the source, indentation included.

#include <gtest/gtest.h>

#include <string>

#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "platform/wide_text.hpp"
#include "recording_codegen.hpp"
#include "support/unescaped.hpp"

namespace fxlang {
namespace {

std::string compile_messages(const std::string& source) {
  fx_preprocessor preprocessor;
  preprocessor.process_text(source, L"BlueTint.fx");
  fx_parser parser;
  fxlang_test::recording_codegen generator;
  parser.parse_effect(preprocessor.output, &generator);
  return preprocessor.messages + parser.messages;
}

const struct {
  const char* source;
  const char* messages;
} compile_cases[] = {
    // a local declaration without its ';' before an indented statement
    {"float4 tint(float4 c)\n"
     "{\n"
     "    float3 blue = float3(0.8, 0.9, 1.0)\n"
     "    c.rgb *= blue;\n"
     "    return c;\n"
     "}\n",
     "BlueTint.fx(4, 5): error X3000: syntax error: unexpected 'identifier', expected ';' or ','\n"},
    // a global declaration without its ';'
    {"static const float strength = 0.5\n"
     "    static const float other = 1.0;\n",
     "BlueTint.fx(2, 5): error X3000: syntax error: unexpected 'static', expected ';' or ','\n"},
    // a struct without its ';', inside a namespace
    {"namespace look\n"
     "{\n"
     "    struct tint_values { float3 color; }\n"
     "    static const float strength = 0.5;\n"
     "}\n",
     "BlueTint.fx(4, 5): error X3000: syntax error: unexpected 'static', expected ';'\n"},
    // a statement without its ';' in a function body
    {"float4 tint(float4 c)\n"
     "{\n"
     "    c.rgb *= 0.9\n"
     "    return c;\n"
     "}\n",
     "BlueTint.fx(4, 5): error X3000: syntax error: unexpected 'return', expected ';'\n"},
    // ... and before an indented closing brace
    {"float4 tint(float4 c)\n"
     "{\n"
     "    if (c.a > 0.5)\n"
     "    {\n"
     "        c.rgb = 1.0\n"
     "    }\n"
     "    return c;\n"
     "}\n",
     "BlueTint.fx(6, 5): error X3000: syntax error: unexpected '}', expected ';'\n"},
    // a line that starts with a macro keeps the macro's column
    {"#define BLUE float3(0.8, 0.9, 1.0)\n"
     "float4 tint(float4 c)\n"
     "{\n"
     "    c.rgb *= BLUE\n"
     "      BLUE;\n"
     "    return c;\n"
     "}\n",
     "BlueTint.fx(5, 7): error X3000: syntax error: unexpected 'float3', expected ';'\n"},
    // a name further along an indented line
    {"float4 tint(float4 c)\n"
     "{\n"
     "    c.rgb *= missing;\n"
     "    return c;\n"
     "}\n",
     "BlueTint.fx(3, 14): error X3004: undeclared identifier 'missing'\n"},
    // a tab counts one column, as every other byte
    {"float4 tint(float4 c)\n"
     "{\n"
     "\t\tc.rgb = c.rgb + missing;\n"
     "\treturn c;\n"
     "}\n",
     "BlueTint.fx(3, 19): error X3004: undeclared identifier 'missing'\n"},
};

TEST(compile_messages, name_the_source_column_and_every_expected_token) {
  for (const auto& c : compile_cases) EXPECT_EQ(compile_messages(c.source), c.messages) << c.source;
}

// A file's name reaches the parser inside the preprocessor's line markers: whatever it holds, a
// line break or a quote too, the text still compiles, its messages name the file as it is,
// escaped so that each message stays one line, and __FILE__ gives the name itself.
TEST(compile_messages, name_a_file_whatever_its_name_holds) {
  const std::wstring names[] = {
      L"a\nb.fx", L"a\r\nb.fx", L"say \"hi\".fx", L"back\\slash.fx", L"back\\n.fx", L"ends\\",
      L"it's #1 $HOME.fx", L"\u202Etxt.fx", L"tab\tand\x7F.fx", L"\\\"\n#line 9 \"x.fx", L"octal\x01" L"7.fx",
  };
  for (const std::wstring& name : names) {
    const std::string shown = platform::Utf8FromWide(name);
    fx_preprocessor preprocessor;
    ASSERT_TRUE(preprocessor.process_text("static const float a = 1.0;\nstatic const float b = ;\n", name)) << shown;
    fx_parser parser;
    fxlang_test::recording_codegen generator;
    EXPECT_FALSE(parser.parse_effect(preprocessor.output, &generator)) << shown;
    // One line, which begins with the name escaped, so that it reads back as it is.
    const std::string& message = parser.messages;
    const size_t place = message.find("(2, 24): error X3000: ");
    ASSERT_NE(place, std::string::npos) << shown << "\n" << message;
    EXPECT_EQ(testing_support::Unescaped(std::string_view(message).substr(0, place)), shown) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;

    fx_preprocessor good;
    ASSERT_TRUE(good.process_text("static const float a = 1.0;\nuniform float u < ui_label = __FILE__; > = a;\n", name))
        << shown;
    fx_parser clean;
    fxlang_test::recording_codegen recorded;
    EXPECT_TRUE(clean.parse_effect(good.output, &recorded)) << shown << "\n" << clean.messages;
    // __FILE__ is a string of the name as it is.
    ASSERT_EQ(recorded.module.uniforms.size(), 1u) << shown;
    ASSERT_EQ(recorded.module.uniforms[0].annotations.size(), 1u) << shown;
    EXPECT_EQ(recorded.module.uniforms[0].annotations[0].value.text, shown);
  }
}

}  // namespace
}  // namespace fxlang
