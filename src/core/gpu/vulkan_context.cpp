/*
 * Starts and stops the Vulkan instance, device, queue and command pool that the program shares
 * through gVulkan. Init goes from loader to instance to device, enabling optional extensions where
 * they are offered and noting them in flags for other code to consult. When a step fails it sets
 * the error text and returns false, keeping what was already made for Shutdown to destroy. The
 * remaining methods find and allocate memory, test formats and report a lost device, and they rely
 * on what Init stored.
 */
#include "core/gpu/vulkan_context.hpp"

#include "core/gpu/device_choice.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "core/gpu/vulkan_validation.hpp"
#include "core/log.hpp"
#include "platform/escaped_text.hpp"
#include "platform/vulkan_loader.hpp"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Usable once Init has returned true; ImportHostTexels, for one, reads its device and limits
// directly.
VulkanContext gVulkan;

namespace {

// Held as a pointer so that SetVulkanLoaderCheck can swap it; Init asks it before making its first
// Vulkan call.
VulkanLoaderCheck gLoaderCheck = &platform::IsVulkanInstalled;

// Closes the bracket that the prefix must open: "Could not start Vulkan (error " with -3 becomes
// "Could not start Vulkan (error -3)."
std::string WithResult(const char* prefix, VkResult result)
{
    return prefix + std::to_string(static_cast<int>(result)) + ").";
}

bool Offered(const std::vector<VkExtensionProperties>& offered, const char* name)
{
    for (const VkExtensionProperties& extension : offered) {
        if (std::strcmp(extension.extensionName, name) == 0) return true;
    }
    return false;
}

// Asks for the count, then for the entries. Errors are negative and give an empty list, while
// VK_INCOMPLETE is positive, so a list that grew between the calls is kept as far as it fits. The
// last resize drops unused entries if it shrank.
std::vector<VkExtensionProperties> InstanceExtensions()
{
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> list(count);
    if (vkEnumerateInstanceExtensionProperties(nullptr, &count, list.data()) < 0) count = 0;
    list.resize(count);
    return list;
}

// Works as InstanceExtensions does. On an error the device seems to offer nothing, so the optional
// extensions stay off.
std::vector<VkExtensionProperties> DeviceExtensions(VkPhysicalDevice device)
{
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> list(count);
    if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, list.data()) < 0) count = 0;
    list.resize(count);
    return list;
}

// Boils a device down to what ChooseDevice weighs. Families are added in Vulkan's order, so a
// position in the list is also the family's index.
DeviceCandidate DescribeDevice(VkInstance instance, VkPhysicalDevice device, bool headless)
{
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    DeviceCandidate candidate;
    candidate.apiVersion = properties.apiVersion;
    candidate.type = properties.deviceType;

    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    const VkQueueFlags needed = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    for (uint32_t i = 0; i < count; ++i) {
        DeviceQueueFamily family;
        family.flags = families[i].queueFlags;
        // Presentation is only asked where it can matter, and never without windows.
        if (!headless && (family.flags & needed) == needed) {
            family.canPresent = glfwGetPhysicalDevicePresentationSupport(instance, device, i) == GLFW_TRUE;
        }
        candidate.families.push_back(family);
    }
    return candidate;
}

// Copies over the wanted features one by one. Asking for one that the device lacks would make
// vkCreateDevice fail, and features not named here stay off even where offered.
VkPhysicalDeviceFeatures ChosenFeatures(VkPhysicalDevice device)
{
    VkPhysicalDeviceFeatures offered{};
    vkGetPhysicalDeviceFeatures(device, &offered);
    VkPhysicalDeviceFeatures enabled{};
    enabled.imageCubeArray = offered.imageCubeArray;
    enabled.independentBlend = offered.independentBlend;
    enabled.samplerAnisotropy = offered.samplerAnisotropy;
    enabled.fragmentStoresAndAtomics = offered.fragmentStoresAndAtomics;
    enabled.shaderImageGatherExtended = offered.shaderImageGatherExtended;
    enabled.shaderStorageImageExtendedFormats = offered.shaderStorageImageExtendedFormats;
    enabled.shaderStorageImageReadWithoutFormat = offered.shaderStorageImageReadWithoutFormat;
    enabled.shaderStorageImageWriteWithoutFormat = offered.shaderStorageImageWriteWithoutFormat;
    return enabled;
}

