// A picture add-on for the tests: before the effects it inverts the picture's colours on a Vulkan
// device of its own. It imports the host's shared images from their file descriptors, reads the
// input through a buffer, inverts it on the processor and writes the output. With the
// CORVANTA_VALIDATION variable set its device runs the validation layer, and every report is
// written to "trace.txt" in its folder, as is every frame it finishes.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include "addons/corvanta_addon.h"

namespace {

// One list of the Vulkan functions the add-on calls, expanded twice with a different X: once to
// declare a null pointer for each name, once to look each one up. VK_NO_PROTOTYPES leaves the
// header without callable declarations, so a function used in this file must be in this list, or
// be fetched by hand as vkCreateInstance is.
#define ADDON_VULKAN_FUNCTIONS(X)                                                                              \
    X(vkDestroyInstance) X(vkEnumeratePhysicalDevices) X(vkGetPhysicalDeviceMemoryProperties)                 \
    X(vkGetPhysicalDeviceFormatProperties) X(vkCreateDevice) X(vkDestroyDevice) X(vkGetDeviceQueue)           \
    X(vkCreateCommandPool) X(vkDestroyCommandPool) X(vkAllocateCommandBuffers) X(vkBeginCommandBuffer)        \
    X(vkEndCommandBuffer) X(vkQueueSubmit) X(vkQueueWaitIdle) X(vkCreateImage) X(vkDestroyImage)              \
    X(vkGetImageMemoryRequirements) X(vkAllocateMemory) X(vkFreeMemory) X(vkBindImageMemory) X(vkCreateBuffer) \
    X(vkDestroyBuffer) X(vkGetBufferMemoryRequirements) X(vkBindBufferMemory) X(vkMapMemory)                  \
    X(vkCmdPipelineBarrier) X(vkCmdCopyImageToBuffer) X(vkCmdCopyBufferToImage) X(vkResetCommandBuffer)       \
    X(vkCreateDebugUtilsMessengerEXT) X(vkDestroyDebugUtilsMessengerEXT)

// The pointers carry the names of the real functions, so calls read as usual, but they stay null
// until LoadVulkan has filled them. They belong to the library and not to an Addon.
#define DECLARE(name) PFN_##name name = nullptr;
ADDON_VULKAN_FUNCTIONS(DECLARE)
#undef DECLARE

std::string folder;

// Opens and closes the file for every line, so each line has left the process before the next step
// and survives a later crash. The folder must have been set by CorvantaGetAddon first, as it is
// empty until then.
void Trace(const std::string& line) { std::ofstream(folder + "trace.txt", std::ios::app) << line << "\n"; }

// The validation layer calls this during the Vulkan call that it objects to, so a report lands in
// the trace before the line of the frame that caused it.
VKAPI_ATTR VkBool32 VKAPI_CALL Report(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                      VkDebugUtilsMessageTypeFlagsEXT, const VkDebugUtilsMessengerCallbackDataEXT* data,
                                      void*) {
    if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) Trace(std::string("validation: ") + data->pMessage);
    // VK_FALSE lets the reported call go on; VK_TRUE would make it fail, and the layer would then
    // change what is being tested.
    return VK_FALSE;
}

// An image and the memory behind it are owned as a pair, and DropImages releases both.
struct Imported {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// Everything one started instance owns. Handles start as null, so Stop can tell what was created
// even when only part of it was.
struct Addon {
    void* loader = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory bufferMemory = VK_NULL_HANDLE;
    // The buffer's memory stays mapped from its creation until it is freed, so ProcessFrame reads
    // and writes pixels through this pointer without mapping again.
    void* mapped = nullptr;
    VkDeviceSize bufferSize = 0;
    // Starts at a number the host is not expected to use, so the first frame counts as a new
    // generation and takes the same path as a later change.
    uint64_t generation = UINT64_MAX;
    // The key is the host's file descriptor number. Such a number can be given to another image
    // once the old one is closed, so entries hold only within one resource generation.
    std::map<uint64_t, Imported> images;  // by handle
};

void Fail(char* error, const char* text) { std::snprintf(error, ADDON_ERROR_SIZE, "%s", text); }

// Works in the order the loader demands: open the library, find its lookup function, create the
// instance with a function that needs none, then look up the rest through that instance.
// CreateDevice relies on all of this.
bool LoadVulkan(Addon& addon) {
    addon.loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!addon.loader) return false;
    const auto getInstance = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(addon.loader, "vkGetInstanceProcAddr"));
    // vkCreateInstance is a global command, so it is looked up with a null instance; the functions
    // in the list are looked up only when the instance exists.
    const auto create = reinterpret_cast<PFN_vkCreateInstance>(getInstance(nullptr, "vkCreateInstance"));
    const bool validation = std::getenv("CORVANTA_VALIDATION") != nullptr;
    const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
    const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    // Version 1.1 has external memory and dedicated allocations in its core, so only the file
    // descriptor part has to be enabled as a device extension.
    application.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    // The counts switch validation on or off. With a count of 0 Vulkan ignores the name arrays, so
    // they can be passed in both cases.
    info.enabledLayerCount = validation ? 1 : 0;
    info.ppEnabledLayerNames = layers;
    info.enabledExtensionCount = validation ? 1 : 0;
    info.ppEnabledExtensionNames = extensions;
    if (create(&info, nullptr, &addon.instance) != VK_SUCCESS) return false;
