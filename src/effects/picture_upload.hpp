#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

#include "core/gpu/gpu_image.hpp"

namespace fx {

// Draws a picture that the graphics card reads in place (rows of 8-bit BGRA pixels as a texel
// buffer, see HostTexels) into an image of the picture's size, opaque: the same pixels as the
// copy through a staging buffer, without that copy on the processor. Its objects are made on
// first use; a failure is logged once and the caller copies from then on.
class PictureUpload {
public:
    PictureUpload() = default;
    ~PictureUpload() { Destroy(); }
    PictureUpload(const PictureUpload&) = delete;
    PictureUpload& operator=(const PictureUpload&) = delete;

    // Records the draw; false when nothing was recorded.
    bool Record(VkCommandBuffer commands, VkBufferView texels, uint64_t rowPitch, const GpuImage& target);
    // Before the target image is destroyed.
    void ForgetTarget();
    void Destroy();

private:
    void Create(VkFormat format);
    void RecordDraw(VkCommandBuffer commands, VkBufferView texels, uint64_t rowPitch, const GpuImage& target);

    bool failed_ = false;
    VkFormat format_ = VK_FORMAT_UNDEFINED;
    VkDescriptorSetLayout setLayout_ = VK_NULL_HANDLE;
    VkPipelineLayout layout_ = VK_NULL_HANDLE;
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    VkDescriptorSet set_ = VK_NULL_HANDLE;
    VkBufferView writtenTexels_ = VK_NULL_HANDLE;  // what the set holds
    VkRenderPass renderPass_ = VK_NULL_HANDLE;
    VkPipeline pipeline_ = VK_NULL_HANDLE;
    VkImage framedImage_ = VK_NULL_HANDLE;
    VkFramebuffer framebuffer_ = VK_NULL_HANDLE;
};

}  // namespace fx
