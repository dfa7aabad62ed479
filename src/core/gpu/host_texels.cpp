/*
 * Lets shaders read pixels straight from host memory by importing it as a buffer and laying a
 * texel view over it, with DestroyHostTexels undoing both.
 */
#include "core/gpu/host_texels.hpp"

bool ImportHostTexels(HostTexels& texels, void* memory, VkDeviceSize memorySize, VkDeviceSize pixelBytes)
{
    texels = HostTexels{};
    constexpr VkFormat kFormat = VK_FORMAT_R8G8B8A8_UNORM;
    VkFormatProperties format{};
    vkGetPhysicalDeviceFormatProperties(gVulkan.physicalDevice, kFormat, &format);
    // A texel is 4 bytes, so 1920 by 1080 pixels are 8,294,400 bytes and need 2,073,600 texels,
    // far above the 65,536 that Vulkan guarantees.
    const bool readable = (format.bufferFeatures & VK_FORMAT_FEATURE_UNIFORM_TEXEL_BUFFER_BIT) != 0 &&
                          pixelBytes % 4 == 0 && pixelBytes <= memorySize &&
                          pixelBytes / 4 <= gVulkan.properties.limits.maxTexelBufferElements;
    if (!readable ||
        !gVulkan.ImportHostBuffer(texels.buffer, memory, memorySize, VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT))
        return false;
    VkBufferViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO;
    info.buffer = texels.buffer.buffer;
    info.format = kFormat;
    info.range = pixelBytes;
    if (vkCreateBufferView(gVulkan.device, &info, nullptr, &texels.view) != VK_SUCCESS) {
        // Nulled so that the cleanup releases the buffer without touching a view that was never
        // made.
        texels.view = VK_NULL_HANDLE;
        DestroyHostTexels(texels);
        return false;
    }
    return true;
}

void DestroyHostTexels(HostTexels& texels)
{
    // The view goes first because it refers to the buffer.
    if (texels.view) vkDestroyBufferView(gVulkan.device, texels.view, nullptr);
    gVulkan.DestroyBuffer(texels.buffer);
    texels = HostTexels{};
}
