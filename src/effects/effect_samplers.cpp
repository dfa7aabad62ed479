/*
 * Turns an effect's sampler record into a Vulkan sampler, sharing one sampler among records that
 * ask for the same state. GetSampler reduces the record to a key, looks for an equal key in the
 * runtime's samplers list and, on a miss, fills a create info within the device's limits and
 * stores the new sampler beside its key.
 */
#include "effects/effect_samplers.hpp"

#include <algorithm>
#include <cstring>

#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "effects/runtime.hpp"

namespace fx {

// Leaves out the record's name, texture and srgb, so records that differ only there share a
// sampler. A field that SamplerInfoOf starts to read has to be added here and in SameSamplerKey,
// or different samplers would be merged.
SamplerKey SamplerKeyOf(const fxlang::fx_sampler& sampler)
{
    SamplerKey key;
    key.filter = sampler.filter;
    key.address_u = sampler.address_u;
    key.address_v = sampler.address_v;
    key.address_w = sampler.address_w;
    key.min_lod = sampler.min_lod;
    key.max_lod = sampler.max_lod;
    key.lod_bias = sampler.lod_bias;
    return key;
}

bool SameSamplerKey(const SamplerKey& a, const SamplerKey& b)
{
    // Bit for bit, so that -0 and 0 or two NaNs never merge or split by accident.
    return a.filter == b.filter && a.address_u == b.address_u && a.address_v == b.address_v &&
           a.address_w == b.address_w && std::memcmp(&a.min_lod, &b.min_lod, sizeof(float)) == 0 &&
           std::memcmp(&a.max_lod, &b.max_lod, sizeof(float)) == 0 &&
           std::memcmp(&a.lod_bias, &b.lod_bias, sizeof(float)) == 0;
}

namespace {

VkSamplerAddressMode AddressModeOf(uint8_t value)
{
    // 0 and unknown values fall to clamp-to-edge, so the result is a valid mode for any input.
    switch (value) {
    case 1: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case 2: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case 4: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    }
}

}  // namespace

VkSamplerCreateInfo SamplerInfoOf(const SamplerKey& key, const SamplerLimits& limits)
{
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    // Each filter has its own bit: 0x14 gives linear mag and min with nearest mip. 0x55 contains
    // all three bits, so it stays linear throughout on a device without anisotropy.
    info.magFilter = (key.filter & 0x04) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = (key.filter & 0x10) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = (key.filter & 0x01) ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    if (key.filter == 0x55 && limits.anisotropy) {
        info.anisotropyEnable = VK_TRUE;
        info.maxAnisotropy = std::min(limits.max_anisotropy, 16.0f);
    }
    info.addressModeU = AddressModeOf(key.address_u);
    info.addressModeV = AddressModeOf(key.address_v);
    info.addressModeW = AddressModeOf(key.address_w);
    info.mipLodBias = std::clamp(key.lod_bias, -limits.max_lod_bias, limits.max_lod_bias);
    info.minLod = std::clamp(key.min_lod, 0.0f, 1000.0f);
    // Vulkan requires maxLod to be at least minLod, so a smaller maximum is raised: min 3 and max
    // 1 give 3 and 3.
    info.maxLod = key.max_lod > 1000.0f ? 1000.0f : std::max(info.minLod, key.max_lod);
    info.compareEnable = VK_FALSE;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    return info;
}

VkSampler Runtime::GetSampler(const fxlang::fx_sampler& sampler)
{
    const SamplerKey key = SamplerKeyOf(sampler);
    for (const CachedSampler& cached : samplers)
        if (SameSamplerKey(cached.key, key)) return cached.sampler;

    SamplerLimits limits;
    limits.anisotropy = gVulkan.samplerAnisotropy;
    limits.max_anisotropy = gVulkan.properties.limits.maxSamplerAnisotropy;
    limits.max_lod_bias = gVulkan.properties.limits.maxSamplerLodBias;
    const VkSamplerCreateInfo info = SamplerInfoOf(key, limits);
    VkSampler made = VK_NULL_HANDLE;
    // A failure is not cached, so the next call with this key tries again.
    if (!VulkanSucceeded("vkCreateSampler", vkCreateSampler(gVulkan.device, &info, nullptr, &made)))
        return VK_NULL_HANDLE;
    // Later calls return this same handle, so a caller must not destroy it.
    samplers.push_back({key, made});
    return made;
}

}  // namespace fx
