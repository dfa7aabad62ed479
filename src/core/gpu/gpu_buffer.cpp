#include "core/gpu/gpu_buffer.hpp"

#include "core/gpu/vulkan_result.hpp"

namespace {

int ChooseBufferMemory(const VulkanContext& context, uint32_t typeBits, bool hostVisible,
                       bool preferCached)
{
    if (preferCached) {
        const int cached = context.MemoryTypeIndex(
            typeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
        if (cached >= 0) return cached;
    }
    const VkMemoryPropertyFlags required =
        hostVisible ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                    : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    return context.MemoryTypeIndex(typeBits, required);
}

}  // namespace

bool VulkanContext::CreateBuffer(GpuBuffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage,
                                 bool hostVisible, bool preferCached)
{
    buffer = GpuBuffer{};
    buffer.size = size;
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (!VulkanSucceeded("vkCreateBuffer", vkCreateBuffer(device, &info, nullptr, &buffer.buffer))) {
        buffer = GpuBuffer{};
        return false;
    }

    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(device, buffer.buffer, &requirements);
    const int type = ChooseBufferMemory(*this, requirements.memoryTypeBits, hostVisible, preferCached);
    bool made = AllocateMemory(requirements.size, type, buffer.memory);
    made = made && VulkanSucceeded("vkBindBufferMemory",
                                   vkBindBufferMemory(device, buffer.buffer, buffer.memory, 0));
    if (made && hostVisible) {
        made = VulkanSucceeded("vkMapMemory",
                               vkMapMemory(device, buffer.memory, 0, VK_WHOLE_SIZE, 0, &buffer.mapped));
    }
    if (!made) {
        DestroyBuffer(buffer);
        return false;
    }
    buffer.coherent =
        (memoryProperties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    return true;
}

void VulkanContext::DestroyBuffer(GpuBuffer& buffer)
{
    if (buffer.buffer) vkDestroyBuffer(device, buffer.buffer, nullptr);
    // Freeing the memory also ends its mapping.
    if (buffer.memory) vkFreeMemory(device, buffer.memory, nullptr);
    buffer = GpuBuffer{};
}

void VulkanContext::InvalidateBuffer(GpuBuffer& buffer)
{
    if (buffer.coherent || !buffer.memory) return;
    VkMappedMemoryRange range{};
    range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
    range.memory = buffer.memory;
    range.offset = 0;
    range.size = VK_WHOLE_SIZE;
    vkInvalidateMappedMemoryRanges(device, 1, &range);
}
