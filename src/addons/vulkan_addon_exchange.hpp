#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>

#include "addons/addon_exchange.hpp"

// The exchange over the host's Vulkan device: images whose memory is exported as file
// descriptors, and a timeline semaphore exported the same way as the fence. Without an
// exportable timeline semaphore the fence handle is 0 and the processor waits instead.
std::unique_ptr<AddonExchange> MakeVulkanAddonExchange();

// The queue-family ownership barrier of a shared image: acquired from the add-ons before each
// copy, released to them right after. The image stays in the general layout.
void TransferImageOwnership(VkCommandBuffer commands, VkImage image, bool acquire);
// One copy of the whole colour aspect, both images in the general layout.
void CopyWholeImage(VkCommandBuffer commands, VkImage from, VkImage to, uint32_t width, uint32_t height);
