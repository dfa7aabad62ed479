#pragma once

#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

#include "compiler/fx_module.hpp"

namespace fx {

// Effect state numbers as the compiler stores them, turned into Vulkan values.
VkBlendFactor BlendFactorOf(uint8_t value);
VkBlendOp BlendOpOf(uint8_t value);
VkStencilOp StencilOpOf(uint8_t value);
VkCompareOp CompareOpOf(uint8_t value);
VkPrimitiveTopology TopologyOf(uint8_t value);

// A single-sampled colour attachment kept in the general layout, stored after the pass.
VkAttachmentDescription ColorAttachmentOf(VkFormat format, VkAttachmentLoadOp load);

// What the render pass of a graphics pass needs; stencilFormat is ignored without stencil.
struct RenderPassRequest {
    std::vector<VkFormat> target_formats;
    bool clear_targets = false;
    bool uses_stencil = false;
    bool clear_stencil = false;
    VkFormat stencil_format = VK_FORMAT_UNDEFINED;
};

VkRenderPass CreatePassRenderPass(VkDevice device, const RenderPassRequest& request);

struct GraphicsPipelineRequest {
    const fxlang::fx_pass* pass = nullptr;
    VkShaderModule vertex = VK_NULL_HANDLE;
    VkShaderModule pixel = VK_NULL_HANDLE;  // null: the vertex stage alone
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkRenderPass render_pass = VK_NULL_HANDLE;
    uint32_t target_count = 0;
    VkViewport viewport{};
    VkRect2D scissor{};
    bool uses_stencil = false;
    bool independent_blend = false;
};

VkPipeline CreatePassGraphicsPipeline(VkDevice device, VkPipelineCache cache, const GraphicsPipelineRequest& request);
VkPipeline CreatePassComputePipeline(VkDevice device, VkPipelineCache cache, VkShaderModule module,
                                     const char* entryPoint, VkPipelineLayout layout);

}  // namespace fx
