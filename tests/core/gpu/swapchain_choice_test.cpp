/*
 * Checks the functions that pick a swapchain's surface format, extent, present mode, image count
 * and composite alpha, and the one that fills a frame's queue submission. The inputs are
 * hand-built lists and capability structs, and the Vulkan handles are made-up numbers, so these
 * tests open neither a device nor a window. The tests share nothing but the constant kSrgb, so
 * they can run in any order.
 */
#include "core/gpu/swapchain_choice.hpp"

#include <gtest/gtest.h>

namespace {

constexpr VkColorSpaceKHR kSrgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;

TEST(SwapchainChoice, SdrFormatPrefersBgraThenRgbaThenTheFirstListed)
{
    struct Case {
        std::vector<VkSurfaceFormatKHR> offered;
        VkSurfaceFormatKHR expected;
    };
    // BGRA wins although RGBA is listed before it. The _SRGB variant does not count as BGRA, so
    // the second case falls to RGBA. The third offers neither in the plain colour space, so the
    // first entry is taken as it stands.
    const std::vector<Case> cases = {
        {{{VK_FORMAT_R8G8B8A8_UNORM, kSrgb}, {VK_FORMAT_B8G8R8A8_UNORM, kSrgb}}, {VK_FORMAT_B8G8R8A8_UNORM, kSrgb}},
        {{{VK_FORMAT_B8G8R8A8_SRGB, kSrgb}, {VK_FORMAT_R8G8B8A8_UNORM, kSrgb}}, {VK_FORMAT_R8G8B8A8_UNORM, kSrgb}},
        // The right format in another colour space does not count.
        {{{VK_FORMAT_A2B10G10R10_UNORM_PACK32, kSrgb}, kHdrSurfaceFormat,
          {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT}},
         {VK_FORMAT_A2B10G10R10_UNORM_PACK32, kSrgb}},
    };
    for (const Case& c : cases) {
        const VkSurfaceFormatKHR chosen = ChooseSdrSurfaceFormat(c.offered);
        // VkSurfaceFormatKHR is a C struct without an equality operator, so its two fields are
        // compared one by one.
        EXPECT_EQ(chosen.format, c.expected.format);
        EXPECT_EQ(chosen.colorSpace, c.expected.colorSpace);
    }
    EXPECT_TRUE(ListsHdrFormat({{VK_FORMAT_B8G8R8A8_UNORM, kSrgb}, kHdrSurfaceFormat}));
    // The 16-bit float format listed with the plain sRGB colour space is not an HDR offer.
    EXPECT_FALSE(ListsHdrFormat({{VK_FORMAT_R16G16B16A16_SFLOAT, kSrgb}}));
}

TEST(SwapchainChoice, ExtentFollowsTheSurfaceOrTheFramebuffer)
{
    VkSurfaceCapabilitiesKHR capabilities{};
    capabilities.minImageExtent = {1, 1};
    capabilities.maxImageExtent = {4096, 2048};
    capabilities.currentExtent = {800, 600};
    // A surface that states its size wins over the framebuffer's 10 by 10.
    EXPECT_EQ(ChooseSwapchainExtent(capabilities, 10, 10).width, 800u);

    // With this value Vulkan says that the swapchain decides the size, so the framebuffer's size
    // is used and clamped to the limits: 5000 by 3000 becomes 4096 by 2048.
    capabilities.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};
    VkExtent2D extent = ChooseSwapchainExtent(capabilities, 1280, 720);
    EXPECT_EQ(extent.width, 1280u);
    EXPECT_EQ(extent.height, 720u);
    extent = ChooseSwapchainExtent(capabilities, 5000, 3000);
    EXPECT_EQ(extent.width, 4096u);
    EXPECT_EQ(extent.height, 2048u);

    // A minimised window: the surface reports 0 by 0 and no clamping makes it drawable.
    capabilities.minImageExtent = {0, 0};
    capabilities.maxImageExtent = {0, 0};
    capabilities.currentExtent = {0, 0};
    extent = ChooseSwapchainExtent(capabilities, 0, 0);
    EXPECT_EQ(extent.width, 0u);
    EXPECT_EQ(extent.height, 0u);
}

