#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

// The decisions a window target takes from what its surface offers, kept apart from the
// Vulkan calls so that they can be played with surfaces this machine does not have.

inline constexpr VkSurfaceFormatKHR kHdrSurfaceFormat = {VK_FORMAT_R16G16B16A16_SFLOAT,
                                                         VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT};

// B8G8R8A8_UNORM or else R8G8B8A8_UNORM in sRGB non-linear, else the first listed pair.
// The list must not be empty.
VkSurfaceFormatKHR ChooseSdrSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
bool ListsHdrFormat(const std::vector<VkSurfaceFormatKHR>& formats);

// The surface's current extent, or the framebuffer size where the surface leaves it to the
// swapchain, clamped to the surface's limits. A side of 0 means the window is minimised.
VkExtent2D ChooseSwapchainExtent(const VkSurfaceCapabilitiesKHR& capabilities, int framebufferWidth,
                                 int framebufferHeight);
// The launcher always waits for vertical blank; the overlay prefers mailbox.
VkPresentModeKHR ChoosePresentMode(bool overlay, const std::vector<VkPresentModeKHR>& modes);
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities, VkPresentModeKHR mode);
VkCompositeAlphaFlagBitsKHR ChooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported);

// One frame's submission. The submit info points into the record, so it is filled in place.
struct FrameSubmit {
    VkSemaphore waits[2]{};
    VkPipelineStageFlags stages[2]{};
    uint64_t values[2]{};
    VkTimelineSemaphoreSubmitInfo timeline{};
    VkSubmitInfo info{};

    FrameSubmit() = default;
    FrameSubmit(const FrameSubmit&) = delete;
    FrameSubmit& operator=(const FrameSubmit&) = delete;
};

// Waits for the acquired image and, when extraWait is set, also for that timeline semaphore
// to reach extraWaitValue before any command runs; signals the image's present semaphore.
void FillFrameSubmit(FrameSubmit& submit, const VkCommandBuffer* commandBuffer, VkSemaphore acquire,
                     VkSemaphore extraWait, uint64_t extraWaitValue, const VkSemaphore* present);
