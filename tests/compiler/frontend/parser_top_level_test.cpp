#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_parse.hpp"

namespace fxlang {
namespace {

using fxlang_test::effect_parse;

TEST(parser_top_level, empty_text_parses_and_assigns_bindings) {
  for (const char* text : {"", "// nothing\n\n/* at all */\n"}) {
    effect_parse effect(text);
    EXPECT_TRUE(effect.ok) << text;
    EXPECT_EQ(effect.messages(), "");
    // Compares the full list of calls, so bindings are assigned even with nothing declared, and
    // nothing else reaches the generator.
    EXPECT_EQ(effect.generator.names(), std::vector<std::string>{"assign_bindings"});
  }
}

TEST(parser_top_level, a_list_of_globals_declares_each_and_needs_commas) {
  effect_parse list("static float a, b = 1, c;");
  EXPECT_TRUE(list.ok) << list.messages();
  EXPECT_EQ(list.generator.calls_of("declare_variable").size(), 3u);

  effect_parse missing_comma("static float a b; static float c;");
  EXPECT_FALSE(missing_comma.ok);
  EXPECT_EQ(missing_comma.messages(), "(1, 16): error X3000: syntax error: unexpected 'identifier', expected ';' or ','\n");
  EXPECT_EQ(missing_comma.generator.calls_of("declare_variable").size(), 1u);
  // One error anywhere withholds the bindings, even though parsing went on to the end of the text.
  EXPECT_FALSE(missing_comma.called("assign_bindings"));
}

TEST(parser_top_level, a_failed_variable_skips_to_its_semicolon_and_stays_declared) {
  effect_parse effect("static int x = ; static float y; void f() { float z = x; }");
  EXPECT_FALSE(effect.ok);
  // y is declared after the recovery, and the use of x finds its placeholder instead of
  // reporting an undeclared identifier.
  EXPECT_EQ(effect.messages(), "(1, 16): error X3000: syntax error: unexpected ';'\n");
  EXPECT_EQ(effect.parser.lookup("y").kind, symbol_kind::variable);
  const scoped_symbol x = effect.parser.lookup("x");
  EXPECT_EQ(x.kind, symbol_kind::variable);
  // This id marks a placeholder without a variable behind it. The type is still the declared int,
  // so later uses of x can be checked without raising errors of their own.
  EXPECT_EQ(x.id, 0xFFFFFFFFu);
  EXPECT_EQ(x.type.base, fx_type::t_int);
  EXPECT_FALSE(effect.called("assign_bindings"));
}

// The three literals are skipped as one run: the first is reported, 6 and 7 stay silent, and the
// declaration after them is read as usual.
TEST(parser_top_level, a_run_of_unusable_tokens_costs_one_message) {
  effect_parse effect("5 6 7 static float x;");
  EXPECT_FALSE(effect.ok);
  EXPECT_EQ(effect.messages(), "(1, 1): error X3000: syntax error: unexpected 'integral literal'\n");
  EXPECT_EQ(effect.parser.lookup("x").kind, symbol_kind::variable);
}

// The parameter b has no default although a before it has one, which fails the function. Its name
// remains known as a function, but the pointer is null, so code that looks it up cannot go by the
// kind alone.
TEST(parser_top_level, a_failed_function_leaves_a_placeholder_symbol) {
  effect_parse effect("float f(float a = 1, float b) { return a; }");
  EXPECT_FALSE(effect.ok);
  const scoped_symbol f = effect.parser.lookup("f");
  EXPECT_EQ(f.kind, symbol_kind::function);
  EXPECT_EQ(f.id, 0xFFFFFFFFu);
  EXPECT_EQ(f.type.base, 31u);
  EXPECT_EQ(f.function, nullptr);
}

TEST(parser_top_level, shader_and_numthreads_attributes_reach_the_function) {
  effect_parse effect(
      "[shader(\"compute\")][numthreads(8 * 4, 8, 1)] void cs() {}\n"
      "[shader(\"geometry\")] float4 ps() : SV_Target { return 0; }");
  ASSERT_TRUE(effect.ok) << effect.messages();
  ASSERT_EQ(effect.generator.functions.size(), 2u);
  const fx_function& cs = *effect.generator.functions[0];
  EXPECT_EQ(cs.shader_stage, fx_shader_stage::compute);
  // The sizes are constant expressions folded while parsing, 8 * 4 to 32.
  EXPECT_EQ(cs.num_threads, (std::array<int32_t, 3>{32, 8, 1}));
  // A stage name that the parser does not take up, here geometry, leaves the function unmarked and
  // does not fail the parse.
  EXPECT_EQ(effect.generator.functions[1]->shader_stage, fx_shader_stage::none);
}

// A caller's list holds every function its calls reach, sorted, whatever order the calls
// come in and however often they repeat.
TEST(parser_top_level, calls_collect_every_reached_function_in_id_order) {
  effect_parse effect(
      "float a() { return 1; }\n"
      "float b() { return a(); }\n"
      "float c() { return 2; }\n"
      "float d() { return c() + b() + a() + c(); }\n");
  ASSERT_TRUE(effect.ok) << effect.messages();
  ASSERT_EQ(effect.generator.functions.size(), 4u);
  const auto id = [&](size_t i) { return effect.generator.functions[i]->id; };
  EXPECT_EQ(effect.generator.functions[1]->referenced_functions, std::vector<uint32_t>{id(0)});
  // d calls c, b, a and c again. The list is ordered by id and not by call, and c appears once, as
  // does a, which is reached both directly and through b.
  EXPECT_EQ(effect.generator.functions[3]->referenced_functions, (std::vector<uint32_t>{id(0), id(1), id(2)}));
}

struct top_level_error {
  const char* text;
  // Holds the complete text including the final line feed, so a case also fails when an extra
  // message appears.
  const char* messages;
};

class parser_top_level_errors : public ::testing::TestWithParam<top_level_error> {};

TEST_P(parser_top_level_errors, report_and_fail) {
  effect_parse effect(GetParam().text);
  EXPECT_FALSE(effect.ok);
  EXPECT_EQ(effect.messages(), GetParam().messages);
  EXPECT_FALSE(effect.called("assign_bindings"));
}

INSTANTIATE_TEST_SUITE_P(
    cases, parser_top_level_errors,
    ::testing::Values(
        top_level_error{"static int n = 2;\n[numthreads(n, 1, 1)] void cs() {}",
                        "(2, 13): error X3011: value must be a literal expression\n"},
        top_level_error{"[shader(\"pixel\")] static float x;", "(1, 8): error: attribute is valid only on functions\n"},
        top_level_error{"[maxvertexcount(3)] void f() {}",
                        "(1, 2): warning: unknown attribute 'maxvertexcount'\n"
                        "(1, 16): error X3000: syntax error: unexpected '(', expected ']'\n"},
        top_level_error{"namespace a { static float x;",
                        "(1, 30): error X3000: syntax error: unexpected 'end of file', expected '}'\n"},
        top_level_error{"namespace { }", "(1, 11): error X3000: syntax error: unexpected '{', expected 'identifier'\n"},
        top_level_error{"_Pragma(1)", "(1, 9): error X3000: syntax error: unexpected 'integral literal', expected "
                                      "'string literal'\n"},
        top_level_error{"struct { float a; } s;",
                        "(1, 21): error X3000: syntax error: unexpected 'identifier', expected ';'\n"},
        top_level_error{"static float x\n", "(2, 1): error X3000: syntax error: unexpected 'end of file', expected ';' or ','\n"}));

// An attribute followed by a bare semicolon is dropped silently, while the same attribute before a
// variable is an error in the cases above.
TEST(parser_top_level, empty_declarations_and_dropped_attributes_are_clean) {
  effect_parse effect(";;[shader(\"pixel\")];");
  EXPECT_TRUE(effect.ok);
  EXPECT_EQ(effect.messages(), "");
}

TEST(parser_top_level, namespaces_prefix_unique_names_and_stay_reachable) {
  effect_parse effect(
      "namespace a { namespace b { texture2D tex; float4 f() : SV_Target { return 0; } } }\n"
      "sampler2D s { Texture = a::b::tex; };");
  ASSERT_TRUE(effect.ok) << effect.messages();
  ASSERT_EQ(effect.module().textures.size(), 1u);
  // The namespaces are joined with two underscores behind the V, so a::b::tex becomes Va__b__tex,
  // while s at file scope is just Vs.
  EXPECT_EQ(effect.module().textures[0].unique_name, "Va__b__tex");
  EXPECT_EQ(effect.module().samplers[0].unique_name, "Vs");
  // The sampler refers to its texture by unique name, so the two strings must match exactly.
  EXPECT_EQ(effect.module().samplers[0].texture, "Va__b__tex");
  EXPECT_EQ(effect.generator.functions[0]->unique_name, "F__a__b__f");
}

// The preprocessor writes every pragma as a _Pragma line of its own, so pragmas follow one
// another, stand before a namespace's '}' and end the text.
TEST(parser_top_level, pragmas_are_items_of_their_own) {
  effect_parse effect(
      "_Pragma(\"one\")\n_Pragma(\"two\")\n"
      "namespace n { static float x; _Pragma(\"three\\x21\")\n}\n"
      "static float y;\n_Pragma(\"four\")\n");
  EXPECT_TRUE(effect.ok);
  EXPECT_EQ(effect.messages(), "");
  EXPECT_EQ(effect.generator.calls_of("take_pragma"),
            (std::vector<std::string>{"take_pragma one", "take_pragma two", "take_pragma three!",
                                      "take_pragma four"}));
  EXPECT_EQ(effect.generator.names().back(), "assign_bindings");
}

}  // namespace
}  // namespace fxlang
