/*
 * Shares images and a timeline semaphore between the host's Vulkan device and add-ons through
 * exported file descriptors. Prepare makes what is needed, BeginCommands opens a slot's command
 * buffer, and Submit copies the picture in and signals the next fence value. Once the add-ons have
 * run, Finish or CopyOut copies the result back into the host's picture. Shared images stay in the
 * general layout, and the host takes ownership only around its own copies. Where no semaphore can
 * be shared, the processor waits on the slot fences instead.
 */
#include "addons/vulkan_addon_exchange.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_image.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "core/gpu/window_target.hpp"
#include "core/log.hpp"
#include "effects/builtin/backdrop_pass.hpp"
#include "platform/files/descriptors.hpp"

namespace {

constexpr uint64_t kSlotWaitNs = 2000000000ull;  // 2 s
// An opaque descriptor can be imported only by a compatible driver on the same physical device.
constexpr VkExternalMemoryHandleTypeFlagBits kMemoryHandle = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
constexpr VkExternalSemaphoreHandleTypeFlagBits kSemaphoreHandle = VK_EXTERNAL_SEMAPHORE_HANDLE_TYPE_OPAQUE_FD_BIT;
// images_ is indexed without a bounds check, so a new SharedImage value needs a larger count.
constexpr size_t kImageCount = 7;  // indexed by SharedImage, None included

// One image shared with the add-ons: the host's Vulkan image and its exported memory.
struct SharedImageGpu {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    int descriptor = -1;
};

// A command buffer and the fence that tells when the graphics card is done with it. Both exist or
// neither does, which lets BeginCommands test commands alone.
struct Slot {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
};

VkFormat PictureFormat(bool hdr)
{
    return hdr ? VK_FORMAT_R16G16B16A16_SFLOAT : VK_FORMAT_B8G8R8A8_UNORM;
}

VkFormat FormatOf(SharedImage image, bool hdr)
{
    switch (image) {
    case SharedImage::Depth: return VK_FORMAT_R32_SFLOAT;
    case SharedImage::Motion: return VK_FORMAT_R16G16_SFLOAT;
    // Stays at 8 bits even when the picture is HDR, which is what makes it a separate image.
    case SharedImage::Sdr: return VK_FORMAT_B8G8R8A8_UNORM;
    default: return PictureFormat(hdr);
    }
}

// The usage every shared image has, as the add-on interface describes it.
VkImageUsageFlags SharedUsage(VkFormat format)
{
    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                              VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Creating an image with a usage its format does not support is invalid, so storage depends on
    // the card. An add-on that imports the image has to create its own with the same usage.
    if (gVulkan.FormatSupports(format, VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT)) usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    return usage;
}

template <typename Function>
Function DeviceFunction(const char* name)
{
    // Gives null if the device does not offer the function, so callers check the result or rely on
    // an earlier check.
    return reinterpret_cast<Function>(vkGetDeviceProcAddr(gVulkan.device, name));
}

class VulkanAddonExchange : public AddonExchange {
public:
    ~VulkanAddonExchange() override;

    void Prepare(uint32_t w, uint32_t h, bool hdr, const ExchangeNeeds& needs) override;
    void DropImages() override;
    VkCommandBuffer BeginCommands(RecordingSlot slot) override;
    uint64_t Submit(RecordingSlot slot, const GpuImage& picture, uint64_t waitValue, float white) override;
    bool WaitFence() override;
    void CopyOut(VkCommandBuffer commands, SharedImage result, bool copyDepth, const GpuImage& picture,
                 const GpuImage& depth) override;
    bool Finish(WindowTarget& target, SharedImage result, bool copyDepth, const GpuImage& picture,
                const GpuImage& depth) override;
    void SignalInPlace(uint64_t waitValue, uint64_t signalValue) override;
    AddonImage Image(SharedImage image, uint32_t kind) const override;
    // 0 stands for no handle, so a stored descriptor must not be 0 itself.
    uint64_t FenceHandle() const override { return semaphoreDescriptor_ < 0 ? 0 : semaphoreDescriptor_; }
    bool HasTimeline() const override { return semaphore_ != VK_NULL_HANDLE; }

private:
    void CreateDevice();
    void CreateSemaphore();
    void CreateImage(SharedImage which);
    void CopyIn(VkCommandBuffer commands, VkImage from, SharedImage to);
    Slot& SlotOf(RecordingSlot slot) { return slot == RecordingSlot::A ? slotA_ : slotB_; }
    void FreeSlot(Slot& slot);

