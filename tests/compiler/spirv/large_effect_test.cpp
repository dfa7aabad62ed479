// The benchmark's large effect doubles as a broad check: every helper function is in every
// module, so validating a few modules covers all of its code.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "spirv_test_support.hpp"

namespace fxlang {
namespace {

TEST(LargeEffect, CompilesToValidModules) {
    fx_preprocessor preprocessor;
    ASSERT_TRUE(preprocessor.process_file(CORVANTA_SOURCE_DIR "/bench/data/large_effect.fx")) << preprocessor.messages;
    std::unique_ptr<codegen> generator = new_spirv_generator(true, false, false, false, true);
    fx_parser parser;
    ASSERT_TRUE(parser.parse_effect(preprocessor.output, generator.get())) << parser.messages;

    const std::vector<fx_entry_point> &entry_points = generator->module.entry_points;
    for (fx_shader_stage stage : {fx_shader_stage::vertex, fx_shader_stage::pixel, fx_shader_stage::compute}) {
        const auto point = std::find_if(entry_points.begin(), entry_points.end(),
                                        [&](const fx_entry_point &entry) { return entry.stage == stage; });
        ASSERT_NE(point, entry_points.end());
        std::string module;
        ASSERT_TRUE(generator->entry_point_output(point->name, module));
        EXPECT_EQ(test::validation_errors(module), "") << point->name;
    }
}

// Arrays as long as the language allows. Zero fills are one null constant, whatever the length,
// and so are written; a list of values past what one instruction holds gives no module, and
// the reason names the declaration.
TEST(LargeEffect, ArraysPastOneInstructionAreNullWhenZeroAndRefusedWithTheirLineOtherwise) {
    const auto effect_with = [](const std::string &declaration) {
        return "float4 vs(uint id : SV_VertexID) : SV_Position { return 0; }\n" + declaration +
               "\nfloat4 ps(float4 p : SV_Position) : SV_Target { return t[int(p.x)]; }\n"
               "technique T { pass { VertexShader = vs; PixelShader = ps; } }\n";
    };
    const auto table = [](const char *type, int length, const char *value) {
        std::string elements = value;
        for (int i = 1; i < length; ++i) elements += std::string(",") + value;
        return "static const " + std::string(type) + " t[" + std::to_string(length) + "] = {" + elements + "};";
    };
    struct Case {
        std::string declaration;
        std::string reason; // empty: the module is written and valid
    };
    const Case cases[] = {
        {"static float t[65536];", ""},
        {table("int", 65536, "0"), ""},
        {table("float", 65532, "1"), ""},
        {table("float", 65533, "-0.0"), "error: the value of this array of 65533 elements needs a SPIR-V instruction of 65536 "
                      "words, more than the 65535 one can hold\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.declaration.substr(0, 40));
        test::compiled_effect compiled = test::compile_effect(effect_with(c.declaration));
        ASSERT_TRUE(compiled.parsed) << compiled.messages;
        std::string module = "before";
        const bool written = compiled.generator->entry_point_output("E__ps", module);
        EXPECT_EQ(written, c.reason.empty());
        // The list begins on line 2, column 31; these sources have no file name.
        EXPECT_EQ(compiled.generator->messages, c.reason.empty() ? "" : "(2, 31): " + c.reason);
        if (written) EXPECT_EQ(test::validation_errors(module), "");
        else EXPECT_EQ(module, "");
    }
    // What has no declaration of its own is named by the function that holds it.
    std::string labels;
    for (int i = 0; i < 32767; ++i) labels += "case " + std::to_string(i) + ": return " + std::to_string(i) + ";\n";
    test::compiled_effect switched = test::compile_effect(
        "float4 vs(uint id : SV_VertexID) : SV_Position { return 0; }\n"
        "float4 ps(float4 p : SV_Position) : SV_Target\n{\n    switch (int(p.x)) {\n" +
        labels + "    }\n    return 0;\n}\ntechnique T { pass { VertexShader = vs; PixelShader = ps; } }\n");
    ASSERT_TRUE(switched.parsed) << switched.messages;
    EXPECT_EQ(test::entry_module(*switched.generator, "E__ps"), "");
    EXPECT_EQ(switched.generator->messages, "(2, 8): error: a switch of 32767 cases in this function needs a SPIR-V "
                                            "instruction of 65537 words, more than the 65535 one can hold\n");

    // Zero fills of locals too, in the entry point's own function and in one it calls.
    for (const char *function : {"float4 ps(float4 p : SV_Position) : SV_Target { float t[65536]; t[int(p.y)] = 1; "
                                 "return t[int(p.x)]; }\n",
                                 "float f(int i) { float t[65536]; t[i] = 2; return t[i + 1]; }\n"
                                 "float4 ps(float4 p : SV_Position) : SV_Target { return f(int(p.x)); }\n"}) {
        test::compiled_effect compiled = test::compile_effect(
            std::string("float4 vs(uint id : SV_VertexID) : SV_Position { return 0; }\n") + function +
            "technique T { pass { VertexShader = vs; PixelShader = ps; } }\n");
        ASSERT_TRUE(compiled.parsed) << compiled.messages;
        const std::string module = test::entry_module(*compiled.generator, "E__ps");
        ASSERT_NE(module, "") << compiled.generator->messages;
        EXPECT_EQ(test::validation_errors(module), "");
    }
}

} // namespace
} // namespace fxlang
