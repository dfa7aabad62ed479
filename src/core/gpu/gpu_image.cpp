/*
 * Creates images with their memory and views, lays sampled images over host memory, and destroys
 * both kinds. CreateImage and ImportHostImage fill the record, then go through NewImage, memory,
 * binding and MakeViews in that order. If a step after NewImage fails, DestroyImage takes the
 * partial record apart and empties it. SrgbTwin runs through it all: where a format has a twin,
 * the image is made mutable and gets a second set of views, and where it has none, the same view
 * handle is stored twice.
 */
#include "core/gpu/gpu_image.hpp"

#include <algorithm>

#include "core/gpu/vulkan_result.hpp"

namespace {

// Images here have one layer, so no array or cube views are needed and everything else is seen as
// 2D.
VkImageViewType ViewType(VkImageType type)
{
    if (type == VK_IMAGE_TYPE_1D) return VK_IMAGE_VIEW_TYPE_1D;
    if (type == VK_IMAGE_TYPE_3D) return VK_IMAGE_VIEW_TYPE_3D;
    return VK_IMAGE_VIEW_TYPE_2D;
}

// Tells MakeView which format and mips to show. A restrictedUsage of 0 means the view takes over
// the image's full usage.
struct ViewRequest {
    VkFormat format;
    uint32_t baseMip;
    uint32_t mipCount;
    // Views of the twin format of a storage image must not claim storage, which sRGB
    // formats do not offer.
    VkImageUsageFlags restrictedUsage;
};

VkImageView MakeView(const VulkanContext& context, const GpuImage& image, const ViewRequest& request)
{
    VkImageViewUsageCreateInfo usageInfo{};
    usageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_USAGE_CREATE_INFO;
    usageInfo.usage = request.restrictedUsage;
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    // Chaining the structure with a usage of 0 would not be valid, so it is attached only when
    // there is a restriction.
    info.pNext = request.restrictedUsage ? &usageInfo : nullptr;
    info.image = image.image;
    info.viewType = ViewType(image.type);
    info.format = request.format;
    // The aspect follows the image's own format, not the requested one; the twins are colour
    // formats too, so both agree.
    info.subresourceRange.aspectMask = FormatAspect(image.format);
    info.subresourceRange.baseMipLevel = request.baseMip;
    info.subresourceRange.levelCount = request.mipCount;
    info.subresourceRange.baseArrayLayer = 0;
    info.subresourceRange.layerCount = 1;
    VkImageView view = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateImageView", vkCreateImageView(context.device, &info, nullptr, &view)))
        return VK_NULL_HANDLE;
    return view;
}

// Stores each view in the record as soon as it is made, so that after a false return DestroyImage
// finds those that already exist.
bool MakeViews(const VulkanContext& context, GpuImage& image, VkImageUsageFlags usage)
{
    const VkFormat twin = SrgbTwin(image.format);
    // For sampled plus storage usage this leaves sampled alone. Without storage there is nothing
    // to take away, and 0 lets the twin view inherit the usage.
    const VkImageUsageFlags twinUsage = (usage & VK_IMAGE_USAGE_STORAGE_BIT) ? usage & ~VK_IMAGE_USAGE_STORAGE_BIT : 0;
    if (usage & VK_IMAGE_USAGE_SAMPLED_BIT) {
        image.sampledView = MakeView(context, image, {image.format, 0, image.mipLevels, 0});
        if (!image.sampledView) return false;
        // Without a twin both fields share one handle, which DestroyImage has to recognise.
        image.srgbSampledView =
            twin == image.format ? image.sampledView : MakeView(context, image, {twin, 0, image.mipLevels, twinUsage});
        if (!image.srgbSampledView) return false;
    }
    if (usage & (VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT)) {
        // An attachment view must show a single mip level, so it covers just the first, whatever
        // the image holds.
        image.attachmentView = MakeView(context, image, {image.format, 0, 1, 0});
        if (!image.attachmentView) return false;
        image.srgbAttachmentView =
            twin == image.format ? image.attachmentView : MakeView(context, image, {twin, 0, 1, twinUsage});
        if (!image.srgbAttachmentView) return false;
    }
    if (usage & VK_IMAGE_USAGE_STORAGE_BIT) {
        // A storage view reaches one mip level, so each gets its own, and the index in
        // mipStorageViews is the mip number.
        for (uint32_t mip = 0; mip < image.mipLevels; ++mip) {
            const VkImageView view = MakeView(context, image, {image.format, mip, 1, 0});
            if (!view) return false;
            image.mipStorageViews.push_back(view);
        }
    }
    return true;
}

// Mutable where the format has an sRGB twin, for the twin's views.
VkImageCreateFlags TwinFlags(VkFormat format)
{
    return SrgbTwin(format) != format ? VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT : 0;
}

// Creates the record's image, one layer, one sample, exclusive, in the undefined layout.
bool NewImage(const VulkanContext& context, GpuImage& image, VkImageUsageFlags usage, VkImageTiling tiling,
              const void* next)
{
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.pNext = next;
    info.flags = TwinFlags(image.format);
    info.imageType = image.type;
    info.format = image.format;
    info.extent = {image.width, image.height, image.depth};
    info.mipLevels = image.mipLevels;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = tiling;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (VulkanSucceeded("vkCreateImage", vkCreateImage(context.device, &info, nullptr, &image.image))) return true;
    // No handle exists yet, so resetting the record is all the cleanup needed, and callers can
    // return at once.
    image = GpuImage{};
    return false;
}

// Whether a linear image of the format, sampled with filtering through either of its views,
// can be laid over imported host memory.
bool HostImageSupported(const VulkanContext& context, VkFormat format)
{
    constexpr VkFormatFeatureFlags sampled =
        VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    // Both formats are tested because MakeViews gives the image a view in each. For a format
    // without a twin the second pass merely repeats the first.
    for (const VkFormat viewed : {format, SrgbTwin(format)}) {
        VkFormatProperties features{};
        vkGetPhysicalDeviceFormatProperties(context.physicalDevice, viewed, &features);
        if ((features.linearTilingFeatures & sampled) != sampled) return false;
    }
    VkPhysicalDeviceExternalImageFormatInfo external{};
    external.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_IMAGE_FORMAT_INFO;
    external.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    VkPhysicalDeviceImageFormatInfo2 info{};
    info.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_IMAGE_FORMAT_INFO_2;
    info.pNext = &external;
    // Type, tiling, usage and flags must match what ImportHostImage passes to NewImage, or the
    // answer would be about a different image.
    info.format = format;
    info.type = VK_IMAGE_TYPE_2D;
    info.tiling = VK_IMAGE_TILING_LINEAR;
    info.usage = VK_IMAGE_USAGE_SAMPLED_BIT;
    info.flags = TwinFlags(format);
    VkExternalImageFormatProperties externalProperties{};
    externalProperties.sType = VK_STRUCTURE_TYPE_EXTERNAL_IMAGE_FORMAT_PROPERTIES;
    VkImageFormatProperties2 properties{};
    properties.sType = VK_STRUCTURE_TYPE_IMAGE_FORMAT_PROPERTIES_2;
    properties.pNext = &externalProperties;
    return vkGetPhysicalDeviceImageFormatProperties2(context.physicalDevice, &info, &properties) == VK_SUCCESS &&
           (externalProperties.externalMemoryProperties.externalMemoryFeatures &
            VK_EXTERNAL_MEMORY_FEATURE_IMPORTABLE_BIT) != 0;
}

// The linear image's rows must lie where the memory has them.
bool LaidOutAsRows(const VulkanContext& context, const GpuImage& image, uint64_t rowPitch)
{
    const VkImageSubresource first{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
    VkSubresourceLayout layout{};
    vkGetImageSubresourceLayout(context.device, image.image, &first, &layout);
    // The driver chooses the pitch of a linear image. For 100 pixels of 4 bytes the memory may
    // have rows of 400 bytes while the driver wants 512; every row after the first would then be
    // read from the wrong place, so the import is refused.
    return layout.offset == 0 && layout.rowPitch == rowPitch;
}

}  // namespace

// Returning the format itself means "no twin", and the callers test for exactly that. Formats that
// are already sRGB come back unchanged as well.
VkFormat SrgbTwin(VkFormat format)
{
    if (format == VK_FORMAT_R8G8B8A8_UNORM) return VK_FORMAT_R8G8B8A8_SRGB;
    if (format == VK_FORMAT_B8G8R8A8_UNORM) return VK_FORMAT_B8G8R8A8_SRGB;
    return format;
}

VkImageAspectFlags FormatAspect(VkFormat format)
{
    switch (format) {
    case VK_FORMAT_D16_UNORM:
    // The 8 extra bits of this format are unused, so it has no stencil aspect.
    case VK_FORMAT_X8_D24_UNORM_PACK32:
    case VK_FORMAT_D32_SFLOAT: return VK_IMAGE_ASPECT_DEPTH_BIT;
    case VK_FORMAT_S8_UINT: return VK_IMAGE_ASPECT_STENCIL_BIT;
    case VK_FORMAT_D16_UNORM_S8_UINT:
    case VK_FORMAT_D24_UNORM_S8_UINT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT: return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    default: return VK_IMAGE_ASPECT_COLOR_BIT;
    }
}

bool CreateImage(VulkanContext& context, GpuImage& image, uint32_t width, uint32_t height, uint32_t mipLevels,
                 VkFormat format, VkImageUsageFlags usage, VkImageType type, uint32_t depth)
{
    // Handles still held by the record are not ours to destroy: callers pass it empty.
    image = GpuImage{};
    image.format = format;
    image.type = type;
    image.width = width;
    // Vulkan demands a height of 1 for 1D images and a depth of 1 for all but 3D ones, so values
    // passed for the unused dimensions are overridden.
    image.height = type == VK_IMAGE_TYPE_1D ? 1 : height;
    image.depth = type == VK_IMAGE_TYPE_3D ? depth : 1;
    image.mipLevels = mipLevels;

    if (!NewImage(context, image, usage, VK_IMAGE_TILING_OPTIMAL, nullptr)) return false;
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(context.device, image.image, &requirements);
    const int memoryType = context.MemoryTypeIndex(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    // From here each step runs only if the one before succeeded. Views come last, since an image
    // must have its memory bound before a view of it is made.
    bool made = context.AllocateMemory(requirements.size, memoryType, image.memory);
    made =
        made && VulkanSucceeded("vkBindImageMemory", vkBindImageMemory(context.device, image.image, image.memory, 0));
    made = made && MakeViews(context, image, usage);
    if (!made) {
        DestroyImage(context, image);
        return false;
    }
    return true;
}

// The host memory remains the caller's and must stay allocated until the image is destroyed. The
// image is 2D with one mip and can only be sampled.
bool ImportHostImage(VulkanContext& context, GpuImage& image, void* memory, VkDeviceSize size, uint32_t width,
                     uint32_t height, uint64_t rowPitch, VkFormat format)
{
    image = GpuImage{};
    if (!context.hostMemoryImport || !HostImageSupported(context, format)) return false;
    image.format = format;
    image.width = width;
    image.height = height;
    VkExternalMemoryImageCreateInfo external{};
    external.sType = VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO;
    external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    if (!NewImage(context, image, VK_IMAGE_USAGE_SAMPLED_BIT, VK_IMAGE_TILING_LINEAR, &external)) return false;
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(context.device, image.image, &requirements);
    int type = -1;
    // The layout and size checks come first, as they need no memory. Requiring device-local memory
    // limits the import to devices where a type that accepts the host memory is also local;
    // elsewhere it fails and the caller has to bring the pixels over another way.
    const bool made =
        LaidOutAsRows(context, image, rowPitch) && requirements.size <= size &&
        context.ImportHostMemory(memory, size, requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                                 image.memory, type) &&
        VulkanSucceeded("vkBindImageMemory", vkBindImageMemory(context.device, image.image, image.memory, 0)) &&
        MakeViews(context, image, VK_IMAGE_USAGE_SAMPLED_BIT);
    if (!made) {
        DestroyImage(context, image);
        return false;
    }
    return true;
}

// Accepts a record in any state of completion and empties it. The graphics card must no longer be
// using the image.
void DestroyImage(VulkanContext& context, GpuImage& image)
{
    std::vector<VkImageView> views = image.mipStorageViews;
    for (VkImageView view :
         {image.sampledView, image.srgbSampledView, image.attachmentView, image.srgbAttachmentView}) {
        views.push_back(view);
    }
    std::vector<VkImageView> destroyed;
    for (VkImageView view : views) {
        // Skips fields that were not filled and handles already destroyed. An image without a twin
        // holds sampledView and srgbSampledView as the same handle, and destroying it twice is
        // invalid.
        if (!view || std::find(destroyed.begin(), destroyed.end(), view) != destroyed.end()) continue;
        vkDestroyImageView(context.device, view, nullptr);
        destroyed.push_back(view);
    }
    // The views went first because they refer to the image, and the memory goes last because the
    // image is bound to it.
    if (image.image) vkDestroyImage(context.device, image.image, nullptr);
    if (image.memory) vkFreeMemory(context.device, image.memory, nullptr);
    image = GpuImage{};
}