// Means something only where the host memory extension is offered, which Init checks first. The
// record starts zeroed, so a driver that leaves it alone yields 0, which Init takes as no import.
VkDeviceSize HostImportAlignment(VkPhysicalDevice device)
{
    VkPhysicalDeviceExternalMemoryHostPropertiesEXT host{};
    host.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT;
    VkPhysicalDeviceProperties2 properties{};
    properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
    properties.pNext = &host;
    vkGetPhysicalDeviceProperties2(device, &properties);
    return host.minImportedHostPointerAlignment;
}

// The loader reads only the drivers that these name, when they are set: one that points at the
// wrong place hides every installed driver, and installing another would not help.
constexpr const char* kDriverListVariables[] = {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"};

// Why the loader found no driver, and what mends it.
std::string NoDriverText(const std::string& program)
{
    std::string names, places;
    int count = 0;
    for (const char* name : kDriverListVariables) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset.
        if (value == nullptr || *value == '\0') continue;
        // The count is read before it grows, so only the second name gets the joint. With both
        // variables set, to /a and /b, names becomes "VK_DRIVER_FILES and VK_ICD_FILENAMES" and
        // places "/a and /b".
        const char* joint = count++ == 0 ? "" : " and ";
        names += joint + std::string(name);
        places += joint + platform::EscapedText(value);
    }
    if (count == 0)
        return "No Vulkan driver was found. Install one, such as the package mesa-vulkan-drivers, and start " +
               program + " again.";
    // The count picks singular or plural: one variable "points" and is an "it", two "point" and
    // are "them".
    return "No Vulkan driver was found where " + names + (count == 1 ? " points (" : " point (") + places +
           "). Unset " + names + ", or point " + (count == 1 ? "it" : "them") +
           " to an installed driver's file in /usr/share/vulkan/icd.d, and start " + program + " again.";
}

// Whether the loader finds a driver with at least one device, asked of an instance of its own.
bool AnyVulkanDriver()
{
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = kVulkanApiVersion;
    // Asks for no layers or extensions, so a missing optional part cannot be mistaken for a
    // missing driver.
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    VkInstance probe = VK_NULL_HANDLE;
    if (vkCreateInstance(&info, nullptr, &probe) != VK_SUCCESS) return false;
    uint32_t count = 0;
    const VkResult listed = vkEnumeratePhysicalDevices(probe, &count, nullptr);
    // Only the count is needed, so the instance goes before the answer is judged.
    vkDestroyInstance(probe, nullptr);
    return listed >= 0 && count > 0;
}

// Listing the extension is not enough: the feature bit must be set as well before Init may enable
// it.
bool OffersTimelineFeature(VkPhysicalDevice device)
{
    VkPhysicalDeviceTimelineSemaphoreFeatures timeline{};
    timeline.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_TIMELINE_SEMAPHORE_FEATURES;
    VkPhysicalDeviceFeatures2 features{};
    features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    features.pNext = &timeline;
    vkGetPhysicalDeviceFeatures2(device, &features);
    return timeline.timelineSemaphore == VK_TRUE;
}

}  // namespace

// Tests the better path first, so a device with both shared memory and host import answers "yes".
const char* FramePathText(const VulkanContext& context)
{
    if (context.externalMemory) return "yes";
    if (context.hostMemoryImport) return "no, but the graphics card reads them in place from the capture's memory";
    return "no, they are copied through memory";
}

// Hands back the old check so that a caller can restore it. The new one must not be null, as Init
// calls it untested.
VulkanLoaderCheck SetVulkanLoaderCheck(VulkanLoaderCheck check)
{
    VulkanLoaderCheck previous = gLoaderCheck;
    gLoaderCheck = check;
    return previous;
}

