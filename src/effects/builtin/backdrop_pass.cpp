#include "effects/builtin/backdrop_pass.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "compiler/codegen.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/log.hpp"
#include "effects/builtin/builtin_effect_sources.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"

namespace backdrop {
namespace {

constexpr uint32_t FrameSlots = 8;
constexpr uint32_t AddonSlots = 2;
constexpr uint32_t AllSlots = FrameSlots + 1 + AddonSlots;
constexpr VkFormat TargetFormat = VK_FORMAT_B8G8R8A8_UNORM;

using Step = std::array<float, 4>;

struct Slot {
    GpuBuffer uniforms;  // Step
    VkDescriptorSet uniformSet = VK_NULL_HANDLE;
    VkDescriptorSet imageSet = VK_NULL_HANDLE;
};

struct State {
    bool ready = false;
    bool failed = false;
    VkDescriptorSetLayout setLayouts[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkPipeline shrinkPipeline = VK_NULL_HANDLE;
    VkPipeline blurPipeline = VK_NULL_HANDLE;
    VkPipeline tintPipeline = VK_NULL_HANDLE;
    Slot slots[FrameSlots];
    uint32_t frameSlotCount = 0;
    VkRenderPass menuRenderPass = VK_NULL_HANDLE;
    VkPipeline menuPipeline = VK_NULL_HANDLE;
    Slot menuSlot;
    VkPipeline sdrPipeline = VK_NULL_HANDLE;
    Slot addonSlots[AddonSlots];
};

State state;

Slot* SlotAt(uint32_t i) {
    if (i < FrameSlots) return &state.slots[i];
    if (i == FrameSlots) return &state.menuSlot;
    return &state.addonSlots[i - FrameSlots - 1];
}

VkDescriptorSetLayout CreateSetLayout(VkDescriptorType type) {
    VkDescriptorSetLayoutBinding binding{0, type, 1, VK_SHADER_STAGE_ALL, nullptr};
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = 1;
    info.pBindings = &binding;
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    CheckVk(vkCreateDescriptorSetLayout(gVulkan.device, &info, nullptr, &layout), "create a descriptor layout");
    return layout;
}

VkRenderPass CreateRenderPass(VkFormat format, bool afterTransfer) {
    VkAttachmentDescription attachment{};
    attachment.format = format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.initialLayout = VK_IMAGE_LAYOUT_GENERAL;
    attachment.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
    VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_GENERAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.dstSubpass = 0;
    dependency.srcStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    dependency.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = afterTransfer ? 1 : 0;
    info.pDependencies = &dependency;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    CheckVk(vkCreateRenderPass(gVulkan.device, &info, nullptr, &renderPass), "create a render pass");
    return renderPass;
}

VkPipeline CreatePipeline(VkShaderModule vertex, const std::string& vertexName, VkShaderModule pixel,
                          const std::string& pixelName, VkRenderPass renderPass, bool premultiplied) {
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex;
    stages[0].pName = vertexName.c_str();
    stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = pixel;
    stages[1].pName = pixelName.c_str();
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState attachment{};
    attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                                VK_COLOR_COMPONENT_A_BIT;
    if (premultiplied) {
        attachment.blendEnable = VK_TRUE;
        attachment.srcColorBlendFactor = VK_BLEND_FACTOR_ONE;
        attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.colorBlendOp = VK_BLEND_OP_ADD;
        attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
        attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        attachment.alphaBlendOp = VK_BLEND_OP_ADD;
        attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT;
    }
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = state.pipelineLayout;
    info.renderPass = renderPass;
    VkPipeline pipeline = VK_NULL_HANDLE;
    CheckVk(vkCreateGraphicsPipelines(gVulkan.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline),
            "create a pipeline");
    return pipeline;
}

void CreateSlot(Slot& slot) {
    if (!gVulkan.CreateBuffer(slot.uniforms, sizeof(Step), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false))
        throw std::runtime_error("could not create a buffer");
    VkDescriptorSet sets[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkDescriptorSetAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocate.descriptorPool = state.descriptorPool;
    allocate.descriptorSetCount = 2;
    allocate.pSetLayouts = state.setLayouts;
    CheckVk(vkAllocateDescriptorSets(gVulkan.device, &allocate, sets), "allocate descriptors");
    slot.uniformSet = sets[0];
    slot.imageSet = sets[1];
    VkDescriptorBufferInfo buffer{slot.uniforms.buffer, 0, VK_WHOLE_SIZE};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = slot.uniformSet;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    write.pBufferInfo = &buffer;
    vkUpdateDescriptorSets(gVulkan.device, 1, &write, 0, nullptr);
}

void CreateObjects() {
    state.setLayouts[0] = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    state.setLayouts[1] = CreateSetLayout(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 2;
    layoutInfo.pSetLayouts = state.setLayouts;
    CheckVk(vkCreatePipelineLayout(gVulkan.device, &layoutInfo, nullptr, &state.pipelineLayout),
            "create a pipeline layout");

    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, AllSlots},
                                          {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, AllSlots}};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 2 * AllSlots;
    poolInfo.poolSizeCount = 2;
    poolInfo.pPoolSizes = sizes;
    CheckVk(vkCreateDescriptorPool(gVulkan.device, &poolInfo, nullptr, &state.descriptorPool),
            "create a descriptor pool");

    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    samplerInfo.magFilter = VK_FILTER_LINEAR;
    samplerInfo.minFilter = VK_FILTER_LINEAR;
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.maxLod = 1000.0f;
    CheckVk(vkCreateSampler(gVulkan.device, &samplerInfo, nullptr, &state.sampler), "create a sampler");

    state.renderPass = CreateRenderPass(TargetFormat, false);
    state.menuRenderPass = CreateRenderPass(VK_FORMAT_R16G16B16A16_SFLOAT, true);
}

void CreateWithModules(fxlang::codegen& generator, std::map<std::string, VkShaderModule>& modules) {
    const std::vector<fxlang::fx_pass>& passes = generator.module.techniques[0].passes;
    const std::string& vertex = passes[0].vertex_shader;
    for (const std::string* name : {&vertex, &passes[0].pixel_shader, &passes[1].pixel_shader,
                                    &passes[2].pixel_shader, &passes[3].pixel_shader, &passes[4].pixel_shader})
        if (!MakeShaderModule(generator, *name, modules)) throw std::runtime_error("the shader did not compile: ");
    CreateObjects();
    const auto pipeline = [&](size_t pass, VkRenderPass renderPass, bool premultiplied) {
        return CreatePipeline(modules[vertex], vertex, modules[passes[pass].pixel_shader], passes[pass].pixel_shader,
                              renderPass, premultiplied);
    };
    state.shrinkPipeline = pipeline(0, state.renderPass, false);
    state.blurPipeline = pipeline(1, state.renderPass, false);
    state.tintPipeline = pipeline(2, state.renderPass, false);
    state.menuPipeline = pipeline(3, state.menuRenderPass, true);
    state.sdrPipeline = pipeline(4, state.renderPass, false);
    for (uint32_t i = 0; i < AllSlots; ++i) CreateSlot(*SlotAt(i));
}

void Create() {
    const auto start = std::chrono::steady_clock::now();
    const BuiltinCompile compiled = CompileBuiltinEffect(kBackdropEffectSource, L"backdrop.fx");
    if (!compiled.generator) throw std::runtime_error("the shader did not compile: " + compiled.messages);
    const fxlang::fx_module& module = compiled.generator->module;
    if (module.techniques.size() != 1 || module.techniques[0].passes.size() != 5)
        throw std::runtime_error("the shader has no technique");
    std::map<std::string, VkShaderModule> modules;
    try {
        CreateWithModules(*compiled.generator, modules);
    } catch (...) {
        DestroyShaderModules(modules);
        throw;
    }
    DestroyShaderModules(modules);
    state.ready = true;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log(LogInfo, "Backdrop shaders compiled in %.0f ms.", ms);
}

void WriteSlot(Slot& slot, VkImageView input, const Step& step) {
    std::memcpy(slot.uniforms.mapped, step.data(), sizeof(Step));
    VkDescriptorImageInfo image{state.sampler, input, VK_IMAGE_LAYOUT_GENERAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = slot.imageSet;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(gVulkan.device, 1, &write, 0, nullptr);
}

void BindAndDraw(VkCommandBuffer cmd, VkPipeline pipeline, const Slot& slot, uint32_t width, uint32_t height) {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    const VkDescriptorSet sets[2] = {slot.uniformSet, slot.imageSet};
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, state.pipelineLayout, 0, 2, sets, 0, nullptr);
    const VkViewport viewport{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
    const VkRect2D scissor{{0, 0}, {width, height}};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    vkCmdDraw(cmd, 3, 1, 0, 0);
}

bool RunPass(VkCommandBuffer cmd, VkPipeline pipeline, VkImageView input, Target& target, const Step& step,
             Slot* slot) {
    if (!state.ready) return false;
    if ((slot == nullptr && state.frameSlotCount >= FrameSlots) || target.framebuffer == VK_NULL_HANDLE) return false;
    if (slot == nullptr) slot = &state.slots[state.frameSlotCount++];
    WriteSlot(*slot, input, step);
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = state.renderPass;
    begin.framebuffer = target.framebuffer;
    begin.renderArea = {{0, 0}, {target.image.width, target.image.height}};
    vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
    BindAndDraw(cmd, pipeline, *slot, target.image.width, target.image.height);
    vkCmdEndRenderPass(cmd);
    FullBarrier(cmd);
    return true;
}

}  // namespace

bool EnsureReady() {
    if (state.failed) return false;
    if (state.ready) return true;
    try {
        Create();
    } catch (const std::exception& error) {
        Log(LogError, "The blur behind the menu is off: %s.", error.what());
        state.failed = true;
    }
    return state.ready;
}

void BeginFrame(VkCommandBuffer cmd) {
    state.frameSlotCount = 0;
    FullBarrier(cmd);
}

bool EnsureTarget(VkCommandBuffer cmd, Target& target, uint32_t width, uint32_t height) {
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (target.framebuffer != VK_NULL_HANDLE && target.image.width == width && target.image.height == height)
        return true;
    DestroyTarget(target);
    if (!EnsureReady()) return false;
    if (!CreateImage(gVulkan, target.image, width, height, 1, TargetFormat,
                     VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT))
        return false;
    InitImageLayout(cmd, target.image);
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = state.renderPass;
    info.attachmentCount = 1;
    info.pAttachments = &target.image.attachmentView;
    info.width = width;
    info.height = height;
    info.layers = 1;
    if (vkCreateFramebuffer(gVulkan.device, &info, nullptr, &target.framebuffer) != VK_SUCCESS) {
        DestroyTarget(target);
        return false;
    }
    return true;
}

bool Downsample(VkCommandBuffer cmd, const GpuImage& picture, Target& target, float sdrWhite) {
    const float white = picture.format == VK_FORMAT_R16G16B16A16_SFLOAT ? sdrWhite : 0.0f;
    const float width = static_cast<float>(target.image.width);
    const float height = static_cast<float>(target.image.height);
    return RunPass(cmd, state.shrinkPipeline, picture.sampledView, target,
                   {0.25f / width, 0.25f / height, 0.0f, white}, nullptr);
}

bool Blur(VkCommandBuffer cmd, Target& a, Target& b, float radius, float saturation) {
    const float s = std::max(0.0f, radius) * 0.25f;
    const float width = static_cast<float>(a.image.width);
    const float height = static_cast<float>(a.image.height);
    if (!RunPass(cmd, state.blurPipeline, a.image.sampledView, b, {s / width, 0.0f, 1.0f, 0.0f}, nullptr))
        return false;
    return RunPass(cmd, state.tintPipeline, b.image.sampledView, a, {0.0f, s / height, saturation, 0.0f}, nullptr);
}

bool AddonPass(VkCommandBuffer cmd, const GpuImage& picture, Target& target, float sdrWhite, uint32_t slot) {
    if (slot >= AddonSlots) return false;
    return RunPass(cmd, state.sdrPipeline, picture.sampledView, target, {0.0f, 0.0f, 0.0f, sdrWhite},
                   &state.addonSlots[slot]);
}

bool Draw(VkCommandBuffer cmd, const GpuImage& menu, float sdrWhite) {
    if (!EnsureReady()) return false;
    WriteSlot(state.menuSlot, menu.sampledView, {sdrWhite, 0.0f, 0.0f, 0.0f});
    BindAndDraw(cmd, state.menuPipeline, state.menuSlot, menu.width, menu.height);
    return true;
}

void DestroyTarget(Target& target) {
    if (target.framebuffer != VK_NULL_HANDLE) vkDestroyFramebuffer(gVulkan.device, target.framebuffer, nullptr);
    target.framebuffer = VK_NULL_HANDLE;
    DestroyImage(gVulkan, target.image);
}

void Shutdown() {
    if (gVulkan.device == VK_NULL_HANDLE) return;
    for (VkPipeline pipeline :
         {state.shrinkPipeline, state.blurPipeline, state.tintPipeline, state.menuPipeline, state.sdrPipeline})
        if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(gVulkan.device, pipeline, nullptr);
    for (VkRenderPass renderPass : {state.renderPass, state.menuRenderPass})
        if (renderPass != VK_NULL_HANDLE) vkDestroyRenderPass(gVulkan.device, renderPass, nullptr);
    for (uint32_t i = 0; i < AllSlots; ++i) gVulkan.DestroyBuffer(SlotAt(i)->uniforms);
    if (state.sampler != VK_NULL_HANDLE) vkDestroySampler(gVulkan.device, state.sampler, nullptr);
    if (state.descriptorPool != VK_NULL_HANDLE) vkDestroyDescriptorPool(gVulkan.device, state.descriptorPool, nullptr);
    if (state.pipelineLayout != VK_NULL_HANDLE) vkDestroyPipelineLayout(gVulkan.device, state.pipelineLayout, nullptr);
    for (VkDescriptorSetLayout layout : state.setLayouts)
        if (layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(gVulkan.device, layout, nullptr);
    state = State{};
}

}  // namespace backdrop