// The two debug messenger functions come from an extension that is enabled only for validation, so
// their pointers are of use only in that case. Stop keeps to this by testing the messenger handle
// first.
#define LOAD(name) name = reinterpret_cast<PFN_##name>(getInstance(addon.instance, #name));
    ADDON_VULKAN_FUNCTIONS(LOAD)
#undef LOAD
    if (validation) {
        VkDebugUtilsMessengerCreateInfoEXT messenger{};
        messenger.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
        messenger.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
        messenger.pfnUserCallback = Report;
        vkCreateDebugUtilsMessengerEXT(addon.instance, &messenger, nullptr, &addon.messenger);
    }
    return true;
}

// Sets up the first device, one queue and a single command buffer, which RunCommands records anew
// for each submission.
bool CreateDevice(Addon& addon) {
    uint32_t count = 1;
    // Asking for one device on a machine with two returns VK_INCOMPLETE, which is positive and
    // still delivers the first device. Only negative results are errors, so a comparison with
    // VK_SUCCESS would refuse such machines.
    if (vkEnumeratePhysicalDevices(addon.instance, &count, &addon.physical) < 0 || count == 0) return false;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    // Ownership names family 0 as well, so both must change together if another family is chosen.
    queue.queueFamilyIndex = 0;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    const char* extensions[] = {VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME};
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = extensions;
    if (vkCreateDevice(addon.physical, &info, nullptr, &addon.device) != VK_SUCCESS) return false;
    vkGetDeviceQueue(addon.device, 0, 0, &addon.queue);
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Without this flag a command buffer could not be reset on its own, which RunCommands does
    // before each recording.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    if (vkCreateCommandPool(addon.device, &pool, nullptr, &addon.pool) != VK_SUCCESS) return false;
    VkCommandBufferAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocate.commandPool = addon.pool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    return vkAllocateCommandBuffers(addon.device, &allocate, &addon.commands) == VK_SUCCESS;
}

