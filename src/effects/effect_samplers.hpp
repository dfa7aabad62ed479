#pragma once

#include <vulkan/vulkan.h>

#include "compiler/fx_module.hpp"
#include "effects/effect_gpu.hpp"

namespace fx {

// What the device allows of samplers.
struct SamplerLimits {
    bool anisotropy = false;
    float max_anisotropy = 1.0f;
    float max_lod_bias = 0.0f;
};

SamplerKey SamplerKeyOf(const fxlang::fx_sampler& sampler);
bool SameSamplerKey(const SamplerKey& a, const SamplerKey& b);
// The sampler that an effect's sampler record asks for, within the device's limits.
VkSamplerCreateInfo SamplerInfoOf(const SamplerKey& key, const SamplerLimits& limits);

}  // namespace fx
