/*
 * Builds the images that the effects share and rebuilds them when a size changes. EnsureImages
 * compares the sizes in use with the requested effect size and the captured picture's size; on a
 * mismatch it waits for the device, adopts the effect size, then makes the effect images and, if
 * the picture differs in size, an image to scale from. A failure zeroes the image and effect
 * sizes, and Render then does nothing.
 */
#include "effects/runtime_images.hpp"

#include "core/gpu/gpu_barriers.hpp"
#include "core/log.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "effects/hdr_pixels.hpp"
#include "effects/runtime.hpp"

namespace fx {

namespace {

// Half floats keep HDR values above 1.0, which the 8-bit format would clamp. Staging sizes follow
// the same flag through PicturePixelBytes, so the two have to agree.
VkFormat BackBufferFormat(bool hdr)
{
    return hdr ? VK_FORMAT_R16G16B16A16_SFLOAT : VK_FORMAT_B8G8R8A8_UNORM;
}

}  // namespace

bool CreateClearedImage(GpuImage& image, uint32_t width, uint32_t height, VkFormat format)
{
    if (!CreateImage(gVulkan, image, width, height, 1, format,
                     VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT))
        return false;
    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    if (!commands) return false;
    // The clear below names the general layout, and a new image does not start in it, so this has
    // to be recorded first.
    InitImageLayout(commands, image);
    const VkClearColorValue zero{};
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(commands, image.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
    return gVulkan.SubmitOneShot(commands);
}

void TransferExternalImage(VkCommandBuffer commandBuffer, VkImage image, bool acquire)
{
    TransferExternalOwnership(commandBuffer, image, acquire, VK_ACCESS_TRANSFER_READ_BIT,
                              VK_PIPELINE_STAGE_TRANSFER_BIT);
}

void BlitWhole(VkCommandBuffer commands, const GpuImage& from, const GpuImage& to)
{
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // The near corners stay zero from the initialisation. From 1280x720 to 1920x1080 the far
    // corners are (1280, 720, 1) and (1920, 1080, 1), and the blit scales between them.
    blit.srcOffsets[1] = {static_cast<int32_t>(from.width), static_cast<int32_t>(from.height), 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.dstOffsets[1] = {static_cast<int32_t>(to.width), static_cast<int32_t>(to.height), 1};
    vkCmdBlitImage(commands, from.image, VK_IMAGE_LAYOUT_GENERAL, to.image, VK_IMAGE_LAYOUT_GENERAL, 1, &blit,
                   VK_FILTER_LINEAR);
}

bool Runtime::EnsureImages()
{
    const bool sizeMatches = image_width == effect_width && image_height == effect_height;
    const bool pictureMatches = picture_width == image_width && picture_height == image_height;
    // With a 1280x720 picture, 1920x1080 effects and no scale image this test fails, and the
    // effect images are then made anew too, not just the one that is absent.
    if (sizeMatches && (scale_image.image || pictureMatches)) return true;

    vkDeviceWaitIdle(gVulkan.device);
    DestroyImage(gVulkan, scale_image);
    gVulkan.DestroyBuffer(scale_staging);
    image_width = effect_width;
    image_height = effect_height;
    if (CreateEffectImages() && CreateScaleImage()) return true;

    CancelLoading();
    // Zero sizes make Render return at once instead of recording work on images that were not
    // made.
    effect_width = effect_height = 0;
    image_width = image_height = 0;
    keep_effects = false;
    resize_pending = false;
    return false;
}

bool Runtime::CreateEffectImages()
{
    vkDeviceWaitIdle(gVulkan.device);
    // Its objects refer to the back buffer.
    uimask::Destroy();
    DestroyImage(gVulkan, back_buffer);
    DestroyImage(gVulkan, back_buffer_copy);
    DestroyImage(gVulkan, stencil_image);
    gVulkan.DestroyBuffer(direct_staging);

    const VkFormat format = BackBufferFormat(hdr);
    constexpr VkImageUsageFlags kCopyUsage =
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    // The staging buffer holds pixels of the back buffer's own layout, so that an HDR picture
    // from memory is converted into it rather than copied short.
    const VkDeviceSize stagingBytes = static_cast<VkDeviceSize>(image_width) * image_height * PicturePixelBytes(hdr);
    const bool made = CreateImage(gVulkan, back_buffer, image_width, image_height, 1, format,
                                  kCopyUsage | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) &&
                      CreateImage(gVulkan, back_buffer_copy, image_width, image_height, 1, format, kCopyUsage) &&
                      gVulkan.CreateBuffer(direct_staging, stagingBytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false);
    if (!made) {
        Log(LogError, "Could not create %ux%u images for effects.", image_width, image_height);
        return false;
    }
    // A failed stencil image costs only a warning, and its layout change below is skipped; a
    // failed depth image fails the whole call.
    if (stencil_format != VK_FORMAT_UNDEFINED &&
        !CreateImage(gVulkan, stencil_image, image_width, image_height, 1, stencil_format,
                     VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT)) {
        Log(LogWarning, "Could not create a %ux%u stencil image for effects.", image_width, image_height);
    }
    if (depth_wanted && !CreateDepthImage()) {
        Log(LogError, "Could not create a %ux%u image for depth.", image_width, image_height);
        return false;
    }

    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    if (!commands) return false;
    InitImageLayout(commands, back_buffer);
    InitImageLayout(commands, back_buffer_copy);
    if (stencil_image.image) InitImageLayout(commands, stencil_image);
    return gVulkan.SubmitOneShot(commands);
}

// Success with scale_image left empty means that the picture already has the effect size and needs
// no scaling.
bool Runtime::CreateScaleImage()
{
    vkDeviceWaitIdle(gVulkan.device);
    DestroyImage(gVulkan, scale_image);
    gVulkan.DestroyBuffer(scale_staging);
    if (picture_width == image_width && picture_height == image_height) return true;

    // The cast comes first to make the product 64-bit: 32768 x 32768 pixels of 4 bytes are 2^32
    // bytes, which would wrap to 0 in 32 bits.
    const VkDeviceSize stagingBytes =
        static_cast<VkDeviceSize>(picture_width) * picture_height * PicturePixelBytes(hdr);
    const bool made = CreateImage(gVulkan, scale_image, picture_width, picture_height, 1, BackBufferFormat(hdr),
                                  VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT) &&
                      gVulkan.CreateBuffer(scale_staging, stagingBytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false);
    if (!made) {
        // The image may exist without its staging buffer; a leftover would make EnsureImages take
        // the scaling setup as complete.
        DestroyImage(gVulkan, scale_image);
        Log(LogWarning, "Could not create a %ux%u image to scale the picture from.", picture_width, picture_height);
        return false;
    }
    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    if (!commands) return false;
    InitImageLayout(commands, scale_image);
    return gVulkan.SubmitOneShot(commands);
}

// Does not wait for the device, so the caller must know that no submitted work still uses the old
// image. Without wanted depth or a size, the result is still a real image, one pixel of zero.
bool Runtime::CreateDepthImage()
{
    DestroyImage(gVulkan, depth_image);
    if (depth_wanted && image_width != 0 && image_height != 0)
        return CreateClearedImage(depth_image, image_width, image_height, VK_FORMAT_R32_SFLOAT);
    return CreateClearedImage(depth_image, 1, 1, VK_FORMAT_R8G8B8A8_UNORM);
}

}  // namespace fx
