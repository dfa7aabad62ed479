/*
 * Builds tiny SPIR-V modules word by word and checks when ShaderFitsDevice accepts them: a
 * capability tied to a device feature needs that feature on, and a malformed module is refused. No
 * device is needed, as the features are a plain struct filled in here.
 */
#include "effects/effect_gpu.hpp"

#include <gtest/gtest.h>

#include <spirv/unified1/spirv.h>

namespace fx {
namespace {

// The first word of an instruction holds its length in words, itself included, in the high half
// and the opcode in the low half: Op(2, 17) gives 0x00020011.
uint32_t Op(uint32_t count, uint32_t opcode) { return (count << 16) | opcode; }

std::vector<uint32_t> ModuleWith(uint32_t capability)
{
    // Five header words come first, so the tested capability is word 8 and the memory model
    // instruction starts at word 9, of 12 in all.
    return {SpvMagicNumber, 0x00010300, 0, 20, 0,
            Op(2, SpvOpCapability), SpvCapabilityShader,
            Op(2, SpvOpCapability), capability,
            Op(3, SpvOpMemoryModel), SpvAddressingModelLogical, SpvMemoryModelGLSL450};
}

TEST(ShaderFeatures, EachFeatureBoundCapabilityNeedsItsFeature)
{
    struct Case {
        uint32_t capability;
        VkBool32 VkPhysicalDeviceFeatures::*feature;
    };
    const Case cases[] = {
        {SpvCapabilityImageGatherExtended, &VkPhysicalDeviceFeatures::shaderImageGatherExtended},
        {SpvCapabilityStorageImageExtendedFormats, &VkPhysicalDeviceFeatures::shaderStorageImageExtendedFormats},
        {SpvCapabilityStorageImageReadWithoutFormat, &VkPhysicalDeviceFeatures::shaderStorageImageReadWithoutFormat},
        {SpvCapabilityStorageImageWriteWithoutFormat, &VkPhysicalDeviceFeatures::shaderStorageImageWriteWithoutFormat},
    };
    for (const Case& entry : cases) {
        VkPhysicalDeviceFeatures features{};
        EXPECT_FALSE(ShaderFitsDevice(ModuleWith(entry.capability), features)) << entry.capability;
        // All other features stay off, which shows that this one alone is enough.
        features.*entry.feature = VK_TRUE;
        EXPECT_TRUE(ShaderFitsDevice(ModuleWith(entry.capability), features)) << entry.capability;
    }
    // Capabilities that every Vulkan device has need nothing.
    EXPECT_TRUE(ShaderFitsDevice(ModuleWith(SpvCapabilityImageQuery), VkPhysicalDeviceFeatures{}));
}

TEST(ShaderFeatures, DamagedModulesAreRefused)
{
    VkPhysicalDeviceFeatures features{};
    std::vector<uint32_t> sound = ModuleWith(SpvCapabilityImageQuery);
    ASSERT_TRUE(ShaderFitsDevice(sound, features));

    EXPECT_FALSE(ShaderFitsDevice({}, features));
    // Four words are one short of the header.
    EXPECT_FALSE(ShaderFitsDevice(std::vector<uint32_t>(sound.begin(), sound.begin() + 4), features));
    std::vector<uint32_t> wrongMagic = sound;
    // The magic number with its bytes reversed.
    wrongMagic[0] = 0x03022307;
    EXPECT_FALSE(ShaderFitsDevice(wrongMagic, features));
    // A count of 0 would never move a parser forward; 9 from word 9 would run past the 12 words.
    for (uint32_t brokenCount : {0u, 9u}) {
        std::vector<uint32_t> damaged = sound;
        damaged[9] = Op(brokenCount, SpvOpMemoryModel);
        EXPECT_FALSE(ShaderFitsDevice(damaged, features)) << brokenCount;
    }
}

}  // namespace
}  // namespace fx
