/*
 * Creates a framebuffer on the global device from a render pass and its views, and reports the
 * result to the caller.
 */
#include "core/gpu/framebuffer.hpp"

#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_result.hpp"

VkResult MakeFramebuffer(VkRenderPass renderPass, const std::vector<VkImageView>& views, VkExtent2D extent,
                         VkFramebuffer& framebuffer)
{
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = renderPass;
    info.attachmentCount = static_cast<uint32_t>(views.size());
    info.pAttachments = views.data();
    info.width = extent.width;
    info.height = extent.height;
    info.layers = 1;
    framebuffer = VK_NULL_HANDLE;
    const VkResult result = vkCreateFramebuffer(gVulkan.device, &info, nullptr, &framebuffer);
    // The handle's content is not defined after a failed creation, so it is nulled again for
    // callers that test or destroy it.
    if (!VulkanSucceeded("vkCreateFramebuffer", result)) framebuffer = VK_NULL_HANDLE;
    return result;
}
