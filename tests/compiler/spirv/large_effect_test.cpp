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

} // namespace
} // namespace fxlang
