#pragma once

#include "core/gpu/vulkan_context.hpp"

#include <vector>

// An image on the graphics card with the views the program uses, held by value by its owner,
// who calls DestroyImage exactly once. The sRGB views are the plain views themselves when
// the format has no sRGB twin.
struct GpuImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkImageType type = VK_IMAGE_TYPE_2D;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    VkImageView sampledView = VK_NULL_HANDLE;      // all mips
    VkImageView srgbSampledView = VK_NULL_HANDLE;  // all mips, twin format
    VkImageView attachmentView = VK_NULL_HANDLE;   // mip 0
    VkImageView srgbAttachmentView = VK_NULL_HANDLE;
    std::vector<VkImageView> mipStorageViews;  // one per mip, for storage access
};

// R8G8B8A8 and B8G8R8A8 UNORM have an sRGB twin; every other format is its own.
VkFormat SrgbTwin(VkFormat format);
// Depth, stencil or both for the depth and stencil formats, colour otherwise.
VkImageAspectFlags FormatAspect(VkFormat format);

// Device-local, optimal tiling, left in the undefined layout. On false nothing is left behind.
// The height counts only for 2D and 3D images, the depth only for 3D ones.
bool CreateImage(VulkanContext& context, GpuImage& image, uint32_t width, uint32_t height, uint32_t mipLevels,
                 VkFormat format, VkImageUsageFlags usage, VkImageType type = VK_IMAGE_TYPE_2D, uint32_t depth = 1);
// A linear 2D image laid over host memory as VulkanContext::ImportHostBuffer describes, its
// rows rowPitch bytes apart from the memory's start, with the sampled views only; left in the
// undefined layout, as imported images must start. A linear image has nothing beside its rows
// to lose, so moving it out of that layout keeps them. Only where that memory is the device's
// own, as on integrated graphics: a card with memory of its own would fetch every sample across
// the bus. False, with an empty record, where the device cannot lay such an image over it.
bool ImportHostImage(VulkanContext& context, GpuImage& image, void* memory, VkDeviceSize size, uint32_t width,
                     uint32_t height, uint64_t rowPitch, VkFormat format);
// Destroys each distinct view once, the image and its memory; an empty record is fine.
void DestroyImage(VulkanContext& context, GpuImage& image);
