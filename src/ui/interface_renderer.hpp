#pragma once

// Draws ImGui's draw data with Vulkan into a caller's command buffer and render pass. ImGui
// 1.86's own Vulkan backend binds only the font texture, so the kit has its own: an
// ImTextureID is a descriptor set of one sampled picture (the font atlas or any picture of the
// program's), and each frame's vertices and indices go into one of a few rotating buffers.
// One renderer per window, main thread only.

#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"

#include <imgui.h>

#include <string>
#include <vector>

namespace ui {

struct InterfaceRenderer {
    // Per frame in flight: the buffers that frame's draw data went into.
    struct FrameBuffers {
        GpuBuffer Vertices;
        GpuBuffer Indices;
    };
    // A removed texture's set, freed once no frame in flight can still read it.
    struct RetiredSet {
        VkDescriptorSet Set;
        uint64_t Frame;
    };

    VkRenderPass RenderPass = VK_NULL_HANDLE;  // not owned
    VkDescriptorSetLayout SetLayout = VK_NULL_HANDLE;
    VkPipelineLayout PipelineLayout = VK_NULL_HANDLE;
    VkPipeline Pipeline = VK_NULL_HANDLE;
    VkSampler Sampler = VK_NULL_HANDLE;
    VkDescriptorPool Pool = VK_NULL_HANDLE;
    GpuImage FontImage;
    VkImageView FontView = VK_NULL_HANDLE;  // white with the atlas's coverage as alpha
    VkDescriptorSet FontSet = VK_NULL_HANDLE;
    std::vector<FrameBuffers> Frames;
    std::vector<RetiredSet> Retired;
    uint64_t FrameCount = 0;

    // For drawing inside subpass 0 of render passes compatible with this one; the caller
    // keeps at most framesInFlight frames on the graphics card at once. On false the error
    // holds one sentence for the user.
    bool Init(VkRenderPass renderPass, uint32_t framesInFlight, std::string& error);
    // Waits for the graphics card and frees everything; safe after a failed Init.
    void Shutdown();
    // Uploads the current context's font atlas and points the atlas at it; again after a
    // rebake (it then waits for the frames in flight before replacing the old texture).
    bool UploadFonts();
    // A texture over the view, sampled in the layout given; null when no set is left.
    ImTextureID AddTexture(VkImageView view, VkImageLayout layout = VK_IMAGE_LAYOUT_GENERAL);
    // Freed once the frames in flight are done with it; the caller may destroy the view after
    // the next frameInFlight frames.
    void RemoveTexture(ImTextureID texture);
    // Records the draw data into the command buffer, inside the caller's render pass.
    void Render(const ImDrawData* data, VkCommandBuffer commandBuffer);
};

}  // namespace ui
