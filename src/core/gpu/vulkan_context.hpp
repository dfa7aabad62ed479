#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>

struct GpuBuffer;

// The one Vulkan device of the process. Opened once on the main thread; every part that
// touches the graphics card reads its handles and flags directly and uses its queue and
// command pool from the main thread only, without locks.
struct VulkanContext {
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties{};
    uint32_t apiVersion = 0;
    bool independentBlend = false;
    bool samplerAnisotropy = false;
    // Frames can be shared with Direct3D 11 without copies.
    bool externalMemory = false;
    // Memory of this process can be handed to the device as it is (VK_EXT_external_memory_host),
    // so that the device reads captured pictures where the capture left them. Its address and
    // size must be multiples of the alignment. Turning the flag off selects the copy through a
    // staging buffer.
    bool hostMemoryImport = false;
    VkDeviceSize hostImportAlignment = 0;
    // Timeline semaphores together with their Win32 or file-descriptor export.
    bool timelineSemaphores = false;
    // Images and semaphores can be shared with other devices as file descriptors (add-ons).
    bool externalMemoryFd = false;
    bool externalSemaphoreFd = false;
    // Needed for the scRGB swapchain.
    bool colorSpaceExtension = false;
    // Set at the first device loss anywhere, never cleared while the device is open.
    bool deviceLost = false;
    VkPhysicalDeviceMemoryProperties memoryProperties{};
    // Forwards validation-layer reports; only made when validation is on.
    VkDebugUtilsMessengerEXT validationMessenger = VK_NULL_HANDLE;

    // The program that a sentence of Init's asks the user to start again once mended.
    std::string programName = "Corvanta";

    // On false the error holds one sentence for the user. Expects a closed context.
    bool Init(bool headless, std::string& error);
    // Safe after a failed or partial start.
    void Shutdown();

    // Lowest type index allowed by typeBits whose flags contain every required flag, or -1.
    int MemoryTypeIndex(uint32_t typeBits, VkMemoryPropertyFlags required) const;
    // Memory of a type index from MemoryTypeIndex; false for -1 or a failed allocation.
    bool AllocateMemory(VkDeviceSize size, int type, VkDeviceMemory& memory) const;
    bool FormatSupports(VkFormat format, VkFormatFeatureFlags features) const;
    // The first call marks the device lost and tells the user; later calls do nothing.
    void ReportDeviceLost();

    // On false no Vulkan object is left and the record is empty.
    bool CreateBuffer(GpuBuffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible,
                      bool preferCached);
    // A buffer over host memory that the caller keeps mapped and unchanged in place until the
    // buffer is destroyed; `mapped` is that memory. False, with an empty record, when the device
    // cannot import it (no extension, an unaligned address or size).
    bool ImportHostBuffer(GpuBuffer& buffer, void* memory, VkDeviceSize size, VkBufferUsageFlags usage);
    // Device memory over such host memory, of the lowest type within typeBits that has the
    // required flags and can hold it; false when the device cannot import it.
    bool ImportHostMemory(void* memory, VkDeviceSize size, uint32_t typeBits, VkMemoryPropertyFlags required,
                          VkDeviceMemory& imported, int& type) const;
    void DestroyBuffer(GpuBuffer& buffer);
    // Makes device writes visible to the CPU; nothing for coherent memory.
    void InvalidateBuffer(GpuBuffer& buffer);

    // A primary command buffer begun for one-time submission, or null.
    VkCommandBuffer BeginOneShot();
    // Ends, submits and waits for the buffer; true when the work completed.
    bool SubmitOneShot(VkCommandBuffer commandBuffer);
};

// The process-wide context.
extern VulkanContext gVulkan;

inline constexpr uint32_t kVulkanApiVersion = VK_API_VERSION_1_1;

inline constexpr const char* kDeviceLostMessage =
    "The graphics card stopped responding (Vulkan device lost), so Corvanta stopped drawing. "
    "Restart Corvanta.";

// How captured frames reach the opened device, for the log of the program that captures.
const char* FramePathText(const VulkanContext& context);

// Whether the system's Vulkan loader can be loaded; replaceable so that a missing loader
// can be played on a machine that has one. Returns the check it replaced.
using VulkanLoaderCheck = bool (*)();
VulkanLoaderCheck SetVulkanLoaderCheck(VulkanLoaderCheck check);
