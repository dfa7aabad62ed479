/*
 * Translates the numbers in which a compiled pass stores its state into Vulkan's enums, and builds
 * render passes and pipelines from them. A render pass from CreatePassRenderPass goes into the
 * request for CreatePassGraphicsPipeline, and the two requests must agree on the number of targets
 * and on the use of stencil. Attachments stay in the GENERAL layout throughout. The handles go to
 * the caller, and nothing here destroys them.
 */
#include "effects/pass_pipelines.hpp"

#include "core/gpu/graphics_pipeline.hpp"
#include "core/gpu/vulkan_result.hpp"

#include <array>

namespace fx {

// A value of 6 gives SRC_ALPHA and 7 gives ONE_MINUS_SRC_ALPHA; from 10 up the factor is ONE.
VkBlendFactor BlendFactorOf(uint8_t value)
{
    // 0 to 9 are numbered as Vulkan numbers ZERO to ONE_MINUS_DST_ALPHA.
    if (value <= 9) return static_cast<VkBlendFactor>(value);
    return VK_BLEND_FACTOR_ONE;
}

// These numbers are one higher than Vulkan's, where SUBTRACT is 1, so a cast would pick the wrong
// operation. 0, 1 and anything above 5 add.
VkBlendOp BlendOpOf(uint8_t value)
{
    switch (value) {
    case 2: return VK_BLEND_OP_SUBTRACT;
    case 3: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case 4: return VK_BLEND_OP_MIN;
    case 5: return VK_BLEND_OP_MAX;
    default: return VK_BLEND_OP_ADD;
    }
}

// The first two entries are the reverse of Vulkan's order, where KEEP is 0 and ZERO is 1, hence a
// table and not a cast. Values from 8 up keep the stencil as it is.
VkStencilOp StencilOpOf(uint8_t value)
{
    static constexpr std::array<VkStencilOp, 8> kOps = {
        VK_STENCIL_OP_ZERO,
        VK_STENCIL_OP_KEEP,
        VK_STENCIL_OP_REPLACE,
        VK_STENCIL_OP_INCREMENT_AND_CLAMP,
        VK_STENCIL_OP_DECREMENT_AND_CLAMP,
        VK_STENCIL_OP_INVERT,
        VK_STENCIL_OP_INCREMENT_AND_WRAP,
        VK_STENCIL_OP_DECREMENT_AND_WRAP,
    };
    return value < kOps.size() ? kOps[value] : VK_STENCIL_OP_KEEP;
}

VkCompareOp CompareOpOf(uint8_t value)
{
    // 0 to 6 are numbered as Vulkan numbers NEVER to GREATER_OR_EQUAL.
    if (value <= 6) return static_cast<VkCompareOp>(value);
    return VK_COMPARE_OP_ALWAYS;
}

// 0, 4 and unknown values all give a triangle list.
VkPrimitiveTopology TopologyOf(uint8_t value)
{
    switch (value) {
    case 1: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case 2: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case 3: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case 5: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

VkAttachmentDescription ColorAttachmentOf(VkFormat format, VkAttachmentLoadOp load)
{
    VkAttachmentDescription attachment{};
    attachment.format = format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = load;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The image must already be in GENERAL when the pass begins. Starting from UNDEFINED instead
    // would allow the driver to discard the contents that LOAD_OP_LOAD is to keep.
    attachment.initialLayout = VK_IMAGE_LAYOUT_GENERAL;
    attachment.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
    return attachment;
}

// Attachments are numbered in the order of target_formats with the stencil last: two targets take
// 0 and 1, and the stencil takes 2. The framebuffer's views and the clear values have to follow
// the same order. Returns VK_NULL_HANDLE when creation fails.
VkRenderPass CreatePassRenderPass(VkDevice device, const RenderPassRequest& request)
{
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colorReferences;
    for (VkFormat format : request.target_formats) {
        colorReferences.push_back({static_cast<uint32_t>(attachments.size()), VK_IMAGE_LAYOUT_GENERAL});
        attachments.push_back(ColorAttachmentOf(
            format, request.clear_targets ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD));
    }
    // The index just past the last colour target. It is valid only once the stencil attachment is
    // added, so the subpass refers to it under the same condition.
    const VkAttachmentReference stencilReference{static_cast<uint32_t>(attachments.size()), VK_IMAGE_LAYOUT_GENERAL};
    if (request.uses_stencil) {
        VkAttachmentDescription attachment{};
        attachment.format = request.stencil_format;
        attachment.samples = VK_SAMPLE_COUNT_1_BIT;
        // These two concern the depth part of the format, which the passes do not use; the stencil
        // part has its own operations below.
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        attachment.stencilLoadOp = request.clear_stencil ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.initialLayout = VK_IMAGE_LAYOUT_GENERAL;
        attachment.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
        attachments.push_back(attachment);
    }

    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = static_cast<uint32_t>(colorReferences.size());
    subpass.pColorAttachments = colorReferences.data();
    subpass.pDepthStencilAttachment = request.uses_stencil ? &stencilReference : nullptr;

    // No subpass dependencies are declared, so ordering against other work on the same images has
    // to come from synchronisation outside the render pass.
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateRenderPass", vkCreateRenderPass(device, &info, nullptr, &renderPass)))
        return VK_NULL_HANDLE;
    return renderPass;
}

namespace {

VkPipelineColorBlendAttachmentState BlendStateOf(const fxlang::fx_pass& pass, uint32_t slot)
{
    VkPipelineColorBlendAttachmentState state{};
    state.blendEnable = pass.blend_on[slot] ? VK_TRUE : VK_FALSE;
    state.srcColorBlendFactor = BlendFactorOf(pass.color_src[slot]);
    state.dstColorBlendFactor = BlendFactorOf(pass.color_dst[slot]);
    state.colorBlendOp = BlendOpOf(pass.color_op[slot]);
    state.srcAlphaBlendFactor = BlendFactorOf(pass.alpha_src[slot]);
    state.dstAlphaBlendFactor = BlendFactorOf(pass.alpha_dst[slot]);
    state.alphaBlendOp = BlendOpOf(pass.alpha_op[slot]);
    // Vulkan has four write bits, R, G, B and A from the lowest up; the rest are cut off. A mask
    // of 0x7 writes colour and leaves alpha alone.
    state.colorWriteMask = pass.color_mask[slot] & 0xF;
    return state;
}

// Front and back faces get the same state, so the winding of a triangle does not change its
// stencil result. With the depth test off no fragment fails it, and depthFailOp has no effect.
VkPipelineDepthStencilStateCreateInfo StencilStateOf(const fxlang::fx_pass& pass)
{
    VkStencilOpState face{};
    face.failOp = StencilOpOf(pass.stencil_fail);
    face.passOp = StencilOpOf(pass.stencil_pass);
    face.depthFailOp = StencilOpOf(pass.stencil_depth_fail);
    face.compareOp = CompareOpOf(pass.stencil_compare);
    face.compareMask = pass.stencil_read;
    face.writeMask = pass.stencil_write;
    face.reference = pass.stencil_ref;

    VkPipelineDepthStencilStateCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    info.depthTestEnable = VK_FALSE;
    info.depthWriteEnable = VK_FALSE;
    info.depthCompareOp = VK_COMPARE_OP_ALWAYS;
    info.stencilTestEnable = VK_TRUE;
    info.front = face;
    info.back = face;
    return info;
}

}  // namespace

// request.pass must not be null and has to stay alive during the call, because the shader stages
// point into its entry point names. Without a pixel shader module the pipeline has just the vertex
// stage.
VkPipeline CreatePassGraphicsPipeline(VkDevice device, VkPipelineCache cache, const GraphicsPipelineRequest& request)
{
    const fxlang::fx_pass& pass = *request.pass;

    std::vector<VkPipelineShaderStageCreateInfo> stages = {
        ShaderStageOf(VK_SHADER_STAGE_VERTEX_BIT, request.vertex, pass.vertex_shader.c_str())};
    if (request.pixel)
        stages.push_back(ShaderStageOf(VK_SHADER_STAGE_FRAGMENT_BIT, request.pixel, pass.pixel_shader.c_str()));

    // Without independent blending every attachment must carry the same state.
    std::vector<VkPipelineColorBlendAttachmentState> blends;
    for (uint32_t k = 0; k < request.target_count; ++k)
        blends.push_back(BlendStateOf(pass, request.independent_blend ? k : 0));

    const VkPipelineDepthStencilStateCreateInfo stencil = StencilStateOf(pass);

    GraphicsPipelineSetup setup;
    setup.stages = stages;
    setup.topology = TopologyOf(pass.topology);
    setup.frontFace = VK_FRONT_FACE_CLOCKWISE;
    setup.viewport = &request.viewport;
    setup.scissor = &request.scissor;
    setup.blends = blends;
    // Must match the render pass: Vulkan needs this state whenever the subpass has a stencil
    // attachment.
    setup.depthStencil = request.uses_stencil ? &stencil : nullptr;
    setup.layout = request.layout;
    setup.renderPass = request.render_pass;
    VkPipeline pipeline = VK_NULL_HANDLE;
    MakeGraphicsPipeline(device, cache, setup, pipeline);
    return pipeline;
}

// The entry point must be the name of a compute entry point in the module. Vulkan does not need
// the module once the pipeline exists, so the caller may destroy it after this returns.
VkPipeline CreatePassComputePipeline(VkDevice device, VkPipelineCache cache, VkShaderModule module,
                                     const char* entryPoint, VkPipelineLayout layout)
{
    VkComputePipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = module;
    info.stage.pName = entryPoint;
    info.layout = layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateComputePipelines",
                         vkCreateComputePipelines(device, cache, 1, &info, nullptr, &pipeline)))
        return VK_NULL_HANDLE;
    return pipeline;
}

}  // namespace fx
