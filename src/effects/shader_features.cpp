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

// Calls fn(opcode, operands, operand count) for each instruction; false when malformed.
template <typename Visit>
bool VisitInstructions(const std::vector<uint32_t>& words, Visit visit)
{
    if (words.size() < 5 || words[0] != SpvMagicNumber) return false;
    for (size_t at = 5; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        if (count == 0 || at + count > words.size()) return false;
        if (!visit(words[at] & 0xFFFF, &words[at + 1], count - 1)) return false;
        at += count;
    }
    return true;
}

}  // namespace

bool ShaderReadsOnlyItsInputs(const std::vector<uint32_t>& words)
{
    return VisitInstructions(words, [](uint32_t op, const uint32_t* operands, uint32_t count) {
        if (op >= SpvOpSpecConstantTrue && op <= SpvOpSpecConstantOp) return false;
        if (op != SpvOpVariable || count < 3) return true;
        const uint32_t storage = operands[2];
        return storage == SpvStorageClassInput || storage == SpvStorageClassOutput ||
               storage == SpvStorageClassPrivate || storage == SpvStorageClassFunction;
    });
}

bool ShaderMayDiscard(const std::vector<uint32_t>& words)
{
    return !VisitInstructions(words, [](uint32_t op, const uint32_t*, uint32_t) {
        return op != SpvOpKill && op != SpvOpTerminateInvocation && op != SpvOpDemoteToHelperInvocationEXT;
    });
}

bool ShaderFitsDevice(const std::vector<uint32_t>& words, const VkPhysicalDeviceFeatures& features)
{
    // Creating a module that needs a feature the device lacks is invalid use of Vulkan, and a
    // malformed one may crash the driver: both stop the effect here with its own message.
    return VisitInstructions(words, [&](uint32_t op, const uint32_t* operands, uint32_t count) {
        return op != SpvOpCapability || count != 1 || CapabilityAvailable(operands[0], features);
    });
}

}  // namespace fx
