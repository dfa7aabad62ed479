/*
 * Creates, imports, synchronises and destroys buffers for VulkanContext. CreateBuffer allocates
 * new memory, while ImportHostBuffer lays a buffer over memory the caller already has, through
 * ImportHostMemory, which images use too. Both start from an empty record and, on failure, hand
 * whatever was made so far to DestroyBuffer, so the caller gets either a complete buffer or an
 * empty one. The coherent flag they set decides later whether InvalidateBuffer has work to do.
 */
#include "core/gpu/gpu_buffer.hpp"

#include <cstdint>

#include "core/gpu/vulkan_result.hpp"

namespace {

int ChooseBufferMemory(const VulkanContext& context, uint32_t typeBits, bool hostVisible, bool preferCached)
{
    if (preferCached) {
        // Cached memory makes reading by the processor fast but may lack coherence, which is why
        // it is not asked for here. Without such a type the choice falls through to the ordinary
        // ones.
        const int cached =
            context.MemoryTypeIndex(typeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
        if (cached >= 0) return cached;
    }
    const VkMemoryPropertyFlags required =
        hostVisible ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                    : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    return context.MemoryTypeIndex(typeBits, required);
}

// An exclusive buffer without memory; null on failure.
VkBuffer NewBuffer(VkDevice device, VkDeviceSize size, VkBufferUsageFlags usage, const void* next)
{
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.pNext = next;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateBuffer", vkCreateBuffer(device, &info, nullptr, &buffer))) return VK_NULL_HANDLE;
    return buffer;
}

// The memory types in which the device can import the host memory; 0 when it cannot.
uint32_t HostPointerTypeBits(VkDevice device, void* memory)
{
    // An extension's function has to be fetched from the device; a null pointer means it is not
    // available and ends in 0, no usable type.
    const auto properties = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
        vkGetDeviceProcAddr(device, "vkGetMemoryHostPointerPropertiesEXT"));
    VkMemoryHostPointerPropertiesEXT pointer{};
    pointer.sType = VK_STRUCTURE_TYPE_MEMORY_HOST_POINTER_PROPERTIES_EXT;
    if (!properties ||
        !VulkanSucceeded("vkGetMemoryHostPointerPropertiesEXT",
                         properties(device, VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT, memory, &pointer)))
        return 0;
    return pointer.memoryTypeBits;
}

}  // namespace

