#pragma once

#include <string>

#include <vulkan/vulkan.h>

// The result's name as the Vulkan headers spell it, or "unknown VkResult" for a value they lack.
const char* VkResultName(VkResult result);

// The log line's detail for a call's result: "vkCreateImage returned VK_ERROR_OUT_OF_DEVICE_MEMORY".
std::string VulkanCallDetail(const char* call, VkResult result);

// True for VK_SUCCESS. Otherwise logs which call failed and with what result, and returns false;
// the caller keeps the sentence the user sees.
bool VulkanSucceeded(const char* call, VkResult result);
