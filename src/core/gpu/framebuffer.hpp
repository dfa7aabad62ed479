#pragma once

#include <vulkan/vulkan.h>

#include <vector>

// One layer over the views, in the order of the render pass's attachments. On failure the
// framebuffer is left null.
VkResult MakeFramebuffer(VkRenderPass renderPass, const std::vector<VkImageView>& views, VkExtent2D extent,
                         VkFramebuffer& framebuffer);
