/*
 * Routes validation-layer reports to one process-wide sink, or to the log while none is set. The
 * same filled record can serve instance creation and the lasting messenger, so both report through
 * one callback; the messenger must be destroyed before its instance.
 */
#include "core/gpu/vulkan_validation.hpp"

#include "core/gpu/vulkan_result.hpp"
#include "core/log.hpp"

#include <atomic>

namespace {

// Atomic, because the layer calls back on whichever thread made the Vulkan call.
std::atomic<ValidationSink> gSink{nullptr};

VKAPI_ATTR VkBool32 VKAPI_CALL OnValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*)
{
    const char* text = data && data->pMessage ? data->pMessage : "";
    // Read once, so a sink removed between the test and the call cannot become a null call.
    if (ValidationSink sink = gSink.load()) {
        sink(text);
    } else {
        Log(LogWarning, "Vulkan validation: %s", platform::Said(text));
    }
    // VK_FALSE lets the reported Vulkan call go on; VK_TRUE would abort it.
    return VK_FALSE;
}

}  // namespace

bool ValidationRequested(const char* value)
{
    // "1" and "10" pass, "0" and "true" do not.
    return value && value[0] == '1';
}

ValidationSink SetValidationSink(ValidationSink sink)
{
    return gSink.exchange(sink);
}

VkDebugUtilsMessengerCreateInfoEXT ValidationMessengerInfo()
{
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    // Performance hints are left out: the program keeps its images in the general layout
    // on purpose, which the layer flags on every copy.
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    info.pfnUserCallback = OnValidationMessage;
    return info;
}

VkDebugUtilsMessengerEXT CreateValidationMessenger(VkInstance instance)
{
    // Extension functions are looked up by name; null means the instance does not offer this one.
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    if (!create) return VK_NULL_HANDLE;
    const VkDebugUtilsMessengerCreateInfoEXT info = ValidationMessengerInfo();
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateDebugUtilsMessengerEXT", create(instance, &info, nullptr, &messenger)))
        return VK_NULL_HANDLE;
    return messenger;
}

void DestroyValidationMessenger(VkInstance instance, VkDebugUtilsMessengerEXT messenger)
{
    if (!instance || !messenger) return;
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger, nullptr);
}
