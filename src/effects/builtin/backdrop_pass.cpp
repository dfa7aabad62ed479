/*
 * Records the full-screen passes that shrink, blur and tint a picture, lay the menu over a frame
 * and copy a picture for add-ons. Everything lives in one file-wide state, built in one go by
 * EnsureReady. A frame starts with BeginFrame; EnsureTarget then gives a target its image, and
 * Downsample and Blur go through RunPass, each pass taking the next free slot. AddonPass takes the
 * same path with a fixed slot, while Draw skips RunPass because the caller's render pass is
 * already open. Shutdown frees the shared objects and clears the state, but targets remain their
 * owners' to free.
 */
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
// 8 + 1 + 2 = 11 slots, in the order SlotAt numbers them.
constexpr uint32_t AllSlots = FrameSlots + 1 + AddonSlots;
constexpr VkFormat TargetFormat = VK_FORMAT_B8G8R8A8_UNORM;

using Step = std::array<float, 4>;

// What one draw reads: its four numbers and its input image. The GPU reads these when the commands
// run, not when they are recorded, so two draws in the same command buffer need different slots.
struct Slot {
    GpuBuffer uniforms;  // Step
    VkDescriptorSet uniformSet = VK_NULL_HANDLE;
    VkDescriptorSet imageSet = VK_NULL_HANDLE;
};

struct State {
    // Set only when every object exists; RunPass records nothing before that.
    bool ready = false;
    // Keeps a failed build from being tried again on each call; Shutdown clears it.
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
    // The number of frame slots handed out since BeginFrame, and so the index of the next free
    // one.
    uint32_t frameSlotCount = 0;
    // Only menuPipeline is made against this pass and nothing here begins it. The render pass that
    // is open when Draw is called must be compatible with it, including its format and subpass
    // dependency.
    VkRenderPass menuRenderPass = VK_NULL_HANDLE;
    VkPipeline menuPipeline = VK_NULL_HANDLE;
    Slot menuSlot;
    VkPipeline sdrPipeline = VK_NULL_HANDLE;
    Slot addonSlots[AddonSlots];
};

State state;

// Gives all slots one numbering so that making and freeing can loop over them: 0 to 7 are frame
// slots, 8 is the menu's, 9 and 10 are the add-ons'.
Slot* SlotAt(uint32_t i)
{
    if (i < FrameSlots) return &state.slots[i];
    if (i == FrameSlots) return &state.menuSlot;
    return &state.addonSlots[i - FrameSlots - 1];
}

