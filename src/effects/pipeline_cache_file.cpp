/*
 * Keeps the Vulkan pipeline cache in a file between runs. CreatePipelineCacheFromFile reads the
 * bytes, drops them unless their header matches the present device and driver, and creates the
 * cache with whatever is left; Runtime::SavePipelineCache fetches the cache's bytes and writes
 * them back to the same path.
 */
#include "effects/pipeline_cache_file.hpp"

#include <cstring>
#include <vector>

#include "core/data_folder.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "effects/effect_cache.hpp"
#include "effects/runtime.hpp"

namespace fx {
namespace {

std::filesystem::path PipelineCacheFile()
{
    return CacheFolder() / "pipelines.bin";
}

uint32_t ReadU32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

std::filesystem::path CacheFolder()
{
    return DataFolder() / "cache";
}

bool PipelineCacheDataFits(const std::string& bytes, const VkPhysicalDeviceProperties& properties)
{
    // The size test has to come first: the 16-byte UUID at offset 16 ends at byte 32, so shorter
    // input, the empty string included, is refused before anything is read.
    return bytes.size() >= 32 && ReadU32(bytes, 4) == VK_PIPELINE_CACHE_HEADER_VERSION_ONE &&
           ReadU32(bytes, 8) == properties.vendorID && ReadU32(bytes, 12) == properties.deviceID &&
           std::memcmp(bytes.data() + 16, properties.pipelineCacheUUID, VK_UUID_SIZE) == 0;
}

VkPipelineCache CreatePipelineCacheFromFile()
{
    std::string bytes;
    ReadCacheBytes(PipelineCacheFile(), bytes, " and builds the pipelines afresh");
    // Bytes that do not fit are no error: the cache then starts empty, with size 0 and a null
    // pointer.
    if (!PipelineCacheDataFits(bytes, gVulkan.properties)) bytes.clear();
    VkPipelineCacheCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    info.initialDataSize = bytes.size();
    info.pInitialData = bytes.empty() ? nullptr : bytes.data();
    VkPipelineCache cache = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreatePipelineCache", vkCreatePipelineCache(gVulkan.device, &info, nullptr, &cache)))
        return VK_NULL_HANDLE;
    return cache;
}

void Runtime::SavePipelineCache()
{
    if (pipeline_cache == VK_NULL_HANDLE) return;
    size_t size = 0;
    if (!VulkanSucceeded("vkGetPipelineCacheData",
                         vkGetPipelineCacheData(gVulkan.device, pipeline_cache, &size, nullptr)) ||
        size == 0)
        return;
    std::string data(size, '\0');
    if (!VulkanSucceeded("vkGetPipelineCacheData",
                         vkGetPipelineCacheData(gVulkan.device, pipeline_cache, &size, data.data())))
        return;
    // The second call sets size to the bytes it really wrote, which may be fewer than first
    // announced; without the cut, zero bytes would trail in the file.
    data.resize(size);
    WriteFileAtomic(PipelineCacheFile(), data);
}

}  // namespace fx
