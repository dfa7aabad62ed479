/*
 * Checks how ChooseDevice picks a Vulkan device and queue family. Candidates are plain records of
 * API version, device type and queue families, each family with a flag for presentation, so no
 * driver is asked. Small helpers build them, and one table runs them all through the choice.
 */
#include "core/gpu/device_choice.hpp"

#include <gtest/gtest.h>

namespace {

constexpr VkQueueFlags kGraphicsCompute = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
constexpr uint32_t k11 = VK_API_VERSION_1_1;

DeviceCandidate Device(VkPhysicalDeviceType type, std::vector<DeviceQueueFamily> families, uint32_t api = k11)
{
    return DeviceCandidate{api, type, std::move(families)};
}

DeviceCandidate Discrete(bool canPresent = true)
{
    return Device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {{kGraphicsCompute, canPresent}});
}

DeviceCandidate Integrated(bool canPresent = true)
{
    return Device(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, {{kGraphicsCompute, canPresent}});
}

struct ChoiceCase {
    const char* name;
    std::vector<DeviceCandidate> devices;
    bool headless;
    // Index into devices, or -1 when none fits; the family is then not compared.
    int device;
    uint32_t family;
};

// Fitness comes before rank: a device needs Vulkan 1.1 and a single family with both graphics and
// compute, which must also present unless headless. Only then does discrete go before integrated
// and virtual before CPU, with ties going to the earlier device. In the row with four families, 0
// lacks both abilities and 1 cannot present, so 2 is taken ahead of the equally fit 3.
TEST(DeviceChoice, RanksTypesAndKeepsEnumerationOrder)
{
    const std::vector<ChoiceCase> cases = {
        {"two discrete: the first", {Discrete(), Discrete()}, false, 0, 0},
        {"discrete beats an earlier integrated", {Integrated(), Discrete()}, false, 1, 0},
        {"integrated that presents beats discrete that cannot", {Discrete(false), Integrated()}, false, 1, 0},
        {"headless ignores presentation", {Integrated(false), Discrete(false)}, true, 1, 0},
        {"virtual beats CPU",
         {Device(VK_PHYSICAL_DEVICE_TYPE_CPU, {{kGraphicsCompute, true}}),
          Device(VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU, {{kGraphicsCompute, true}})},
         false, 1, 0},
        {"CPU alone is taken", {Device(VK_PHYSICAL_DEVICE_TYPE_CPU, {{kGraphicsCompute, false}})}, true, 0, 0},
        {"Vulkan 1.0 device skipped",
         {Device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {{kGraphicsCompute, true}}, VK_API_VERSION_1_0), Integrated()},
         false, 1, 0},
        {"graphics without compute never chosen",
         {Device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {{VK_QUEUE_GRAPHICS_BIT, true}, {VK_QUEUE_COMPUTE_BIT, true}})},
         false, -1, 0},
        {"first family with both and presentation",
         {Device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU,
                 {{VK_QUEUE_TRANSFER_BIT, true}, {kGraphicsCompute, false}, {kGraphicsCompute, true},
                  {kGraphicsCompute | VK_QUEUE_TRANSFER_BIT, true}})},
         false, 0, 2},
        {"headless takes the first family with both",
         {Device(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {{VK_QUEUE_TRANSFER_BIT, true}, {kGraphicsCompute, false}})},
         true, 0, 1},
        {"nothing offered", {}, false, -1, 0},
    };
    for (const ChoiceCase& c : cases) {
        const DeviceChoice choice = ChooseDevice(c.devices, c.headless);
        EXPECT_EQ(choice.device, c.device) << c.name;
        if (c.device >= 0) {
            EXPECT_EQ(choice.queueFamily, c.family) << c.name;
        }
    }
}

}  // namespace
