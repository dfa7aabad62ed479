#include "effects/effect_gpu.hpp"

#include <spirv/unified1/spirv.h>

namespace fx {

namespace {

struct CapabilityFeature {
    uint32_t capability;
    VkBool32 VkPhysicalDeviceFeatures::*feature;
};

// The capabilities the effect compiler can declare that Vulkan ties to an optional feature.
constexpr CapabilityFeature kCapabilityFeatures[] = {
    {SpvCapabilityImageGatherExtended, &VkPhysicalDeviceFeatures::shaderImageGatherExtended},
    {SpvCapabilityStorageImageExtendedFormats, &VkPhysicalDeviceFeatures::shaderStorageImageExtendedFormats},
    {SpvCapabilityStorageImageReadWithoutFormat, &VkPhysicalDeviceFeatures::shaderStorageImageReadWithoutFormat},
    {SpvCapabilityStorageImageWriteWithoutFormat, &VkPhysicalDeviceFeatures::shaderStorageImageWriteWithoutFormat},
};

bool CapabilityAvailable(uint32_t capability, const VkPhysicalDeviceFeatures& features)
{
    for (const CapabilityFeature& entry : kCapabilityFeatures)
        if (entry.capability == capability) return features.*entry.feature == VK_TRUE;
    return true;
}

}  // namespace

bool ShaderFitsDevice(const std::vector<uint32_t>& words, const VkPhysicalDeviceFeatures& features)
{
    // Creating a module that needs a feature the device lacks is invalid use of Vulkan, and a
    // malformed one may crash the driver: both stop the effect here with its own message.
    if (words.size() < 5 || words[0] != SpvMagicNumber) return false;
    size_t at = 5;
    while (at < words.size()) {
        const uint32_t count = words[at] >> 16;
        if (count == 0 || at + count > words.size()) return false;
        if ((words[at] & 0xFFFF) == SpvOpCapability && count == 2 && !CapabilityAvailable(words[at + 1], features))
            return false;
        at += count;
    }
    return true;
}

}  // namespace fx