TEST(SwapchainChoice, PresentModeAndImageCount)
{
    const std::vector<VkPresentModeKHR> withMailbox = {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR};
    const std::vector<VkPresentModeKHR> fifoOnly = {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR};
    // Mailbox is taken only when it is both asked for and offered. FIFO is the fallback because
    // Vulkan obliges every surface to support it; an offered immediate mode is not taken instead.
    EXPECT_EQ(ChoosePresentMode(false, withMailbox), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(ChoosePresentMode(true, withMailbox), VK_PRESENT_MODE_MAILBOX_KHR);
    EXPECT_EQ(ChoosePresentMode(true, fifoOnly), VK_PRESENT_MODE_FIFO_KHR);

    struct Case {
        uint32_t min, max;
        VkPresentModeKHR mode;
        uint32_t expected;
    };
    // The count starts at 2 for FIFO or 3 for mailbox, rises to min and is cut to max: min 4 gives
    // 4, and max 2 cuts 3 down to 2. In Vulkan a max of 0 means no upper limit, so it must not be
    // used as a bound.
    const Case cases[] = {
        {1, 0, VK_PRESENT_MODE_FIFO_KHR, 2},    {1, 0, VK_PRESENT_MODE_MAILBOX_KHR, 3},
        {4, 8, VK_PRESENT_MODE_MAILBOX_KHR, 4}, {1, 2, VK_PRESENT_MODE_MAILBOX_KHR, 2},
    };
    for (const Case& c : cases) {
        VkSurfaceCapabilitiesKHR capabilities{};
        capabilities.minImageCount = c.min;
        capabilities.maxImageCount = c.max;
        EXPECT_EQ(ChooseImageCount(capabilities, c.mode), c.expected) << c.min << " " << c.max;
    }
}

TEST(SwapchainChoice, CompositeAlphaTakesTheFirstSupportedInOrder)
{
    EXPECT_EQ(ChooseCompositeAlpha(VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR | VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR),
              VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
    EXPECT_EQ(ChooseCompositeAlpha(VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR |
                                   VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR),
              VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR);
    // An empty mask still yields opaque rather than 0.
    EXPECT_EQ(ChooseCompositeAlpha(0), VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
}

TEST(SwapchainChoice, FrameSubmitAddsTheExtraTimelineWaitOnlyWhenSet)
{
    // These handles are never passed to Vulkan. They only have to differ, so that the checks can
    // tell which one landed in which slot.
    const VkCommandBuffer commands = reinterpret_cast<VkCommandBuffer>(0x10);
    const VkSemaphore acquire = reinterpret_cast<VkSemaphore>(0x20);
    const VkSemaphore extra = reinterpret_cast<VkSemaphore>(0x30);
    const VkSemaphore present = reinterpret_cast<VkSemaphore>(0x40);

    FrameSubmit plain;
    FillFrameSubmit(plain, &commands, acquire, VK_NULL_HANDLE, 7, &present);
    EXPECT_EQ(plain.info.pNext, nullptr);
    ASSERT_EQ(plain.info.waitSemaphoreCount, 1u);
    EXPECT_EQ(plain.info.pWaitSemaphores[0], acquire);
    EXPECT_EQ(plain.info.pWaitDstStageMask[0],
              VkPipelineStageFlags(VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT));
    EXPECT_EQ(plain.info.pSignalSemaphores[0], present);
    EXPECT_EQ(plain.info.pCommandBuffers[0], commands);

    FrameSubmit withExtra;
    FillFrameSubmit(withExtra, &commands, acquire, extra, 42, &present);
    ASSERT_EQ(withExtra.info.waitSemaphoreCount, 2u);
    EXPECT_EQ(withExtra.info.pWaitSemaphores[1], extra);
    EXPECT_EQ(withExtra.info.pWaitDstStageMask[1], VkPipelineStageFlags(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT));
    // The chain points into the same FrameSubmit, so a memberwise copy would still refer to the
    // original's timeline.
    ASSERT_EQ(withExtra.info.pNext, &withExtra.timeline);
    EXPECT_EQ(withExtra.timeline.sType, VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO);
    ASSERT_EQ(withExtra.timeline.waitSemaphoreValueCount, 2u);
    // Values run parallel to the wait semaphores. Vulkan ignores the value of a binary semaphore,
    // so the acquire slot holds 0 and 42 belongs to the extra wait at index 1.
    EXPECT_EQ(withExtra.timeline.pWaitSemaphoreValues[0], 0u);
    EXPECT_EQ(withExtra.timeline.pWaitSemaphoreValues[1], 42u);
    EXPECT_EQ(withExtra.timeline.signalSemaphoreValueCount, 0u);
}

}  // namespace
