#pragma once

#include <vulkan/vulkan.h>

#include <span>

// What differs between the program's graphics pipelines; the rest is the same for all of them:
// filled polygons without culling, one sample, one viewport and scissor.
struct GraphicsPipelineSetup {
    std::span<const VkPipelineShaderStageCreateInfo> stages;
    const VkPipelineVertexInputStateCreateInfo* vertexInput = nullptr;  // null: no vertex buffers
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkFrontFace frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    // Null: the viewport and the scissor are set when drawing.
    const VkViewport* viewport = nullptr;
    const VkRect2D* scissor = nullptr;
    std::span<const VkPipelineColorBlendAttachmentState> blends;  // one a colour target
    const VkPipelineDepthStencilStateCreateInfo* depthStencil = nullptr;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
};

VkPipelineShaderStageCreateInfo ShaderStageOf(VkShaderStageFlagBits stage, VkShaderModule module,
                                              const char* entryPoint);

// On failure the pipeline is left null.
VkResult MakeGraphicsPipeline(VkDevice device, VkPipelineCache cache, const GraphicsPipelineSetup& setup,
                              VkPipeline& pipeline);
