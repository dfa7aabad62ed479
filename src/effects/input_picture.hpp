#pragma once

#include <cstdint>

#include <vulkan/vulkan.h>

namespace fx {

// The picture of one frame, at the runtime's picture size: CPU pixels (32-bit BGRA, packed or
// with a row pitch) or a Vulkan image with the picture's place inside it.
struct InputPicture {
    const uint32_t* pixels = nullptr;
    VkImage image = VK_NULL_HANDLE;  // when set, the CPU fields are ignored
    uint32_t x = 0;
    uint32_t y = 0;
    bool external = false;  // owned by a queue family outside this device
    const uint8_t* rows = nullptr;
    uint64_t row_pitch = 0;
    // The same rows as the graphics card reads them in place (HostTexels), when it can; they
    // are then drawn instead of copied through the staging buffer.
    VkBufferView texels = VK_NULL_HANDLE;
};

}  // namespace fx
