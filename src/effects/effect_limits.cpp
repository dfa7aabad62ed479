/*
 * Decides whether a compiled effect can go to the graphics card by holding what it asks for
 * against DeviceLimits. CheckEffect walks the SPIR-V words first, then textures, uniforms and
 * samplers, and last the passes; the first problem ends the check and comes back with a reason and
 * the name it concerns. The pass checks build on the earlier ones, as a module found there has
 * already been read through. ReadDeviceLimits takes the limits from the open device, so gVulkan
 * must be set up before it is called.
 */
#include "effects/effect_limits.hpp"

#include <spirv/unified1/spirv.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/gpu/vulkan_context.hpp"
#include "effects/effect.hpp"
#include "effects/effect_gpu.hpp"
#include "effects/texture_files.hpp"

namespace fx {

namespace {

using Outcome = std::optional<EffectProblem>;

// Binding numbers are positions in a shader's list of samplers or storages; one this large
// only comes from a damaged file.
constexpr uint32_t kMaxBinding = 4096;
// The most ids a SPIR-V module may use.
constexpr uint32_t kMaxSpirvBound = 4194303;

uint32_t SideLimit(const fxlang::fx_texture& texture, const DeviceLimits& limits)
{
    return texture.dimensions == 1 ? limits.image_1d : texture.dimensions == 3 ? limits.image_3d : limits.image_2d;
}

bool HasShape(const fxlang::fx_texture& texture)
{
    if (texture.dimensions < 1 || texture.dimensions > 3 || texture.width == 0 || texture.height == 0 ||
        texture.depth == 0)
        return false;
    // One-dimensional textures have one row, two-dimensional ones one layer.
    return (texture.dimensions != 1 || texture.height == 1) && (texture.dimensions == 3 || texture.depth == 1);
}

// Adds up the mip levels, halving each side per level but not below 1. A 4x2x1 texture of 4-byte
// texels with its full chain has levels of 8, 2 and 1 texels, so 44 bytes.
uint64_t ImageBytes(const fxlang::fx_texture& texture, uint32_t texelBytes)
{
    const uint32_t levels = TextureLevels(texture.width, texture.height, texture.depth, texture.mip_levels);
    uint64_t bytes = 0;
    for (uint32_t level = 0; level < levels; ++level)
        bytes += uint64_t{std::max(1u, texture.width >> level)} * std::max(1u, texture.height >> level) *
                 std::max(1u, uint32_t{texture.depth} >> level) * texelBytes;
    return bytes;
}

Outcome CheckTextures(const fxlang::fx_module& module, const DeviceLimits& limits)
{
    for (const fxlang::fx_texture& texture : module.textures) {
        // Textures with a semantic stand for the runtime's own images.
        if (!texture.semantic.empty()) continue;
        if (!HasShape(texture)) return EffectProblem{"a texture has no valid shape", texture.name};
        const uint32_t side = SideLimit(texture, limits);
        // A format without an entry gives null, and then only the sides count. The sides are
        // compared before ImageBytes is called, so it multiplies only sides the device allows.
        const TextureFormat* format = TextureFormatOf(texture.format);
        if (texture.width > side || texture.height > side || texture.depth > side ||
            (format && ImageBytes(texture, format->texel_bytes) > limits.allocation))
            return EffectProblem{"a texture is larger than the graphics card allows", texture.name};
    }
    return std::nullopt;
}

Outcome CheckUniforms(const Effect& effect, const DeviceLimits& limits)
{
    const fxlang::fx_module& module = effect.module;
    if (module.uniform_block_size > limits.uniform_range)
        return EffectProblem{"its variables take more room than the graphics card allows", effect.file_name};
    for (const fxlang::fx_uniform& uniform : module.uniforms) {
        const fxlang::fx_type& type = uniform.type;
        // An array_length of zero or less means a single value. An array of 2 with 3 rows and 1
        // column has 6 components and needs at least 24 bytes.
        const uint64_t elements = type.array_length > 0 ? uint64_t(type.array_length) : 1;
        // Every component is one word of the uniform's own bytes, which lie in the block.
        const uint64_t components = elements * type.rows * type.cols;
        // The offset is widened before the addition because a 32-bit sum could wrap and pass:
        // offset 4294967280 plus size 32 would give 16.
        if (uint64_t{uniform.offset} + uniform.size > module.uniform_block_size || 4 * components > uniform.size)
            return EffectProblem{"a variable lies outside its uniform block", uniform.name};
    }
    return std::nullopt;
}

Outcome CheckSamplers(const fxlang::fx_module& module)
{
    for (const fxlang::fx_sampler& sampler : module.samplers) {
        // Infinities pass; only NaN is refused, because it compares false with every limit and a
        // later range check could not be relied on to catch it.
        if (std::isnan(sampler.min_lod) || std::isnan(sampler.max_lod) || std::isnan(sampler.lod_bias))
            return EffectProblem{"a sampler has no valid level of detail", sampler.name};
    }
    return std::nullopt;
}

// The entry point name as its OpEntryPoint spells it: a literal string from the fourth word on.
bool NamesEntryPoint(const uint32_t* instruction, uint32_t count, const std::string& name)
{
    const char* text = reinterpret_cast<const char*>(instruction + 3);
    // The caller makes sure that count is above 3, or the subtraction would wrap. The name must
    // end with its zero byte inside the instruction: a count of 4 leaves 4 bytes, enough for "PS"
    // but not for "main".
    const size_t room = size_t{count - 3} * 4;
    const size_t length = strnlen(text, room);
    return length < room && name.compare(0, std::string::npos, text, length) == 0;
}

// A module the driver may read: a SPIR-V 1.0 to 1.3 header, every instruction within the
// words, and an entry point of this name. The execution model of that entry point, or -1.
int64_t EntryModel(const std::vector<uint32_t>& words, const std::string& name)
{
    if (words.size() < 5 || words[0] != SpvMagicNumber || words[1] < 0x00010000 || words[1] > 0x00010300 ||
        words[3] == 0 || words[3] > kMaxSpirvBound || words[4] != 0)
        return -1;
    int64_t model = -1;
    for (size_t at = 5; at < words.size();) {
        // The upper 16 bits of an instruction's first word are its length in words, the lower 16
        // its opcode. A length of 0 would keep the loop in place for ever, and one beyond the
        // remaining words would read past the end.
        const uint32_t count = words[at] >> 16;
        if (count == 0 || count > words.size() - at) return -1;
        // The first matching entry point decides the model, yet the walk goes on to the last word,
        // so a broken length after it still gives -1.
        if ((words[at] & 0xFFFF) == SpvOpEntryPoint && count > 3 && model < 0 &&
            NamesEntryPoint(&words[at], count, name))
            model = words[at + 1];
        at += count;
    }
    return model;
}

Outcome CheckModules(const Effect& effect)
{
    for (const auto& [name, words] : effect.spirv) {
        if (EntryModel(words, name) < 0) return EffectProblem{"the graphics card rejected a shader", name};
    }
    return std::nullopt;
}

// A stage of the pass whose module exists must declare its entry point for that stage; a
// missing module is reported when the pass is made.
Outcome CheckStage(const Effect& effect, const std::string& name, SpvExecutionModel model)
{
    const auto found = effect.spirv.find(name);
    // CheckModules has passed by now, so a mismatch means an entry point of another stage, such as
    // a fragment shader named as the vertex shader.
    if (found != effect.spirv.end() && EntryModel(found->second, name) != model)
        return EffectProblem{"the graphics card rejected a shader", name};
    return std::nullopt;
}

// The number of colour attachments, as the pass's objects will be made.
uint32_t TargetCount(const fxlang::fx_pass& pass)
{
    // Starts at 1 even when the first name is empty and stops at the first gap: "A", "B", "" gives
    // 2, and "A", "", "C" gives 1.
    uint32_t count = 1;
    while (count < pass.target_names.size() && !pass.target_names[count].empty()) ++count;
    return count;
}

// Each slot must point into the module's list and have a binding number of its own. Sorting puts
// equal numbers side by side: 0, 2, 2 is refused, while 0, 2, 5 passes, as gaps are allowed.
bool BindingsValid(const std::vector<fxlang::fx_binding>& slots, size_t objects)
{
    std::vector<uint32_t> bindings;
    for (const fxlang::fx_binding& slot : slots) {
        if (slot.index >= objects || slot.binding >= kMaxBinding) return false;
        bindings.push_back(slot.binding);
    }
    std::sort(bindings.begin(), bindings.end());
    return std::adjacent_find(bindings.begin(), bindings.end()) == bindings.end();
}

Outcome CheckPass(const Effect& effect, const fxlang::fx_pass& pass, const std::string& label,
                  const DeviceLimits& limits)
{
    const fxlang::fx_module& module = effect.module;
    if (!BindingsValid(pass.texture_slots, module.samplers.size()) ||
        !BindingsValid(pass.storage_slots, module.storages.size()))
        return EffectProblem{"a pass binds what the effect does not have", label};
    const uint64_t targets = pass.compute_shader.empty() ? TargetCount(pass) : 0;
    // The total counts one resource besides the textures, storages and targets: 3 textures, 2
    // storages and 2 targets make 8.
    if (pass.texture_slots.size() > limits.stage_textures || pass.storage_slots.size() > limits.stage_storages ||
        1 + pass.texture_slots.size() + pass.storage_slots.size() + targets > limits.stage_resources)
        return EffectProblem{"a pass binds more textures than the graphics card allows", label};

    if (!pass.compute_shader.empty()) {
        // In a compute pass the three sizes are group counts, each with a limit of its own; in a
        // drawing pass x and y are the area drawn.
        const std::array<uint32_t, 3> groups{pass.size_x, pass.size_y, pass.size_z};
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i] > limits.dispatch[i])
                return EffectProblem{"a pass dispatches more groups than the graphics card allows", label};
        }
        return CheckStage(effect, pass.compute_shader, SpvExecutionModelGLCompute);
    }
    if (targets > limits.color_attachments)
        return EffectProblem{"a pass has more render targets than the graphics card allows", label};
    if (pass.size_x > limits.viewport[0] || pass.size_y > limits.viewport[1])
        return EffectProblem{"a pass draws a larger area than the graphics card allows", label};
    if (pass.vertex_count > kMaxVertexCount) return EffectProblem{"a pass draws too many vertices", label};
    if (Outcome problem = CheckStage(effect, pass.vertex_shader, SpvExecutionModelVertex)) return problem;
    if (pass.pixel_shader.empty()) return std::nullopt;
    return CheckStage(effect, pass.pixel_shader, SpvExecutionModelFragment);
}

}  // namespace

