/*
 * Runs a short piece of work on the graphics card and blocks until it is done. BeginOneShot hands
 * out a command buffer already recording, the caller fills it, and SubmitOneShot ends, submits and
 * normally frees it. Both use the context's one pool and queue, which Vulkan does not let two
 * threads use at once, so callers must not overlap.
 */
#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_result.hpp"

VkCommandBuffer VulkanContext::BeginOneShot()
{
    VkCommandBufferAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocation.commandPool = commandPool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkAllocateCommandBuffers", vkAllocateCommandBuffers(device, &allocation, &commandBuffer)))
        return VK_NULL_HANDLE;
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (!VulkanSucceeded("vkBeginCommandBuffer", vkBeginCommandBuffer(commandBuffer, &begin))) {
        vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
        return VK_NULL_HANDLE;
    }
    return commandBuffer;
}

bool VulkanContext::SubmitOneShot(VkCommandBuffer commandBuffer)
{
    // Takes the null of a failed BeginOneShot, which has already been reported.
    if (!commandBuffer) return false;
    VkFence fence = VK_NULL_HANDLE;
    bool waited = false;
    VkResult result = vkEndCommandBuffer(commandBuffer);
    // Tracks the last call tried. Each step runs only if the one before succeeded, so the single
    // report below names the call that failed.
    const char* call = "vkEndCommandBuffer";
    if (result == VK_SUCCESS) {
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        result = vkCreateFence(device, &fenceInfo, nullptr, &fence);
        call = "vkCreateFence";
    }
    if (result == VK_SUCCESS) {
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commandBuffer;
        result = vkQueueSubmit(queue, 1, &submit, fence);
        call = "vkQueueSubmit";
    }
    if (result == VK_SUCCESS) {
        result = vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
        call = "vkWaitForFences";
        // From here the work is on the queue, so an error no longer means that it did not run.
        waited = true;
    }
    VulkanSucceeded(call, result);
    if (result == VK_ERROR_DEVICE_LOST) ReportDeviceLost();
    // The work may still be running: freeing what it uses would be worse than leaking it.
    if (waited && result != VK_SUCCESS && result != VK_ERROR_DEVICE_LOST) return false;
    // Reached when the work finished, never got onto the queue, or the device is lost; in none of
    // these is the fence or command buffer still needed.
    if (fence) vkDestroyFence(device, fence, nullptr);
    vkFreeCommandBuffers(device, commandPool, 1, &commandBuffer);
    return result == VK_SUCCESS;
}
