/*
 * Checks how an effect's sampler description turns into Vulkan create info, and when two
 * descriptions count as the same sampler. Both tests build keys through one helper that calls
 * SamplerKeyOf. The first converts them with SamplerInfoOf under changing device limits, the
 * second compares them with SameSamplerKey.
 */
#include "effects/effect_samplers.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace fx {
namespace {

SamplerKey Key(uint8_t filter, float minLod, float maxLod, float lodBias)
{
    fxlang::fx_sampler sampler;
    sampler.filter = filter;
    sampler.min_lod = minLod;
    sampler.max_lod = maxLod;
    sampler.lod_bias = lodBias;
    return SamplerKeyOf(sampler);
}

TEST(EffectSamplers, FiltersAnisotropyAndLevelsStayWithinTheDevice)
{
    SamplerLimits limits;
    limits.anisotropy = true;
    // More than the conversion will use: it stops at 16 even when the device offers 32.
    limits.max_anisotropy = 32.0f;
    limits.max_lod_bias = 4.0f;

    const VkSamplerCreateInfo anisotropic = SamplerInfoOf(Key(0x55, -FLT_MAX, FLT_MAX, 9.0f), limits);
    EXPECT_TRUE(anisotropic.anisotropyEnable);
    EXPECT_EQ(anisotropic.maxAnisotropy, 16.0f);
    EXPECT_EQ(anisotropic.magFilter, VK_FILTER_LINEAR);
    EXPECT_EQ(anisotropic.minFilter, VK_FILTER_LINEAR);
    EXPECT_EQ(anisotropic.mipmapMode, VK_SAMPLER_MIPMAP_MODE_LINEAR);
    EXPECT_EQ(anisotropic.mipLodBias, 4.0f);
    EXPECT_EQ(anisotropic.minLod, 0.0f);
    EXPECT_EQ(anisotropic.maxLod, 1000.0f);

    limits.anisotropy = false;
    // The same filter value as above now has to fall back to plain linear filtering, and the bias
    // is clamped at the negative end too.
    const VkSamplerCreateInfo withoutDevice = SamplerInfoOf(Key(0x55, 0, 0, -9.0f), limits);
    EXPECT_FALSE(withoutDevice.anisotropyEnable);
    EXPECT_EQ(withoutDevice.minFilter, VK_FILTER_LINEAR);
    EXPECT_EQ(withoutDevice.mipLodBias, -4.0f);

    // Point sampling for magnification, linear for minification, nearest mips; max below min rises.
    const VkSamplerCreateInfo mixed = SamplerInfoOf(Key(0x10, 3.0f, 1.0f, 0.0f), limits);
    EXPECT_EQ(mixed.magFilter, VK_FILTER_NEAREST);
    EXPECT_EQ(mixed.minFilter, VK_FILTER_LINEAR);
    EXPECT_EQ(mixed.mipmapMode, VK_SAMPLER_MIPMAP_MODE_NEAREST);
    EXPECT_EQ(mixed.minLod, 3.0f);
    EXPECT_EQ(mixed.maxLod, 3.0f);
}

TEST(EffectSamplers, KeysCompareBitForBit)
{
    EXPECT_TRUE(SameSamplerKey(Key(0x15, 0.0f, 4.0f, 0.0f), Key(0x15, 0.0f, 4.0f, 0.0f)));
    // Zero and negative zero are equal as floats but differ in the sign bit; the NAN case below is
    // the reverse, unequal as floats but identical in bits.
    EXPECT_FALSE(SameSamplerKey(Key(0x15, 0.0f, 4.0f, 0.0f), Key(0x15, -0.0f, 4.0f, 0.0f)));
    EXPECT_TRUE(SameSamplerKey(Key(0x15, NAN, 4.0f, 0.0f), Key(0x15, NAN, 4.0f, 0.0f)));
    EXPECT_FALSE(SameSamplerKey(Key(0x15, 0.0f, 4.0f, 0.0f), Key(0x14, 0.0f, 4.0f, 0.0f)));
}

}  // namespace
}  // namespace fx