    // Set at the end of CreateDevice, so after an exception the next Prepare tries again.
    bool deviceReady_ = false;
    bool hdr_ = false;
    VkSemaphore semaphore_ = VK_NULL_HANDLE;
    int semaphoreDescriptor_ = -1;
    std::array<SharedImageGpu, kImageCount> images_{};
    // The host's own target for the SDR conversion; its content is then copied into the shared Sdr
    // image.
    backdrop::Target conversion_;
    Slot slotA_;
    Slot slotB_;
};

VulkanAddonExchange::~VulkanAddonExchange()
{
    // Comes first because it waits for the device to be idle if there are images, before the
    // semaphore and slots they were used with are destroyed.
    DropImages();
    if (gVulkan.device) {
        if (semaphore_) vkDestroySemaphore(gVulkan.device, semaphore_, nullptr);
        FreeSlot(slotA_);
        FreeSlot(slotB_);
    }
    platform::CloseDescriptor(semaphoreDescriptor_);
}

void VulkanAddonExchange::FreeSlot(Slot& slot)
{
    if (slot.fence) vkDestroyFence(gVulkan.device, slot.fence, nullptr);
    if (slot.commands) vkFreeCommandBuffers(gVulkan.device, gVulkan.commandPool, 1, &slot.commands);
    // The empty slot makes the next BeginCommands create a new buffer and fence.
    slot = Slot{};
}

void VulkanAddonExchange::Prepare(uint32_t w, uint32_t h, bool hdr, const ExchangeNeeds& needs)
{
    if (!deviceReady_) {
        CreateDevice();
        // The generation rises here and with every image made, which marks that there are new
        // handles to open.
        ++generation;
    }
    if (w != width || h != height || hdr != hdr_) {
        // Must come before the assignments below, since it sets width and height to 0.
        DropImages();
        width = w;
        height = h;
        hdr_ = hdr;
    }
    // Only PictureA is made in every case. An image made once stays until DropImages, even when
    // later needs no longer include it.
    const std::pair<SharedImage, bool> wanted[] = {
        {SharedImage::PictureA, true},
        {SharedImage::PictureB, needs.beforeWriters},
        {SharedImage::Depth, needs.depthWriters},
        {SharedImage::Motion, needs.motionWriters},
        {SharedImage::After, needs.afterWriters},
    };
    for (const auto& [which, needed] : wanted) {
        if (needed && !images_[static_cast<size_t>(which)].image) CreateImage(which);
    }
    if (hdr && needs.sdrCopy && !images_[static_cast<size_t>(SharedImage::Sdr)].image) {
        const VkCommandBuffer commands = gVulkan.BeginOneShot();
        if (!commands) throw std::runtime_error("The graphics card is out of memory.");
        const bool made = backdrop::EnsureTarget(commands, conversion_, width, height);
        // Submitted even if the target could not be made, because the one-shot buffer has already
        // been begun; only then is made looked at.
        if (!gVulkan.SubmitOneShot(commands) || !made) {
            throw std::runtime_error("The graphics card could not prepare an SDR picture for add-ons.");
        }
        // Made last, so an existing Sdr image tells Submit that the conversion target is ready
        // too.
        CreateImage(SharedImage::Sdr);
    }
}

void VulkanAddonExchange::CreateDevice()
{
    // Checked once here, which is why CreateImage can call vkGetMemoryFdKHR without testing the
    // pointer.
    if (!gVulkan.device || !gVulkan.externalMemoryFd || !DeviceFunction<PFN_vkGetMemoryFdKHR>("vkGetMemoryFdKHR")) {
        throw std::runtime_error("Vulkan cannot share images with other devices here, so frames cannot be shared.");
    }
    // Matches the initial value 0 of a new timeline semaphore.
    fenceValue = 0;
    if (!gVulkan.timelineSemaphores) {
        // Not an error: semaphore_ stays null, and the other methods take that as the sign to wait
        // on the processor.
        Log(LogInfo, "Add-ons: Vulkan has no timeline semaphores, so the processor waits for add-ons.");
    } else {
        CreateSemaphore();
        if (!semaphore_) {
            Log(LogInfo, "Add-ons: Vulkan cannot share a timeline semaphore, so the processor waits for add-ons.");
        }
    }
    deviceReady_ = true;
}

// Leaves semaphore_ null on every failure, so a semaphore that exists is always one that could be
// exported.
void VulkanAddonExchange::CreateSemaphore()
{
    const auto getFd = DeviceFunction<PFN_vkGetSemaphoreFdKHR>("vkGetSemaphoreFdKHR");
    if (!gVulkan.externalSemaphoreFd || !getFd) return;
    VkSemaphoreTypeCreateInfo type{};
    type.sType = VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO;
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkPhysicalDeviceExternalSemaphoreInfo query{};
    query.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_SEMAPHORE_INFO;
    // Asks about a timeline semaphore; without this link the answer would be for a binary one.
    query.pNext = &type;
    query.handleType = kSemaphoreHandle;
    VkExternalSemaphoreProperties properties{};
    properties.sType = VK_STRUCTURE_TYPE_EXTERNAL_SEMAPHORE_PROPERTIES;
    vkGetPhysicalDeviceExternalSemaphoreProperties(gVulkan.physicalDevice, &query, &properties);
    if ((properties.externalSemaphoreFeatures & VK_EXTERNAL_SEMAPHORE_FEATURE_EXPORTABLE_BIT) == 0) return;

    VkExportSemaphoreCreateInfo exported{};
    exported.sType = VK_STRUCTURE_TYPE_EXPORT_SEMAPHORE_CREATE_INFO;
    exported.handleTypes = kSemaphoreHandle;
    // The type structure served the query above and now links the export request into the creation
    // chain: info, type, exported.
    type.pNext = &exported;
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    info.pNext = &type;
    if (!VulkanSucceeded("vkCreateSemaphore", vkCreateSemaphore(gVulkan.device, &info, nullptr, &semaphore_))) {
        // Vulkan does not define the handle after a failed creation, and the rest of the class
        // tests it for null.
        semaphore_ = VK_NULL_HANDLE;
        return;
    }
    VkSemaphoreGetFdInfoKHR get{};
    get.sType = VK_STRUCTURE_TYPE_SEMAPHORE_GET_FD_INFO_KHR;
    get.semaphore = semaphore_;
    get.handleType = kSemaphoreHandle;
    int descriptor = -1;
    if (!VulkanSucceeded("vkGetSemaphoreFdKHR", getFd(gVulkan.device, &get, &descriptor))) {
        // A semaphore the add-ons cannot open would leave both sides waiting for each other's
        // signals, so it is given up for the fallback.
        vkDestroySemaphore(gVulkan.device, semaphore_, nullptr);
        semaphore_ = VK_NULL_HANDLE;
        return;
    }
    semaphoreDescriptor_ = platform::DescriptorAboveStandardStreams(descriptor);
}

void VulkanAddonExchange::CreateImage(SharedImage which)
{
    // Handles go straight into the array as they are made, so DropImages can release them even if
    // a later step throws.
    SharedImageGpu& shared = images_[static_cast<size_t>(which)];
    const VkFormat format = FormatOf(which, hdr_);
    VkExternalMemoryImageCreateInfo external{};
    external.sType = VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO;
    external.handleTypes = kMemoryHandle;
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
    info.usage = SharedUsage(format);
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // An image with optimal tiling has to start undefined; the barrier further down moves it to
    // the general layout.
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (!VulkanSucceeded("vkCreateImage", vkCreateImage(gVulkan.device, &info, nullptr, &shared.image))) {
        shared.image = VK_NULL_HANDLE;
        throw std::runtime_error("Vulkan could not make an image to share with add-ons.");
    }

    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(gVulkan.device, shared.image, &requirements);
    VkMemoryDedicatedAllocateInfo dedicated{};
    // The memory serves this image alone, which some drivers require before they export an image's
    // memory.
    dedicated.sType = VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO;
    dedicated.image = shared.image;
    VkExportMemoryAllocateInfo exported{};
    exported.sType = VK_STRUCTURE_TYPE_EXPORT_MEMORY_ALLOCATE_INFO;
    exported.pNext = &dedicated;
    exported.handleTypes = kMemoryHandle;
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.pNext = &exported;
    allocation.allocationSize = requirements.size;
    const int type = gVulkan.MemoryTypeIndex(requirements.memoryTypeBits, 0);
    VkMemoryGetFdInfoKHR get{};
    get.sType = VK_STRUCTURE_TYPE_MEMORY_GET_FD_INFO_KHR;
    get.handleType = kMemoryHandle;
    int descriptor = -1;
    // Each step runs only if the one before succeeded. The comma expressions fill in a field just
    // before the call that needs it: the memory type once it is known to be valid, the memory
    // handle once it is allocated and bound.
    const bool exportedMemory =
        type >= 0 &&
        (allocation.memoryTypeIndex = static_cast<uint32_t>(type),
         VulkanSucceeded("vkAllocateMemory", vkAllocateMemory(gVulkan.device, &allocation, nullptr, &shared.memory))) &&
        VulkanSucceeded("vkBindImageMemory", vkBindImageMemory(gVulkan.device, shared.image, shared.memory, 0)) &&
        (get.memory = shared.memory,
         VulkanSucceeded("vkGetMemoryFdKHR",
                         DeviceFunction<PFN_vkGetMemoryFdKHR>("vkGetMemoryFdKHR")(gVulkan.device, &get, &descriptor)));
    if (!exportedMemory) throw std::runtime_error("Vulkan could not share an image's memory with add-ons.");
    // The exchange owns this descriptor from here on, and DropImages closes it.
    shared.descriptor = platform::DescriptorAboveStandardStreams(descriptor);

    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    if (!commands) throw std::runtime_error("The graphics card is out of memory.");
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    // No source access is given, because nothing has written to the image yet.
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = shared.image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    // Gives the image away at once, so that the acquire in the first copy has a release to match.
    TransferImageOwnership(commands, shared.image, false);
    if (!gVulkan.SubmitOneShot(commands)) {
        throw std::runtime_error("The graphics card could not prepare an image for add-ons.");
    }
    ++generation;
}

void VulkanAddonExchange::DropImages()
{
    const bool any = conversion_.framebuffer != VK_NULL_HANDLE ||
                     std::any_of(images_.begin(), images_.end(), [](const SharedImageGpu& i) { return i.image; });
    // With nothing to free, the costly wait is skipped and the size is kept.
    if (!any || !gVulkan.device) return;
    // Frames already submitted may still use the images, and destroying them before that work ends
    // is invalid.
    vkDeviceWaitIdle(gVulkan.device);
    for (SharedImageGpu& shared : images_) {
        if (shared.image) vkDestroyImage(gVulkan.device, shared.image, nullptr);
        if (shared.memory) vkFreeMemory(gVulkan.device, shared.memory, nullptr);
        // An exported descriptor keeps the memory alive by itself, so freeing the Vulkan memory is
        // not enough.
        platform::CloseDescriptor(shared.descriptor);
        shared = SharedImageGpu{};
    }
    backdrop::DestroyTarget(conversion_);
    // A size of 0 makes the next Prepare with a real size see a change and set size and HDR mode
    // anew.
    width = 0;
    height = 0;
}

// Returns the slot's buffer ready for recording, or null if the caller must do without it. The
// slot's objects are made on first use and then used again.
VkCommandBuffer VulkanAddonExchange::BeginCommands(RecordingSlot which)
{
    Slot& slot = SlotOf(which);
    if (!slot.commands) {
        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = gVulkan.commandPool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        VkFenceCreateInfo fence{};
        fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        // Starts signalled, since the wait below would otherwise run out on a slot that was never
        // submitted.
        fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        if (!VulkanSucceeded("vkAllocateCommandBuffers",
                             vkAllocateCommandBuffers(gVulkan.device, &allocate, &slot.commands))) {
            slot.commands = VK_NULL_HANDLE;
            return VK_NULL_HANDLE;
        }
        if (!VulkanSucceeded("vkCreateFence", vkCreateFence(gVulkan.device, &fence, nullptr, &slot.fence))) {
            slot.fence = VK_NULL_HANDLE;
            // Frees the buffer made just above, so that no slot has commands without a fence.
            FreeSlot(slot);
            return VK_NULL_HANDLE;
        }
    }
    // A buffer may not be reset while the card still runs it, so the slot's previous submission
    // has to finish first.
    if (!VulkanSucceeded("vkWaitForFences", vkWaitForFences(gVulkan.device, 1, &slot.fence, VK_TRUE, kSlotWaitNs)))
        return VK_NULL_HANDLE;
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    // The fence is reset last. If an earlier step fails, it stays signalled, and the next call
    // does not wait for work that was never submitted.
    if (!VulkanSucceeded("vkResetCommandBuffer", vkResetCommandBuffer(slot.commands, 0)) ||
        !VulkanSucceeded("vkBeginCommandBuffer", vkBeginCommandBuffer(slot.commands, &begin)) ||
        !VulkanSucceeded("vkResetFences", vkResetFences(gVulkan.device, 1, &slot.fence))) {
        return VK_NULL_HANDLE;
    }
    return slot.commands;
}

// Both images must be in the general layout, and the source at least as large as the shared size.
void VulkanAddonExchange::CopyIn(VkCommandBuffer commands, VkImage from, SharedImage to)
{
    const VkImage image = images_[static_cast<size_t>(to)].image;
    TransferImageOwnership(commands, image, true);
    CopyWholeImage(commands, from, image, width, height);
    TransferImageOwnership(commands, image, false);
}

// Finishes the buffer BeginCommands returned for the same slot. Returns the fence value the
// add-ons can wait for, or 0 on failure; since counting starts at 0, the first success returns 1
// and the two cannot be confused.
uint64_t VulkanAddonExchange::Submit(RecordingSlot which, const GpuImage& picture, uint64_t waitValue, float white)
{
    Slot& slot = SlotOf(which);
    // The picture's writes in this buffer must be done before it is copied out.
    FullBarrier(slot.commands);
    CopyIn(slot.commands, picture.image, SharedImage::PictureA);
    // The conversion needs both a white level above 0 and the Sdr image, which Prepare makes only
    // for HDR pictures.
    if (white > 0.0f && images_[static_cast<size_t>(SharedImage::Sdr)].image) {
        FullBarrier(slot.commands);
        backdrop::AddonPass(slot.commands, picture, conversion_, white, which == RecordingSlot::B ? 1 : 0);
        // The conversion has to be written in full before it is copied.
        FullBarrier(slot.commands);
        CopyIn(slot.commands, conversion_.image.image, SharedImage::Sdr);
    }
    // Kept aside until the submission succeeds. With fenceValue 4 this signals 5; if it fails,
    // fenceValue stays 4 and the next try uses 5 again, so no value is promised that never comes.
    const uint64_t signal = fenceValue + 1;
    VkTimelineSemaphoreSubmitInfo timeline{};
    timeline.sType = VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO;
    // A waitValue of 0 means there is nothing to wait for. The count must agree with the semaphore
    // count in the submission below.
    timeline.waitSemaphoreValueCount = waitValue != 0 ? 1 : 0;
    timeline.pWaitSemaphoreValues = &waitValue;
    timeline.signalSemaphoreValueCount = 1;
    timeline.pSignalSemaphoreValues = &signal;
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &slot.commands;
    // Without a semaphore the submission carries only the slot's fence, and the values above go
    // unused.
    if (semaphore_) {
        submit.pNext = &timeline;
        submit.waitSemaphoreCount = waitValue != 0 ? 1 : 0;
        submit.pWaitSemaphores = &semaphore_;
        submit.pWaitDstStageMask = &stage;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &semaphore_;
    }
    const VkResult ended = vkEndCommandBuffer(slot.commands);
    const VkResult result = ended == VK_SUCCESS ? vkQueueSubmit(gVulkan.queue, 1, &submit, slot.fence) : ended;
    if (!VulkanSucceeded(ended == VK_SUCCESS ? "vkQueueSubmit" : "vkEndCommandBuffer", result)) {
        if (result == VK_ERROR_DEVICE_LOST) gVulkan.ReportDeviceLost();
        // BeginCommands has reset the fence, and a failed submission will not signal it. Dropping
        // the slot brings a new, signalled fence next time.
        FreeSlot(slot);
        return 0;
    }
    fenceValue = signal;
    // The add-ons' work can wait on the card for this value, so the processor need not.
    if (semaphore_) return fenceValue;
    // The add-ons find the host's work done when they are called.
    if (!VulkanSucceeded("vkWaitForFences", vkWaitForFences(gVulkan.device, 1, &slot.fence, VK_TRUE, kSlotWaitNs)))
        return 0;
    return fenceValue;
}

bool VulkanAddonExchange::WaitFence()
{
    // Without a shared semaphore every add-on finished its work before its call returned.
    if (!semaphore_) return true;
    // Looked up on each call; if it is missing, the method returns false.
    const auto wait = DeviceFunction<PFN_vkWaitSemaphoresKHR>("vkWaitSemaphoresKHR");
    VkSemaphoreWaitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO;
    info.semaphoreCount = 1;
    info.pSemaphores = &semaphore_;
    // Waits for the latest value held in fenceValue, for at most kSlotWaitNs.
    info.pValues = &fenceValue;
    return wait && VulkanSucceeded("vkWaitSemaphoresKHR", wait(gVulkan.device, &info, kSlotWaitNs));
}

void VulkanAddonExchange::CopyOut(VkCommandBuffer commands, SharedImage result, bool copyDepth, const GpuImage& picture,
                                  const GpuImage& depth)
{
    // Earlier commands in this buffer may still write the images that are overwritten below.
    FullBarrier(commands);
    // With None the picture stays as it is and no shared image is touched.
    if (result != SharedImage::None) {
        const VkImage image = images_[static_cast<size_t>(result)].image;
        TransferImageOwnership(commands, image, true);
        CopyWholeImage(commands, image, picture.image, width, height);
        TransferImageOwnership(commands, image, false);
    }
    const VkImage depthImage = images_[static_cast<size_t>(SharedImage::Depth)].image;
    // The copy covers the shared size, so a depth image of another size is left alone; a smaller
    // one would be overrun.
    if (copyDepth && depthImage && depth.width == width && depth.height == height) {
        TransferImageOwnership(commands, depthImage, true);
        CopyWholeImage(commands, depthImage, depth.image, width, height);
        TransferImageOwnership(commands, depthImage, false);
    }
    // Makes the copied pixels visible to what the caller records next.
    FullBarrier(commands);
}

bool VulkanAddonExchange::Finish(WindowTarget& target, SharedImage result, bool copyDepth, const GpuImage& picture,
                                 const GpuImage& depth)
{
    if (semaphore_) {
        // Only noted here: the submission of target's command buffer must wait for this value,
        // because the copies recorded below read what the add-ons wrote.
        target.extraWaitSemaphore = semaphore_;
        target.extraWaitValue = fenceValue;
    } else if (!WaitFence()) {
        // Nothing has been recorded at this point, so the picture stays as it was.
        return false;
    }
    CopyOut(target.commandBuffer, result, copyDepth, picture, depth);
    return true;
}

// Moves the semaphore on with a submission that holds no commands: with 4 and 5, it waits for 4
// and signals 5, so those waiting for 5 go on. signalValue must be above waitValue, as a timeline
// only rises. fenceValue is left to the caller.
void VulkanAddonExchange::SignalInPlace(uint64_t waitValue, uint64_t signalValue)
{
    if (!semaphore_) return;
    VkTimelineSemaphoreSubmitInfo timeline{};
    timeline.sType = VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO;
    timeline.waitSemaphoreValueCount = 1;
    timeline.pWaitSemaphoreValues = &waitValue;
    timeline.signalSemaphoreValueCount = 1;
    timeline.pSignalSemaphoreValues = &signalValue;
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.pNext = &timeline;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &semaphore_;
    submit.pWaitDstStageMask = &stage;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &semaphore_;
    if (vkQueueSubmit(gVulkan.queue, 1, &submit, VK_NULL_HANDLE) == VK_ERROR_DEVICE_LOST) gVulkan.ReportDeviceLost();
}

AddonImage VulkanAddonExchange::Image(SharedImage image, uint32_t kind) const
{
    const SharedImageGpu& shared = images_[static_cast<size_t>(image)];
    // An image that was never made gives an empty record.
    if (!shared.image) return AddonImage{};
    // The descriptor still belongs to the exchange and ends with DropImages. Importing one into
    // Vulkan hands it over, so a duplicate has to be imported.
    return AddonImage{static_cast<uint64_t>(shared.descriptor), kind, 0};
}

}  // namespace

std::unique_ptr<AddonExchange> MakeVulkanAddonExchange()
{
    // Needs no device yet; the first Prepare does the setup and throws if sharing is impossible.
    return std::make_unique<VulkanAddonExchange>();
}

// Called in pairs around a copy: acquire true takes the image for the host, false gives it back.
// Only transfer access is covered, so the host must not draw to or sample a shared image on the
// strength of this call.
void TransferImageOwnership(VkCommandBuffer commands, VkImage image, bool acquire)
{
    TransferExternalOwnership(commands, image, acquire, VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT,
                              VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
}

// Copies raw texels without converting them, so both formats need the same texel size; this is why
// the SDR picture needs a drawing pass first. Both images must be in the general layout, and the
// caller records the barriers.
void CopyWholeImage(VkCommandBuffer commands, VkImage from, VkImage to, uint32_t width, uint32_t height)
{
    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = {width, height, 1};
    vkCmdCopyImage(commands, from, VK_IMAGE_LAYOUT_GENERAL, to, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
}
