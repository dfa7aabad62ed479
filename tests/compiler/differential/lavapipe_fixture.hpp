#pragma once

// One lavapipe device under the validation layer and one renderer for a whole test suite:
// pipelines are made per program. Any report of the layer fails the test that caused it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "differential_check.hpp"
#include "pixel_renderer.hpp"
#include "shader_program.hpp"
#include "support/vulkan_test_support.hpp"

namespace differential {

class LavapipeTest : public ::testing::Test {
protected:
    static constexpr uint32_t picture_width = 32;
    static constexpr uint32_t picture_height = 16;

    static void SetUpTestSuite()
    {
        UseLavapipeWithValidation();
        std::string error;
        ASSERT_TRUE(gVulkan.Init(true, error)) << error;
        shader_program empty;
        statement result;
        result.pattern = "return float4(0.0, 0.0, 0.0, 0.0);";
        empty.main_body.push_back(result);
        const module_words vertex = compile_effect_module(effect_text(empty), "E__VS");
        ASSERT_TRUE(vertex.compiled) << vertex.messages;
        renderer_ = std::make_unique<pixel_renderer>(picture_width, picture_height, vertex.words);
    }

    static void TearDownTestSuite()
    {
        renderer_.reset();
        gVulkan.Shutdown();
        gVulkan = VulkanContext{};
    }

    void SetUp() override { ASSERT_NE(renderer_, nullptr); }

    void TearDown() override
    {
        const std::vector<std::string> reports = ValidationRecorder::Messages();
        EXPECT_TRUE(reports.empty()) << JoinReports(reports);
    }

    static std::unique_ptr<pixel_renderer> renderer_;
    ValidationRecorder recorder_;
};

inline std::unique_ptr<pixel_renderer> LavapipeTest::renderer_;

}  // namespace differential
