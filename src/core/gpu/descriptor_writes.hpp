#pragma once

#include <vulkan/vulkan.h>

// One descriptor of the set; the caller points it at its buffer or image.
VkWriteDescriptorSet DescriptorWrite(VkDescriptorSet set, uint32_t binding, VkDescriptorType type);
// The whole buffer as the uniform buffer at binding 0.
void WriteUniformBuffer(VkDescriptorSet set, VkBuffer buffer);
// The view with the sampler as the combined image sampler at the binding.
void WriteSampledImage(VkDescriptorSet set, uint32_t binding, VkSampler sampler, VkImageView view,
                       VkImageLayout layout = VK_IMAGE_LAYOUT_GENERAL);
