#pragma once

// Draws one full-screen triangle with a pixel shader into a 32-bit float picture on the
// process-wide Vulkan device, the shader reading one uniform buffer at set 0, binding 0.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"

namespace differential {

class pixel_renderer {
public:
    // The vertex shader places the triangle; its module stays for the renderer's life.
    pixel_renderer(uint32_t width, uint32_t height, const std::vector<uint32_t> &vertex_shader);
    ~pixel_renderer();
    pixel_renderer(const pixel_renderer &) = delete;
    pixel_renderer &operator=(const pixel_renderer &) = delete;

    // Four floats per pixel, row by row. Pixels the shader discards keep the clear value.
    // Throws with the failed step when the device refuses something.
    std::vector<float> render(const std::vector<uint32_t> &pixel_shader, const std::string &entry_point,
                              const std::vector<uint32_t> &uniform_words);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    uint32_t width_, height_;
    VkShaderModule vertex_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout set_layouts_[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkPipelineLayout layout_ = VK_NULL_HANDLE;
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    VkDescriptorSet sets_[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkRenderPass render_pass_ = VK_NULL_HANDLE;
    VkFramebuffer framebuffer_ = VK_NULL_HANDLE;
    GpuImage target_;
    GpuBuffer uniforms_;
    GpuBuffer readback_;
};

// A shader module of the words; throws when the device refuses it.
VkShaderModule make_shader_module(const std::vector<uint32_t> &words);

} // namespace differential
