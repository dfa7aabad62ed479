/*
 * Draws frames into a GLFW window through a Vulkan swapchain, in SDR or in scRGB HDR. After
 * Create, each frame runs BeginFrame, the caller's copies and draws, BeginRenderPass, in HDR also
 * ResumeSwapchainPass, then EndFrame. One command buffer and one fence serve all frames, so a new
 * frame starts only when the last has finished on the device. Trouble with the surface sets the
 * recreate flag, and the next BeginFrame rebuilds the swapchain. The image layouts form a chain:
 * BeginFrame leaves the image as a transfer target, and the last render pass turns it into a
 * presentable one.
 */
#include "core/gpu/window_target.hpp"

#include "core/gpu/framebuffer.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/swapchain_choice.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "core/log.hpp"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

// SurfaceFormats and CreateSwapchain call through this table, so replacing an entry changes which
// formats are seen and whether a swapchain gets made, and with them the HDR choice and its fall
// back to SDR.
PresentationCalls gPresentationCalls = {vkGetPhysicalDeviceSurfaceFormatsKHR, vkCreateSwapchainKHR};

namespace {

// Two seconds for the last frame and a quarter of a second for a free image, so these two waits
// hold up a waiting BeginFrame for at most 2.25 seconds.
constexpr uint64_t kFenceWaitNs = 2'000'000'000;
constexpr uint64_t kAcquireWaitNs = 250'000'000;

// Asks for the count, then for the entries. An error gives an empty list, which Create treats as
// failure and the HDR checks as no HDR.
std::vector<VkSurfaceFormatKHR> SurfaceFormats(VkSurfaceKHR surface)
{
    uint32_t count = 0;
    gPresentationCalls.getSurfaceFormats(gVulkan.physicalDevice, surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    // Only errors are negative. VK_INCOMPLETE is positive, so a list that grew between the two
    // calls is kept as far as it was filled.
    if (gPresentationCalls.getSurfaceFormats(gVulkan.physicalDevice, surface, &count, formats.data()) < 0) {
        count = 0;
    }
    // The second call writes back how many entries it filled: with room for 5 and 3 filled, the
    // two blank ones are cut off.
    formats.resize(count);
    return formats;
}

std::vector<VkPresentModeKHR> PresentModes(VkSurfaceKHR surface)
{
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(gVulkan.physicalDevice, surface, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    if (vkGetPhysicalDeviceSurfacePresentModesKHR(gVulkan.physicalDevice, surface, &count, modes.data()) < 0) {
        count = 0;
    }
    modes.resize(count);
    return modes;
}

// The format must be the one the swapchain was made with. The caller owns the view, and null means
// failure, already logged.
VkImageView MakeSwapchainView(VkImage image, VkFormat format)
{
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = format;
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateImageView", vkCreateImageView(gVulkan.device, &info, nullptr, &view)))
        return VK_NULL_HANDLE;
    return view;
}

// Without a type chained to the record this is a binary semaphore, the kind that acquiring and
// presenting require.
VkSemaphore MakeSemaphore()
{
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkSemaphore semaphore = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateSemaphore", vkCreateSemaphore(gVulkan.device, &info, nullptr, &semaphore)))
        return VK_NULL_HANDLE;
    return semaphore;
}

// Clearing the handle makes a second call harmless and lets later null checks, such as those for
// the fence and the HDR passes, see that the object is gone.
template <typename Handle, typename Destroy>
void DestroyHandle(Handle& handle, Destroy destroy)
{
    if (handle) destroy(gVulkan.device, handle, nullptr);
    handle = VK_NULL_HANDLE;
}

std::string WindowName(const WindowTarget& target)
{
    if (!target.name.empty()) return target.name;
    return target.overlay ? "overlay" : "launcher";
}

}  // namespace

namespace {

// Without the dependency on transfer writes, the caller orders the pass with barriers.
VkRenderPass CreateColourPass(VkFormat format, VkAttachmentLoadOp load, VkImageLayout initial, VkImageLayout final,
                              bool afterTransfers)
{
    VkAttachmentDescription attachment{};
    attachment.format = format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = load;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The image must really be in this layout when the pass begins. Starting from UNDEFINED lets
    // the driver drop the old contents, so it does not go together with a load that keeps them.
    attachment.initialLayout = initial;
    attachment.finalLayout = final;

    // The pass itself moves the image from the initial layout to this one and on to the final one,
    // so callers need no layout barriers around it.
    const VkAttachmentReference colour = {0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;

    const VkSubpassDependency dependency = TransferWritesBeforeDrawing();

    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = afterTransfers ? 1 : 0;
    info.pDependencies = afterTransfers ? &dependency : nullptr;
    VkRenderPass pass = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateRenderPass", vkCreateRenderPass(gVulkan.device, &info, nullptr, &pass)))
        return VK_NULL_HANDLE;
    return pass;
}

}  // namespace

// An intermediate pass starts from a cleared image and leaves it in the general layout, ready for
// sampling. The other kind keeps the picture already copied or drawn, so its image must arrive as
// a transfer target, and it leaves the image ready to present.
VkRenderPass CreatePresentRenderPass(VkFormat format, bool intermediate)
{
    if (intermediate)
        return CreateColourPass(format, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL,
                                true);
    return CreateColourPass(format, VK_ATTACHMENT_LOAD_OP_LOAD, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                            VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, true);
}

// The layout is the same before and after, so this pass fits between BeginFrame's barrier and the
// present pass, which both work with a transfer target.
VkRenderPass CreateDrawRenderPass(VkFormat format)
{
    // Every pixel is drawn, so nothing is loaded; like the effects' own passes, whose pipelines
    // it must fit, it has no dependencies.
    return CreateColourPass(format, VK_ATTACHMENT_LOAD_OP_DONT_CARE, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                            VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, false);
}

// On false the error holds a sentence for the user, and whatever was already made stays in the
// members until Destroy, which skips null handles. The surface comes first because the queue
// check, the formats and the swapchain all depend on it.
bool WindowTarget::Create(GLFWwindow* glfwWindow, bool isOverlay, std::string& error)
{
    window = glfwWindow;
    overlay = isOverlay;
    const VkResult result = glfwCreateWindowSurface(gVulkan.instance, window, nullptr, &surface);
    if (!VulkanSucceeded("glfwCreateWindowSurface", result)) {
        surface = VK_NULL_HANDLE;
        error = "Could not draw to a window (Vulkan error " + std::to_string(static_cast<int>(result)) + ").";
        return false;
    }
    VkBool32 presentable = VK_FALSE;
    // The same queue draws and presents, so its family has to support this surface.
    if (!VulkanSucceeded(
            "vkGetPhysicalDeviceSurfaceSupportKHR",
            vkGetPhysicalDeviceSurfaceSupportKHR(gVulkan.physicalDevice, gVulkan.queueFamily, surface, &presentable)) ||
        !presentable) {
        error = "The graphics card cannot draw to this window.";
        return false;
    }
    const std::vector<VkSurfaceFormatKHR> formats = SurfaceFormats(surface);
    if (formats.empty()) {
        error = "The window has no picture formats.";
        return false;
    }
    const VkSurfaceFormatKHR sdr = ChooseSdrSurfaceFormat(formats);
    // The SDR pair is kept apart from the current one, because CreateSwapchain returns to it
    // whenever HDR is off or fails.
    format = sdrFormat = sdr.format;
    colorSpace = sdrColorSpace = sdr.colorSpace;

    renderPass = CreatePresentRenderPass(format, false);
    drawRenderPass = CreateDrawRenderPass(format);
    if (renderPass && drawRenderPass) {
        VkCommandBufferAllocateInfo allocation{};
        allocation.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocation.commandPool = gVulkan.commandPool;
        allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocation.commandBufferCount = 1;
        if (!VulkanSucceeded("vkAllocateCommandBuffers",
                             vkAllocateCommandBuffers(gVulkan.device, &allocation, &commandBuffer))) {
            commandBuffer = VK_NULL_HANDLE;
        }
    }
    // CreateSync runs only when the rest exists. All these failures share one sentence; the log
    // names the call that failed.
    if (!renderPass || !drawRenderPass || !commandBuffer || !CreateSync()) {
        error = "The graphics card is out of memory.";
        return false;
    }
    if (!CreateSwapchain()) {
        error = "Could not create the window's swapchain.";
        return false;
    }
    return true;
}

// Builds the swapchain and everything that hangs on its images, replacing the old set. The device
// must be idle, since the old objects are destroyed at once. A zero size leaves the old set alone;
// any later failure leaves none, and the null swapchain makes the next BeginFrame try again.
bool WindowTarget::CreateSwapchain()
{
    VkSurfaceCapabilitiesKHR capabilities{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gVulkan.physicalDevice, surface, &capabilities);
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    const VkExtent2D size = ChooseSwapchainExtent(capabilities, framebufferWidth, framebufferHeight);
    // Vulkan allows no swapchain without area, as a minimised window would ask for.
    if (size.width == 0 || size.height == 0) return false;

    const VkPresentModeKHR mode = ChoosePresentMode(overlay, PresentModes(surface));
    minImageCount = ChooseImageCount(capabilities, mode);

    const bool previousHdr = hdr;
    // The formats are read anew at each rebuild, so HDR can come and go with what the surface
    // lists at that moment.
    const bool tryHdr =
        hdrWanted && gVulkan.colorSpaceExtension && !hdrFailed && ListsHdrFormat(SurfaceFormats(surface));
    if (tryHdr) {
        // Made at the first HDR attempt and kept until Destroy, so switching back and forth does
        // not make them again.
        if (!hdrRenderPass) hdrRenderPass = CreatePresentRenderPass(kHdrSurfaceFormat.format, false);
        if (!uiRenderPass) uiRenderPass = CreatePresentRenderPass(sdrFormat, true);
    }
    // A pass that could not be made means SDR this time only; hdrFailed stays unset, so a later
    // rebuild tries again.
    hdr = tryHdr && hdrRenderPass && uiRenderPass;
    format = hdr ? kHdrSurfaceFormat.format : sdrFormat;
    colorSpace = hdr ? kHdrSurfaceFormat.colorSpace : sdrColorSpace;

    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface;
    info.minImageCount = minImageCount;
    info.imageFormat = format;
    info.imageColorSpace = colorSpace;
    info.imageExtent = size;
    info.imageArrayLayers = 1;
    // Transfer target for BeginFrame's barrier and the copies, colour attachment for the render
    // passes.
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = (capabilities.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                            ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                            : capabilities.currentTransform;
    info.compositeAlpha = ChooseCompositeAlpha(capabilities.supportedCompositeAlpha);
    info.presentMode = mode;
    info.clipped = VK_TRUE;
    // Lets the driver reuse resources of the old swapchain, which is retired by this call but
    // still has to be destroyed.
    info.oldSwapchain = swapchain;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    VkResult result = gPresentationCalls.createSwapchain(gVulkan.device, &info, nullptr, &created);
    bool made = VulkanSucceeded("vkCreateSwapchainKHR", result);
    if (!made && hdr) {
        Log(LogWarning, "Could not make an HDR swapchain (Vulkan error %d), so the overlay stays SDR.",
            static_cast<int>(result));
        // While this is set, rebuilds go straight to SDR and SupportsHdr answers false, so the
        // failing attempt is not repeated.
        hdrFailed = true;
        hdr = false;
        format = info.imageFormat = sdrFormat;
        colorSpace = info.imageColorSpace = sdrColorSpace;
        // The failed call has already retired the old swapchain, and a retired one may not be
        // passed again.
        info.oldSwapchain = VK_NULL_HANDLE;
        made = VulkanSucceeded("vkCreateSwapchainKHR",
                               gPresentationCalls.createSwapchain(gVulkan.device, &info, nullptr, &created));
    }
    // The old swapchain goes whether or not the new one exists.
    DestroySwapchain();
    if (!made) return false;

    swapchain = created;
    extent = size;
    Log(LogInfo, "The %s presents in %s mode.", platform::Said(WindowName(*this)),
        platform::Said(mode == VK_PRESENT_MODE_MAILBOX_KHR ? "mailbox" : "FIFO"));
    if (hdr != previousHdr) {
        Log(LogInfo, "The %s presents in %s.", platform::Said(WindowName(*this)),
            platform::Said(hdr ? "HDR, as scRGB" : "SDR"));
    }

    // In HDR the interface is drawn into an image of its own in the SDR format, which the pass on
    // the swapchain can then sample.
    if (hdr) {
        if (CreateImage(gVulkan, uiImage, extent.width, extent.height, 1, sdrFormat,
                        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT)) {
            MakeFramebuffer(uiRenderPass, {uiImage.attachmentView}, extent, uiFramebuffer);
        }
        // DestroySwapchain above cleared this handle, so one check covers a failed image and a
        // failed framebuffer.
        if (!uiFramebuffer) {
            DestroySwapchain();
            return false;
        }
    }

    // The driver may make more images than the minimum asked for, so the real count is read back.
    vkGetSwapchainImagesKHR(gVulkan.device, swapchain, &imageCount, nullptr);
    images.resize(imageCount);
    if (vkGetSwapchainImagesKHR(gVulkan.device, swapchain, &imageCount, images.data()) < 0) {
        DestroySwapchain();
        return false;
    }
    images.resize(imageCount);
    for (VkImage image : images) {
        const VkImageView view = MakeSwapchainView(image, format);
        if (!view) break;
        // Each object is stored as soon as it exists, so that DestroySwapchain also frees a set
        // broken off halfway.
        views.push_back(view);
        VkFramebuffer framebuffer = VK_NULL_HANDLE;
        if (MakeFramebuffer(hdr ? hdrRenderPass : renderPass, {view}, extent, framebuffer) != VK_SUCCESS) break;
        framebuffers.push_back(framebuffer);
        // The draw pass has the SDR format and cannot take views of an HDR swapchain. The variable
        // can be used again, since the first handle is already in its list.
        if (!hdr) {
            if (MakeFramebuffer(drawRenderPass, {view}, extent, framebuffer) != VK_SUCCESS) break;
            drawFramebuffers.push_back(framebuffer);
        }
        const VkSemaphore semaphore = MakeSemaphore();
        if (!semaphore) break;
        presentSemaphores.push_back(semaphore);
    }
    // The semaphore is the last step for an image, so equal counts prove that every step worked.
    // If the third of 3 images fails anywhere, 2 semaphores stand against 3 images and the whole
    // set goes.
    if (presentSemaphores.size() != images.size()) {
        DestroySwapchain();
        return false;
    }
    recreate = false;
    return true;
}

// Does not wait, so the caller must know the device is idle. Framebuffers go before their views,
// and views before the swapchain that owns the images. The vectors end up empty and the handles
// null, so a repeated call does nothing.
void WindowTarget::DestroySwapchain()
{
    for (VkFramebuffer framebuffer : framebuffers) vkDestroyFramebuffer(gVulkan.device, framebuffer, nullptr);
    for (VkFramebuffer framebuffer : drawFramebuffers) vkDestroyFramebuffer(gVulkan.device, framebuffer, nullptr);
    for (VkImageView view : views) vkDestroyImageView(gVulkan.device, view, nullptr);
    for (VkSemaphore semaphore : presentSemaphores) vkDestroySemaphore(gVulkan.device, semaphore, nullptr);
    framebuffers.clear();
    drawFramebuffers.clear();
    views.clear();
    presentSemaphores.clear();
    images.clear();
    DestroyHandle(uiFramebuffer, vkDestroyFramebuffer);
    DestroyImage(gVulkan, uiImage);
    DestroyHandle(swapchain, vkDestroySwapchainKHR);
}

bool WindowTarget::CreateSync()
{
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // Starts signalled, because the first BeginFrame waits for it before anything was submitted.
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    acquireSemaphore = MakeSemaphore();
    if (acquireSemaphore &&
        VulkanSucceeded("vkCreateFence", vkCreateFence(gVulkan.device, &fenceInfo, nullptr, &fence))) {
        return true;
    }
    // Both are null after a failure, so BeginFrame can test the fence alone and make the pair
    // again.
    fence = VK_NULL_HANDLE;
    DestroyHandle(acquireSemaphore, vkDestroySemaphore);
    return false;
}

// For a frame given up after its image was acquired: the semaphore may hold a signal nobody will
// wait for, and the fence may never be signalled. Both are replaced, and the swapchain is rebuilt
// because the acquired image was never presented.
bool WindowTarget::ResetSync()
{
    vkDeviceWaitIdle(gVulkan.device);
    DestroyHandle(acquireSemaphore, vkDestroySemaphore);
    DestroyHandle(fence, vkDestroyFence);
    const bool made = CreateSync();
    recreate = true;
    return made;
}

// True means the command buffer is recording, the current image is a transfer target and the fence
// is reset, so the caller must go on to EndFrame; otherwise the next fence wait times out. False
// means no frame this time, and the caller may simply try again. Without waiting, both timeouts
// are zero and the call only polls.
bool WindowTarget::BeginFrame(bool wait)
{
    if (gVulkan.deviceLost) {
        if (!lostTitleShown) {
            glfwSetWindowTitle(window, kDeviceLostTitle);
            lostTitleShown = true;
        }
        return false;
    }
    // Null after a ResetSync that failed; this is the retry.
    if (!fence && !CreateSync()) return false;

    VkResult result = vkWaitForFences(gVulkan.device, 1, &fence, VK_TRUE, wait ? kFenceWaitNs : 0);
    if (result == VK_TIMEOUT) return false;  // the last frame is still drawing
    if (result == VK_ERROR_DEVICE_LOST) gVulkan.ReportDeviceLost();
    if (!VulkanSucceeded("vkWaitForFences", result)) return false;

    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    // Checked before the rebuild, so a minimised window costs no wait for an idle device.
    if (width <= 0 || height <= 0) return false;
    // The size is compared as well, since not every driver reports a resize: going from 800x600 to
    // 801x600 rebuilds even if no call complained.
    if (recreate || !swapchain || static_cast<uint32_t>(width) != extent.width ||
        static_cast<uint32_t>(height) != extent.height) {
        vkDeviceWaitIdle(gVulkan.device);
        if (!CreateSwapchain()) return false;
    }

    result = vkAcquireNextImageKHR(gVulkan.device, swapchain, wait ? kAcquireWaitNs : 0, acquireSemaphore,
                                   VK_NULL_HANDLE, &imageIndex);
    // No image was acquired and the semaphore is untouched, so the next call can rebuild and use
    // it again.
    if (result == VK_ERROR_OUT_OF_DATE_KHR) {
        recreate = true;
        return false;
    }
    if (result == VK_ERROR_DEVICE_LOST) {
        gVulkan.ReportDeviceLost();
        return false;
    }
    // The image was acquired and the semaphore will be signalled, so this frame has to be
    // finished; the rebuild waits for the next one.
    if (result == VK_SUBOPTIMAL_KHR) {
        recreate = true;
    } else if (result == VK_TIMEOUT || result == VK_NOT_READY) {
        return false;
    } else if (!VulkanSucceeded("vkAcquireNextImageKHR", result)) {
        return false;
    }

    currentImage = images[imageIndex];
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    // The finished fence allows the reset of the buffer. An image is already acquired by now, so a
    // plain return would leave its semaphore signalled.
    if (!VulkanSucceeded("vkResetCommandBuffer", vkResetCommandBuffer(commandBuffer, 0)) ||
        !VulkanSucceeded("vkBeginCommandBuffer", vkBeginCommandBuffer(commandBuffer, &begin))) {
        ResetSync();
        return false;
    }
    // Only now: every earlier return must leave the fence signalled for the next try.
    vkResetFences(gVulkan.device, 1, &fence);

    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    // UNDEFINED drops what the image showed before, so the caller must fill the whole picture in
    // each frame.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = currentImage;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    return true;
}

// In SDR the pass loads the swapchain image and the interface goes straight on top. In HDR it
// opens the separate interface image, cleared to transparent so that untouched pixels can let the
// picture through.
void WindowTarget::BeginRenderPass()
{
    const VkClearValue transparent{};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderArea.extent = extent;
    if (hdr) {
        begin.renderPass = uiRenderPass;
        begin.framebuffer = uiFramebuffer;
        begin.clearValueCount = 1;
        begin.pClearValues = &transparent;
    } else {
        begin.renderPass = renderPass;
        begin.framebuffer = framebuffers[imageIndex];
    }
    vkCmdBeginRenderPass(commandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
}

// HDR only, after the interface is drawn: closes its pass and opens the one on the swapchain
// image, which keeps the picture already there. The caller then draws the interface over it, and
// EndFrame closes this pass.
void WindowTarget::ResumeSwapchainPass()
{
    vkCmdEndRenderPass(commandBuffer);
    // Makes the interface's pixels visible to the shader that samples them. The image is already
    // in the general layout, so a memory barrier without a layout change is enough.
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                         &barrier, 0, nullptr, 0, nullptr);
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = hdrRenderPass;
    begin.framebuffer = framebuffers[imageIndex];
    begin.renderArea.extent = extent;
    vkCmdBeginRenderPass(commandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
}

// Closes whichever pass is open, submits the frame and presents it. It needs a BeginFrame that
// returned true and a pass begun since.
void WindowTarget::EndFrame()
{
    vkCmdEndRenderPass(commandBuffer);
    VkResult result = vkEndCommandBuffer(commandBuffer);
    // Follows the step that produced the result, so the log names the right call when recording
    // fails and nothing is submitted.
    const char* call = "vkEndCommandBuffer";
    if (result == VK_SUCCESS) {
        FrameSubmit submit;
        FillFrameSubmit(submit, &commandBuffer, acquireSemaphore, extraWaitSemaphore, extraWaitValue,
                        &presentSemaphores[imageIndex]);
        // The fence is signalled when this work is done, and the next BeginFrame waits for that
        // before it reuses the command buffer.
        result = vkQueueSubmit(gVulkan.queue, 1, &submit.info, fence);
        call = "vkQueueSubmit";
    }
    // The extra wait counts for one frame, even a failed one; whoever needs it sets it again.
    extraWaitSemaphore = VK_NULL_HANDLE;
    // No new fence or semaphore is needed, since BeginFrame turns back as soon as the device is
    // marked lost.
    if (result == VK_ERROR_DEVICE_LOST) {
        gVulkan.ReportDeviceLost();
        return;
    }
    if (!VulkanSucceeded(call, result)) {
        Log(LogError, "The graphics card could not draw a frame (Vulkan error %d).", static_cast<int>(result));
        // The fence was reset and no work will signal it, so without a new one each later
        // BeginFrame would time out.
        ResetSync();
        return;
    }

    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    // One semaphore per image, not per window: the fence covers drawing but not presenting, and
    // only getting the same image back shows that its semaphore is free again.
    present.pWaitSemaphores = &presentSemaphores[imageIndex];
    present.swapchainCount = 1;
    present.pSwapchains = &swapchain;
    present.pImageIndices = &imageIndex;
    result = vkQueuePresentKHR(gVulkan.queue, &present);
    // Either way this frame is over, so the rebuild is left to the next BeginFrame.
    if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR) recreate = true;
    if (result == VK_ERROR_DEVICE_LOST) gVulkan.ReportDeviceLost();
}

// Asks the surface itself, and only once it exists, so the answer can change with the formats it
// lists.
bool WindowTarget::SupportsHdr() const
{
    return gVulkan.colorSpaceExtension && !hdrFailed && surface && ListsHdrFormat(SurfaceFormats(surface));
}

void WindowTarget::SetHdr(bool wanted, float white)
{
    // Compared with the last wish, not with the current state: asking for HDR again after it
    // failed does not rebuild the swapchain each time. A new white level alone needs no rebuild.
    if (wanted != hdrWanted) recreate = true;
    hdrWanted = wanted;
    uiWhite = white;
}

// Must run while the device, its command pool and the instance are still open. It waits for the
// device first, as the last frame may still be in use, and it also clears up after a Create that
// failed halfway.
void WindowTarget::Destroy()
{
    if (!gVulkan.device) return;
    vkDeviceWaitIdle(gVulkan.device);
    DestroySwapchain();
    DestroyHandle(renderPass, vkDestroyRenderPass);
    DestroyHandle(drawRenderPass, vkDestroyRenderPass);
    DestroyHandle(hdrRenderPass, vkDestroyRenderPass);
    DestroyHandle(uiRenderPass, vkDestroyRenderPass);
    DestroyHandle(acquireSemaphore, vkDestroySemaphore);
    DestroyHandle(fence, vkDestroyFence);
    if (commandBuffer) vkFreeCommandBuffers(gVulkan.device, gVulkan.commandPool, 1, &commandBuffer);
    commandBuffer = VK_NULL_HANDLE;
    // After DestroySwapchain, because a surface must outlive its swapchains.
    if (surface) vkDestroySurfaceKHR(gVulkan.instance, surface, nullptr);
    surface = VK_NULL_HANDLE;
}
