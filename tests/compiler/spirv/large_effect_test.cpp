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

// A constant array this long is one instruction with more words than SPIR-V can count.
TEST(LargeEffect, AnInstructionTooLongForSpirvGivesNoModule) {
    const auto effect_with_table = [](int length) {
        std::string elements;
        for (int i = 0; i < length; ++i)
            elements += i == 0 ? "1" : ",1";
        return "static const float t[" + std::to_string(length) + "] = {" + elements + "};\n"
               "float4 vs(uint id : SV_VertexID) : SV_Position { return 0; }\n"
               "float4 ps(float4 p : SV_Position) : SV_Target { return t[int(p.x)]; }\n"
               "technique T { pass { VertexShader = vs; PixelShader = ps; } }\n";
    };
    test::compiled_effect fits = test::compile_effect(effect_with_table(65532));
    ASSERT_TRUE(fits.parsed) << fits.messages;
    std::string module;
    ASSERT_TRUE(fits.generator->entry_point_output("E__ps", module));
    EXPECT_EQ(test::validation_errors(module), "");

    test::compiled_effect too_long = test::compile_effect(effect_with_table(65533));
    ASSERT_TRUE(too_long.parsed) << too_long.messages;
    EXPECT_FALSE(too_long.generator->entry_point_output("E__ps", module));
    EXPECT_EQ(module, "");
}

} // namespace
} // namespace fxlang