// The buffer stays bound to its uniform set for the slot's whole life, so that descriptor is
// written once here. The image descriptor is left to WriteSlot, as the input changes from draw to
// draw.
void CreateSlot(Slot& slot)
{
    if (!gVulkan.CreateBuffer(slot.uniforms, sizeof(Step), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false))
        throw std::runtime_error("could not create a buffer");
    VkDescriptorSet sets[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    AllocateDescriptorSets(state.descriptorPool, state.setLayouts, 2, sets);
    slot.uniformSet = sets[0];
    slot.imageSet = sets[1];
    WriteUniformBuffer(slot.uniformSet, slot.uniforms.buffer);
}

void CreateObjects()
{
    state.setLayouts[0] = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    state.setLayouts[1] = CreateSetLayout(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
    state.pipelineLayout = CreatePipelineLayout(state.setLayouts);
    // Each slot takes two sets, one with a uniform buffer and one with an image: 11 of each and 22
    // sets. A new kind of slot must be counted in AllSlots or the allocation can run out.
    state.descriptorPool = CreateDescriptorPool(AllSlots, AllSlots, 2 * AllSlots);
    state.sampler = CreateLinearSampler(VK_SAMPLER_MIPMAP_MODE_LINEAR);
    // The old contents need not be loaded, because each pass covers its whole target.
    state.renderPass = CreateColorRenderPass({TargetFormat}, VK_ATTACHMENT_LOAD_OP_DONT_CARE);
    state.menuRenderPass =
        CreateColorRenderPass({VK_FORMAT_R16G16B16A16_SFLOAT}, VK_ATTACHMENT_LOAD_OP_DONT_CARE, true);
}

// The menu is drawn premultiplied over the picture, keeping the picture's alpha.
VkPipelineColorBlendAttachmentState BlendOf(bool premultiplied)
{
    VkPipelineColorBlendAttachmentState attachment{};
    attachment.colorWriteMask = AllChannels;
    if (!premultiplied) return attachment;
    // Colour is source + picture * (1 - source alpha). A premultiplied 0.3 with alpha 0.5 over a
    // picture value of 2.0 gives 0.3 + 1.0 = 1.3.
    attachment.blendEnable = VK_TRUE;
    attachment.srcColorBlendFactor = VK_BLEND_FACTOR_ONE;
    attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    attachment.colorBlendOp = VK_BLEND_OP_ADD;
    attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
    attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT;
    return attachment;
}

// Pass order in the effect text fixes the meaning: 0 shrinks, 1 blurs, 2 tints, 3 lays the menu
// and 4 makes the SDR copy. All five pipelines use the vertex shader of pass 0. Shader modules are
// made first, so a shader that fails leaves no other Vulkan objects behind.
void CreateWithModules(fxlang::codegen& generator, std::map<std::string, VkShaderModule>& modules)
{
    const std::vector<fxlang::fx_pass>& passes = generator.module.techniques[0].passes;
    const std::string& vertex = passes[0].vertex_shader;
    for (const std::string* name : {&vertex, &passes[0].pixel_shader, &passes[1].pixel_shader, &passes[2].pixel_shader,
                                    &passes[3].pixel_shader, &passes[4].pixel_shader})
        if (!MakeShaderModule(generator, *name, modules))
            throw std::runtime_error("the shader did not compile: " + generator.messages);
    CreateObjects();
    const auto pipeline = [&](size_t pass, VkRenderPass renderPass, bool premultiplied) {
        const std::string& pixel = passes[pass].pixel_shader;
        return CreateFullScreenPipeline({modules[vertex],
                                         vertex.c_str(),
                                         modules[pixel],
                                         pixel.c_str(),
                                         state.pipelineLayout,
                                         renderPass,
                                         {BlendOf(premultiplied)}});
    };
    state.shrinkPipeline = pipeline(0, state.renderPass, false);
    state.blurPipeline = pipeline(1, state.renderPass, false);
    state.tintPipeline = pipeline(2, state.renderPass, false);
    state.menuPipeline = pipeline(3, state.menuRenderPass, true);
    state.sdrPipeline = pipeline(4, state.renderPass, false);
    // Slots come after CreateObjects because they need its pool and layouts.
    for (uint32_t i = 0; i < AllSlots; ++i) CreateSlot(*SlotAt(i));
}

void Create()
{
    const auto start = std::chrono::steady_clock::now();
    const BuiltinCompile compiled = CompileBuiltinEffect(kBackdropEffectSource, L"backdrop.fx");
    if (!compiled.generator) throw std::runtime_error("the shader did not compile: " + compiled.messages);
    const fxlang::fx_module& module = compiled.generator->module;
    // CreateWithModules indexes the technique and its five passes without checking, so the counts
    // must be settled here.
    if (module.techniques.size() != 1 || module.techniques[0].passes.size() != 5)
        throw std::runtime_error("the shader has no technique");
    BuildWithShaderModules(
        [&](std::map<std::string, VkShaderModule>& modules) { CreateWithModules(*compiled.generator, modules); });
    state.ready = true;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log(LogInfo, "Backdrop shaders compiled in %.0f ms.", ms);
}

// Overwrites the slot's numbers and image at once, while recording. Work submitted earlier that
// uses this slot must have finished by then.
void WriteSlot(Slot& slot, VkImageView input, const Step& step)
{
    std::memcpy(slot.uniforms.mapped, step.data(), sizeof(Step));
    WriteSampledImage(slot.imageSet, 0, state.sampler, input);
}

TriangleDraw DrawOf(VkPipeline pipeline, const Slot& slot, uint32_t width, uint32_t height)
{
    // The order of the sets follows setLayouts: uniforms are set 0, the image is set 1. Viewport
    // and scissor both cover the full size.
    return {pipeline, state.pipelineLayout, {slot.uniformSet, slot.imageSet}, width, height, {{0, 0}, {width, height}}};
}

// A null slot means the next frame slot; AddonPass hands in its own. The input must not be the
// target's own image, which is why Blur goes back and forth between two targets.
bool RunPass(VkCommandBuffer cmd, VkPipeline pipeline, VkImageView input, Target& target, const Step& step, Slot* slot)
{
    if (!state.ready) return false;
    // These checks come before the count goes up, so a refused pass uses no slot.
    if ((slot == nullptr && state.frameSlotCount >= FrameSlots) || target.framebuffer == VK_NULL_HANDLE) return false;
    if (slot == nullptr) slot = &state.slots[state.frameSlotCount++];
    WriteSlot(*slot, input, step);
    DrawTriangleInPass(cmd, state.renderPass, target.framebuffer,
                       DrawOf(pipeline, *slot, target.image.width, target.image.height));
    return true;
}

}  // namespace

bool EnsureReady()
{
    if (state.failed) return false;
    if (state.ready) return true;
    try {
        Create();
    } catch (const std::exception& error) {
        Log(LogError, "The blur behind the menu is off: %s.", platform::Said(error.what()));
        // Whatever was made before the exception stays in state, where Shutdown finds and frees
        // it.
        state.failed = true;
    }
    return state.ready;
}

void BeginFrame(VkCommandBuffer cmd)
{
    // The frame slots are overwritten from the first one again, so the GPU must be done with the
    // frame that used them last.
    state.frameSlotCount = 0;
    FullBarrier(cmd);
}

bool EnsureTarget(VkCommandBuffer cmd, Target& target, uint32_t width, uint32_t height)
{
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    // An unchanged size keeps the image and records nothing, so this can be called every frame.
    if (target.framebuffer != VK_NULL_HANDLE && target.image.width == width && target.image.height == height)
        return true;
    // The old image goes before anything can fail, so a false result leaves no target of the wrong
    // size. The GPU must no longer be using it.
    DestroyTarget(target);
    if (!EnsureReady()) return false;
    if (!CreateImage(gVulkan, target.image, width, height, 1, TargetFormat,
                     VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT))
        return false;
    InitImageLayout(cmd, target.image);
    try {
        target.framebuffer = CreateFramebuffer(state.renderPass, {target.image.attachmentView}, width, height);
    } catch (const std::exception&) {
        // A framebuffer failure affects this target alone: state.failed stays unset and the next
        // call tries again.
        DestroyTarget(target);
        return false;
    }
    return true;
}

bool Downsample(VkCommandBuffer cmd, const GpuImage& picture, Target& target, float sdrWhite)
{
    const float white = picture.format == VK_FORMAT_R16G16B16A16_SFLOAT ? sdrWhite : 0.0f;
    const float width = static_cast<float>(target.image.width);
    const float height = static_cast<float>(target.image.height);
    // The offsets are a quarter of a target pixel in texture coordinates. For a 1920-wide picture
    // shrunk to 480, 0.25 / 480 is exactly one picture pixel.
    return RunPass(cmd, state.shrinkPipeline, picture.sampledView, target, {0.25f / width, 0.25f / height, 0.0f, white},
                   nullptr);
}

bool Blur(VkCommandBuffer cmd, Target& a, Target& b, float radius, float saturation)
{
    // The sampling step is a quarter of the radius, in target pixels: radius 8 gives 2, passed on
    // as 2 / width. A negative radius counts as 0.
    const float s = std::max(0.0f, radius) * 0.25f;
    const float width = static_cast<float>(a.image.width);
    const float height = static_cast<float>(a.image.height);
    // Horizontal from a to b, then vertical from b back to a, where saturation is applied. If
    // seven slots are taken, this pass gets the last one and the second is refused, leaving a
    // unblurred.
    if (!RunPass(cmd, state.blurPipeline, a.image.sampledView, b, {s / width, 0.0f, 1.0f, 0.0f}, nullptr)) return false;
    return RunPass(cmd, state.tintPipeline, b.image.sampledView, a, {0.0f, s / height, saturation, 0.0f}, nullptr);
}

// Leaves the frame count alone. Each add-on slot serves one draw per submission, since a second
// would overwrite numbers the first has yet to read.
bool AddonPass(VkCommandBuffer cmd, const GpuImage& picture, Target& target, float sdrWhite, uint32_t slot)
{
    if (slot >= AddonSlots) return false;
    return RunPass(cmd, state.sdrPipeline, picture.sampledView, target, {0.0f, 0.0f, 0.0f, sdrWhite},
                   &state.addonSlots[slot]);
}

bool Draw(VkCommandBuffer cmd, const GpuImage& menu, float sdrWhite)
{
    if (!EnsureReady()) return false;
    // The menu's white level is the first number here; the other passes carry theirs in the
    // fourth.
    WriteSlot(state.menuSlot, menu.sampledView, {sdrWhite, 0.0f, 0.0f, 0.0f});
    DrawTriangle(cmd, DrawOf(state.menuPipeline, state.menuSlot, menu.width, menu.height));
    return true;
}

void DestroyTarget(Target& target)
{
    // The framebuffer refers to the image's view, so it goes first.
    if (target.framebuffer != VK_NULL_HANDLE) vkDestroyFramebuffer(gVulkan.device, target.framebuffer, nullptr);
    target.framebuffer = VK_NULL_HANDLE;
    DestroyImage(gVulkan, target.image);
}

// The GPU must have finished with all of these objects. Null checks let it clean up after a build
// that stopped halfway.
void Shutdown()
{
    if (gVulkan.device == VK_NULL_HANDLE) return;
    for (VkPipeline pipeline :
         {state.shrinkPipeline, state.blurPipeline, state.tintPipeline, state.menuPipeline, state.sdrPipeline})
        if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(gVulkan.device, pipeline, nullptr);
    for (VkRenderPass renderPass : {state.renderPass, state.menuRenderPass})
        if (renderPass != VK_NULL_HANDLE) vkDestroyRenderPass(gVulkan.device, renderPass, nullptr);
    for (uint32_t i = 0; i < AllSlots; ++i) gVulkan.DestroyBuffer(SlotAt(i)->uniforms);
    if (state.sampler != VK_NULL_HANDLE) vkDestroySampler(gVulkan.device, state.sampler, nullptr);
    // Destroying the pool also frees the slots' descriptor sets.
    if (state.descriptorPool != VK_NULL_HANDLE) vkDestroyDescriptorPool(gVulkan.device, state.descriptorPool, nullptr);
    if (state.pipelineLayout != VK_NULL_HANDLE) vkDestroyPipelineLayout(gVulkan.device, state.pipelineLayout, nullptr);
    for (VkDescriptorSetLayout layout : state.setLayouts)
        if (layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(gVulkan.device, layout, nullptr);
    // Clears ready and failed too, so the next EnsureReady builds afresh.
    state = State{};
}

}  // namespace backdrop
