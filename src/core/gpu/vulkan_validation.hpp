#pragma once

#include <vulkan/vulkan.h>

// True when the value of CORVANTA_VALIDATION asks for the validation layer: its first
// character is '1'. Null (unset) and empty values do not.
bool ValidationRequested(const char* value);

// Receives the text of every warning and error the validation layer reports. Without a
// sink they go to the log as warnings. Tests install one to fail on any report.
using ValidationSink = void (*)(const char* message);
ValidationSink SetValidationSink(ValidationSink sink);

// Filled so that it can sit in the instance's creation chain (reports during instance
// creation and destruction) and make the messenger afterwards.
VkDebugUtilsMessengerCreateInfoEXT ValidationMessengerInfo();
VkDebugUtilsMessengerEXT CreateValidationMessenger(VkInstance instance);
void DestroyValidationMessenger(VkInstance instance, VkDebugUtilsMessengerEXT messenger);
