/*
 * Checks how declarations in effect source are parsed: types, functions, structs, variables,
 * textures, samplers, storages, uniforms and annotations. The first half is a table of short
 * texts, each run through effect_parse by a single parameterised test that compares the first
 * message and the overall result. The second half looks at successful parses in detail, reading
 * the module, structs, functions and recorded calls that the parser left in the generator. A few
 * tests drive fx_parser directly, either to read a lone type or to use a generator that keeps
 * extra records.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/named_values.hpp"
#include "effect_parse.hpp"

namespace fxlang {
namespace {

using fxlang_test::effect_parse;

// Without a line break find gives npos and substr returns the whole text, so an empty log stays an
// empty string and matches a case that expects no message.
std::string first_line(const std::string& messages) { return messages.substr(0, messages.find('\n')); }

// The result and the message are separate expectations, since a text can succeed with a warning,
// and an unrecognized property is even worded as an error while the parse still succeeds.
struct declaration_case {
  const char* text;
  bool ok;
  const char* first_message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// declaration_case. A failing case is then shown by its source text instead of its raw bytes.
void PrintTo(const declaration_case& c, std::ostream* out) { *out << c.text; }

class parser_declaration_messages : public ::testing::TestWithParam<declaration_case> {};

// Later messages are not compared, so a case may cause follow-up errors; the full log is printed
// when the first line differs.
TEST_P(parser_declaration_messages, first_message_and_result) {
  effect_parse effect(GetParam().text);
  EXPECT_EQ(first_line(effect.messages()), GetParam().first_message) << effect.messages();
  EXPECT_EQ(effect.ok, GetParam().ok);
  // Bindings are assigned exactly when the parse succeeds, so a rejected effect must not get that
  // far and one with mere warnings must.
  EXPECT_EQ(effect.called("assign_bindings"), GetParam().ok);
}

// Each column points at the token at fault: in "static vector<float, 5> v;" the 5 is the 22nd
// character. A dimension has to be a signed literal, so 4u is refused although its value fits, and
// since both literal kinds print alike the message names the same kind twice. Element types are
// limited too: float4x4 would need sixteen components where four fit. Repeating a qualifier only
// warns, at the second occurrence, while "in out" is a legal pair and gives no message.
INSTANTIATE_TEST_SUITE_P(
    type_names, parser_declaration_messages,
    ::testing::Values(
        declaration_case{"static vector<float, 5> v;", false,
                         "(1, 22): error X3052: vector dimension must be between 1 and 4"},
        declaration_case{"static vector<float, 4u> v;", false,
                         "(1, 22): error X3000: syntax error: unexpected 'integral literal', expected 'integral literal'"},
        declaration_case{"static vector<float2, 2> v;", false,
                         "(1, 15): error X3122: vector element type must be a scalar type"},
        declaration_case{"static matrix<float2, 2, 2> v;", false,
                         "(1, 15): error X3123: matrix element type must be a scalar type"},
        declaration_case{"static matrix<float, 4, 0> m;", false,
                         "(1, 25): error X3053: matrix dimensions must be between 1 and 4"},
        declaration_case{"static vector<> v;", false,
                         "(1, 15): error X3000: syntax error: unexpected '>', expected vector element type"},
        declaration_case{"sampler2D<float4x4> s;", false,
                         "(1, 11): error X3521: sampler element type must fit in four 32-bit quantities"},
        declaration_case{"struct S { float a; }; storage2D<S> s;", false,
                         "(1, 34): error X3521: storage element type must fit in four 32-bit quantities"},
        declaration_case{"sampler2D<sampler2D> s;", false,
                         "(1, 11): error X3124: object element type cannot be an object type"},
        declaration_case{"storage2D<> s;", false,
                         "(1, 11): error X3000: syntax error: unexpected '>', expected storage element type"},
        declaration_case{"static matrix<> m;", false,
                         "(1, 15): error X3000: syntax error: unexpected '>', expected matrix element type"},
        declaration_case{"sampler2D<> s;", false,
                         "(1, 11): error X3000: syntax error: unexpected '>', expected sampler element type"},
        declaration_case{"static noperspective int x;", false,
                         "(1, 22): error X4576: signature specifies invalid interpolation mode for integer component type"},
        declaration_case{"void f(in in float x) {}", true, "(1, 11): warning X3048: duplicate usages specified"},
        declaration_case{"void f(in out float x) {}", true, ""},
        declaration_case{"static const static float k = 1;", true, "(1, 14): warning X3048: duplicate usages specified"},
        declaration_case{"void f(nointerpolation int x : I) {}", true, ""}));

// Errors about a parameter are placed at its name, so the missing default in "float a = 1, float
// b" is reported at b, column 27. "(void)" is no way to write an empty list, because a name is
// expected after the type. A function with an empty body is accepted even if it returns float.
// Recursion is judged by the chosen overload: in the last case f(int(x)) at column 56 calls the
// earlier int version and is allowed, and only f(x) at column 68 resolves to the function being
// defined.
INSTANTIATE_TEST_SUITE_P(
    functions, parser_declaration_messages,
    ::testing::Values(
        declaration_case{"static float f() { return 0; }", false,
                         "(1, 14): error X3047: 'f': function return type cannot have any qualifiers"},
        declaration_case{"void f(void) {}", false,
                         "(1, 12): error X3000: syntax error: unexpected ')', expected 'identifier'"},
        declaration_case{"void f(float x, ) {}", false,
                         "(1, 17): error X3000: syntax error: unexpected ')', expected parameter type"},
        declaration_case{"void f(void x) {}", false, "(1, 13): error X3038: 'x': function parameters cannot be void"},
        declaration_case{"void f(extern float x) {}", false,
                         "(1, 21): error X3006: 'x': function parameters cannot be declared 'extern'"},
        declaration_case{"void f(static float x) {}", false,
                         "(1, 21): error X3007: 'x': function parameters cannot be declared 'static'"},
        declaration_case{"void f(uniform float x) {}", false,
                         "(1, 22): error X3047: 'x': function parameters cannot be declared 'uniform', consider "
                         "placing in global scope instead"},
        declaration_case{"void f(groupshared float x) {}", false,
                         "(1, 26): error X3010: 'x': function parameters cannot be declared 'groupshared'"},
        declaration_case{"void f(const out float x) {}", false,
                         "(1, 24): error X3046: 'x': output parameters cannot be declared 'const'"},
        declaration_case{"void f(float x[]) {}", false,
                         "(1, 14): error X3072: 'x': array dimensions of function parameters must be explicit"},
        declaration_case{"void f(float a = 1, float b) {}", false,
                         "(1, 27): error X3044: 'f': missing default value for parameter 'b'"},
        declaration_case{"static float g; void f(float a = g) {}", false,
                         "(1, 34): error X3011: 'a': value must be a literal expression"},
        declaration_case{"void f(float x, float x) {}", false, "(1, 23): error X3003: redefinition of 'x'"},
        declaration_case{"void f(float x float y) {}", false,
                         "(1, 16): error X3000: syntax error: unexpected 'float', expected ')' or ','"},
        declaration_case{"float f();", false, "(1, 7): error X3510: 'f': function is missing an implementation"},
        declaration_case{"void f() : COLOR {}", false, "(1, 12): error X3076: 'f': void function cannot have a semantic"},
        declaration_case{"void f(int i : TEXCOORD1) {}", true,
                         "(1, 12): warning X4568: 'i': integer parameters have the 'nointerpolation' qualifier by "
                         "default"},
        declaration_case{"float f() { }", true, ""},
        // Shader stages have no call stack.
        declaration_case{"float f(float x) { return x > 1 ? x * f(x - 1) : 1; }", false,
                         "(1, 39): error X3500: 'f': recursive function calls are not allowed"},
        declaration_case{"float f(int x) { return x; } float f(float x) { return f(int(x)) + f(x); }", false,
                         "(1, 68): error X3500: 'f': recursive function calls are not allowed"}));

// An empty struct is only a warning, placed at the struct keyword, and a redefinition is reported
// at that keyword as well, here column 24. Errors about a member are placed at its name.
// Qualifiers that make sense for variables, such as static, uniform or groupshared, are refused
// inside a struct, and so are members of struct type. An integer member with a semantic is
// accepted, with a warning that it gets nointerpolation.
INSTANTIATE_TEST_SUITE_P(
    structs, parser_declaration_messages,
    ::testing::Values(
        declaration_case{"struct S { };", true, "(1, 1): warning X5001: struct has no members"},
        declaration_case{"struct S { float a; }; struct S { float b; };", false, "(1, 24): error X3003: redefinition of 'S'"},
        declaration_case{"struct T { float a; }; struct S { T t; };", false,
                         "(1, 37): error X3090: 't': nested struct members are not supported"},
        declaration_case{"struct S { in float a; };", false,
                         "(1, 21): error X3055: 'a': struct members cannot be declared 'in' or 'out'"},
        declaration_case{"struct S { const float a; };", false,
                         "(1, 24): error X3035: 'a': struct members cannot be declared 'const'"},
        declaration_case{"struct S { void a; };", false, "(1, 17): error X3038: 'a': struct members cannot be void"},
        declaration_case{"struct S { extern float a; };", false,
                         "(1, 25): error X3006: 'a': struct members cannot be declared 'extern'"},
        declaration_case{"struct S { static float a; };", false,
                         "(1, 25): error X3007: 'a': struct members cannot be declared 'static'"},
        declaration_case{"struct S { uniform float a; };", false,
                         "(1, 26): error X3047: 'a': struct members cannot be declared 'uniform'"},
        declaration_case{"struct S { groupshared float a; };", false,
                         "(1, 30): error X3010: 'a': struct members cannot be declared 'groupshared'"},
        declaration_case{"struct S { float a[]; };", false,
                         "(1, 18): error X3072: 'a': array dimensions of struct members must be explicit"},
        declaration_case{"struct S { float a b; };", false,
                         "(1, 20): error X3000: syntax error: unexpected 'identifier', expected ';' or ','"},
        declaration_case{"struct S { 5 };", false,
                         "(1, 12): error X3000: syntax error: unexpected 'integral literal', expected struct member type"},
        declaration_case{"struct S { uint u : BLENDINDICES; };", true,
                         "(1, 17): warning X4568: 'u': integer fields have the 'nointerpolation' qualifier by default"}));

// A global without static counts as uniform, which is why "volatile float x;" passes with a
// warning but "static volatile" fails. Complaints about a qualifier are placed at the variable
// name, those about an unsuitable initial value at the value: column 23 for float2(1, 2).
// Narrowing float4 to float2 is an implicit truncation with a warning, whereas widening float2 to
// float4 is an error. Array lengths must agree, so three values do not fit float[2]. Textures and
// other variables share one set of names, hence the redefinition in the last case.
INSTANTIATE_TEST_SUITE_P(
    variables, parser_declaration_messages,
    ::testing::Values(
        declaration_case{"void x;", false, "(1, 6): error X3038: 'x': variables cannot be void"},
        declaration_case{"in float x;", false, "(1, 10): error X3055: 'x': variables cannot be declared 'in' or 'out'"},
        declaration_case{"static uniform float x;", false,
                         "(1, 22): error X3007: 'x': uniform global variables cannot be declared 'static'"},
        declaration_case{"static volatile float x;", false,
                         "(1, 23): error X3008: 'x': global variables cannot be declared 'volatile'"},
        declaration_case{"volatile float x;", true,
                         "(1, 16): warning X5000: 'x': global variables are considered 'uniform' by default"},
        declaration_case{"uniform const float x = 1;", false,
                         "(1, 21): error X3035: 'x': variables which are 'uniform' cannot be declared 'const'"},
        declaration_case{"void f() { extern float x; }", false,
                         "(1, 25): error X3006: 'x': local variables cannot be declared 'extern'"},
        declaration_case{"void f() { uniform float x; }", false,
                         "(1, 26): error X3047: 'x': local variables cannot be declared 'uniform'"},
        declaration_case{"void f() { groupshared float x; }", false,
                         "(1, 30): error X3010: 'x': local variables cannot be declared 'groupshared'"},
        declaration_case{"void f() { texture2D t; }", false,
                         "(1, 22): error X3038: 't': local variables cannot be texture, sampler or storage objects"},
        declaration_case{"void f() { float x : COLOR; }", false,
                         "(1, 22): error X3043: 'x': local variables cannot have semantics"},
        declaration_case{"groupshared float x = 1;", false,
                         "(1, 23): error X3009: 'x': variables declared 'groupshared' cannot have an initializer"},
        declaration_case{"static float y; static float x = y;", false,
                         "(1, 34): error X3011: 'x': initial value must be a literal expression"},
        declaration_case{"void f() { float4 v = float2(1, 2); }", false,
                         "(1, 23): error X3017: 'v': initial value (float2) does not match variable type (float4)"},
        declaration_case{"void f() { float v[2] = {1, 2, 3}; }", false,
                         "(1, 25): error X3017: 'v': initial value (float[3]) does not match variable type (float[2])"},
        declaration_case{"void f() { float2 v = float4(1, 2, 3, 4); }", true,
                         "(1, 23): warning X3206: implicit truncation of vector type"},
        declaration_case{"void f() { const float x; }", false, "(1, 24): error X3012: 'x': missing initial value"},
        declaration_case{"static float a[];", false, "(1, 14): error X3074: 'a': implicit array missing initial value"},
        declaration_case{"static float x; static float x;", false, "(1, 30): error X3003: redefinition of 'x'"},
        declaration_case{"texture2D x; uniform float x;", false, "(1, 28): error X3003: redefinition of 'x'"}));

// A sampler or storage needs a texture of its own dimension and a matching element type. An empty
// block matters: "texture2D t { };" has the RGBA8 format by default and so rejects int4, while a
// texture declared without a block has no format yet. A named value such as RGBA8 does not pass as
// a texture. An unknown property is reported as an error without failing the parse. For -5 the
// column is that of the digit, 24, not of the minus sign. For const textures the message depends
// on static, since without it the uniform rule answers first.
INSTANTIATE_TEST_SUITE_P(
    objects, parser_declaration_messages,
    ::testing::Values(
        declaration_case{"sampler2D s;", false, "(1, 11): error X3012: 's': missing 'Texture' property"},
        declaration_case{"texture3D t; sampler2D s { Texture = t; };", false,
                         "(1, 24): error X3521: 's': type mismatch between texture and sampler type"},
        declaration_case{"texture3D t; storage2D s { Texture = t; };", false,
                         "(1, 24): error X3521: 's': type mismatch between texture and storage type"},
        declaration_case{"texture2D t { Format = RGBA16F; }; sampler2D s { Texture = t; SRGBTexture = true; };", false,
                         "(1, 46): error X4582: 's': texture does not support sRGB sampling (only textures with RGBA8 "
                         "format do)"},
        declaration_case{"texture2D t { }; sampler2D<int4> s { Texture = t; };", false,
                         "(1, 34): error X4582: 's': type mismatch between texture format and sampler element type"},
        declaration_case{"texture2D t { Format = R32F; }; storage2D<int> s { Texture = t; };", false,
                         "(1, 48): error X4582: 's': type mismatch between texture format and storage element type"},
        declaration_case{"static float x; sampler2D s { Texture = x; };", false,
                         "(1, 41): error X3020: type mismatch, expected texture name"},
        declaration_case{"sampler2D s { Texture = RGBA8; };", false,
                         "(1, 25): error X3020: type mismatch, expected texture name"},
        declaration_case{"static float x; texture2D t; sampler2D s { Texture = t; AddressU = x; };", false,
                         "(1, 68): error X3538: value must be a literal scalar expression"},
        declaration_case{"texture2D t { Width = -5; };", true,
                         "(1, 24): warning X3571: negative value specified for property 'Width'"},
        declaration_case{"texture2D t { Colour = 1; Depth = 2; }; sampler2D s { Texture = t; Width = 1; };", true,
                         "(1, 15): error X3004: unrecognized property 'Colour'"},
        declaration_case{"static const texture2D t { };", false,
                         "(1, 24): error X3035: 't': this variable type cannot be declared 'const'"},
        declaration_case{"const texture2D t;", false,
                         "(1, 17): error X3035: 't': variables which are 'uniform' cannot be declared 'const'"}));

// Both ends of the range are covered: 65536 passes and 65537 does not. A bool literal converts to
// a number, so false is a dimension of 0 and out of range while true makes an array of one. A
// floating-point or vector value is refused as a dimension even if it is a literal. Constants are
// folded first, so with n = 3 the dimension n * 2 is 6. Annotation values follow a similar rule: a
// = 1 is fine, but b = v names a static variable that is not constant and is reported at v, column
// 46.
INSTANTIATE_TEST_SUITE_P(
    annotations_and_arrays, parser_declaration_messages,
    ::testing::Values(
        declaration_case{"static float a[0];", false, "(1, 16): error X3059: array dimension must be between 1 and 65536"},
        declaration_case{"static float a[65537];", false,
                         "(1, 16): error X3059: array dimension must be between 1 and 65536"},
        declaration_case{"static float a[false];", false,
                         "(1, 16): error X3059: array dimension must be between 1 and 65536"},
        declaration_case{"static float a[2.0];", false,
                         "(1, 16): error X3058: array dimensions must be literal scalar expressions"},
        declaration_case{"static float a[int2(1, 2)];", false,
                         "(1, 16): error X3058: array dimensions must be literal scalar expressions"},
        declaration_case{"static float a[2][3];", false, "(1, 18): error X3119: arrays cannot be multi-dimensional"},
        declaration_case{"static float a[]; ", false, "(1, 14): error X3074: 'a': implicit array missing initial value"},
        declaration_case{"static const int n = 3; static float a[n * 2], b[4u], c[true], d[65536];", true, ""},
        declaration_case{"uniform float x < float ui_min = 0.0; >;", true,
                         "(1, 19): warning X4717: type prefixes for annotations are deprecated and ignored"},
        declaration_case{"static float v; uniform float x < a = 1; b = v; c = 2; >;", false,
                         "(1, 46): error X3011: value must be a literal expression"},
        declaration_case{"uniform float x < a = 1 b = 2; >;", false,
                         "(1, 25): error X3000: syntax error: unexpected 'identifier', expected ';'"}));

// Semantics come out in upper case whatever the source used. The integer parameter and member with
// a semantic cause warnings here, which leave the result successful.
TEST(parser_declarations, parameter_and_member_semantics_are_normalised) {
  effect_parse effect(
      "struct V { float4 p : sv_position; float2 uv : texcoord; int i : blendindices2, j; };\n"
      "float4 f(float2 uv : texcoord, int i : TEXCOORD1, int v : SV_VERTEXID, float4 c : sv_target0,\n"
      "         float4 d : SV_TARGET10) : sv_target0 { return 0; }");
  ASSERT_TRUE(effect.ok) << effect.messages();
  const fx_function& f = *effect.generator.functions[0];
  EXPECT_EQ(f.unique_name, "F__f");
  // The return value keeps the index 0 that the parameter c, written with the same semantic,
  // loses.
  EXPECT_EQ(f.return_semantic, "SV_TARGET0");
  // A missing index is filled in for texcoord, giving TEXCOORD0, but not for SV_VERTEXID. Dropping
  // the 0 of SV_TARGET0 must not touch SV_TARGET10, which also ends in 0.
  const char* semantics[] = {"TEXCOORD0", "TEXCOORD1", "SV_VERTEXID", "SV_TARGET", "SV_TARGET10"};
  ASSERT_EQ(f.parameter_list.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(f.parameter_list[i].semantic, semantics[i]);
  // Neither qualifier is written in the source: a parameter without a direction becomes in, and an
  // integer with an ordinary semantic becomes nointerpolation.
  EXPECT_TRUE(f.parameter_list[1].type.has_qualifiers(fx_type::q_nointerpolation | fx_type::q_in));
  // Also an int with a semantic, but a system value is exempt from that default.
  EXPECT_FALSE(f.parameter_list[2].type.has_qualifiers(fx_type::q_nointerpolation));

  const fx_struct& v = effect.generator.structs[0];
  EXPECT_EQ(v.unique_name, "S__V");
  ASSERT_EQ(v.members.size(), 4u);
  EXPECT_EQ(v.members[0].semantic, "SV_POSITION");
  EXPECT_EQ(v.members[1].semantic, "TEXCOORD0");
  EXPECT_EQ(v.members[2].semantic, "BLENDINDICES2");
  // A later declarator of the same declaration gets neither the semantic nor the
  // interpolation qualifier of the one before.
  EXPECT_EQ(v.members[3].semantic, "");
  EXPECT_FALSE(v.members[3].type.has_qualifiers(fx_type::q_nointerpolation));
}

// The line and column of the struct keyword, here 2 and 3 after a line break and two blanks, form
// the name, so unnamed structs at different places in a text stay distinct.
TEST(parser_declarations, anonymous_structs_are_named_by_their_position) {
  effect_parse effect("\n  struct { float a; };");
  ASSERT_TRUE(effect.ok) << effect.messages();
  EXPECT_EQ(effect.generator.structs[0].name, "_anonymous_struct_2_3");
  EXPECT_EQ(effect.generator.structs[0].unique_name, "S___anonymous_struct_2_3");
}

// The error in the parameter list does not end the function: its body is still read, so the user
// sees the mistakes there in the same run.
TEST(parser_declarations, a_bad_parameter_still_compiles_the_body) {
  effect_parse effect("void f(float x, ) { undeclared = 1; }");
  EXPECT_FALSE(effect.ok);
  EXPECT_NE(effect.messages().find("undeclared identifier 'undeclared'"), std::string::npos) << effect.messages();
  // The function must be closed in the generator even after errors, or the next declaration would
  // find current_function still set.
  EXPECT_TRUE(effect.called("end_function"));
  EXPECT_EQ(effect.generator.current_function, nullptr);
}

// Expected base type and shape for one type name. Textures and strings have 0 rows and columns;
// for samplers and storages the rows are the components of the element type.
struct type_case {
  const char* text;
  uint32_t base, rows, cols;
};

// Bare vector and matrix mean float with four components per dimension. Sampler and storage bases
// exist for float, int and uint, so other element types are mapped: min16int2 gives an int sampler
// with two rows, bool2 a float one. Without an element type the result is float with four rows,
// and plain storage means the two-dimensional kind.
TEST(parser_declarations, type_names) {
  const type_case cases[] = {
      {"vector", fx_type::t_float, 4, 1},
      {"matrix", fx_type::t_float, 4, 4},
      {"vector<int, 3>", fx_type::t_int, 3, 1},
      {"matrix<float, 4, 1>", fx_type::t_float, 4, 1},
      {"min16uint2x4", fx_type::t_min16uint, 2, 4},
      {"float3x2", fx_type::t_float, 3, 2},
      {"bool4", fx_type::t_bool, 4, 1},
      {"dword3x1", fx_type::t_uint, 3, 1},
      {"sampler2D", fx_type::t_sampler2d_float, 4, 1},
      {"sampler2D<uint>", fx_type::t_sampler2d_uint, 1, 1},
      {"sampler1D<min16int2>", fx_type::t_sampler1d_int, 2, 1},
      {"sampler2D<bool2>", fx_type::t_sampler2d_float, 2, 1},
      {"storage3D<min16int4>", fx_type::t_storage3d_int, 4, 1},
      {"storage", fx_type::t_storage2d_float, 4, 1},
      {"texture3D", fx_type::t_texture3d, 0, 0},
      {"string", fx_type::t_string, 0, 0},
  };
  for (const type_case& c : cases) {
    fx_parser parser;
    // The trailing word shows where reading stops: a type must take its whole argument list and
    // nothing behind it.
    parser.lexer = std::make_unique<fx_lexer>(std::string(c.text) + " next", source_position{});
    parser.advance();
    fx_type type;
    ASSERT_TRUE(parser.read_type_class(type)) << c.text;
    EXPECT_EQ(type.base, c.base) << c.text;
    EXPECT_EQ(type.rows, c.rows) << c.text;
    EXPECT_EQ(type.cols, c.cols) << c.text;
    EXPECT_EQ(parser.next.literal_text, "next") << c.text;
    EXPECT_EQ(parser.messages, "") << c.text;
  }
}

// First checks that a leading "::" reaches the global scope from inside a namespace, then that a
// name which is no type leaves the token stream as it was.
TEST(parser_declarations, names_that_are_not_structs_are_given_back) {
  effect_parse effect("static float x; struct S { float a; }; namespace n { struct S { int b; }; static ::S y; }");
  ASSERT_TRUE(effect.ok) << effect.messages();
  // Both structs are called S, and y sits next to n::S. Only the leading "::" picks the global
  // one, which was declared first and so is structs[0].
  EXPECT_EQ(effect.parser.lookup("n::y").type.definition, effect.generator.structs[0].id);

  // Reuses the parser with its symbols still declared and replaces only the lexer, so x is known
  // here, but as a variable.
  fx_parser& parser = effect.parser;
  parser.lexer = std::make_unique<fx_lexer>("x <", source_position{});
  parser.advance();
  fx_type type;
  EXPECT_FALSE(parser.read_type_class(type));
  // A caller can go on to read x as an expression. Advancing afterwards must yield the '<', which
  // shows that the text behind the name was rewound as well.
  EXPECT_EQ(parser.next.literal_text, "x");
  parser.advance();
  EXPECT_EQ(parser.next.kind, token_kind::less);
}

// Covers the three ways to declare a texture, namely bare, with a semantic and with a property
// block, and what happens to sizes that are out of range.
TEST(parser_declarations, textures_with_defaults_properties_and_semantics) {
  effect_parse effect(
      "texture2D a;\n"
      "texture2D b < string ui_name = \"B\"; > { Width = 0; Height = 7; MipLevels = 70000; Format = rgba16f; };\n"
      "texture3D c { Depth = 70000; Width = 640; };\n"
      "texture2D d : color;\n"
      "texture1D e { Format = 28; };");
  ASSERT_TRUE(effect.ok) << effect.messages();
  const std::vector<fx_texture>& textures = effect.module().textures;
  ASSERT_EQ(textures.size(), 5u);
  const fx_texture& a = textures[0];
  EXPECT_EQ(a.unique_name, "Va");
  // Format 0 means that none was chosen, which is what a texture without a block keeps; sizes and
  // mip levels start at 1.
  EXPECT_EQ(a.format, 0);
  EXPECT_EQ(a.width, 1u);
  EXPECT_EQ(a.height, 1u);
  EXPECT_EQ(a.mip_levels, 1);
  EXPECT_EQ(a.dimensions, 2);
  EXPECT_EQ(a.reserved, -1);
  const fx_texture& b = textures[1];
  // A width of 0 is raised to 1.
  EXPECT_EQ(b.width, 1u);
  EXPECT_EQ(b.height, 7u);
  // 70000 does not fit in 16 bits. It falls back to 1 rather than wrapping to 70000 - 65536 =
  // 4464, and the depth of the next texture behaves the same way.
  EXPECT_EQ(b.mip_levels, 1);
  EXPECT_EQ(b.format, 10);
  ASSERT_EQ(b.annotations.size(), 1u);
  EXPECT_EQ(b.annotations[0].name, "ui_name");
  EXPECT_EQ(b.annotations[0].value.text, "B");
  EXPECT_EQ(b.annotations[0].type.base, fx_type::t_string);
  EXPECT_EQ(textures[2].dimensions, 3);
  EXPECT_EQ(textures[2].depth, 1);
  EXPECT_EQ(textures[2].width, 640u);
  // The block names no format, so the default of a texture with a block applies, the value that
  // RGBA8 stands for.
  EXPECT_EQ(textures[2].format, 28);
  // Upper case as for parameters, but without an added index.
  EXPECT_EQ(textures[3].semantic, "COLOR");
  EXPECT_EQ(textures[3].format, 0);
  EXPECT_EQ(textures[4].dimensions, 1);
  // Given as a plain number in the source instead of by name.
  EXPECT_EQ(textures[4].format, 28);
}

// Keeps the texture record that the generator receives with a sampler or storage.
class texture_capture : public fxlang_test::recording_codegen {
 public:
  // Copies the record before the base class runs, so the list holds what the parser passed in. The
  // base call is still needed to add the sampler to the module and to return its id.
  uint32_t declare_sampler(const source_position& position, const fx_texture& texture, fx_sampler& info) override {
    received.push_back(texture);
    return recording_codegen::declare_sampler(position, texture, info);
  }
  uint32_t declare_storage(const source_position& position, const fx_texture& texture, fx_storage& info) override {
    received.push_back(texture);
    return recording_codegen::declare_storage(position, texture, info);
  }
  // Samplers and storages share this list in declaration order, so its indices differ from those
  // in module.samplers once a storage has been declared.
  std::vector<fx_texture> received;
};

// The three integral samplers over plain show that one texture without a format can be read
// through different element types, because none of these uses settles its format for the next.
TEST(parser_declarations, samplers_and_storages_read_their_texture) {
  fx_parser parser;
  texture_capture generator;
  ASSERT_TRUE(parser.parse_effect(
      "texture2D t { MipLevels = 4; };\n"
      "sampler2D s < order = 2; > { Texture = t; MinFilter = ANISOTROPIC; MinFilter = point; AddressU = mirror;\n"
      "  AddressV = 4; MipLODBias = 0.5; MaxLOD = 3; MaxMipLevel = 1; SRGBReadEnable = true; };\n"
      "texture2D plain;\n"
      "sampler2D<int> i { Texture = plain; };\n"
      "storage2D<float4> w { Texture = t; MipLevel = 9; };\n"
      "sampler2D<int> p { Texture = plain; };\n"
      "sampler2D<uint4> q { Texture = plain; };\n"
      "sampler2D<float> r { Texture = plain; MagFilter = 0x41; };",
      &generator))
      << parser.messages;
  const fx_module& module = generator.module;
  ASSERT_EQ(module.samplers.size(), 5u);
  const fx_sampler& s = module.samplers[0];
  // The first MinFilter gives 0x55. The second resets only the minification part, 0x10, and leaves
  // 0x45, so the order of the two properties matters.
  EXPECT_EQ(s.filter, 0x45);  // anisotropy stays once set
  EXPECT_EQ(s.address_u, 2);
  EXPECT_EQ(s.address_v, 4);
  // AddressW is not set in the source, so this is the default, the same value as CLAMP.
  EXPECT_EQ(s.address_w, 3);
  // The 0.5 of the source is cut to 0 on the way.
  EXPECT_EQ(s.lod_bias, 0.0f);  // property values go through int
  EXPECT_EQ(s.max_lod, 3.0f);
  // MaxMipLevel names the most detailed level that may be used, so it ends up as the lower bound
  // of the level of detail.
  EXPECT_EQ(s.min_lod, 1.0f);
  EXPECT_EQ(s.srgb, 1);
  EXPECT_EQ(s.texture, "Vt");
  EXPECT_EQ(s.annotations.size(), 1u);
  EXPECT_EQ(module.samplers[1].filter, 0);  // integral samplers with a block start unfiltered
  // A filter given as a number keeps its anisotropy bit too: 0x41 contains 0x40, and the result
  // equals the value of ANISOTROPIC.
  EXPECT_EQ(module.samplers[4].filter, 0x55);

  ASSERT_EQ(module.storages.size(), 1u);
  // The texture has four levels, 0 to 3, so the requested level 9 is limited to the last one.
  EXPECT_EQ(module.storages[0].mip_level, 3);
  EXPECT_EQ(module.storages[0].texture, "Vt");
  // Declaring the storage w marks its texture t in the module; plain is only sampled and stays
  // unmarked.
  EXPECT_EQ(module.textures[0].used_as_storage, 1);
  EXPECT_EQ(module.textures[1].used_as_storage, 0);

  // Integral objects over a texture without a format read it as 32-bit integers; only the
  // generator's copy learns that format.
  ASSERT_EQ(generator.received.size(), 6u);
  // One entry per declaration: s, i, w, p, q, r. The int samplers i and p receive 43, the value of
  // R32I, and the uint4 sampler q receives 3, that of RGBA32U. The storage w sees the 28 that t
  // already has, and the float sampler r is passed the missing format unchanged.
  EXPECT_EQ(generator.received[1].format, 43);
  EXPECT_EQ(generator.received[2].format, 28);
  EXPECT_EQ(generator.received[3].format, 43);
  EXPECT_EQ(generator.received[4].format, 3);
  EXPECT_EQ(generator.received[5].format, 0);
  EXPECT_EQ(module.textures[1].format, 0);
}

struct named_value_case {
  const char* name;
  uint32_t value;
};

// Feeds each name through two properties of one texture, in lower case as Format and in upper case
// as MipLevels. Names are not tied to a property, so WRAP is accepted as a format and simply
// yields its number.
TEST(parser_declarations, property_values_by_name_in_any_case) {
  const named_value_case cases[] = {
      {"NONE", 0},          {"POINT", 0},         {"LINEAR", 1},        {"ANISOTROPIC", 0x55}, {"WRAP", 1},
      {"REPEAT", 1},        {"MIRROR", 2},        {"CLAMP", 3},         {"BORDER", 4},         {"R8", 61},
      {"R16", 56},          {"R16F", 54},         {"R32I", 43},         {"R32U", 42},          {"R32F", 41},
      {"RG8", 49},          {"R8G8", 49},         {"RG16", 35},         {"R16G16", 35},        {"RG16F", 34},
      {"R16G16F", 34},      {"RG32F", 16},        {"R32G32F", 16},      {"RGBA8", 28},         {"R8G8B8A8", 28},
      {"RGBA16", 11},       {"R16G16B16A16", 11}, {"RGBA16F", 10},      {"R16G16B16A16F", 10}, {"RGBA32I", 4},
      {"R32G32B32A32I", 4}, {"RGBA32U", 3},       {"R32G32B32A32U", 3}, {"RGBA32F", 2},        {"R32G32B32A32F", 2},
      {"RGB10A2", 24},      {"R10G10B10A2", 24},  {"RG11B10F", 26},     {"R11G11B10F", 26},
  };
  // Ties the list to the table: a name added there without a case here fails the test.
  EXPECT_EQ(property_value_table().size(), std::size(cases));
  for (const named_value_case& c : cases) {
    std::string lower = c.name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    effect_parse effect("texture2D t { Format = " + lower + "; MipLevels = " + c.name + "; };");
    ASSERT_TRUE(effect.ok) << c.name << "\n" << effect.messages();
    EXPECT_EQ(effect.module().textures[0].format, c.value) << c.name;
    // Names with the value 0, such as NONE and POINT, hit the lower limit for mip levels and come
    // out as 1.
    EXPECT_EQ(effect.module().textures[0].mip_levels, c.value == 0 ? 1 : c.value) << c.name;
  }
}

// Follows each global to its destination: uniforms into the module, small constants into the
// symbol table alone, and the remaining variables to the generator.
TEST(parser_declarations, uniforms_constants_and_variables) {
  // The loop appends 99 more zeros to the first, 100 in all to match big[100]. The closing brace
  // is added where the text is put together.
  std::string hundred_zeros = "{0";
  for (int i = 1; i < 100; ++i) hundred_zeros += ", 0";
  effect_parse effect(
      "uniform float a < string ui_label = \"A\"; ui_max = 2 * 2.5; >;\n"
      "float3 b = float3(1, 2, 3);\n"
      "static const float k = 2.0;\n"
      "static const float big[100] = " + hundred_zeros + "};\n"
      "groupshared float g[4];\n"
      "static int list[] = {1, 2, 3};\n"
      "namespace n { uniform int c; }");
  ASSERT_TRUE(effect.ok) << effect.messages();
  const std::vector<fx_uniform>& uniforms = effect.module().uniforms;
  // The uniforms are a, b and c. The float3 has no uniform keyword, but a global without static is
  // one anyway.
  ASSERT_EQ(uniforms.size(), 3u);
  EXPECT_EQ(uniforms[0].unique_name, "Va");
  // The extern qualifier is added by the parser, as the source says only uniform.
  EXPECT_TRUE(uniforms[0].type.has_qualifiers(fx_type::q_uniform | fx_type::q_extern));
  EXPECT_EQ(uniforms[0].has_value, 0);
  ASSERT_EQ(uniforms[0].annotations.size(), 2u);
  EXPECT_EQ(uniforms[0].annotations[1].name, "ui_max");
  // Annotation values are folded, and the int 2 is converted for the product with 2.5.
  EXPECT_EQ(uniforms[0].annotations[1].value.slots[0].as_float, 5.0f);
  EXPECT_EQ(uniforms[1].has_value, 1);
  EXPECT_EQ(uniforms[1].value.slots[2].as_float, 3.0f);
  // Not placed at 4, right behind the float a, but at the next multiple of 16.
  EXPECT_EQ(uniforms[1].offset, 16u);
  // The namespace is part of the name, with "::" turned into two underscores, so equal names in
  // different namespaces do not clash in the generated code.
  EXPECT_EQ(uniforms[2].unique_name, "Vn__c");

  // Small numeric constants are folded where they are used; nothing is generated for them.
  const scoped_symbol k = effect.parser.lookup("k");
  EXPECT_EQ(k.kind, symbol_kind::constant);
  EXPECT_EQ(k.constant.slots[0].as_float, 2.0f);
  // Constant as well, but an array of 100 elements is kept as a variable instead of being copied
  // into every use.
  EXPECT_EQ(effect.parser.lookup("big").kind, symbol_kind::variable);
  // The empty brackets take their length from the three initial values.
  EXPECT_EQ(effect.parser.lookup("list").type.array_length, 3);
  const std::vector<std::string> variables = effect.generator.calls_of("declare_variable");
  // One call each for big, g and list, in source order; the folded k must be absent.
  ASSERT_EQ(variables.size(), 3u);
  // A call of rfind that may only match at position 0 is a prefix test. The last field is left
  // open for variables with an initial value, while g, which has none, must end in 0.
  EXPECT_EQ(variables[0].rfind("declare_variable float[100] Vbig 1 ", 0), 0u) << variables[0];
  EXPECT_EQ(variables[1], "declare_variable float[4] Vg 1 0");
  EXPECT_EQ(variables[2].rfind("declare_variable int[3] Vlist 1 ", 0), 0u) << variables[2];
}

}  // namespace
}  // namespace fxlang
