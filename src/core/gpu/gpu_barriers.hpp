#pragma once

#include "core/gpu/gpu_image.hpp"

// Every earlier write of any command becomes visible to every later read and write.
void FullBarrier(VkCommandBuffer commandBuffer);
// Moves a new image, all mips, from the undefined to the general layout, where the program's
// images live from then on.
void InitImageLayout(VkCommandBuffer commandBuffer, const GpuImage& image);
// For a render pass: its drawing waits until the transfer writes recorded before it are done.
VkSubpassDependency TransferWritesBeforeDrawing();
