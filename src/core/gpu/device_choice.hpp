#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

// What the choice of device needs to know of one physical device, so that the ranking can
// be played with devices this machine does not have.
struct DeviceQueueFamily {
    VkQueueFlags flags = 0;
    // Whether the family can present to windows; not asked in the headless mode.
    bool canPresent = false;
};

struct DeviceCandidate {
    uint32_t apiVersion = 0;
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    std::vector<DeviceQueueFamily> families;
};

struct DeviceChoice {
    int device = -1;  // index into the candidates, -1 when none qualifies
    uint32_t queueFamily = 0;
};

// Lower is better: discrete 0, integrated 1, virtual 2, anything else 3.
int DeviceTypeRank(VkPhysicalDeviceType type);

// The first family with graphics and compute (and presentation unless headless), or -1.
int UsableQueueFamily(const DeviceCandidate& candidate, bool headless);

// Best rank wins; among equal ranks the earliest device in enumeration order.
DeviceChoice ChooseDevice(const std::vector<DeviceCandidate>& candidates, bool headless);
