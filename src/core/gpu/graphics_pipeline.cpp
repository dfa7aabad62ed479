/*
 * Turns a short list of settings into a Vulkan graphics pipeline, supplying the fixed state
 * itself. ShaderStageOf makes the stage records that a setup's stages span can refer to, and
 * MakeGraphicsPipeline gathers the setup into one create call through the given cache. The records
 * hold pointers and not copies, so shader modules, names, blends and viewport must stay alive
 * until MakeGraphicsPipeline returns.
 */
#include "core/gpu/graphics_pipeline.hpp"

#include "core/gpu/vulkan_result.hpp"

// The name is kept as a bare pointer, so the string must last until the pipeline is made; a
// literal does.
VkPipelineShaderStageCreateInfo ShaderStageOf(VkShaderStageFlagBits stage, VkShaderModule module,
                                              const char* entryPoint)
{
    VkPipelineShaderStageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage = stage;
    info.module = module;
    info.pName = entryPoint;
    return info;
}

VkResult MakeGraphicsPipeline(VkDevice device, VkPipelineCache cache, const GraphicsPipelineSetup& setup,
                              VkPipeline& pipeline)
{
    // Zero bindings and attributes: the vertex shader must then work out its positions without
    // vertex buffers, for instance from the vertex index.
    VkPipelineVertexInputStateCreateInfo noVertices{};
    noVertices.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;

    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = setup.topology;

    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // Both counts stay 1 even when the pointers are null, since the dynamic states replace the
    // values and not how many there are.
    viewport.viewportCount = 1;
    viewport.pViewports = setup.viewport;
    viewport.scissorCount = 1;
    viewport.pScissors = setup.scissor;

    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = setup.frontFace;
    // Any other width would need the wideLines feature, which VulkanContext::Init does not enable.
    raster.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    // Vulkan wants as many blend records as the subpass has colour attachments, here those of
    // subpass 0, as info.subpass stays zero.
    blend.attachmentCount = static_cast<uint32_t>(setup.blends.size());
    blend.pAttachments = setup.blends.data();

    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = static_cast<uint32_t>(setup.stages.size());
    info.pStages = setup.stages.data();
    info.pVertexInputState = setup.vertexInput ? setup.vertexInput : &noVertices;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = setup.depthStencil;
    info.pColorBlendState = &blend;
    // The viewport alone decides for both: a setup that fixes it must give a scissor too, and one
    // that leaves it null has to set both while recording, before the first draw.
    info.pDynamicState = setup.viewport ? nullptr : &dynamic;
    info.layout = setup.layout;
    info.renderPass = setup.renderPass;
    pipeline = VK_NULL_HANDLE;
    const VkResult result = vkCreateGraphicsPipelines(device, cache, 1, &info, nullptr, &pipeline);
    if (!VulkanSucceeded("vkCreateGraphicsPipelines", result)) pipeline = VK_NULL_HANDLE;
    return result;
}