bool VulkanContext::CreateBuffer(GpuBuffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible,
                                 bool preferCached)
{
    buffer = GpuBuffer{};
    buffer.size = size;
    buffer.buffer = NewBuffer(device, size, usage, nullptr);
    if (!buffer.buffer) {
        buffer = GpuBuffer{};
        return false;
    }

    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(device, buffer.buffer, &requirements);
    const int type = ChooseBufferMemory(*this, requirements.memoryTypeBits, hostVisible, preferCached);
    // The type is -1 when none fits, and AllocateMemory must then report failure, because the type
    // is used as an index below once everything was made.
    bool made = AllocateMemory(requirements.size, type, buffer.memory);
    made = made && VulkanSucceeded("vkBindBufferMemory", vkBindBufferMemory(device, buffer.buffer, buffer.memory, 0));
    if (made && hostVisible) {
        // Mapped once and left so; DestroyBuffer makes no separate unmap call.
        made = VulkanSucceeded("vkMapMemory", vkMapMemory(device, buffer.memory, 0, VK_WHOLE_SIZE, 0, &buffer.mapped));
    }
    if (!made) {
        DestroyBuffer(buffer);
        return false;
    }
    // Read from the type really chosen, since a preferred cached type may or may not be coherent.
    buffer.coherent = (memoryProperties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    return true;
}

bool VulkanContext::ImportHostMemory(void* memory, VkDeviceSize size, uint32_t typeBits, VkMemoryPropertyFlags required,
                                     VkDeviceMemory& imported, int& type) const
{
    imported = VK_NULL_HANDLE;
    // An alignment of 0 fails before the modulo could divide by it. With 4096, a size of 8192
    // passes and 6000 does not; address and size must both pass.
    const auto aligned = [&](VkDeviceSize value) {
        return hostImportAlignment > 0 && value % hostImportAlignment == 0;
    };
    if (!hostMemoryImport || !aligned(reinterpret_cast<uintptr_t>(memory)) || !aligned(size)) return false;
    // The type must suit both the resource and the host pointer, hence the intersection: bits 0110
    // and 0011 leave just type 1.
    type = MemoryTypeIndex(typeBits & HostPointerTypeBits(device, memory), required);
    if (type < 0) return false;
    VkImportMemoryHostPointerInfoEXT import{};
    import.sType = VK_STRUCTURE_TYPE_IMPORT_MEMORY_HOST_POINTER_INFO_EXT;
    import.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    import.pHostPointer = memory;
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.pNext = &import;
    allocation.allocationSize = size;
    allocation.memoryTypeIndex = static_cast<uint32_t>(type);
    if (VulkanSucceeded("vkAllocateMemory", vkAllocateMemory(device, &allocation, nullptr, &imported))) return true;
    imported = VK_NULL_HANDLE;
    return false;
}

// The memory stays the caller's and has to outlive the buffer; freeing the imported handle does
// not free the host allocation behind it.
bool VulkanContext::ImportHostBuffer(GpuBuffer& buffer, void* memory, VkDeviceSize size, VkBufferUsageFlags usage)
{
    buffer = GpuBuffer{};
    if (!hostMemoryImport) return false;
    buffer.size = size;
    // Vulkan wants the kind of external memory declared when the buffer is created, before such
    // memory may be bound to it.
    VkExternalMemoryBufferCreateInfo external{};
    external.sType = VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO;
    external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    buffer.buffer = NewBuffer(device, size, usage, &external);
    if (!buffer.buffer) {
        buffer = GpuBuffer{};
        return false;
    }
    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(device, buffer.buffer, &requirements);
    int type = -1;
    // The order matters: the import covers exactly size bytes, so a buffer that needs more, say
    // 4352 for a size of 4096, is refused before anything is imported, and binding needs the
    // import to have succeeded.
    const bool made =
        requirements.size <= size &&
        ImportHostMemory(memory, size, requirements.memoryTypeBits, 0, buffer.memory, type) &&
        VulkanSucceeded("vkBindBufferMemory", vkBindBufferMemory(device, buffer.buffer, buffer.memory, 0));
    if (!made) {
        DestroyBuffer(buffer);
        return false;
    }
    // The caller's pointer already reaches the bytes, so no vkMapMemory is needed.
    buffer.mapped = memory;
    buffer.coherent = (memoryProperties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    return true;
}

// Copes with a half-made or empty record and leaves it empty, so a second call does nothing. The
// graphics card must have finished with the buffer.
void VulkanContext::DestroyBuffer(GpuBuffer& buffer)
{
    if (buffer.buffer) vkDestroyBuffer(device, buffer.buffer, nullptr);
    // Freeing the memory also ends its mapping.
    if (buffer.memory) vkFreeMemory(device, buffer.memory, nullptr);
    buffer = GpuBuffer{};
}

void VulkanContext::InvalidateBuffer(GpuBuffer& buffer)
{
    // Call this before the processor reads what the graphics card wrote. Coherent memory needs no
    // invalidation, and an empty record leaves here as well.
    if (buffer.coherent || !buffer.memory) return;
    VkMappedMemoryRange range{};
    range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
    range.memory = buffer.memory;
    range.offset = 0;
    // Offset 0 with the whole size meets the atom alignment that partial ranges would have to
    // observe.
    range.size = VK_WHOLE_SIZE;
    vkInvalidateMappedMemoryRanges(device, 1, &range);
}
