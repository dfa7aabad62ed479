// Messages of whole effect texts taken through the preprocessor and then the parser, as the
// effect runtime compiles them: the positions are those of the source, indentation included.

#include <gtest/gtest.h>

#include <string>

#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "recording_codegen.hpp"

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

}  // namespace
}  // namespace fxlang
