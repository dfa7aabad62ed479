#pragma once

#include "core/gpu/vulkan_context.hpp"

// A buffer on the graphics card, held by value by its owner, who destroys it through the
// context before the context shuts down.
struct GpuBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;
    // The whole memory, mapped for the buffer's life when host-visible.
    void* mapped = nullptr;
    bool coherent = true;
};
