/*
 * Points descriptors of a set at a buffer or an image on the global device. DescriptorWrite fills
 * the fields common to both kinds, and the two writers add the pointer that fits the type and
 * submit the update at once.
 */
#include "core/gpu/descriptor_writes.hpp"

#include "core/gpu/vulkan_context.hpp"

VkWriteDescriptorSet DescriptorWrite(VkDescriptorSet set, uint32_t binding, VkDescriptorType type)
{
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = type;
    return write;
}

void WriteUniformBuffer(VkDescriptorSet set, VkBuffer buffer)
{
    // A local is enough, because vkUpdateDescriptorSets reads it before returning; the buffer
    // itself must outlive the set's use.
    VkDescriptorBufferInfo whole{buffer, 0, VK_WHOLE_SIZE};
    VkWriteDescriptorSet write = DescriptorWrite(set, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    write.pBufferInfo = &whole;
    vkUpdateDescriptorSets(gVulkan.device, 1, &write, 0, nullptr);
}

void WriteSampledImage(VkDescriptorSet set, uint32_t binding, VkSampler sampler, VkImageView view, VkImageLayout layout)
{
    VkDescriptorImageInfo image{sampler, view, layout};
    VkWriteDescriptorSet write = DescriptorWrite(set, binding, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(gVulkan.device, 1, &write, 0, nullptr);
}
