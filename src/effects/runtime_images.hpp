#pragma once

#include <cstdint>

#include "core/gpu/gpu_image.hpp"

namespace fx {

// A 2D image of one mip, transfer destination and sampled, cleared to zero.
bool CreateClearedImage(GpuImage& image, uint32_t width, uint32_t height, VkFormat format);
// The queue-family ownership barrier around the use of an external picture image.
void TransferExternalImage(VkCommandBuffer commandBuffer, VkImage image, bool acquire);
// A linear blit of all of one image onto all of another, both in the general layout.
void BlitWhole(VkCommandBuffer commandBuffer, const GpuImage& from, const GpuImage& to);

}  // namespace fx