DeviceLimits ReadDeviceLimits()
{
    const VkPhysicalDeviceLimits& device = gVulkan.properties.limits;
    // The largest allocation is not among the core limits, so it is asked for through a structure
    // chained to the query. The driver recognises the structures by sType, which must be set
    // before the call.
    VkPhysicalDeviceMaintenance3Properties allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES;
    VkPhysicalDeviceProperties2 properties{};
    properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
    properties.pNext = &allocation;
    vkGetPhysicalDeviceProperties2(gVulkan.physicalDevice, &properties);

    DeviceLimits limits;
    limits.image_1d = device.maxImageDimension1D;
    limits.image_2d = device.maxImageDimension2D;
    limits.image_3d = device.maxImageDimension3D;
    limits.allocation = allocation.maxMemoryAllocationSize;
    limits.color_attachments = device.maxColorAttachments;
    limits.uniform_range = device.maxUniformBufferRange;
    // Each texture is counted with its sampler, so the scarcer of the two decides: 16 samplers and
    // 1000 images allow 16 textures.
    limits.stage_textures = std::min(device.maxPerStageDescriptorSamplers, device.maxPerStageDescriptorSampledImages);
    limits.stage_storages = device.maxPerStageDescriptorStorageImages;
    limits.stage_resources = device.maxPerStageResources;
    std::copy_n(device.maxComputeWorkGroupCount, 3, limits.dispatch.begin());
    std::copy_n(device.maxViewportDimensions, 2, limits.viewport.begin());
    return limits;
}

std::optional<EffectProblem> CheckEffect(const Effect& effect, const DeviceLimits& limits)
{
    if (Outcome problem = CheckModules(effect)) return problem;
    if (Outcome problem = CheckTextures(effect.module, limits)) return problem;
    if (Outcome problem = CheckUniforms(effect, limits)) return problem;
    if (Outcome problem = CheckSamplers(effect.module)) return problem;
    for (const fxlang::fx_technique& technique : effect.module.techniques) {
        for (const fxlang::fx_pass& pass : technique.passes) {
            if (Outcome problem = CheckPass(effect, pass, PassLabel(technique, pass), limits)) return problem;
        }
    }
    return std::nullopt;
}

uint32_t TextureLevels(uint32_t width, uint32_t height, uint32_t depth, uint32_t requested)
{
    // The bit width of the largest side is the length of the full chain: 1920 has 11 bits, so a
    // request of 20 gives 11 levels and a request of 0 gives 1. The 1u keeps the chain at 1 or
    // more, since std::clamp needs an upper bound that is not below the lower.
    const uint32_t chain = static_cast<uint32_t>(std::bit_width(std::max({width, height, depth, 1u})));
    return std::clamp(requested, 1u, chain);
}

}  // namespace fx
