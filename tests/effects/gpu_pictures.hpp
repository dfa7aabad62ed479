/*
 * Moves tightly packed pixel bytes between host memory and level 0, layer 0 of a Vulkan image,
 * through a mapped buffer and a one-shot command buffer. Both directions size the buffer with
 * PixelBytes and work on the global gVulkan, which must be ready first. An uploaded image stays in
 * the general layout, which the reading side assumes by default, and the caller has to destroy it.
 * Failures are reported with EXPECT, as ASSERT cannot leave a function that returns a value.
 */
#pragma once

// Pictures on the graphics card for the built-in pass tests: upload from bytes, read back.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"
#include "core/gpu/vulkan_context.hpp"

// Formats not named here count as 4 bytes; one of another size needs its own case, or the buffers
// come out wrong.
inline uint32_t PixelBytes(VkFormat format) {
    return format == VK_FORMAT_R16G16B16A16_SFLOAT ? 8u : format == VK_FORMAT_R8_UNORM ? 1u : 4u;
}

// A 2D image in the general layout holding the bytes, usable as sampled image, colour
// attachment and transfer source and destination.
inline GpuImage UploadPicture(uint32_t width, uint32_t height, VkFormat format, const void* bytes) {
    GpuImage image;
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                                    VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    EXPECT_TRUE(CreateImage(gVulkan, image, width, height, 1, format, usage));
    const VkDeviceSize size = VkDeviceSize{width} * height * PixelBytes(format);
    GpuBuffer staging;
    EXPECT_TRUE(gVulkan.CreateBuffer(staging, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false));
    std::memcpy(staging.mapped, bytes, size);
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    // The copy names the general layout, so the new image has to be moved there first.
    InitImageLayout(cmd, image);
    // Row length and image height stay zero, which tells Vulkan that the rows are tightly packed.
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(cmd, staging.buffer, image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    FullBarrier(cmd);
    EXPECT_TRUE(gVulkan.SubmitOneShot(cmd));
    // The copy reads this buffer, so it may go only after the submitted work has finished.
    gVulkan.DestroyBuffer(staging);
    return image;
}

// The bytes of level 0 of an image in the given layout.
inline std::vector<uint8_t> ReadPicture(VkImage image, uint32_t width, uint32_t height, VkFormat format,
                                        VkImageLayout layout = VK_IMAGE_LAYOUT_GENERAL) {
    const VkDeviceSize size = VkDeviceSize{width} * height * PixelBytes(format);
    GpuBuffer buffer;
    EXPECT_TRUE(gVulkan.CreateBuffer(buffer, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, true));
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    // Orders the copy after earlier writes to the image.
    FullBarrier(cmd);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(cmd, image, layout, buffer.buffer, 1, &copy);
    FullBarrier(cmd);
    EXPECT_TRUE(gVulkan.SubmitOneShot(cmd));
    // Has to come before the memcpy: in memory that is not host-coherent the CPU could still see
    // old cached data.
    gVulkan.InvalidateBuffer(buffer);
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), buffer.mapped, size);
    gVulkan.DestroyBuffer(buffer);
    return bytes;
}

// The image must be in the general layout, since the default is used.
inline std::vector<uint8_t> ReadPicture(const GpuImage& image) {
    return ReadPicture(image.image, image.width, image.height, image.format);
}
