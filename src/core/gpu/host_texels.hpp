#pragma once

#include "core/gpu/gpu_buffer.hpp"

// Rows of 8-bit BGRA pixels in host memory that the graphics card reads in place, through a
// texel buffer of R8G8B8A8 texels (every device reads those; a reader swaps red and blue back).
// The memory stays mapped and in place until DestroyHostTexels.
struct HostTexels {
    GpuBuffer buffer;
    VkBufferView view = VK_NULL_HANDLE;
};

// The memory's whole size, aligned for import, and the bytes of pixels it begins with. False,
// with nothing left behind, when the device cannot read it in place.
bool ImportHostTexels(HostTexels& texels, void* memory, VkDeviceSize memorySize, VkDeviceSize pixelBytes);
void DestroyHostTexels(HostTexels& texels);
