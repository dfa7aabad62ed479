/*
 * Picks a physical device and a queue family from plain records, without calling Vulkan.
 * ChooseDevice filters by API version, ranks by DeviceTypeRank and asks UsableQueueFamily whether
 * the device can do the work.
 */
#include "core/gpu/device_choice.hpp"

#include "core/gpu/vulkan_context.hpp"

int DeviceTypeRank(VkPhysicalDeviceType type)
{
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    default: return 3;
    }
}

int UsableQueueFamily(const DeviceCandidate& candidate, bool headless)
{
    const VkQueueFlags needed = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    for (size_t i = 0; i < candidate.families.size(); ++i) {
        const DeviceQueueFamily& family = candidate.families[i];
        // Both bits must sit in one family, since a single family index is returned.
        if ((family.flags & needed) != needed) continue;
        if (!headless && !family.canPresent) continue;
        return static_cast<int>(i);
    }
    return -1;
}

DeviceChoice ChooseDevice(const std::vector<DeviceCandidate>& candidates, bool headless)
{
    DeviceChoice choice;
    int bestRank = 99;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const DeviceCandidate& candidate = candidates[i];
        if (candidate.apiVersion < kVulkanApiVersion) continue;
        const int rank = DeviceTypeRank(candidate.type);
        if (rank >= bestRank) continue;
        const int family = UsableQueueFamily(candidate, headless);
        if (family < 0) continue;
        choice.device = static_cast<int>(i);
        choice.queueFamily = static_cast<uint32_t>(family);
        // The rank to beat changes only once a family was found. An integrated device therefore
        // stays chosen when a later discrete one has no usable family.
        bestRank = rank;
    }
    return choice;
}
