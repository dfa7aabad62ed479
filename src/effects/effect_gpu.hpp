#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/fx_module.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"

namespace fx {

struct Effect;

// The Vulkan objects of one pass of an effect.
struct PassGpu {
    bool compute = false;
    bool writes_back_buffer = false;
    bool clear_targets = false;
    bool auto_mipmaps = false;
    bool uses_stencil = false;
    bool clear_stencil = false;
    uint32_t target_count = 0;
    std::vector<GpuImage*> modified_images;
    VkRenderPass render_pass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    std::array<uint32_t, 2> render_size{0, 0};
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::array<VkDescriptorSetLayout, 3> set_layouts{};
    std::array<VkDescriptorSet, 3> sets{};
    VkPipeline pipeline = VK_NULL_HANDLE;
    uint32_t vertex_count = 3;
    std::array<uint32_t, 3> dispatch{1, 1, 1};
    // The pass draws the back buffer alone, whole, opaque, without discarding and with
    // geometry that is the same every frame: where it covers every pixel (found out once on
    // first need), it may draw into another picture of the same size and format instead.
    bool redirectable = false;
    enum class Coverage : uint8_t { Unknown, Whole, Partial } coverage = Coverage::Unknown;
    // The texture bindings that sample "COLOR", and for a redirectable pass a second texture
    // set in which they sample the captured picture where it lies, when the pass runs first.
    struct ColorBinding {
        uint32_t binding = 0;
        VkSampler sampler = VK_NULL_HANDLE;
        bool srgb = false;
    };
    std::vector<ColorBinding> color_bindings;
    VkDescriptorSet in_place_textures = VK_NULL_HANDLE;
};

// The Vulkan objects of one loaded effect, shared through a pointer.
struct EffectGpu {
    GpuBuffer uniform_buffer;
    VkDescriptorPool descriptor_pool = VK_NULL_HANDLE;
    std::unordered_map<std::string, VkShaderModule> shader_modules;
    std::vector<std::vector<PassGpu>> passes;  // per technique, per pass
    uint32_t uniform_frame = 0xFFFFFFFFu;
};

// The sampling fields of a sampler record, compared bit for bit.
struct SamplerKey {
    uint8_t filter = 0;
    uint8_t address_u = 0;
    uint8_t address_v = 0;
    uint8_t address_w = 0;
    float min_lod = 0.0f;
    float max_lod = 0.0f;
    float lod_bias = 0.0f;
};

struct CachedSampler {
    SamplerKey key;
    VkSampler sampler = VK_NULL_HANDLE;
};

// The technique's name, with "/" and the pass's name when it has one.
std::string PassLabel(const fxlang::fx_technique& technique, const fxlang::fx_pass& pass);

// Reports why the effect cannot run, destroys what was made of its objects and keeps it from
// trying again until its objects are reset. Always false.
bool FailEffectGpu(Effect& effect, EffectGpu& gpu, const char* reason, const std::string& detail);

// Turns the workgroup variables of a vertex or pixel shader into private ones.
void DemoteWorkgroupVariables(std::vector<uint32_t>& words);

// False when the module is malformed or declares a capability whose device feature is off.
bool ShaderFitsDevice(const std::vector<uint32_t>& words, const VkPhysicalDeviceFeatures& features);

// True when the shader reads nothing but its stage inputs (no resources, push or
// specialisation constants), so that it does the same every frame; false when malformed.
bool ShaderReadsOnlyItsInputs(const std::vector<uint32_t>& words);

// True when the shader can leave a pixel unwritten (discard), or is malformed.
bool ShaderMayDiscard(const std::vector<uint32_t>& words);

}  // namespace fx
