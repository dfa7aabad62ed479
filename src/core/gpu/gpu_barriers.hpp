#pragma once

#include "core/gpu/gpu_image.hpp"

// Every earlier write of any command becomes visible to every later read and write.
void FullBarrier(VkCommandBuffer commandBuffer);
// Moves a new image, all mips, from the undefined to the general layout, where the program's
// images live from then on.
void InitImageLayout(VkCommandBuffer commandBuffer, const GpuImage& image);
// Passes the image's first mip to a user outside this device (acquire false) or takes it back
// (acquire true) through the external queue family; access and stages are this side's use of it.
void TransferExternalOwnership(VkCommandBuffer commandBuffer, VkImage image, bool acquire, VkAccessFlags access,
                               VkPipelineStageFlags stages);
// For a render pass: its drawing waits until the transfer writes recorded before it are done.
VkSubpassDependency TransferWritesBeforeDrawing();
