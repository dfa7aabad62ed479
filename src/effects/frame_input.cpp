#include "core/gpu/descriptor_writes.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "effects/hdr_pixels.hpp"
#include "effects/runtime.hpp"
#include "effects/runtime_images.hpp"

#include <cstring>

namespace fx {

namespace {

// Fills the staging buffer with the picture in the destination's pixel layout; false when
// there is nothing to copy.
bool StagePicture(const InputPicture& picture, uint32_t width, uint32_t height, bool hdr, float sdrWhite,
                  GpuBuffer& staging)
{
    if (!picture.pixels && !picture.rows) return false;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * PicturePixelBytes(hdr);
    if (!staging.mapped || staging.size < rowBytes * height) return false;
    uint8_t* out = static_cast<uint8_t*>(staging.mapped);
    if (picture.pixels) {
        const uint64_t count = static_cast<uint64_t>(width) * height;
        if (hdr)
            BgraToScRgb(picture.pixels, count, false, sdrWhite, reinterpret_cast<uint16_t*>(out));
        else
            std::memcpy(out, picture.pixels, count * 4);
        return true;
    }
    // Pictures given by rows carry no usable alpha.
    std::vector<uint32_t> row(width);
    for (uint32_t r = 0; r < height; ++r) {
        std::memcpy(row.data(), picture.rows + r * picture.row_pitch, static_cast<size_t>(width) * 4);
        if (hdr) {
            BgraToScRgb(row.data(), width, true, sdrWhite, reinterpret_cast<uint16_t*>(out + r * rowBytes));
            continue;
        }
        for (uint32_t& pixel : row) pixel |= 0xFF000000u;
        std::memcpy(out + r * rowBytes, row.data(), rowBytes);
    }
    return true;
}

void CopyImage(VkCommandBuffer commands, const InputPicture& picture, const GpuImage& destination)
{
    if (picture.external) TransferExternalImage(commands, picture.image, true);
    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffset = {static_cast<int32_t>(picture.x), static_cast<int32_t>(picture.y), 0};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = {destination.width, destination.height, 1};
    vkCmdCopyImage(commands, picture.image, VK_IMAGE_LAYOUT_GENERAL, destination.image, VK_IMAGE_LAYOUT_GENERAL, 1,
                   &region);
    if (picture.external) TransferExternalImage(commands, picture.image, false);
}

// rowLength: pixels from one row to the next in the buffer; 0 when they follow each other.
void CopyBuffer(VkCommandBuffer commands, VkBuffer buffer, uint32_t rowLength, const GpuImage& destination)
{
    VkBufferImageCopy region{};
    region.bufferRowLength = rowLength;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {destination.width, destination.height, 1};
    vkCmdCopyBufferToImage(commands, buffer, destination.image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
}

}  // namespace

PassGpu* Runtime::PassSamplingInPlace(const GpuImage& rows)
{
    if (uimask::Active() || rows.width != image_width || rows.height != image_height ||
        rows.format != back_buffer.format)
        return nullptr;
    PassGpu* first = FirstPass();
    if (!first || !DrawsWhole(*first)) return nullptr;
    return (first->color_bindings.empty() || first->in_place_textures) ? first : nullptr;
}

void Runtime::UploadInputLeftInPlace(VkCommandBuffer commandBuffer)
{
    if (!in_place_pass) return;
    CopyBuffer(commandBuffer, input_in_place.buffer, static_cast<uint32_t>(input_in_place.row_pitch / 4), back_buffer);
    FullBarrier(commandBuffer);
    input_in_place = InputPicture{};
    in_place_pass = nullptr;
}

VkDescriptorSet Runtime::InPlaceTextures(PassGpu& pass)
{
    if (pass.color_bindings.empty()) return pass.sets[1];
    // Written every time: the previous frame's work has finished, and a view handle seen before
    // may belong to another slot's image by now.
    const GpuImage& rows = *input_in_place.rows_image;
    for (const PassGpu::ColorBinding& color : pass.color_bindings)
        WriteSampledImage(pass.in_place_textures, color.binding, color.sampler,
                          color.srgb ? rows.srgbSampledView : rows.sampledView);
    return pass.in_place_textures;
}

void Runtime::SetInput(VkCommandBuffer commandBuffer, const InputPicture& picture, bool effectsShown)
{
    input_in_place = InputPicture{};
    in_place_pass = nullptr;
    if (image_width == 0 || image_height == 0) return;
    ReleaseFinishedUploads(false);
    FullBarrier(commandBuffer);

    const bool scaled = scale_image.image != VK_NULL_HANDLE;
    const GpuImage& destination = scaled ? scale_image : back_buffer;
    GpuBuffer& staging = scaled ? scale_staging : direct_staging;
    // 8-bit pictures at the effects' size are copied from where the capture left them, or not
    // at all when the first pass can sample them there; others are converted on the way
    // through the staging buffer.
    const bool inPlace = picture.buffer && picture.rows && !scaled && !hdr && picture.row_pitch % 4 == 0;
    if (inPlace && effectsShown && picture.rows_image) in_place_pass = PassSamplingInPlace(*picture.rows_image);
    if (picture.image) {
        CopyImage(commandBuffer, picture, destination);
    } else if (in_place_pass) {
        input_in_place = picture;
    } else if (inPlace) {
        CopyBuffer(commandBuffer, picture.buffer, static_cast<uint32_t>(picture.row_pitch / 4), destination);
    } else if (StagePicture(picture, destination.width, destination.height, hdr, sdr_white, staging)) {
        CopyBuffer(commandBuffer, staging.buffer, 0, destination);
    }
    if (scaled) {
        FullBarrier(commandBuffer);
        BlitWhole(commandBuffer, scale_image, back_buffer);
    }
    FullBarrier(commandBuffer);
    uimask::Apply(commandBuffer, back_buffer, effectsShown, hdr ? sdr_white : 0.0f);
}

}  // namespace fx
