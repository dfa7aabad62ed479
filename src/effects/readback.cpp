/*
 * Copies a picture from the GPU into a mapped buffer and returns it as tightly packed 8-bit RGBA
 * with alpha 255. ReadOutput and ReadInput choose the image; ReadImage records the copy, submits
 * it and hands the mapped bytes to the SDR or HDR converter. An empty vector means that there was
 * no picture or that a Vulkan step failed.
 */
#include <cstring>

#include "core/gpu/gpu_barriers.hpp"
#include "effects/hdr_pixels.hpp"
#include "effects/runtime.hpp"
#include "effects/runtime_images.hpp"

namespace fx {

namespace {

// Makes the copied bytes visible to host reads; waiting for the submit alone would not guarantee
// that.
void BarrierToHost(VkCommandBuffer commands)
{
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0,
                         nullptr, 0, nullptr);
}

std::vector<uint8_t> SdrToRgba(const uint8_t* pixels, uint64_t count)
{
    std::vector<uint8_t> result(pixels, pixels + count * 4);
    for (uint64_t i = 0; i < count; ++i) {
        // Bytes 0 and 2 trade places: 10, 20, 30, 0 becomes 30, 20, 10, 255.
        std::swap(result[4 * i], result[4 * i + 2]);
        result[4 * i + 3] = 255;
    }
    return result;
}

std::vector<uint8_t> HdrToRgba(const uint8_t* pixels, uint64_t count, float sdrWhite)
{
    const std::array<uint8_t, 65536> table = HalfToSrgbTable(sdrWhite);
    std::vector<uint8_t> result(count * 4);
    for (uint64_t i = 0; i < count; ++i) {
        uint16_t channels[4];
        // A pixel is four 16-bit halves, 8 bytes. Each bit pattern is itself the table index, so
        // 65536 entries cover every value without a range check.
        std::memcpy(channels, pixels + 8 * i, sizeof channels);
        result[4 * i + 0] = table[channels[0]];
        result[4 * i + 1] = table[channels[1]];
        result[4 * i + 2] = table[channels[2]];
        result[4 * i + 3] = 255;
    }
    return result;
}

}  // namespace

std::vector<uint8_t> Runtime::ReadImage(VkImage image, uint32_t x, uint32_t y, bool external)
{
    if (image_width == 0 || image_height == 0 || !image) return {};
    const uint64_t count = static_cast<uint64_t>(image_width) * image_height;
    const VkDeviceSize bytes = count * PicturePixelBytes(hdr);
    // The buffer is kept between calls and made anew only when the byte count changes.
    if (readback_buffer.size != bytes) {
        gVulkan.DestroyBuffer(readback_buffer);
        if (!gVulkan.CreateBuffer(readback_buffer, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, true)) return {};
    }
    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    if (!commands) return {};
    FullBarrier(commands);
    if (external) TransferExternalImage(commands, image, true);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {static_cast<int32_t>(x), static_cast<int32_t>(y), 0};
    region.imageExtent = {image_width, image_height, 1};
    vkCmdCopyImageToBuffer(commands, image, VK_IMAGE_LAYOUT_GENERAL, readback_buffer.buffer, 1, &region);
    if (external) TransferExternalImage(commands, image, false);
    BarrierToHost(commands);
    if (!gVulkan.SubmitOneShot(commands)) return {};
    gVulkan.InvalidateBuffer(readback_buffer);
    const uint8_t* pixels = static_cast<const uint8_t*>(readback_buffer.mapped);
    return hdr ? HdrToRgba(pixels, count, sdr_white) : SdrToRgba(pixels, count);
}

std::vector<uint8_t> Runtime::ReadOutput()
{
    return ReadImage(back_buffer.image, 0, 0, false);
}

std::vector<uint8_t> Runtime::ReadInput(const InputPicture& picture)
{
    if (scale_image.image) {
        const VkCommandBuffer commands = gVulkan.BeginOneShot();
        if (!commands) return {};
        FullBarrier(commands);
        // The blit replaces what back_buffer_copy held. It is submitted before ReadImage records
        // its own commands, so the copy there reads the finished blit.
        BlitWhole(commands, scale_image, back_buffer_copy);
        if (!gVulkan.SubmitOneShot(commands)) return {};
        return ReadImage(back_buffer_copy.image, 0, 0, false);
    }
    // A picture from memory was already overwritten by the effects.
    if (!picture.image) return {};
    return ReadImage(picture.image, picture.x, picture.y, picture.external);
}

}  // namespace fx
