/*
 * Checks how Vulkan result codes become text and which results reach the log. The first two tests
 * hand codes straight to the helpers and need no device, while the last one uses the device in
 * gVulkan to provoke a real failure. Log text is read by capturing stderr around the calls.
 */
#include "core/gpu/gpu_image.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "support/vulkan_test_support.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(VulkanResult, NamesEveryKindOfValueAndSaysWhenItKnowsNone)
{
    struct Case {
        VkResult result;
        const char* name;
    };
    const Case cases[] = {
        {VK_SUCCESS, "VK_SUCCESS"},
        {VK_INCOMPLETE, "VK_INCOMPLETE"},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, "VK_ERROR_OUT_OF_DEVICE_MEMORY"},
        {VK_ERROR_UNKNOWN, "VK_ERROR_UNKNOWN"},
        {VK_ERROR_OUT_OF_POOL_MEMORY_KHR, "VK_ERROR_OUT_OF_POOL_MEMORY"},  // an alias: the core name
        {VK_SUBOPTIMAL_KHR, "VK_SUBOPTIMAL_KHR"},
        {VK_ERROR_COMPRESSION_EXHAUSTED_EXT, "VK_ERROR_COMPRESSION_EXHAUSTED_EXT"},
        {static_cast<VkResult>(-1000999), "unknown VkResult"},
    };
    for (const Case& c : cases) EXPECT_STREQ(VkResultName(c.result), c.name) << c.result;

    EXPECT_EQ(VulkanCallDetail("vkCreateImage", VK_ERROR_OUT_OF_DEVICE_MEMORY),
              "vkCreateImage returned VK_ERROR_OUT_OF_DEVICE_MEMORY");
    // A code without a name keeps its number in the text, or the log could not tell one unknown
    // code from another.
    EXPECT_EQ(VulkanCallDetail("vkQueueSubmit", static_cast<VkResult>(-1000999)),
              "vkQueueSubmit returned unknown VkResult -1000999");
}

TEST(VulkanResult, OnlyAFailureIsLogged)
{
    testing::internal::CaptureStderr();
    EXPECT_TRUE(VulkanSucceeded("vkCreateFence", VK_SUCCESS));
    // VK_TIMEOUT is a positive status that Vulkan does not class as an error, yet here it counts
    // as a failure and is logged.
    EXPECT_FALSE(VulkanSucceeded("vkWaitForFences", VK_TIMEOUT));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("vkCreateFence"), std::string::npos) << log;
    EXPECT_NE(log.find("vkWaitForFences returned VK_TIMEOUT"), std::string::npos) << log;
}

using VulkanFailureLog = GpuTest;

TEST_F(VulkanFailureLog, AnImageTooLargeForTheDeviceNamesTheCallAndItsResult)
{
    // The largest side in the widest format: more memory than lavapipe's heap holds.
    const uint32_t side = gVulkan.properties.limits.maxImageDimension2D;
    testing::internal::CaptureStderr();
    GpuImage image;
    const bool made = CreateImage(gVulkan, image, side, side, 1, VK_FORMAT_R32G32B32A32_SFLOAT,
                                  VK_IMAGE_USAGE_SAMPLED_BIT, VK_IMAGE_TYPE_2D, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    // ASSERT_FALSE leaves the test at once, so an image that was made after all has to be
    // destroyed before it.
    if (made) DestroyImage(gVulkan, image);
    ASSERT_FALSE(made);
    // Which of the image's calls gives up first is the driver's choice.
    const std::regex line("Vulkan: vk(CreateImage|AllocateMemory|BindImageMemory) returned "
                          "VK_ERROR_OUT_OF_DEVICE_MEMORY\\.");
    // The search accepts the line anywhere in the log, so other messages around it do no harm.
    EXPECT_TRUE(std::regex_search(log, line)) << log;
    // The layer rightly flags the oversized request; that is this test's point, not a fault.
    ValidationRecorder::Clear();
}

}  // namespace
