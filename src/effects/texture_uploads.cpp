/*
 * Creates the Vulkan images of pool textures and fills them through batched uploads.
 * UploadTextures expects ShareTextures to have assigned the entry and ImagesReady to have settled
 * its pixels; it records clears and copies into one command buffer shared by successive calls.
 * SubmitUploads sends that batch with a fence, and ReleaseFinishedUploads frees its commands and
 * staging buffers once the fence has signalled. Until then the staging memory must stay alive,
 * which is why it is handed from list to list and not freed after the copy.
 */
#include <algorithm>
#include <cstring>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "core/log.hpp"
#include "effects/effect_limits.hpp"
#include "effects/runtime.hpp"

namespace fx {

namespace {

// The texel size fixes how many bytes an upload must have, so for formats that files load into it
// has to equal channels times channel bytes in kFileTextureFormats: format 2 has 4 * 4 = 16,
// format 49 has 2 * 1 = 2.
constexpr TextureFormat kTextureFormats[] = {
    {2, VK_FORMAT_R32G32B32A32_SFLOAT, 16},
    {3, VK_FORMAT_R32G32B32A32_UINT, 16},
    {4, VK_FORMAT_R32G32B32A32_SINT, 16},
    {10, VK_FORMAT_R16G16B16A16_SFLOAT, 8},
    {11, VK_FORMAT_R16G16B16A16_UNORM, 8},
    {16, VK_FORMAT_R32G32_SFLOAT, 8},
    {24, VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4},
    {26, VK_FORMAT_B10G11R11_UFLOAT_PACK32, 4},
    {28, VK_FORMAT_R8G8B8A8_UNORM, 4},
    {34, VK_FORMAT_R16G16_SFLOAT, 4},
    {35, VK_FORMAT_R16G16_UNORM, 4},
    {41, VK_FORMAT_R32_SFLOAT, 4},
    {42, VK_FORMAT_R32_UINT, 4},
    {43, VK_FORMAT_R32_SINT, 4},
    {49, VK_FORMAT_R8G8_UNORM, 2},
    {54, VK_FORMAT_R16_SFLOAT, 2},
    {56, VK_FORMAT_R16_UNORM, 2},
    {61, VK_FORMAT_R8_UNORM, 1},
};

}  // namespace

const TextureFormat* TextureFormatOf(uint8_t dxgi)
{
    for (const TextureFormat& format : kTextureFormats)
        if (format.dxgi == dxgi) return &format;
    return nullptr;
}

namespace {

VkImageType ImageTypeOf(uint8_t dimensions)
{
    if (dimensions == 1) return VK_IMAGE_TYPE_1D;
    if (dimensions == 3) return VK_IMAGE_TYPE_3D;
    // Any count other than 1 or 3 is treated as two-dimensional.
    return VK_IMAGE_TYPE_2D;
}

// Gives each mip level defined contents, so a texture without a file, or whose file failed, reads
// as zeros. One array layer is enough for 3D images too, since their depth slices are not layers.
void RecordClear(VkCommandBuffer commands, const GpuImage& image)
{
    InitImageLayout(commands, image);
    const VkClearColorValue zero{};
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, image.mipLevels, 0, 1};
    vkCmdClearColorImage(commands, image.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
}

void RecordPixelCopy(VkCommandBuffer commands, const GpuBuffer& staging, const GpuImage& image)
{
    // The clear wrote the same image just before; without this barrier the copy could overtake it.
    // The barrier after the copy lets the mipmap step read finished pixels.
    FullBarrier(commands);
    // The zeroed row length and image height mean tightly packed rows, as DecodeTextureFile
    // delivers them. Only level 0 is written.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {image.width, image.height, image.depth};
    vkCmdCopyBufferToImage(commands, staging.buffer, image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    FullBarrier(commands);
}

}  // namespace

// Returns the image to bind for a texture, making it if needed, or null when it cannot be made.
// The commands are only recorded here; the contents arrive after SubmitUploads.
GpuImage* Runtime::UploadTextures(const fxlang::fx_texture& texture, Effect& effect)
{
    if (texture.semantic == "COLOR") return &back_buffer_copy;
    if (texture.semantic == "DEPTH") return &depth_image;
    // An unknown semantic still gets an image, so the effect has something to bind.
    if (!texture.semantic.empty()) return &empty_image;

    const auto key = effect.texture_keys.find(texture.unique_name);
    if (key == effect.texture_keys.end()) return nullptr;
    const auto found = texture_pool.find(key->second);
    if (found == texture_pool.end()) return nullptr;
    PoolTexture& entry = found->second;
    // Already made, perhaps for another effect: nothing is recorded again.
    if (TextureImageComplete(entry)) return &entry.image;

    const char* fileName = effect.file_name.c_str();
    const TextureFormat* format = TextureFormatOf(entry.format);
    const VkImageType type = ImageTypeOf(entry.dimensions);
    if (!format || (entry.used_as_target && type != VK_IMAGE_TYPE_2D)) {
        Log(LogWarning, "%s: texture %s has a format or shape the host does not support.", platform::Name(fileName),
            platform::Name(texture.name));
        return nullptr;
    }
    // Features and usage grow side by side: each use asked of the image must also be one the
    // format supports, or creation would be invalid. Transfer destination is needed in any case,
    // for the clear.
    VkFormatFeatureFlags features = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
    VkImageUsageFlags usage =
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (entry.used_as_storage) {
        features |= VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT;
        usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    }
    if (entry.used_as_target) {
        features |= VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
        usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    }
    if (!gVulkan.FormatSupports(format->vulkan, features)) {
        Log(LogWarning, "%s: the graphics card cannot use texture %s's format this way.", platform::Name(fileName),
            platform::Name(texture.name));
        return nullptr;
    }

    if (entry.image.image) {
        // A new user needs views the image lacks: the image is made again, and the effects
        // bound to the old one build their objects again later.
        SubmitUploads();
        // The order matters: commands still being recorded may name the old image, so they are
        // submitted first; then the device goes idle, which makes it valid to free all uploads and
        // destroy the image. The current effect is spared, as it is the one being prepared.
        vkDeviceWaitIdle(gVulkan.device);
        ReleaseFinishedUploads(true);
        for (uint64_t user : entry.users)
            if (user < effects.size() && &effects[user] != &effect) FreeEffectGpu(effects[user]);
        DestroyImage(gVulkan, entry.image);
    }

    // Begun by the first texture of a batch and reused by the following ones until SubmitUploads
    // takes it.
    if (!upload_commands) upload_commands = gVulkan.BeginOneShot();
    // Levels beyond the full chain have no size; the driver must never see them.
    const uint32_t levels = TextureLevels(entry.width, entry.height, entry.depth, entry.mip_levels);
    if (!upload_commands || !CreateImage(gVulkan, entry.image, entry.width, entry.height, levels, format->vulkan, usage,
                                         type, entry.depth)) {
        // Clears away whatever a failed creation left, so the entry does not pass for complete
        // later.
        DestroyImage(gVulkan, entry.image);
        Log(LogWarning, "%s: could not create texture %s.", platform::Name(fileName), platform::Name(texture.name));
        return nullptr;
    }
    RecordClear(upload_commands, entry.image);
    if (entry.source.empty()) return &entry.image;

    // Moved into a local so that the pixels and their budget claim are freed on return, by which
    // time the staging buffer has its copy. If the image must be made again later, ImagesReady
    // finds the entry empty and incomplete and decodes the file anew.
    TextureImage decoded = std::move(entry.decoded);
    entry.decoded = TextureImage{};
    if (decoded.pixels.empty() && decoded.error.empty()) decoded.error = "image was not prepared";
    if (!decoded.error.empty()) {
        Log(LogWarning, "%s: could not load %s into texture %s: %s.", platform::Name(fileName),
            platform::Name(entry.source), platform::Name(texture.name), platform::Said(decoded.error));
        // A failed load still yields the cleared image, so the effect runs with zeros in that
        // texture.
        return &entry.image;
    }
    const uint64_t expected =
        uint64_t{entry.image.width} * entry.image.height * entry.image.depth * format->texel_bytes;
    GpuBuffer staging;
    // The size check guards the memcpy below, which reads exactly the expected number of bytes:
    // 512 x 512 texels of 4 bytes make 1048576. On a mismatch the image stays cleared.
    if (decoded.pixels.size() != expected ||
        !gVulkan.CreateBuffer(staging, expected, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false))
        return &entry.image;
    std::memcpy(staging.mapped, decoded.pixels.data(), expected);
    RecordPixelCopy(upload_commands, staging, entry.image);
    // Must follow the pixel copy, since the smaller levels are made from level 0.
    GenerateMipmaps(upload_commands, entry.image);
    upload_staging.push_back(staging);
    return &entry.image;
}

// Ends and submits the open batch; does nothing when none was begun. Each step runs only if the
// one before succeeded, and call keeps the name of the last one tried for the error report.
void Runtime::SubmitUploads()
{
    if (!upload_commands) return;
    VkResult result = vkEndCommandBuffer(upload_commands);
    const char* call = "vkEndCommandBuffer";
    if (result == VK_SUCCESS) {
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        result = vkCreateFence(gVulkan.device, &fenceInfo, nullptr, &upload_fence);
        call = "vkCreateFence";
        if (result != VK_SUCCESS) upload_fence = VK_NULL_HANDLE;
    }
    if (result == VK_SUCCESS) {
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &upload_commands;
        result = vkQueueSubmit(gVulkan.queue, 1, &submit, upload_fence);
        call = "vkQueueSubmit";
    }
    // Queued even after a failure, so that the commands and staging buffers are freed in one
    // place. If no fence could be made, the next ReleaseFinishedUploads frees them at once.
    submitted_uploads.push_back({upload_commands, upload_fence, std::move(upload_staging)});
    upload_commands = VK_NULL_HANDLE;
    upload_fence = VK_NULL_HANDLE;
    // A moved-from vector has no guaranteed contents, so it is emptied before the next batch uses
    // it.
    upload_staging.clear();
    if (VulkanSucceeded(call, result)) return;

    if (result == VK_ERROR_DEVICE_LOST)
        gVulkan.ReportDeviceLost();
    else
        LogToMessages(LogWarning, "The graphics card could not prepare effects (Vulkan error %d).", result);
    DestroyEffectGpu();
    // Nothing is prepared again before effects load again.
    for (Effect& effect : effects) effect.gpu_failed = effect.compiled;
}

// With all set, fences are not asked, so the caller must have made the device idle first, as
// UploadTextures does.
void Runtime::ReleaseFinishedUploads(bool all)
{
    std::vector<SubmittedUpload> kept;
    for (SubmittedUpload& upload : submitted_uploads) {
        // Only VK_NOT_READY keeps an upload. An error such as a lost device releases it, as
        // waiting longer would not help.
        if (!all && upload.fence && vkGetFenceStatus(gVulkan.device, upload.fence) == VK_NOT_READY) {
            kept.push_back(std::move(upload));
            continue;
        }
        if (upload.fence) vkDestroyFence(gVulkan.device, upload.fence, nullptr);
        vkFreeCommandBuffers(gVulkan.device, gVulkan.commandPool, 1, &upload.commands);
        for (GpuBuffer& staging : upload.staging) gVulkan.DestroyBuffer(staging);
    }
    submitted_uploads = std::move(kept);
}

}  // namespace fx
