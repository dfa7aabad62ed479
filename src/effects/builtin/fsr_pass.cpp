#include "effects/builtin/fsr_pass.hpp"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "compiler/codegen.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/log.hpp"
#include "effects/builtin/builtin_effect_sources.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"

namespace fsr {
namespace {

struct PassObjects {
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    GpuBuffer constants;  // 64 bytes: Con0 to Con3
    VkDescriptorSet sets[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
};

struct State {
    bool created = false;
    bool hdr = false;
    bool failed = false;
    bool on = false;
    VkDescriptorSetLayout setLayouts[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    PassObjects easu;
    PassObjects rcas;
    GpuImage easuImage;
    GpuImage rcasImage;
};

State state;

uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

VkFormat EasuFormat(bool hdr)
{
    if (hdr) return VK_FORMAT_R16G16B16A16_SFLOAT;
    const VkFormatFeatureFlags wanted = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    return gVulkan.FormatSupports(VK_FORMAT_A2B10G10R10_UNORM_PACK32, wanted) ? VK_FORMAT_A2B10G10R10_UNORM_PACK32
                                                                              : VK_FORMAT_R16G16B16A16_SFLOAT;
}

VkFormat RcasFormat(bool hdr)
{
    return hdr ? VK_FORMAT_R16G16B16A16_SFLOAT : VK_FORMAT_B8G8R8A8_UNORM;
}

void CreateSharedObjects()
{
    state.setLayouts[0] = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    state.setLayouts[1] = CreateSetLayout(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
    state.pipelineLayout = CreatePipelineLayout(state.setLayouts);
    state.descriptorPool = CreateDescriptorPool(2, 2, 4);
    state.sampler = CreateLinearSampler(VK_SAMPLER_MIPMAP_MODE_LINEAR);
}

void CreatePass(PassObjects& pass, VkFormat format, VkShaderModule vertex, const std::string& vertexName,
                VkShaderModule fragment, const std::string& fragmentName)
{
    pass.renderPass = CreateColorRenderPass({format}, VK_ATTACHMENT_LOAD_OP_DONT_CARE);
    VkPipelineColorBlendAttachmentState blend{};
    blend.colorWriteMask = AllChannels;
    pass.pipeline = CreateFullScreenPipeline(
        {vertex, vertexName.c_str(), fragment, fragmentName.c_str(), state.pipelineLayout, pass.renderPass, {blend}});
    if (pass.constants.buffer != VK_NULL_HANDLE) return;
    if (!gVulkan.CreateBuffer(pass.constants, 64, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false))
        throw std::runtime_error("could not create a buffer");
    AllocateDescriptorSets(state.descriptorPool, state.setLayouts, 2, pass.sets);
    WriteUniformBuffer(pass.sets[0], pass.constants.buffer);
}

void CreateWithModules(bool hdr, fxlang::codegen& generator, std::map<std::string, VkShaderModule>& modules)
{
    const fxlang::fx_module& module = generator.module;
    const fxlang::fx_pass& first = module.techniques[0].passes[0];
    const fxlang::fx_pass& second = module.techniques[0].passes[1];
    for (const std::string* name : {&first.vertex_shader, &first.pixel_shader, &second.pixel_shader})
        if (!MakeShaderModule(generator, *name, modules))
            throw std::runtime_error("the FSR shader did not compile: " + generator.messages);
    if (state.pipelineLayout == VK_NULL_HANDLE) CreateSharedObjects();
    CreatePass(state.easu, EasuFormat(hdr), modules[first.vertex_shader], first.vertex_shader,
               modules[first.pixel_shader], first.pixel_shader);
    CreatePass(state.rcas, RcasFormat(hdr), modules[second.vertex_shader], second.vertex_shader,
               modules[second.pixel_shader], second.pixel_shader);
}

void Create(bool hdr)
{
    const auto start = std::chrono::steady_clock::now();
    const BuiltinCompile compiled = CompileBuiltinEffect(EffectText(hdr), L"fsr.fx");
    if (!compiled.generator) throw std::runtime_error("the FSR shader did not compile: " + compiled.messages);
    fxlang::codegen& generator = *compiled.generator;
    if (generator.module.techniques.size() != 1 || generator.module.techniques[0].passes.size() != 2)
        throw std::runtime_error("the FSR shader has no technique");

    BuildWithShaderModules(
        [&](std::map<std::string, VkShaderModule>& modules) { CreateWithModules(hdr, generator, modules); });
    state.created = true;
    state.hdr = hdr;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log(LogInfo, "FSR shaders compiled for %s in %.0f ms.", platform::Said(hdr ? "HDR" : "SDR"), ms);
}

void DestroyTargets()
{
    for (PassObjects* pass : {&state.easu, &state.rcas}) {
        if (pass->framebuffer != VK_NULL_HANDLE) vkDestroyFramebuffer(gVulkan.device, pass->framebuffer, nullptr);
        pass->framebuffer = VK_NULL_HANDLE;
    }
    DestroyImage(gVulkan, state.easuImage);
    DestroyImage(gVulkan, state.rcasImage);
}

void DestroyPipelines()
{
    for (PassObjects* pass : {&state.easu, &state.rcas}) {
        if (pass->pipeline != VK_NULL_HANDLE) vkDestroyPipeline(gVulkan.device, pass->pipeline, nullptr);
        if (pass->renderPass != VK_NULL_HANDLE) vkDestroyRenderPass(gVulkan.device, pass->renderPass, nullptr);
        pass->pipeline = VK_NULL_HANDLE;
        pass->renderPass = VK_NULL_HANDLE;
    }
    state.created = false;
}

void CreateTargets(VkCommandBuffer cmd, uint32_t width, uint32_t height)
{
    DestroyTargets();
    const VkImageUsageFlags attachment = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (!CreateImage(gVulkan, state.easuImage, width, height, 1, EasuFormat(state.hdr),
                     VK_IMAGE_USAGE_SAMPLED_BIT | attachment) ||
        !CreateImage(gVulkan, state.rcasImage, width, height, 1, RcasFormat(state.hdr),
                     VK_IMAGE_USAGE_TRANSFER_SRC_BIT | attachment))
        throw std::runtime_error("the graphics card has no room for its images");
    InitImageLayout(cmd, state.easuImage);
    InitImageLayout(cmd, state.rcasImage);
    state.easu.framebuffer = CreateFramebuffer(state.easu.renderPass, {state.easuImage.attachmentView}, width, height);
    state.rcas.framebuffer = CreateFramebuffer(state.rcas.renderPass, {state.rcasImage.attachmentView}, width, height);
}

void Draw(VkCommandBuffer cmd, PassObjects& pass, VkImageView input, uint32_t width, uint32_t height,
          const Constants& constants)
{
    std::memcpy(pass.constants.mapped, constants.data(), sizeof(constants));
    WriteSampledImage(pass.sets[1], 0, state.sampler, input);
    DrawTriangleInPass(
        cmd, pass.renderPass, pass.framebuffer,
        {pass.pipeline, state.pipelineLayout, {pass.sets[0], pass.sets[1]}, width, height, {{0, 0}, {width, height}}});
}

void Upscale(VkCommandBuffer cmd, bool hdr, const GpuImage& source, uint32_t width, uint32_t height)
{
    if (state.created && state.hdr != hdr) {
        DestroyTargets();
        DestroyPipelines();
    }
    if (!state.created) Create(hdr);
    if (state.easuImage.width != width || state.easuImage.height != height) CreateTargets(cmd, width, height);
    Draw(cmd, state.easu, source.sampledView, width, height, EasuConstants(source.width, source.height, width, height));
    Draw(cmd, state.rcas, state.easuImage.sampledView, width, height, RcasConstants());
}

}  // namespace

Constants EasuConstants(uint32_t inputWidth, uint32_t inputHeight, uint32_t outputWidth, uint32_t outputHeight)
{
    const float iw = static_cast<float>(inputWidth);
    const float ih = static_cast<float>(inputHeight);
    const float ow = static_cast<float>(outputWidth);
    const float oh = static_cast<float>(outputHeight);
    return {Bits(iw / ow),
            Bits(ih / oh),
            Bits(0.5f * iw / ow - 0.5f),
            Bits(0.5f * ih / oh - 0.5f),
            Bits(1.0f / iw),
            Bits(1.0f / ih),
            Bits(1.0f / iw),
            Bits(-1.0f / ih),
            Bits(-1.0f / iw),
            Bits(2.0f / ih),
            Bits(1.0f / iw),
            Bits(2.0f / ih),
            Bits(0.0f),
            Bits(4.0f / ih),
            Bits(0.0f),
            Bits(0.0f)};
}

Constants RcasConstants()
{
    // Sharpness 0.2 stops below the strongest.
    return {Bits(std::exp2(-0.2f)), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

std::string EffectText(bool hdr)
{
    std::string text = "\n#define A_GPU 1\n#define A_HLSL 1\n";
    text += hdr ? "#define CORVANTA_HDR 1\n" : "#define CORVANTA_HDR 0\n";
    for (std::string_view piece : {kFsrPortabilitySource, kFsrBindingSource, kFsrStagesSource, kFsrPassesSource})
        text += piece;
    return text;
}

bool Apply(VkCommandBuffer cmd, uint32_t percent, const GpuImage& source, VkImage target, uint32_t targetWidth,
           uint32_t targetHeight)
{
    const bool hdr = source.format == VK_FORMAT_R16G16B16A16_SFLOAT;
    if (state.failed || percent >= 100 || source.width >= targetWidth || source.height >= targetHeight) {
        if (state.on) {
            state.on = false;
            Log(LogInfo, "FSR upscaling off.");
        }
        return false;
    }
    try {
        Upscale(cmd, hdr, source, targetWidth, targetHeight);
    } catch (const std::exception& error) {
        Log(LogError, "FSR upscaling stopped: %s. Effects below 100%% are stretched instead.",
            platform::Said(error.what()));
        state.failed = true;
        state.on = false;
        return false;
    }
    VkImageBlit region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstSubresource = region.srcSubresource;
    region.srcOffsets[1] = {static_cast<int32_t>(targetWidth), static_cast<int32_t>(targetHeight), 1};
    region.dstOffsets[1] = region.srcOffsets[1];
    vkCmdBlitImage(cmd, state.rcasImage.image, VK_IMAGE_LAYOUT_GENERAL, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                   &region, VK_FILTER_NEAREST);
    if (!state.on) {
        state.on = true;
        Log(LogInfo, "FSR upscaling on: %ux%u -> %ux%u.", source.width, source.height, targetWidth, targetHeight);
    }
    return true;
}

void Destroy()
{
    if (gVulkan.device == VK_NULL_HANDLE) return;
    DestroyTargets();
    DestroyPipelines();
    gVulkan.DestroyBuffer(state.easu.constants);
    gVulkan.DestroyBuffer(state.rcas.constants);
    if (state.sampler != VK_NULL_HANDLE) vkDestroySampler(gVulkan.device, state.sampler, nullptr);
    if (state.descriptorPool != VK_NULL_HANDLE) vkDestroyDescriptorPool(gVulkan.device, state.descriptorPool, nullptr);
    if (state.pipelineLayout != VK_NULL_HANDLE) vkDestroyPipelineLayout(gVulkan.device, state.pipelineLayout, nullptr);
    for (VkDescriptorSetLayout layout : state.setLayouts)
        if (layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(gVulkan.device, layout, nullptr);
    state = State{};
}

}  // namespace fsr
