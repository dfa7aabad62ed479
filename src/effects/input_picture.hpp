#pragma once

#include <cstdint>

#include <vulkan/vulkan.h>

#include "core/gpu/gpu_image.hpp"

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
    // The same rows in a buffer that the graphics card reads in place, when it can; they are
    // then copied from there as they are, so they must be opaque already, as captured rows are.
    VkBuffer buffer = VK_NULL_HANDLE;
    // With the buffer, the same rows as an image that the frame's first pass may sample where
    // they lie instead of a copy of them. Only for callers that draw nothing into the back
    // buffer between SetInput and Render.
    const GpuImage* rows_image = nullptr;
};

}  // namespace fx
