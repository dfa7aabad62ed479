/*
 * Compiles the texts of the built-in effects and checks that each gives one technique, the
 * expected numbers of passes and entry points, no messages, and SPIR-V that the validator accepts.
 * The other tests pin how the helpers report trouble: a compile that draws a message hands back no
 * generator, and a failed Vulkan call becomes an exception with a fixed text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "compiler/codegen.hpp"
#include "effects/builtin/builtin_effect_sources.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"
#include "effects/builtin/fsr_pass.hpp"
#include "support/spirv_validator.hpp"

namespace {

struct SourceCase {
    const char* name;
    std::string text;
    size_t passes;
    // Counted over the whole module and not per pass: the two fsr.fx rows expect 3 entry points
    // for 2 passes.
    size_t entryPoints;
};

TEST(BuiltinEffectSources, CompileWithoutMessagesIntoValidModules) {
    const SourceCase cases[] = {
        {"uimask.fx", std::string(kUiMaskEffectSource), 9, 10},
        {"backdrop.fx", std::string(kBackdropEffectSource), 5, 6},
        {"fsr.fx (SDR)", fsr::EffectText(false), 2, 3},
        {"fsr.fx (HDR)", fsr::EffectText(true), 2, 3},
    };
    for (const SourceCase& source : cases) {
        SCOPED_TRACE(source.name);
        const BuiltinCompile compiled = CompileBuiltinEffect(source.text, L"builtin.fx");
        // ASSERT and not EXPECT, because the module is reached through this pointer right below.
        ASSERT_TRUE(compiled.generator) << compiled.messages;
        EXPECT_EQ(compiled.messages, "");
        const fxlang::fx_module& module = compiled.generator->module;
        ASSERT_EQ(module.techniques.size(), 1u);
        EXPECT_EQ(module.techniques[0].passes.size(), source.passes);
        EXPECT_EQ(module.entry_points.size(), source.entryPoints);
        for (const fxlang::fx_entry_point& entry : module.entry_points) {
            std::string bytes;
            ASSERT_TRUE(compiled.generator->entry_point_output(entry.name, bytes)) << entry.name;
            EXPECT_EQ(testing_support::SpirvValidatorComplaints(bytes.data(), bytes.size()), "") << entry.name;
        }
    }
}

TEST(BuiltinEffectSources, AWarningCountsAsAFailedCompile) {
    // The second define gives A another value and the effect behind it is unchanged, so the
    // redefinition is all there is to complain about.
    const BuiltinCompile compiled =
        CompileBuiltinEffect("#define A 1\n#define A 2\n" + std::string(kBackdropEffectSource), L"x.fx");
    EXPECT_FALSE(compiled.generator);
    EXPECT_NE(compiled.messages.find("x.fx"), std::string::npos) << compiled.messages;
}

TEST(BuiltinPassHelpers, CheckVkThrowsTheStepAndTheResult) {
    EXPECT_NO_THROW(CheckVk(VK_SUCCESS, "create a sampler"));
    // The number in the text is the numeric VkResult. VK_INCOMPLETE is positive, so a check for
    // negative results alone would let it through.
    const struct {
        VkResult result;
        const char* text;
    } cases[] = {
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, "could not create a sampler (VkResult -2)"},
        {VK_ERROR_DEVICE_LOST, "could not create a sampler (VkResult -4)"},
        {VK_INCOMPLETE, "could not create a sampler (VkResult 5)"},
    };
    for (const auto& c : cases) {
        try {
            CheckVk(c.result, "create a sampler");
            // Reached only if CheckVk returns; an exception of another type passes the catch below
            // and fails the test too.
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

}  // namespace