// Headless leaves out what only windows need: the surface and swapchain extensions, and also the
// win32 memory sharing and the timeline semaphores. The error is written on each failing path and
// left alone on success.
bool VulkanContext::Init(bool headless, std::string& error)
{
    // The reset below clears every member, so the name is carried across it. It also forgets
    // handles without destroying them, so a context already started must go through Shutdown
    // before another Init.
    std::string program = std::move(programName);
    *this = VulkanContext{};
    programName = std::move(program);
    if (!gLoaderCheck()) {
        error = "Vulkan is not installed. Update the graphics driver.";
        return false;
    }

    uint32_t loaderVersion = 0;
    if (!VulkanSucceeded("vkEnumerateInstanceVersion", vkEnumerateInstanceVersion(&loaderVersion)) ||
        loaderVersion < kVulkanApiVersion) {
        error = "Vulkan 1.1 is not available. Update the graphics driver.";
        return false;
    }
    // Stays at the version asked for, however new the loader is.
    apiVersion = kVulkanApiVersion;

    const std::vector<VkExtensionProperties> offeredInstance = InstanceExtensions();
    std::vector<const char*> instanceExtensions;
    if (!headless) {
        uint32_t count = 0;
        // GLFW owns this array and its strings, so only the pointers are copied and nothing is
        // freed. Null means that GLFW found no way to present with Vulkan.
        const char** required = glfwGetRequiredInstanceExtensions(&count);
        if (!required) {
            // Without a driver the loader offers no window surfaces either; that one is what to mend.
            error = AnyVulkanDriver() ? "Vulkan cannot draw to windows on this system." : NoDriverText(programName);
            return false;
        }
        instanceExtensions.assign(required, required + count);
        // Surfaces may list colour spaces beyond plain sRGB only with this extension, and the pair
        // in kHdrSurfaceFormat is one of those.
        if (Offered(offeredInstance, VK_EXT_SWAPCHAIN_COLOR_SPACE_EXTENSION_NAME)) {
            instanceExtensions.push_back(VK_EXT_SWAPCHAIN_COLOR_SPACE_EXTENSION_NAME);
            colorSpaceExtension = true;
        }
    }
    VkInstanceCreateFlags instanceFlags = 0;
    // The loader hides drivers that implement only the portability subset unless both the
    // extension and the flag are given; either one alone is not enough.
    if (Offered(offeredInstance, VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME)) {
        instanceExtensions.push_back(VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME);
        instanceFlags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
    }

    std::vector<const char*> layers;
    const bool validation = ValidationRequested(std::getenv("CORVANTA_VALIDATION"));
    // Validation reports go through our messenger rather than the layer's own output.
    const bool messenger = validation && Offered(offeredInstance, VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (validation) layers.push_back("VK_LAYER_KHRONOS_validation");
    if (messenger) instanceExtensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    // Kept in a local because the instance info points at it until vkCreateInstance returns.
    const VkDebugUtilsMessengerCreateInfoEXT messengerInfo = ValidationMessengerInfo();

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Corvanta";
    application.apiVersion = apiVersion;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    // Chained here as well as created below, since the messenger itself cannot exist while the
    // instance is being made or destroyed.
    instanceInfo.pNext = messenger ? &messengerInfo : nullptr;
    instanceInfo.flags = instanceFlags;
    instanceInfo.pApplicationInfo = &application;
    instanceInfo.enabledLayerCount = static_cast<uint32_t>(layers.size());
    instanceInfo.ppEnabledLayerNames = layers.data();
    instanceInfo.enabledExtensionCount = static_cast<uint32_t>(instanceExtensions.size());
    instanceInfo.ppEnabledExtensionNames = instanceExtensions.data();
    VkResult result = vkCreateInstance(&instanceInfo, nullptr, &instance);
    if (!VulkanSucceeded("vkCreateInstance", result)) {
        // Vulkan promises nothing about the handle after a failure, and Shutdown would destroy
        // whatever is not null.
        instance = VK_NULL_HANDLE;
        // The loader's answer when it found no driver at all.
        error = result == VK_ERROR_INCOMPATIBLE_DRIVER ? NoDriverText(programName)
                                                       : WithResult("Could not start Vulkan (error ", result);
        return false;
    }
    if (messenger) validationMessenger = CreateValidationMessenger(instance);

    uint32_t deviceCount = 0;
    vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
    std::vector<VkPhysicalDevice> devices(deviceCount);
    // An error empties the list, and so ends in the same message as finding no devices.
    if (vkEnumeratePhysicalDevices(instance, &deviceCount, devices.data()) < 0) deviceCount = 0;
    devices.resize(deviceCount);
    if (devices.empty()) {
        error = NoDriverText(programName);
        return false;
    }
    std::vector<DeviceCandidate> candidates;
    for (VkPhysicalDevice candidate : devices) {
        // One candidate per device in the same order, so that choice.device can index devices.
        candidates.push_back(DescribeDevice(instance, candidate, headless));
    }
    const DeviceChoice choice = ChooseDevice(candidates, headless);
    if (choice.device < 0) {
        error = "No graphics card with Vulkan 1.1 can draw to windows here.";
        return false;
    }
    physicalDevice = devices[choice.device];
    queueFamily = choice.queueFamily;
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties);

    const std::vector<VkExtensionProperties> offeredDevice = DeviceExtensions(physicalDevice);
    std::vector<const char*> deviceExtensions;
    if (!headless) deviceExtensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    // Vulkan requires this extension to be enabled on a device that lists it. The name is spelled
    // out because its macro exists only when beta extensions are switched on in the headers.
    if (Offered(offeredDevice, "VK_KHR_portability_subset")) {
        deviceExtensions.push_back("VK_KHR_portability_subset");
    }
    if (!headless && Offered(offeredDevice, "VK_KHR_external_memory_win32")) {
        deviceExtensions.push_back("VK_KHR_external_memory_win32");
        externalMemory = true;
    }
    const bool win32Semaphores = Offered(offeredDevice, "VK_KHR_external_semaphore_win32");
    const bool fdSemaphores = Offered(offeredDevice, VK_KHR_EXTERNAL_SEMAPHORE_FD_EXTENSION_NAME);
    // Timeline semaphores are of use here only if they can be shared, so the extension, the
    // feature and at least one handle type must all be there. A device with the first two but no
    // handle type leaves timelineSemaphores false.
    if (!headless && Offered(offeredDevice, VK_KHR_TIMELINE_SEMAPHORE_EXTENSION_NAME) &&
        OffersTimelineFeature(physicalDevice) && (win32Semaphores || fdSemaphores)) {
        deviceExtensions.push_back(VK_KHR_TIMELINE_SEMAPHORE_EXTENSION_NAME);
        if (win32Semaphores) deviceExtensions.push_back("VK_KHR_external_semaphore_win32");
        if (fdSemaphores) deviceExtensions.push_back(VK_KHR_EXTERNAL_SEMAPHORE_FD_EXTENSION_NAME);
        externalSemaphoreFd = fdSemaphores;
        timelineSemaphores = true;
    }
    if (Offered(offeredDevice, VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME)) {
        deviceExtensions.push_back(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
        hostImportAlignment = HostImportAlignment(physicalDevice);
        // The extension alone does not settle it: an alignment of 0 gives callers nothing to align
        // to, so importing stays off.
        hostMemoryImport = hostImportAlignment > 0;
    }
    // The add-ons' shared images.
    if (Offered(offeredDevice, VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME)) {
        deviceExtensions.push_back(VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME);
        externalMemoryFd = true;
    }

    const VkPhysicalDeviceFeatures features = ChosenFeatures(physicalDevice);
    // Taken from the features about to be enabled, so the flags tell what may be used on this
    // device.
    independentBlend = features.independentBlend == VK_TRUE;
    samplerAnisotropy = features.samplerAnisotropy == VK_TRUE;

    VkPhysicalDeviceTimelineSemaphoreFeatures timeline{};
    timeline.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_TIMELINE_SEMAPHORE_FEATURES;
    timeline.timelineSemaphore = VK_TRUE;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    // Chained only after the feature was found, because requesting it elsewhere would make device
    // creation fail.
    deviceInfo.pNext = timelineSemaphores ? &timeline : nullptr;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = static_cast<uint32_t>(deviceExtensions.size());
    deviceInfo.ppEnabledExtensionNames = deviceExtensions.data();
    deviceInfo.pEnabledFeatures = &features;
    result = vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device);
    if (!VulkanSucceeded("vkCreateDevice", result)) {
        device = VK_NULL_HANDLE;
        error = WithResult("Could not start the graphics card (Vulkan error ", result);
        return false;
    }

    // The queue belongs to the device and goes with it, so Shutdown has nothing to destroy for it.
    vkGetDeviceQueue(device, queueFamily, 0, &queue);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets a command buffer be reset on its own instead of with the whole pool.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = queueFamily;
    result = vkCreateCommandPool(device, &poolInfo, nullptr, &commandPool);
    if (!VulkanSucceeded("vkCreateCommandPool", result)) {
        commandPool = VK_NULL_HANDLE;
        error = WithResult("The graphics card is out of memory (Vulkan error ", result);
        return false;
    }

    // The device's own version, which can be higher than the one the instance asked for.
    const uint32_t version = properties.apiVersion;
    Log(LogInfo, "Graphics: %s (Vulkan %u.%u.%u)", platform::Said(properties.deviceName), VK_API_VERSION_MAJOR(version),
        VK_API_VERSION_MINOR(version), VK_API_VERSION_PATCH(version));
    return true;
}