// Bit i of the mask says whether memory type i is allowed. With a mask of binary 1010 and no
// wanted flags the answer is 1, the first allowed type; with wanted flags, type 1 is passed over
// for type 3 unless it has all of them.
uint32_t LowestType(uint32_t bits, VkMemoryPropertyFlags wanted, const Addon& addon) {
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(addon.physical, &memory);
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
        if ((bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
    }
    return 0;
}

// Must run only when the device no longer uses the images, which holds between frames because
// RunCommands waits for its work. Each image goes before the memory it is bound to.
void DropImages(Addon& addon) {
    for (auto& [handle, imported] : addon.images) {
        vkDestroyImage(addon.device, imported.image, nullptr);
        vkFreeMemory(addon.device, imported.memory, nullptr);
    }
    addon.images.clear();
}

// The host's image, made again with the creation parameters the interface gives.
bool Import(Addon& addon, const AddonImage& shared, uint32_t width, uint32_t height) {
    // An image is imported once per generation, and later frames find it here by its handle.
    if (addon.images.count(shared.handle)) return true;
    const VkFormat format = VK_FORMAT_B8G8R8A8_UNORM;
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(addon.physical, format, &properties);
    VkExternalMemoryImageCreateInfo external{};
    external.sType = VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO;
    // The image has to be declared for this kind of handle at creation, or memory imported from a
    // descriptor could not be bound to it.
    external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.pNext = &external;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                 VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Storage use is added only where the device supports it for this format, since asking for it
    // elsewhere is invalid. The usage can affect the image's memory requirements, so it has to
    // follow the host's choice.
    if (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    Imported imported;
    if (vkCreateImage(addon.device, &info, nullptr, &imported.image) != VK_SUCCESS) return false;
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(addon.device, imported.image, &requirements);
    VkImportMemoryFdInfoKHR import{};
    import.sType = VK_STRUCTURE_TYPE_IMPORT_MEMORY_FD_INFO_KHR;
    import.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    import.fd = dup(static_cast<int>(shared.handle));  // the import takes the descriptor it is given
    VkMemoryDedicatedAllocateInfo dedicated{};
    dedicated.sType = VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO;
    // The structures form one chain: the allocation points to the dedicated part, which points to
    // the import. Leaving out a link would allocate fresh memory, and the add-on would no longer
    // see the host's pixels.
    dedicated.pNext = &import;
    dedicated.image = imported.image;
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.pNext = &dedicated;
    // Vulkan wants an opaque descriptor imported with the size and memory type it was allocated
    // with. Both are derived here from the image's own requirements, which is why the creation
    // parameters must equal the host's.
    allocation.allocationSize = requirements.size;
    allocation.memoryTypeIndex = LowestType(requirements.memoryTypeBits, 0, addon);
    if (vkAllocateMemory(addon.device, &allocation, nullptr, &imported.memory) != VK_SUCCESS ||
        vkBindImageMemory(addon.device, imported.image, imported.memory, 0) != VK_SUCCESS) {
        return false;
    }
    addon.images[shared.handle] = imported;
    return true;
}

bool EnsureBuffer(Addon& addon, VkDeviceSize size) {
    // A buffer that is large enough is kept: after a 1920 by 1080 picture of 8294400 bytes, one of
    // 1280 by 720 needs 3686400 and uses only the front.
    if (addon.bufferSize >= size) return true;
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (vkCreateBuffer(addon.device, &info, nullptr, &addon.buffer) != VK_SUCCESS) return false;
    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(addon.device, addon.buffer, &requirements);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.allocationSize = requirements.size;
    // Host-visible memory can be mapped, and coherent memory needs no flush or invalidate calls
    // around the processor's work. Vulkan guarantees that a buffer like this one has such a type.
    allocation.memoryTypeIndex = LowestType(requirements.memoryTypeBits,
                                            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                            addon);
    if (vkAllocateMemory(addon.device, &allocation, nullptr, &addon.bufferMemory) != VK_SUCCESS) return false;
    vkBindBufferMemory(addon.device, addon.buffer, addon.bufferMemory, 0);
    vkMapMemory(addon.device, addon.bufferMemory, 0, VK_WHOLE_SIZE, 0, &addon.mapped);
    addon.bufferSize = size;
    return true;
}

// Records one half of a handover between the host's device and this one: acquiring before the
// copy, releasing after it. The host has to perform the matching halves on its side.
void Ownership(const Addon& addon, VkImage image, bool acquire) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    const VkAccessFlags transfer = VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.srcAccessMask = acquire ? 0 : transfer;
    barrier.dstAccessMask = acquire ? transfer : 0;
    // The layout is GENERAL on both sides, so the barrier keeps the pixels; an old layout of
    // UNDEFINED would allow the device to discard the input picture.
    barrier.oldLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.srcQueueFamilyIndex = acquire ? VK_QUEUE_FAMILY_EXTERNAL : 0;
    barrier.dstQueueFamilyIndex = acquire ? 0 : VK_QUEUE_FAMILY_EXTERNAL;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(addon.commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
}

// Records with the body and waits until the device ran it.
template <typename Body>
bool RunCommands(const Addon& addon, Body body) {
    // Since the wait at the end leaves the queue idle, one command buffer serves all submissions,
    // and the processor may touch the mapped buffer as soon as this returns. If the submission
    // fails, the wait is skipped and the result is false.
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkResetCommandBuffer(addon.commands, 0);
    vkBeginCommandBuffer(addon.commands, &begin);
    body();
    vkEndCommandBuffer(addon.commands);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &addon.commands;
    return vkQueueSubmit(addon.queue, 1, &submit, VK_NULL_HANDLE) == VK_SUCCESS &&
           vkQueueWaitIdle(addon.queue) == VK_SUCCESS;
}

// Offset, row length and image height stay 0, which means tightly packed rows from the start of
// the buffer. A picture of 2 by 2 pixels takes 16 bytes, with the second row at byte 8; the loop
// in ProcessFrame counts on this.
VkBufferImageCopy WholeImage(uint32_t width, uint32_t height) {
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {width, height, 1};
    return region;
}

// The returned Addon is the instance pointer that ProcessFrame and Stop cast back.
void* Start(const AddonHostTable*, char* error, uint32_t) {
    Addon* addon = new Addon;
    if (!LoadVulkan(*addon) || !CreateDevice(*addon)) {
        Fail(error, "Vulkan could not start for the test add-on.");
        return nullptr;
    }
    return addon;
}

// Releases in reverse order of dependence: what the device made, the device, the messenger, then
// the instance. Destroying the pool frees its command buffer, and freeing the buffer's memory also
// ends its mapping.
void Stop(void* instance) {
    Addon* addon = static_cast<Addon*>(instance);
    if (addon->device) {
        DropImages(*addon);
        if (addon->buffer) vkDestroyBuffer(addon->device, addon->buffer, nullptr);
        if (addon->bufferMemory) vkFreeMemory(addon->device, addon->bufferMemory, nullptr);
        if (addon->pool) vkDestroyCommandPool(addon->device, addon->pool, nullptr);
        vkDestroyDevice(addon->device, nullptr);
    }
    if (addon->messenger) vkDestroyDebugUtilsMessengerEXT(addon->instance, addon->messenger, nullptr);
    if (addon->instance) vkDestroyInstance(addon->instance, nullptr);
    delete addon;
}

// Copies the input into the buffer, inverts it there and copies it to the output, waiting after
// each copy. When this returns true the output is complete, so the host needs no signal from the
// add-on.
bool ProcessFrame(void* instance, const AddonFrame* frame, char* error, uint32_t) {
    Addon& addon = *static_cast<Addon*>(instance);
    // The submissions carry no semaphores, so a host that synchronises through a fence handle
    // would get neither its wait nor its signal; such a frame is refused before anything is
    // touched.
    if (frame->fenceHandle != 0) {
        Fail(error, "The test add-on needs a host that waits on the processor.");
        return false;
    }
    // Import assumes four bytes per pixel in BGRA order, which is the format expected for SDR
    // pictures. A handle of 0 means there is no output image.
    if (frame->input.kind != ADDON_IMAGE_SDR || !frame->output.handle) {
        Fail(error, "The test add-on inverts SDR pictures into an output only.");
        return false;
    }
    // This has to come before Import, which would otherwise find an image of the old generation
    // under a reused handle.
    if (frame->resourceGeneration != addon.generation) {
        DropImages(addon);
        addon.generation = frame->resourceGeneration;
    }
    const uint32_t width = frame->width;
    const uint32_t height = frame->height;
    if (!Import(addon, frame->input, width, height) || !Import(addon, frame->output, width, height) ||
        !EnsureBuffer(addon, VkDeviceSize(width) * height * 4)) {
        Fail(error, "The test add-on could not import the host's images.");
        return false;
    }
    const VkImage input = addon.images[frame->input.handle].image;
    const VkImage output = addon.images[frame->output.handle].image;
    const VkBufferImageCopy region = WholeImage(width, height);
    const bool read = RunCommands(addon, [&] {
        Ownership(addon, input, true);
        vkCmdCopyImageToBuffer(addon.commands, input, VK_IMAGE_LAYOUT_GENERAL, addon.buffer, 1, &region);
        Ownership(addon, input, false);
    });
    uint8_t* pixels = static_cast<uint8_t*>(addon.mapped);
    // Steps by pixel and changes the first three bytes, so 0 becomes 255 and 200 becomes 55, while
    // the fourth, alpha, stays as it is. Blue and red are treated alike, so their order does not
    // matter.
    for (size_t i = 0; i < size_t(width) * height * 4; i += 4) {
        for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>(255 - pixels[i + c]);
    }
    const bool written = RunCommands(addon, [&] {
        Ownership(addon, output, true);
        vkCmdCopyBufferToImage(addon.commands, addon.buffer, output, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
        Ownership(addon, output, false);
    });
    if (!read || !written) {
        Fail(error, "The test add-on's device failed.");
        return false;
    }
    // Reached only when both copies succeeded, so a test can count finished frames by these lines,
    // for example "frame 7 generation 2".
    Trace("frame " + std::to_string(frame->frameNumber) + " generation " + std::to_string(frame->resourceGeneration));
    return true;
}

AddonDescriptor descriptor{};

}  // namespace

// Finds the library's folder before anything can write a trace, then fills in the descriptor.
// Callbacks not set here stay null, as the descriptor starts zeroed.
extern "C" __attribute__((visibility("default"))) const AddonDescriptor* CorvantaGetAddon() {
    Dl_info info{};
    // Any address inside this library would do; it makes dladdr report the file this copy was
    // loaded from.
    dladdr(reinterpret_cast<void*>(&Trace), &info);
    const std::string path = info.dli_fname ? info.dli_fname : "";
    // Keeps the slash, so "/tmp/a/x.so" gives "/tmp/a/". Without a slash the search yields npos,
    // adding 1 wraps to 0, and the folder is empty, which means the working directory.
    folder = path.substr(0, path.find_last_of('/') + 1);
    descriptor.size = sizeof descriptor;
    descriptor.api = CORVANTA_ADDON_API;
    descriptor.flags = ADDON_WRITES_PICTURE_BEFORE;
    descriptor.Start = Start;
    descriptor.Stop = Stop;
    descriptor.ProcessFrame = ProcessFrame;
    return &descriptor;
}
