#pragma once

// Shared by the GPU test programs: every GPU test runs on lavapipe with the validation layer
// and fails on any report the layer makes.

#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_validation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <glob.h>
#include <mutex>
#include <string>
#include <vector>

// Points the Vulkan loader at Mesa's software driver only and turns validation on. Call
// before the context opens.
inline void UseLavapipeWithValidation()
{
    glob_t found{};
    if (glob("/usr/share/vulkan/icd.d/lvp_icd.*.json", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
        setenv("VK_DRIVER_FILES", found.gl_pathv[0], 1);
        setenv("VK_ICD_FILENAMES", found.gl_pathv[0], 1);
    }
    globfree(&found);
    setenv("CORVANTA_VALIDATION", "1", 1);
}

// Collects the validation layer's reports while it lives.
class ValidationRecorder {
public:
    ValidationRecorder() { previous_ = SetValidationSink(&Record); Clear(); }
    ~ValidationRecorder() { SetValidationSink(previous_); }
    ValidationRecorder(const ValidationRecorder&) = delete;
    ValidationRecorder& operator=(const ValidationRecorder&) = delete;

    static std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store();
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().clear();
    }

private:
    static void Record(const char* message)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().emplace_back(message);
    }
    static std::mutex& Mutex() { static std::mutex mutex; return mutex; }
    static std::vector<std::string>& Store() { static std::vector<std::string> store; return store; }

    ValidationSink previous_ = nullptr;
};

inline std::string JoinReports(const std::vector<std::string>& reports)
{
    std::string text;
    for (const std::string& report : reports) text += report + "\n";
    return text;
}

// Opens the process-wide context before each test and closes it after, failing the test on
// any validation report, including those of the shutdown (leaked objects).
class GpuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseLavapipeWithValidation(); }

    void SetUp() override { OpenContext(true); }

    void OpenContext(bool headless)
    {
        std::string error;
        ASSERT_TRUE(gVulkan.Init(headless, error)) << error;
        // Without the messenger the layer's reports would only reach standard output.
        ASSERT_NE(gVulkan.validationMessenger, VK_NULL_HANDLE) << "validation reports are not being recorded";
    }

    void TearDown() override
    {
        gVulkan.Shutdown();
        gVulkan = VulkanContext{};
        const std::vector<std::string> reports = ValidationRecorder::Messages();
        EXPECT_TRUE(reports.empty()) << JoinReports(reports);
    }

    ValidationRecorder recorder_;
};

// Moves the colour image from one layout to another after every earlier command, before every
// later one: tests trade speed for barriers they cannot get wrong.
inline void MoveImageLayout(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to)
{
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
}
