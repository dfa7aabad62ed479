/*
 * Picks swapchain settings from what a surface reports and fills the record that submits a frame.
 * The choosers keep no state and work from their arguments alone. ChooseImageCount takes a present
 * mode, so ChoosePresentMode comes before it. FillFrameSubmit writes into the caller's record,
 * whose arrays must stay in place until the submit call has read them.
 */
#include "core/gpu/swapchain_choice.hpp"

#include <algorithm>

namespace {

// Both halves must match, as a surface may list one format with several colour spaces.
bool Lists(const std::vector<VkSurfaceFormatKHR>& formats, VkSurfaceFormatKHR wanted)
{
    return std::any_of(formats.begin(), formats.end(), [&](const VkSurfaceFormatKHR& format) {
        return format.format == wanted.format && format.colorSpace == wanted.colorSpace;
    });
}

}  // namespace

VkSurfaceFormatKHR ChooseSdrSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats)
{
    // Our order decides, not the surface's, until neither pair is listed.
    for (VkFormat preferred : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
        const VkSurfaceFormatKHR pair = {preferred, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
        if (Lists(formats, pair)) return pair;
    }
    return formats.front();
}

bool ListsHdrFormat(const std::vector<VkSurfaceFormatKHR>& formats)
{
    return Lists(formats, kHdrSurfaceFormat);
}

VkExtent2D ChooseSwapchainExtent(const VkSurfaceCapabilitiesKHR& capabilities, int framebufferWidth,
                                 int framebufferHeight)
{
    VkExtent2D extent = capabilities.currentExtent;
    // Vulkan's mark for a surface that takes its size from the swapchain; it then stands in both
    // sides, so testing one is enough.
    if (extent.width == 0xFFFFFFFFu) {
        // Without the max, a width of -1 would become 4294967295 and be clamped to the largest
        // size.
        extent.width = static_cast<uint32_t>(std::max(framebufferWidth, 0));
        extent.height = static_cast<uint32_t>(std::max(framebufferHeight, 0));
    }
    // std::clamp is undefined when the upper bound lies below the lower, hence the inner max. With
    // limits 1 and 4096, a width of 5000 becomes 4096.
    extent.width = std::clamp(extent.width, capabilities.minImageExtent.width,
                              std::max(capabilities.minImageExtent.width, capabilities.maxImageExtent.width));
    extent.height = std::clamp(extent.height, capabilities.minImageExtent.height,
                               std::max(capabilities.minImageExtent.height, capabilities.maxImageExtent.height));
    return extent;
}

VkPresentModeKHR ChoosePresentMode(bool overlay, const std::vector<VkPresentModeKHR>& modes)
{
    if (overlay && std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_MAILBOX_KHR) != modes.end()) {
        return VK_PRESENT_MODE_MAILBOX_KHR;
    }
    // Needs no search, since Vulkan requires surfaces to support FIFO.
    return VK_PRESENT_MODE_FIFO_KHR;
}

uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities, VkPresentModeKHR mode)
{
    // Mailbox gets a third image, so that one can be shown and one wait while another is drawn.
    // With a minimum of 2 that gives 3 for mailbox and 2 for FIFO.
    const uint32_t wanted = mode == VK_PRESENT_MODE_MAILBOX_KHR ? 3 : 2;
    uint32_t count = std::max(capabilities.minImageCount, wanted);
    // A maximum of 0 means no limit; taking the min with it would ask for no images.
    if (capabilities.maxImageCount != 0) count = std::min(count, capabilities.maxImageCount);
    return count;
}

VkCompositeAlphaFlagBitsKHR ChooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported)
{
    for (VkCompositeAlphaFlagBitsKHR mode :
         {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
          VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
        if (supported & mode) return mode;
    }
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

void FillFrameSubmit(FrameSubmit& submit, const VkCommandBuffer* commandBuffer, VkSemaphore acquire,
                     VkSemaphore extraWait, uint64_t extraWaitValue, const VkSemaphore* present)
{
    submit.waits[0] = acquire;
    // Only the stages that write the swapchain image wait for it; earlier ones may start at once.
    submit.stages[0] = VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    submit.values[0] = 0;  // ignored for the binary acquire semaphore
    submit.info = VkSubmitInfo{};
    submit.info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.info.waitSemaphoreCount = 1;
    submit.info.pWaitSemaphores = submit.waits;
    submit.info.pWaitDstStageMask = submit.stages;
    submit.info.commandBufferCount = 1;
    submit.info.pCommandBuffers = commandBuffer;
    submit.info.signalSemaphoreCount = 1;
    submit.info.pSignalSemaphores = present;
    // With the acquire semaphore alone no timeline record is chained, so this path needs no
    // timeline support.
    if (!extraWait) return;

    submit.waits[1] = extraWait;
    submit.stages[1] = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    submit.values[1] = extraWaitValue;
    submit.timeline = VkTimelineSemaphoreSubmitInfo{};
    submit.timeline.sType = VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO;
    // One value per waited semaphore, so the binary one keeps its unused slot 0 and the timeline
    // value lines up with waits[1].
    submit.timeline.waitSemaphoreValueCount = 2;
    submit.timeline.pWaitSemaphoreValues = submit.values;
    submit.info.pNext = &submit.timeline;
    submit.info.waitSemaphoreCount = 2;
}
