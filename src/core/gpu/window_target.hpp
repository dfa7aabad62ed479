#pragma once

#include "core/gpu/gpu_image.hpp"

#include <string>
#include <vector>

struct GLFWwindow;

// What one window presents through: its surface and swapchain, one command buffer, the
// frame's synchronisation and, for the overlay, the scRGB HDR path. Main thread only.
//
// A frame: BeginFrame (false: skip it) -> the caller records, with currentImage in the
// transfer-destination layout -> BeginRenderPass -> interface drawing -> in HDR only
// ResumeSwapchainPass and the composite of uiImage -> EndFrame.
struct WindowTarget {
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkImage currentImage = VK_NULL_HANDLE;
    VkExtent2D extent{};
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkColorSpaceKHR colorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    bool hdr = false;
    // Interface brightness for the caller's composite into HDR.
    float uiWhite = 1.0f;
    // The interface picture in HDR (SDR format); empty in SDR.
    GpuImage uiImage;
    uint32_t minImageCount = 0;
    uint32_t imageCount = 0;
    GLFWwindow* window = nullptr;  // not owned
    bool overlay = false;
    // What the log calls the window, set before Create; "overlay" or "launcher" when empty.
    std::string name;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    std::vector<VkImage> images;
    std::vector<VkImageView> views;
    std::vector<VkFramebuffer> framebuffers;
    // In SDR: a pass that draws every pixel of the current image in place of the caller's
    // copy (transfer-destination layout before and after), with a framebuffer per image.
    VkRenderPass drawRenderPass = VK_NULL_HANDLE;
    std::vector<VkFramebuffer> drawFramebuffers;
    std::vector<VkSemaphore> presentSemaphores;
    VkSemaphore acquireSemaphore = VK_NULL_HANDLE;
    // A timeline semaphore the next submission also waits for; consumed by EndFrame.
    VkSemaphore extraWaitSemaphore = VK_NULL_HANDLE;
    uint64_t extraWaitValue = 0;
    VkFence fence = VK_NULL_HANDLE;
    uint32_t imageIndex = 0;
    bool recreate = false;
    bool lostTitleShown = false;
    VkFormat sdrFormat = VK_FORMAT_UNDEFINED;
    VkColorSpaceKHR sdrColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    bool hdrWanted = false;
    // Once an HDR swapchain could not be made, HDR is never tried again on this target.
    bool hdrFailed = false;
    VkRenderPass hdrRenderPass = VK_NULL_HANDLE;
    VkRenderPass uiRenderPass = VK_NULL_HANDLE;
    VkFramebuffer uiFramebuffer = VK_NULL_HANDLE;

    // On false the error holds one sentence for the user.
    bool Create(GLFWwindow* window, bool overlay, std::string& error);
    void Destroy();
    // wait false polls: neither the fence nor the acquisition blocks.
    bool BeginFrame(bool wait);
    void BeginRenderPass();
    void ResumeSwapchainPass();
    void EndFrame();
    bool SupportsHdr() const;
    void SetHdr(bool wanted, float uiWhite);
    bool CreateSwapchain();
    void DestroySwapchain();
    bool CreateSync();
    bool ResetSync();
};

// The swapchain pass loads the picture the caller copied in (transfer-destination to
// present layout); the intermediate UI pass clears and ends in the general layout.
VkRenderPass CreatePresentRenderPass(VkFormat format, bool intermediate);
// A pass that draws every pixel of an image in the transfer-destination layout, loading nothing;
// the caller puts barriers around it.
VkRenderPass CreateDrawRenderPass(VkFormat format);

// The surface and swapchain calls whose answers differ between graphics cards; replaceable
// so that tests can play HDR surfaces and failed creations.
struct PresentationCalls {
    PFN_vkGetPhysicalDeviceSurfaceFormatsKHR getSurfaceFormats;
    PFN_vkCreateSwapchainKHR createSwapchain;
};
extern PresentationCalls gPresentationCalls;

inline constexpr const char* kDeviceLostTitle = "Corvanta - the graphics card stopped responding, restart Corvanta";
