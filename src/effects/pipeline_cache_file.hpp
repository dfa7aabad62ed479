#pragma once

#include <filesystem>
#include <string>

#include <vulkan/vulkan.h>

namespace fx {

// The data folder's "cache" folder: "pipelines.bin" and the compiled-effect folders.
std::filesystem::path CacheFolder();

// Whether saved pipeline-cache bytes were made by this device and driver.
bool PipelineCacheDataFits(const std::string& bytes, const VkPhysicalDeviceProperties& properties);

// A pipeline cache primed from "pipelines.bin" when that file fits the device; null when no
// cache can be made.
VkPipelineCache CreatePipelineCacheFromFile();

}  // namespace fx
