#include "effects/builtin/uimask_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include <stb/stb_image_write.h>

#include "compiler/codegen.hpp"
#include "core/atomic_file.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/log.hpp"
#include "core/own_file_left_out.hpp"
#include "effects/builtin/builtin_effect_sources.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"
#include "effects/effect.hpp"
#include "effects/hdr_pixels.hpp"
#include "effects/image_decoding.hpp"
#include "platform/escaped_text.hpp"

namespace uimask {
namespace {

constexpr uint32_t RememberedBytes = RememberedWidth * RememberedHeight;
constexpr uint32_t UniformBytes = 320;
// Detection runs after which the learned mask is read back and remembered.
constexpr uint32_t RunsToRemember = 600;
constexpr VkFormat HalfFloat = VK_FORMAT_R16G16B16A16_SFLOAT;

enum PassIndex : uint32_t { Compose, Seed, Fill, Restore, Observe, Update, Shape, Holes, View, PassCount };

struct SamplerBinding {
    uint32_t binding = 0;
    std::string sampler;
};

struct Pass {
    VkRenderPass render_pass = VK_NULL_HANDLE;
    VkDescriptorSetLayout set_layouts[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkPipelineLayout pipeline_layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkFramebuffer framebuffers[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkDescriptorSet sets[3] = {VK_NULL_HANDLE, VK_NULL_HANDLE, VK_NULL_HANDLE};
    std::vector<SamplerBinding> bindings;

    void BindImages(uint32_t variant, const std::map<std::string, VkImageView>& views) const;
};

struct ContentRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct State {
    std::vector<MaskRect> rects;
    bool detect = false;
    std::filesystem::path mask_file;
    std::vector<uint8_t> remembered;
    uint64_t frame_serial = 0;
    uint64_t detected_serial = 0;
    bool history_restart = false;
    bool upload_remembered = false;
    uint32_t detect_count = 0;
    bool show_mask = false;
    int32_t preview_generation = 0;
    float hdr_factor = 0.0f;
    bool created = false;
    bool stopped = false;
    bool params_dirty = false;
    bool restore_pending = false;
    uint32_t pingpong = 0;
    ContentRect content_rect;
    VkImage targets_image = VK_NULL_HANDLE;

    VkDescriptorPool descriptor_pool = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    GpuBuffer uniforms;
    uint32_t uniform_offsets[5] = {};  // Rects, Params, Size, Detect, Lods
    GpuBuffer staging;
    GpuImage remembered_image;
    GpuImage mask_image;
    GpuImage picture_copy;
    GpuImage pyramid_image;
    GpuImage observed_image;
    GpuImage activity_image;
    GpuImage low_images[2];
    GpuImage high_images[2];
    GpuImage shape_image;
    GpuImage detected_image;
    GpuImage preview_image;
    Pass passes[PassCount];
};

State state;

Pass (&AllPasses())[PassCount]
{
    return state.passes;
}

bool IsInterface(const MaskRect& rect)
{
    return rect.scene == 0.0f;
}

bool HasInterfaceRect()
{
    return std::any_of(state.rects.begin(), state.rects.end(), IsInterface);
}

void Pass::BindImages(uint32_t variant, const std::map<std::string, VkImageView>& views) const
{
    for (const SamplerBinding& entry : bindings) {
        const auto found = views.find(entry.sampler);
        if (found == views.end()) continue;
        WriteSampledImage(sets[1 + variant], entry.binding, state.sampler, found->second);
    }
}

// ---- Building ----

void CheckFormats()
{
    const VkFormatFeatureFlags drawn =
        VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT | VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    const bool supported =
        gVulkan.FormatSupports(HalfFloat, drawn | VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT) &&
        gVulkan.FormatSupports(VK_FORMAT_R8_UNORM, drawn) && gVulkan.FormatSupports(VK_FORMAT_R8G8B8A8_UNORM, drawn);
    if (!supported) throw std::runtime_error("the graphics card cannot draw into the images it needs");
}

VkPipeline CreatePipeline(const Pass& pass, const fxlang::fx_pass& record, size_t targets, bool keep, bool blend,
                          std::map<std::string, VkShaderModule>& modules)
{
    VkPipelineColorBlendAttachmentState attachment{};
    // Drawing into the picture keeps its alpha.
    attachment.colorWriteMask = keep ? AllChannels & ~VkColorComponentFlags{VK_COLOR_COMPONENT_A_BIT} : AllChannels;
    if (blend) {
        attachment.blendEnable = VK_TRUE;
        attachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.colorBlendOp = VK_BLEND_OP_ADD;
        attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
        attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    return CreateFullScreenPipeline({modules[record.vertex_shader], record.vertex_shader.c_str(),
                                     modules[record.pixel_shader], record.pixel_shader.c_str(), pass.pipeline_layout,
                                     pass.render_pass, std::vector(targets, attachment)});
}

void CreatePass(Pass& pass, const fxlang::fx_module& module, const fxlang::fx_pass& record,
                const std::vector<VkFormat>& formats, bool keep, bool blend,
                std::map<std::string, VkShaderModule>& modules)
{
    pass.render_pass =
        CreateColorRenderPass(formats, keep ? VK_ATTACHMENT_LOAD_OP_LOAD : VK_ATTACHMENT_LOAD_OP_DONT_CARE);

    pass.set_layouts[0] = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    std::vector<VkDescriptorSetLayoutBinding> images;
    for (const fxlang::fx_binding& slot : record.texture_slots) {
        images.push_back({slot.binding, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_ALL, nullptr});
        pass.bindings.push_back({slot.binding, module.samplers.at(slot.index).name});
    }
    pass.set_layouts[1] = CreateSetLayout(images);
    pass.pipeline_layout = CreatePipelineLayout(pass.set_layouts);

    pass.pipeline = CreatePipeline(pass, record, formats.size(), keep, blend, modules);

    const VkDescriptorSetLayout layouts[3] = {pass.set_layouts[0], pass.set_layouts[1], pass.set_layouts[1]};
    AllocateDescriptorSets(state.descriptor_pool, layouts, 3, pass.sets);
    WriteUniformBuffer(pass.sets[0], state.uniforms.buffer);
}

void CreateFixedObjects()
{
    state.descriptor_pool = CreateDescriptorPool(9, 48, 27);
    state.sampler = CreateLinearSampler(VK_SAMPLER_MIPMAP_MODE_NEAREST);

    if (!gVulkan.CreateBuffer(state.uniforms, UniformBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false) ||
        !gVulkan.CreateBuffer(state.staging, RememberedBytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false))
        throw std::runtime_error("could not create a buffer");
}

void FindUniforms(const fxlang::fx_module& module)
{
    const char* names[5] = {"Rects", "Params", "Size", "Detect", "Lods"};
    for (int i = 0; i < 5; ++i) {
        const auto found = std::find_if(module.uniforms.begin(), module.uniforms.end(),
                                        [&](const fxlang::fx_uniform& uniform) { return uniform.name == names[i]; });
        if (found == module.uniforms.end()) throw std::runtime_error("its shader lost a variable");
        state.uniform_offsets[i] = found->offset;
    }
}

void CreateWithModules(VkCommandBuffer cmd, VkFormat pictureFormat, fxlang::codegen& generator,
                       std::map<std::string, VkShaderModule>& modules)
{
    const fxlang::fx_technique& technique = generator.module.techniques[0];
    for (const fxlang::fx_pass& record : technique.passes)
        for (const std::string* name : {&record.vertex_shader, &record.pixel_shader})
            if (!MakeShaderModule(generator, *name, modules))
                throw std::runtime_error("its shader did not compile: " + generator.messages);
    CreateFixedObjects();
    if (!CreateImage(gVulkan, state.remembered_image, RememberedWidth, RememberedHeight, 1, VK_FORMAT_R8_UNORM,
                     VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT))
        throw std::runtime_error("the graphics card has no room for its images");
    InitImageLayout(cmd, state.remembered_image);

    struct Shape {
        std::vector<VkFormat> formats;
        bool keep;
        bool blend;
    };
    const Shape shapes[PassCount] = {
        {{VK_FORMAT_R8_UNORM}, false, false},
        {{HalfFloat}, false, false},
        {{pictureFormat}, true, false},
        {{pictureFormat}, true, true},
        {{HalfFloat, HalfFloat}, false, false},
        {{HalfFloat, HalfFloat}, false, false},
        {{VK_FORMAT_R8_UNORM}, false, false},
        {{VK_FORMAT_R8_UNORM}, false, false},
        {{VK_FORMAT_R8G8B8A8_UNORM}, false, false},
    };
    for (uint32_t i = 0; i < PassCount; ++i)
        CreatePass(AllPasses()[i], generator.module, technique.passes[i], shapes[i].formats, shapes[i].keep,
                   shapes[i].blend, modules);
}

void Create(VkCommandBuffer cmd, VkFormat pictureFormat)
{
    CheckFormats();
    const BuiltinCompile compiled = CompileBuiltinEffect(kUiMaskEffectSource, L"uimask.fx");
    if (!compiled.generator) throw std::runtime_error("its shader did not compile: " + compiled.messages);
    const fxlang::fx_module& module = compiled.generator->module;
    if (module.techniques.size() != 1 || module.techniques[0].passes.size() != PassCount)
        throw std::runtime_error("its shader has no technique");
    FindUniforms(module);

    BuildWithShaderModules([&](std::map<std::string, VkShaderModule>& modules) {
        CreateWithModules(cmd, pictureFormat, *compiled.generator, modules);
    });
    state.created = true;
    state.upload_remembered = true;
}

void SetFramebuffer(Pass& pass, VkFramebuffer framebuffer)
{
    pass.framebuffers[0] = framebuffer;
    pass.framebuffers[1] = framebuffer;
}

// One framebuffer for both variants of the pass.
void SetTargets(Pass& pass, const std::vector<VkImageView>& views, uint32_t width, uint32_t height)
{
    SetFramebuffer(pass, CreateFramebuffer(pass.render_pass, views, width, height));
}

uint32_t DetectionSize(uint32_t size)
{
    return (size + 1) / 2;
}

uint32_t LevelCount(uint32_t w, uint32_t h)
{
    return static_cast<uint32_t>(std::floor(std::log2(static_cast<double>(std::max(w, h))))) + 1;
}

VkImageView OrRemembered(const GpuImage& image)
{
    return image.image != VK_NULL_HANDLE ? image.sampledView : state.remembered_image.sampledView;
}

void BindComposeInputs(const GpuImage& picture)
{
    AllPasses()[Compose].BindImages(0, {{"Picture", picture.sampledView},
                                        {"Observed", OrRemembered(state.observed_image)},
                                        {"Detected", OrRemembered(state.detected_image)}});
}

void DestroyTargets()
{
    for (Pass& pass : AllPasses()) {
        if (pass.framebuffers[0] != VK_NULL_HANDLE) vkDestroyFramebuffer(gVulkan.device, pass.framebuffers[0], nullptr);
        if (pass.framebuffers[1] != VK_NULL_HANDLE && pass.framebuffers[1] != pass.framebuffers[0])
            vkDestroyFramebuffer(gVulkan.device, pass.framebuffers[1], nullptr);
        SetFramebuffer(pass, VK_NULL_HANDLE);
    }
    for (GpuImage* image : {&state.mask_image, &state.picture_copy, &state.pyramid_image, &state.observed_image,
                            &state.activity_image, &state.low_images[0], &state.low_images[1], &state.high_images[0],
                            &state.high_images[1], &state.shape_image, &state.detected_image, &state.preview_image})
        DestroyImage(gVulkan, *image);
    state.targets_image = VK_NULL_HANDLE;
}

void CreateTargets(VkCommandBuffer cmd, const GpuImage& picture)
{
    DestroyTargets();
    const uint32_t w = DetectionSize(picture.width);
    const uint32_t h = DetectionSize(picture.height);
    const VkImageUsageFlags drawn = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    const VkImageUsageFlags blitted = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (!CreateImage(gVulkan, state.mask_image, picture.width, picture.height, 1, VK_FORMAT_R8_UNORM, drawn) ||
        !CreateImage(gVulkan, state.picture_copy, picture.width, picture.height, 1, picture.format,
                     VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT) ||
        !CreateImage(gVulkan, state.pyramid_image, w, h, LevelCount(w, h), HalfFloat, drawn | blitted))
        throw std::runtime_error("the graphics card has no room for its images");
    for (const GpuImage* image : {&state.mask_image, &state.picture_copy, &state.pyramid_image})
        InitImageLayout(cmd, *image);

    Pass* passes = AllPasses();
    SetTargets(passes[Compose], {state.mask_image.attachmentView}, picture.width, picture.height);
    SetTargets(passes[Seed], {state.pyramid_image.attachmentView}, w, h);
    SetTargets(passes[Fill], {picture.attachmentView}, picture.width, picture.height);
    SetTargets(passes[Restore], {picture.attachmentView}, picture.width, picture.height);

    BindComposeInputs(picture);
    passes[Seed].BindImages(0, {{"Picture", picture.sampledView}, {"Mask", state.mask_image.sampledView}});
    passes[Fill].BindImages(0, {{"Mask", state.mask_image.sampledView}, {"Pyramid", state.pyramid_image.sampledView}});
    passes[Restore].BindImages(0,
                               {{"Picture", state.picture_copy.sampledView}, {"Mask", state.mask_image.sampledView}});
    state.targets_image = picture.image;
    state.params_dirty = true;
}

void CreateDetection(VkCommandBuffer cmd, const GpuImage& picture)
{
    vkDeviceWaitIdle(gVulkan.device);
    const uint32_t w = DetectionSize(picture.width);
    const uint32_t h = DetectionSize(picture.height);
    const uint32_t levels = LevelCount(w, h);
    const VkImageUsageFlags drawn = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    const VkImageUsageFlags blitted = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    bool made = CreateImage(gVulkan, state.observed_image, w, h, 1, HalfFloat, drawn) &&
                CreateImage(gVulkan, state.activity_image, w, h, levels, HalfFloat, drawn | blitted) &&
                CreateImage(gVulkan, state.shape_image, w, h, 1, VK_FORMAT_R8_UNORM, drawn) &&
                CreateImage(gVulkan, state.detected_image, w, h, 1, VK_FORMAT_R8_UNORM, drawn);
    for (uint32_t j = 0; j < 2 && made; ++j)
        made = CreateImage(gVulkan, state.low_images[j], w, h, 1, HalfFloat, drawn | VK_IMAGE_USAGE_TRANSFER_SRC_BIT) &&
               CreateImage(gVulkan, state.high_images[j], w, h, 1, HalfFloat, drawn);
    if (!made) throw std::runtime_error("the graphics card has no room for detecting the interface");
    for (const GpuImage* image :
         {&state.observed_image, &state.activity_image, &state.shape_image, &state.detected_image, &state.low_images[0],
          &state.low_images[1], &state.high_images[0], &state.high_images[1]})
        InitImageLayout(cmd, *image);

    Pass* passes = AllPasses();
    SetTargets(passes[Observe], {state.observed_image.attachmentView, state.activity_image.attachmentView}, w, h);
    SetTargets(passes[Shape], {state.shape_image.attachmentView}, w, h);
    SetTargets(passes[Holes], {state.detected_image.attachmentView}, w, h);
    for (uint32_t j = 0; j < 2; ++j)
        passes[Update].framebuffers[j] =
            CreateFramebuffer(passes[Update].render_pass,
                              {state.low_images[1 - j].attachmentView, state.high_images[1 - j].attachmentView}, w, h);

    for (uint32_t j = 0; j < 2; ++j) {
        passes[Observe].BindImages(j, {{"Picture", picture.sampledView},
                                       {"Low", state.low_images[j].sampledView},
                                       {"High", state.high_images[j].sampledView}});
        passes[Update].BindImages(j, {{"Observed", state.observed_image.sampledView},
                                      {"Low", state.low_images[j].sampledView},
                                      {"High", state.high_images[j].sampledView},
                                      {"Activity", state.activity_image.sampledView},
                                      {"Remembered", state.remembered_image.sampledView}});
        passes[Shape].BindImages(j, {{"Low", state.low_images[1 - j].sampledView}});
    }
    passes[Holes].BindImages(0, {{"Shape", state.shape_image.sampledView}});
    BindComposeInputs(picture);
    state.pingpong = 0;
    state.history_restart = true;
    state.detect_count = 0;
    state.params_dirty = true;
}

void CreatePreview(VkCommandBuffer cmd, const GpuImage& picture)
{
    const uint32_t w = DetectionSize(picture.width);
    const uint32_t h = DetectionSize(picture.height);
    if (!CreateImage(gVulkan, state.preview_image, w, h, 1, VK_FORMAT_R8G8B8A8_UNORM,
                     VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT))
        throw std::runtime_error("the graphics card has no room for showing the mask");
    InitImageLayout(cmd, state.preview_image);
    Pass& view = AllPasses()[View];
    SetTargets(view, {state.preview_image.attachmentView}, w, h);
    view.BindImages(0, {{"Mask", state.mask_image.sampledView}});
    ++state.preview_generation;
}

// ---- Drawing ----

void DrawPass(VkCommandBuffer cmd, const Pass& pass, uint32_t variant, uint32_t width, uint32_t height,
              const VkRect2D& area)
{
    DrawTriangleInPass(
        cmd, pass.render_pass, pass.framebuffers[variant],
        {pass.pipeline, pass.pipeline_layout, {pass.sets[0], pass.sets[1 + variant]}, width, height, area});
}

void DrawWhole(VkCommandBuffer cmd, PassIndex index, uint32_t variant, uint32_t width, uint32_t height)
{
    DrawPass(cmd, AllPasses()[index], variant, width, height, {{0, 0}, {width, height}});
}

void BuildLevels(VkCommandBuffer cmd, const GpuImage& image)
{
    for (uint32_t n = 1; n < image.mipLevels; ++n) {
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, n - 1, 0, 1};
        blit.srcOffsets[1] = {static_cast<int32_t>(std::max(1u, image.width >> (n - 1))),
                              static_cast<int32_t>(std::max(1u, image.height >> (n - 1))), 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, n, 0, 1};
        blit.dstOffsets[1] = {static_cast<int32_t>(std::max(1u, image.width >> n)),
                              static_cast<int32_t>(std::max(1u, image.height >> n)), 1};
        vkCmdBlitImage(cmd, image.image, VK_IMAGE_LAYOUT_GENERAL, image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &blit,
                       VK_FILTER_LINEAR);
        FullBarrier(cmd);
    }
}

void UpdateParams(const GpuImage& picture)
{
    const Params params = ComputeParams(
        state.rects, picture.width, picture.height, state.pyramid_image.mipLevels, state.detect, state.history_restart,
        state.hdr_factor, state.activity_image.image != VK_NULL_HANDLE ? state.activity_image.mipLevels : 0);
    auto* bytes = static_cast<uint8_t*>(state.uniforms.mapped);
    std::memcpy(bytes + state.uniform_offsets[0], params.rects.data(), sizeof(params.rects));
    std::memcpy(bytes + state.uniform_offsets[1], params.counts.data(), sizeof(params.counts));
    std::memcpy(bytes + state.uniform_offsets[2], params.size.data(), sizeof(params.size));
    std::memcpy(bytes + state.uniform_offsets[3], params.detect.data(), sizeof(params.detect));
    std::memcpy(bytes + state.uniform_offsets[4], params.lods.data(), sizeof(params.lods));
    state.content_rect = {params.content[0], params.content[1], params.content[2], params.content[3]};
}

void UploadRemembered(VkCommandBuffer cmd)
{
    if (state.remembered.size() == RememberedBytes)
        std::memcpy(state.staging.mapped, state.remembered.data(), RememberedBytes);
    else
        std::memset(state.staging.mapped, 0, RememberedBytes);
    FullBarrier(cmd);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {RememberedWidth, RememberedHeight, 1};
    vkCmdCopyBufferToImage(cmd, state.staging.buffer, state.remembered_image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    FullBarrier(cmd);
    state.history_restart = true;
    state.upload_remembered = false;
    state.detect_count = 0;
}

// ---- Remembering ----

bool ReadBackMask()
{
    const GpuImage& newest = state.low_images[state.pingpong];
    if (newest.image == VK_NULL_HANDLE || state.detect_count < RunsToRemember || gVulkan.deviceLost) return false;
    GpuBuffer buffer;
    if (!gVulkan.CreateBuffer(buffer, VkDeviceSize{newest.width} * newest.height * 8, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                              true, true))
        return false;
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    if (cmd == VK_NULL_HANDLE) {
        gVulkan.DestroyBuffer(buffer);
        return false;
    }
    FullBarrier(cmd);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {newest.width, newest.height, 1};
    vkCmdCopyImageToBuffer(cmd, newest.image, VK_IMAGE_LAYOUT_GENERAL, buffer.buffer, 1, &copy);
    VkMemoryBarrier toHost{};
    toHost.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &toHost, 0, nullptr, 0,
                         nullptr);
    if (!gVulkan.SubmitOneShot(cmd)) {
        gVulkan.DestroyBuffer(buffer);
        return false;
    }
    gVulkan.InvalidateBuffer(buffer);
    std::vector<uint16_t> halves(size_t{newest.width} * newest.height * 4);
    std::memcpy(halves.data(), buffer.mapped, halves.size() * 2);
    state.remembered = ReduceToCells(halves, newest.width, newest.height);
    gVulkan.DestroyBuffer(buffer);
    return true;
}

void SaveMaskFile()
{
    if (state.mask_file.empty() || state.remembered.empty()) return;
    std::error_code error;
    if (!std::filesystem::is_directory(state.mask_file.parent_path(), error)) return;
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    const bool encoded = stbi_write_png_to_func(append, &png, RememberedWidth, RememberedHeight, 1,
                                                state.remembered.data(), RememberedWidth) != 0;
    if (!encoded || !WriteFileAtomically(state.mask_file, png))
        Log(LogWarning, "Could not write %s.", platform::Name(fx::PathUtf8(state.mask_file)));
}

void LoadMaskFile()
{
    state.remembered.clear();
    if (state.mask_file.empty()) return;
    platform::FolderProblem refused;
    const LoadedImage image = LoadImageFile(state.mask_file, false, &refused);
    if (refused) WarnOfOwnFileLeftOut(refused, {});
    if (image.pixels == nullptr || image.width != static_cast<int32_t>(RememberedWidth) ||
        image.height != static_cast<int32_t>(RememberedHeight))
        return;
    const auto* rgba = static_cast<const uint8_t*>(image.pixels);
    state.remembered.resize(RememberedBytes);
    for (uint32_t i = 0; i < RememberedBytes; ++i) state.remembered[i] = rgba[i * 4];
}

// ---- One frame ----

void CopyContent(VkCommandBuffer cmd, const GpuImage& picture)
{
    VkImageCopy copy{};
    copy.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.dstSubresource = copy.srcSubresource;
    copy.srcOffset = {state.content_rect.x, state.content_rect.y, 0};
    copy.dstOffset = copy.srcOffset;
    copy.extent = {static_cast<uint32_t>(state.content_rect.width), static_cast<uint32_t>(state.content_rect.height),
                   1};
    vkCmdCopyImage(cmd, picture.image, VK_IMAGE_LAYOUT_GENERAL, state.picture_copy.image, VK_IMAGE_LAYOUT_GENERAL, 1,
                   &copy);
    FullBarrier(cmd);
}

VkRect2D ContentArea()
{
    return {{state.content_rect.x, state.content_rect.y},
            {static_cast<uint32_t>(state.content_rect.width), static_cast<uint32_t>(state.content_rect.height)}};
}

void Detect(VkCommandBuffer cmd, uint32_t w, uint32_t h)
{
    DrawWhole(cmd, Observe, state.pingpong, w, h);
    BuildLevels(cmd, state.activity_image);
    DrawWhole(cmd, Update, state.pingpong, w, h);
    DrawWhole(cmd, Shape, state.pingpong, w, h);
    DrawWhole(cmd, Holes, 0, w, h);
    state.pingpong = 1 - state.pingpong;
    state.detected_serial = state.frame_serial;
    state.history_restart = false;
    ++state.detect_count;
    if (state.detect_count == RunsToRemember && ReadBackMask()) SaveMaskFile();
}

bool ApplyFrame(VkCommandBuffer cmd, const GpuImage& picture, bool fill, float sdrWhite)
{
    if (!state.created) Create(cmd, picture.format);
    if (picture.image != state.targets_image || picture.width != state.mask_image.width ||
        picture.height != state.mask_image.height)
        CreateTargets(cmd, picture);
    if (state.detect && state.observed_image.image == VK_NULL_HANDLE) CreateDetection(cmd, picture);
    if (state.show_mask && state.preview_image.image == VK_NULL_HANDLE) CreatePreview(cmd, picture);

    bool restart = state.history_restart;
    if (state.upload_remembered) {
        UploadRemembered(cmd);
        restart = true;
    }
    const float hdr = picture.format == VK_FORMAT_R16G16B16A16_SFLOAT && sdrWhite > 0.0f ? 1.0f / sdrWhite : 0.0f;
    const bool run = state.detect && (restart || state.frame_serial != state.detected_serial);
    if (run || state.params_dirty || hdr != state.hdr_factor) {
        state.hdr_factor = hdr;
        UpdateParams(picture);
    }

    const uint32_t w = DetectionSize(picture.width);
    const uint32_t h = DetectionSize(picture.height);
    if (run) Detect(cmd, w, h);
    if (run || state.params_dirty) {
        DrawWhole(cmd, Compose, 0, picture.width, picture.height);
        state.params_dirty = false;
    }
    if (state.show_mask) DrawWhole(cmd, View, 0, w, h);
    if (!fill || state.content_rect.width <= 0 || state.content_rect.height <= 0) return false;

    CopyContent(cmd, picture);
    DrawWhole(cmd, Seed, 0, w, h);
    BuildLevels(cmd, state.pyramid_image);
    DrawPass(cmd, AllPasses()[Fill], 0, picture.width, picture.height, ContentArea());
    state.restore_pending = true;
    return true;
}

}  // namespace

Params ComputeParams(const std::vector<MaskRect>& rects, uint32_t width, uint32_t height, uint32_t pyramidLevels,
                     bool detect, bool restart, float hdrFactor, uint32_t activityLevels)
{
    Params params;
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float feather = std::max(2.0f, std::round(H * (1.0f / 270.0f)));
    float left = W;
    float top = H;
    float right = 0.0f;
    float bottom = 0.0f;
    uint32_t interfaceCount = 0;
    uint32_t sceneCount = 0;
    size_t slot = 0;
    for (bool scene : {false, true}) {
        for (const MaskRect& rect : rects) {
            if (IsInterface(rect) == scene || slot >= MaxRects) continue;
            const std::array<float, 4> pixels = {std::round(rect.x * W), std::round(rect.y * H),
                                                 std::round((rect.x + rect.width) * W),
                                                 std::round((rect.y + rect.height) * H)};
            params.rects[slot++] = pixels;
            if (scene) {
                ++sceneCount;
                continue;
            }
            ++interfaceCount;
            left = std::min(left, pixels[0]);
            top = std::min(top, pixels[1]);
            right = std::max(right, pixels[2]);
            bottom = std::max(bottom, pixels[3]);
        }
    }
    params.counts = {static_cast<float>(interfaceCount), static_cast<float>(sceneCount), feather,
                     static_cast<float>(pyramidLevels)};
    params.size = {W, H, static_cast<float>(DetectionSize(width)), static_cast<float>(DetectionSize(height))};
    params.detect = {detect ? 1.0f : 0.0f, restart ? 1.0f : 0.0f, hdrFactor, 0.0f};
    if (detect && activityLevels > 1) {
        const float top = static_cast<float>(activityLevels - 1);
        const float h = params.size[3];
        params.detect[3] = top;
        const float x = std::round(std::log2(h / 16.0f));
        params.lods[0] = x > top ? top : std::max(1.0f, x);
        params.lods[1] = std::min(top, params.lods[0] + 1.0f);
        const float z = std::round(std::log2(h / 64.0f));
        params.lods[2] = z > top ? top : std::max(0.0f, z);
    }
    if (detect) {
        params.content = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
        return params;
    }
    const float x0 = std::clamp(left - feather, 0.0f, W);
    const float y0 = std::clamp(top - feather, 0.0f, H);
    const float x1 = std::clamp(right + feather, x0, W);
    const float y1 = std::clamp(bottom + feather, y0, H);
    params.content = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                      static_cast<int32_t>(y1 - y0)};
    return params;
}

std::vector<uint8_t> ReduceToCells(const std::vector<uint16_t>& rgbaHalves, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> cells(RememberedBytes);
    for (uint32_t r = 0; r < RememberedHeight; ++r) {
        const uint32_t row0 = r * h / RememberedHeight;
        const uint32_t row1 = std::max(row0 + 1, (r + 1) * h / RememberedHeight);
        for (uint32_t c = 0; c < RememberedWidth; ++c) {
            const uint32_t column0 = c * w / RememberedWidth;
            const uint32_t column1 = std::max(column0 + 1, (c + 1) * w / RememberedWidth);
            float largest = 0.0f;
            for (uint32_t y = row0; y < row1 && y < h; ++y)
                for (uint32_t x = column0; x < column1 && x < w; ++x) {
                    const float alpha = fx::HalfToFloat(rgbaHalves[(size_t{y} * w + x) * 4 + 3]);
                    if (std::isfinite(alpha)) largest = std::max(largest, alpha);
                }
            cells[size_t{r} * RememberedWidth + c] =
                static_cast<uint8_t>(std::round(std::clamp(largest, 0.0f, 1.0f) * 255.0f));
        }
    }
    return cells;
}

bool Active()
{
    return !state.stopped && (state.detect || HasInterfaceRect());
}

bool Apply(VkCommandBuffer cmd, const GpuImage& picture, bool fill, float sdrWhite)
{
    state.restore_pending = false;
    if (!Active() || picture.image == VK_NULL_HANDLE) return false;
    try {
        return ApplyFrame(cmd, picture, fill, sdrWhite);
    } catch (const std::exception& error) {
        Log(LogError, "Keeping the game's interface out of effects stopped: %s.", platform::Said(error.what()));
        state.stopped = true;
        state.restore_pending = false;
        return false;
    }
}

void RestoreInterface(VkCommandBuffer cmd, const GpuImage& picture)
{
    if (!state.restore_pending) return;
    state.restore_pending = false;
    FullBarrier(cmd);
    DrawPass(cmd, AllPasses()[Restore], 0, picture.width, picture.height, ContentArea());
}

bool RestorePending()
{
    return state.restore_pending;
}

void SetRects(const std::vector<MaskRect>& rects)
{
    const std::vector<MaskRect> kept(rects.begin(), rects.begin() + std::min<size_t>(rects.size(), MaxRects));
    const bool same =
        kept.size() == state.rects.size() &&
        std::equal(kept.begin(), kept.end(), state.rects.begin(), [](const MaskRect& a, const MaskRect& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.scene == b.scene;
        });
    if (same) return;
    state.rects = kept;
    state.params_dirty = true;
}

void UseMaskFile(bool detect, const std::filesystem::path& file)
{
    if (detect == state.detect && file == state.mask_file) return;
    if (state.detect && ReadBackMask()) SaveMaskFile();
    state.detect = detect;
    state.mask_file = file;
    if (detect) LoadMaskFile();
    state.detect_count = 0;
    state.upload_remembered = true;
    state.params_dirty = true;
}

void SetFrameSerial(uint64_t serial)
{
    state.frame_serial = serial;
}

void ShowMask(bool show)
{
    state.show_mask = show;
}

const GpuImage* MaskPreview(int32_t& generation)
{
    generation = state.preview_generation;
    const bool wanted = state.show_mask && !state.stopped && state.preview_image.image != VK_NULL_HANDLE &&
                        (state.detect || HasInterfaceRect());
    return wanted ? &state.preview_image : nullptr;
}

void Destroy()
{
    if (gVulkan.device == VK_NULL_HANDLE) return;
    if (state.detect && ReadBackMask()) SaveMaskFile();
    DestroyTargets();
    for (Pass& pass : AllPasses()) {
        if (pass.pipeline != VK_NULL_HANDLE) vkDestroyPipeline(gVulkan.device, pass.pipeline, nullptr);
        if (pass.pipeline_layout != VK_NULL_HANDLE)
            vkDestroyPipelineLayout(gVulkan.device, pass.pipeline_layout, nullptr);
        for (VkDescriptorSetLayout layout : pass.set_layouts)
            if (layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(gVulkan.device, layout, nullptr);
        if (pass.render_pass != VK_NULL_HANDLE) vkDestroyRenderPass(gVulkan.device, pass.render_pass, nullptr);
        pass = Pass{};
    }
    if (state.sampler != VK_NULL_HANDLE) vkDestroySampler(gVulkan.device, state.sampler, nullptr);
    if (state.descriptor_pool != VK_NULL_HANDLE)
        vkDestroyDescriptorPool(gVulkan.device, state.descriptor_pool, nullptr);
    state.sampler = VK_NULL_HANDLE;
    state.descriptor_pool = VK_NULL_HANDLE;
    gVulkan.DestroyBuffer(state.uniforms);
    gVulkan.DestroyBuffer(state.staging);
    DestroyImage(gVulkan, state.remembered_image);
    state.created = false;
    state.restore_pending = false;
    state.upload_remembered = true;
}

}  // namespace uimask