// Destroys children before parents, after waiting until the card is idle. Buffers, images and
// other objects made from the device must already be gone. The null checks let it clean up after
// an Init that stopped halfway, and the nulled handles make a second call do nothing.
void VulkanContext::Shutdown()
{
    if (device) {
        vkDeviceWaitIdle(device);
        // Also frees the command buffers still allocated from the pool.
        if (commandPool) vkDestroyCommandPool(device, commandPool, nullptr);
        vkDestroyDevice(device, nullptr);
    }
    commandPool = VK_NULL_HANDLE;
    if (instance) {
        DestroyValidationMessenger(instance, validationMessenger);
        vkDestroyInstance(instance, nullptr);
    }
    validationMessenger = VK_NULL_HANDLE;
    device = VK_NULL_HANDLE;
    instance = VK_NULL_HANDLE;
}

// Returns the first type that the resource allows and that has all the required properties, or -1.
// With typeBits 0b1010, types 0 and 2 are skipped; if type 1 lacks a required property and type 3
// has them all, the answer is 3.
int VulkanContext::MemoryTypeIndex(uint32_t typeBits, VkMemoryPropertyFlags required) const
{
    // The bound of 32 keeps the shift below within the width of typeBits.
    for (uint32_t i = 0; i < memoryProperties.memoryTypeCount && i < 32; ++i) {
        if (!(typeBits & (1u << i))) continue;
        if ((memoryProperties.memoryTypes[i].propertyFlags & required) == required) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool VulkanContext::AllocateMemory(VkDeviceSize size, int type, VkDeviceMemory& memory) const
{
    // Takes the -1 of MemoryTypeIndex, so callers can pass its result on unchecked.
    if (type < 0) return false;
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.allocationSize = size;
    allocation.memoryTypeIndex = static_cast<uint32_t>(type);
    return VulkanSucceeded("vkAllocateMemory", vkAllocateMemory(device, &allocation, nullptr, &memory));
}

// All the given features must be there, and only for images with optimal tiling; linear images and
// texel buffers have feature masks of their own.
bool VulkanContext::FormatSupports(VkFormat format, VkFormatFeatureFlags features) const
{
    VkFormatProperties formatProperties{};
    vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &formatProperties);
    return (formatProperties.optimalTilingFeatures & features) == features;
}

void VulkanContext::ReportDeviceLost()
{
    // Once lost, each later submission may report it again, so only the first report is logged.
    if (deviceLost) return;
    deviceLost = true;
    LogToMessages(LogError, "%s", platform::Said(kDeviceLostMessage));
}
