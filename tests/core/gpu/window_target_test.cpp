/*
 * Runs WindowTarget on real GLFW windows under X11: it creates swapchains, presents frames of one
 * colour, resizes, reports a lost device and refuses HDR, then checks pixels, window titles, log
 * text and the target's fields. The fixture keeps the windows and targets of a test and takes them
 * down afterwards. HdrPlay stands in for the driver through the global gPresentationCalls, which
 * has to be set before a target is created. The last test needs no window.
 */
#include "core/gpu/swapchain_choice.hpp"
#include "core/gpu/window_target.hpp"
#include "core/log.hpp"
#include "support/glfw_window_test.hpp"

#include <deque>

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Plays a surface that offers scRGB and a driver that refuses to make it.
struct HdrPlay {
    // Shared by the tests in this process, so a test that plays HDR sets it to 0 first.
    static inline int hdrAttempts = 0;

    // Keeps Vulkan's two-call pattern: a null array asks for the count, a second call fills the
    // array. With 2 real formats it reports 3, then writes the real ones at 0 and 1 and the HDR
    // one at 2.
    static VkResult Formats(VkPhysicalDevice device, VkSurfaceKHR surface, uint32_t* count,
                            VkSurfaceFormatKHR* formats)
    {
        uint32_t real = 0;
        vkGetPhysicalDeviceSurfaceFormatsKHR(device, surface, &real, nullptr);
        if (!formats) {
            *count = real + 1;
            return VK_SUCCESS;
        }
        // Nothing is written unless the extra entry fits too, which keeps formats[real] inside the
        // caller's array.
        if (*count < real + 1) return VK_INCOMPLETE;
        vkGetPhysicalDeviceSurfaceFormatsKHR(device, surface, &real, formats);
        formats[real] = kHdrSurfaceFormat;
        *count = real + 1;
        return VK_SUCCESS;
    }

    static VkResult CreateSwapchain(VkDevice device, const VkSwapchainCreateInfoKHR* info,
                                    const VkAllocationCallbacks* allocator, VkSwapchainKHR* swapchain)
    {
        // Only the HDR format is refused. Other formats go to the real driver, so the fallback to
        // SDR gives a swapchain that can present.
        if (info->imageFormat == kHdrSurfaceFormat.format) {
            ++hdrAttempts;
            return VK_ERROR_INITIALIZATION_FAILED;
        }
        return vkCreateSwapchainKHR(device, info, allocator, swapchain);
    }
};

class WindowTargetTest : public GlfwWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // GLFW allows this before it is started. Setting it ahead of the base setup means that an
        // error reported there can already fail the test.
        glfwSetErrorCallback([](int code, const char* text) { ADD_FAILURE() << "GLFW " << code << ": " << text; });
        GlfwWindowTest::SetUpTestSuite();
    }

    void TearDown() override
    {
        // The order matters: a target's surface has to go before the window it was made from, and
        // both go before the base class tears down.
        for (WindowTarget& target : targets_) target.Destroy();
        for (GLFWwindow* window : windows_) glfwDestroyWindow(window);
        // The table is global, so without this the next test would still call HdrPlay.
        gPresentationCalls = {vkGetPhysicalDeviceSurfaceFormatsKHR, vkCreateSwapchainKHR};
        GpuTest::TearDown();
    }

    GLFWwindow* MakeWindow(int width, int height)
    {
        // Otherwise GLFW gives the window an OpenGL context, and no Vulkan surface can be made for
        // it.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        GLFWwindow* window = glfwCreateWindow(width, height, "Corvanta test", nullptr, nullptr);
        // A failed window is returned as null but not stored, so TearDown only destroys real ones;
        // callers check for null.
        if (window) windows_.push_back(window);
        return window;
    }

    // A target that TearDown destroys, whatever the test's outcome.
    WindowTarget& NewTarget() { return targets_.emplace_back(); }

    // One frame of the protocol: the caller's copy is a clear of the swapchain image.
    static bool DrawFrame(WindowTarget& target, float red, float green, float blue)
    {
        return testing_support::PresentFrame(target, {{red, green, blue, 1.0f}});
    }

    // Out-of-date swapchains make a frame or two skip after a resize; that is expected.
    static int DrawFrames(WindowTarget& target, int wanted, float red, float green, float blue)
    {
        int drawn = 0;
        // The limit keeps a target that never draws from hanging the test: with 3 wanted there are
        // at most 13 attempts, and the caller sees a count that is too low.
        for (int attempt = 0; attempt < wanted + 10 && drawn < wanted; ++attempt) {
            glfwPollEvents();
            if (DrawFrame(target, red, green, blue)) ++drawn;
        }
        // The submitted work has to finish before a caller reads pixels back from the window.
        vkQueueWaitIdle(gVulkan.queue);
        return drawn;
    }

    static void WaitForFramebuffer(GLFWwindow* window, int width, int height)
    {
        // Gives up after 200 waits of at most 10 ms, about two seconds, without reporting it. The
        // caller notices through its own checks of the extent.
        for (int i = 0; i < 200; ++i) {
            glfwWaitEventsTimeout(0.01);
            int w = 0;
            int h = 0;
            glfwGetFramebufferSize(window, &w, &h);
            if (w == width && h == height) return;
        }
    }

    // The window's pixel as the X server has it.
    static unsigned long PixelAt(GLFWwindow* window, int x, int y)
    {
        Display* display = glfwGetX11Display();
        // Sends the pending requests and waits until the server has handled them. False keeps the
        // queued events, which GLFW still has to read.
        XSync(display, False);
        const std::vector<uint32_t> pixel = testing_support::ReadPixels(display, glfwGetX11Window(window), x, y, 1, 1);
        // An empty read gives a value that matches neither expected colour, 0xFF0000 or 0x0000FF,
        // so it fails the comparison.
        return pixel.empty() ? 0xFFFFFFFF : pixel[0];
    }

    static std::string WindowTitle(GLFWwindow* window)
    {
        char* name = nullptr;
        // Xlib allocates the name, so it is copied and then released with XFree. A window without
        // a title leaves it null and gives an empty string.
        XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &name);
        std::string title = name ? name : "";
        if (name) XFree(name);
        return title;
    }

    static std::vector<VkPresentModeKHR> OfferedModes(VkSurfaceKHR surface)
    {
        uint32_t count = 0;
        // With a null array the call only reports the count, which sizes the vector for the second
        // call.
        vkGetPhysicalDeviceSurfacePresentModesKHR(gVulkan.physicalDevice, surface, &count, nullptr);
        std::vector<VkPresentModeKHR> modes(count);
        vkGetPhysicalDeviceSurfacePresentModesKHR(gVulkan.physicalDevice, surface, &count, modes.data());
        return modes;
    }

    // NewTarget hands out references, and a deque keeps them valid when more targets are added at
    // its end; a vector could move the targets. The device loss test holds two at once.
    std::deque<WindowTarget> targets_;
    std::vector<GLFWwindow*> windows_;
};

TEST_F(WindowTargetTest, LauncherAndOverlayPresentAndSurviveAResize)
{
    struct Case {
        bool overlay;
        const char* name;
        float red, green, blue;
        unsigned long pixel;
    };
    const Case cases[] = {
        {false, "launcher", 1.0f, 0.0f, 0.0f, 0xFF0000},
        {true, "overlay", 0.0f, 0.0f, 1.0f, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLFWwindow* window = MakeWindow(320, 240);
        ASSERT_NE(window, nullptr);
        WindowTarget& target = NewTarget();
        std::string error;
        testing::internal::CaptureStderr();
        const bool created = target.Create(window, c.overlay, error);
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(created) << error;

        // Whether mailbox is offered depends on the driver, so the expected mode comes from the
        // surface's own list. The launcher passes false and so expects FIFO whatever is offered.
        const bool mailbox = ChoosePresentMode(c.overlay, OfferedModes(target.surface)) == VK_PRESENT_MODE_MAILBOX_KHR;
        const std::string modeLine =
            std::string("] The ") + c.name + " presents in " + (mailbox ? "mailbox" : "FIFO") + " mode.\n";
        EXPECT_EQ(Count(log, modeLine), 1u) << log;
        EXPECT_EQ(Count(log, "presents in SDR."), 0u) << "no change of HDR state, no line";
        EXPECT_EQ(target.format, VK_FORMAT_B8G8R8A8_UNORM);
        EXPECT_FALSE(target.hdr);
        EXPECT_EQ(target.extent.width, 320u);
        EXPECT_EQ(target.extent.height, 240u);
        // This states a lower bound, 3 for mailbox and 2 for FIFO. With mailbox, a count of 2 is
        // compared with max(3, 2) = 3 and fails, while 4 is compared with 4 and passes.
        EXPECT_EQ(target.minImageCount, std::max(mailbox ? 3u : 2u, target.minImageCount));
        EXPECT_EQ(target.images.size(), target.imageCount);
        // A present semaphore is free again once its image has been acquired again, so they are
        // counted per image.
        EXPECT_EQ(target.presentSemaphores.size(), target.imageCount);

        EXPECT_EQ(DrawFrames(target, 3, c.red, c.green, c.blue), 3);
        EXPECT_EQ(PixelAt(window, 160, 120), c.pixel);

        glfwSetWindowSize(window, 400, 300);
        // The resize is only a request to the window system, so the new size has to arrive before
        // frames are drawn for it.
        WaitForFramebuffer(window, 400, 300);
        testing::internal::CaptureStderr();
        EXPECT_EQ(DrawFrames(target, 3, c.red, c.green, c.blue), 3);
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(target.extent.width, 400u);
        EXPECT_EQ(target.extent.height, 300u);
        // The mode is logged again when the swapchain is remade, and one resize may remake it more
        // than once.
        EXPECT_GE(Count(log, modeLine), 1u) << log;
        // This point lies outside the old 320 by 240 area, so it shows the colour only if the
        // presented image grew with the window.
        EXPECT_EQ(PixelAt(window, 390, 290), c.pixel);
    }
}

TEST_F(WindowTargetTest, DeviceLossStopsDrawingAndRetitlesTheWindowOnce)
{
    GLFWwindow* launcherWindow = MakeWindow(200, 150);
    GLFWwindow* overlayWindow = MakeWindow(200, 150);
    ASSERT_TRUE(launcherWindow && overlayWindow);
    WindowTarget& launcher = NewTarget();
    WindowTarget& overlay = NewTarget();
    std::string error;
    ASSERT_TRUE(launcher.Create(launcherWindow, false, error)) << error;
    ASSERT_TRUE(overlay.Create(overlayWindow, true, error)) << error;
    ASSERT_TRUE(DrawFrame(launcher, 0, 1, 0));

    ClearRecentMessages();
    testing::internal::CaptureStderr();
    // The loss is only reported, not real, which is enough to make both targets refuse to begin a
    // frame.
    gVulkan.ReportDeviceLost();
    EXPECT_FALSE(launcher.BeginFrame(true));
    EXPECT_FALSE(overlay.BeginFrame(false));
    // The title changes between two refused frames. If the second one set the title again, the
    // check below would find kDeviceLostTitle.
    glfwSetWindowTitle(launcherWindow, "changed by someone else");
    EXPECT_FALSE(launcher.BeginFrame(true));
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(launcher.lostTitleShown);
    EXPECT_TRUE(overlay.lostTitleShown);
    EXPECT_EQ(WindowTitle(overlayWindow), kDeviceLostTitle);
    // Set once only: a later title is left alone.
    EXPECT_EQ(WindowTitle(launcherWindow), "changed by someone else");
    // Two targets and three refused frames still leave a single line.
    EXPECT_EQ(Count(log, "stopped responding (Vulkan device lost)"), 1u);
    ASSERT_EQ(RecentMessages().size(), 1u);
    EXPECT_EQ(RecentMessages()[0].text, kDeviceLostMessage);
    ClearRecentMessages();
}

TEST_F(WindowTargetTest, FailedHdrSwapchainFallsBackToSdrForGood)
{
    gPresentationCalls = {&HdrPlay::Formats, &HdrPlay::CreateSwapchain};
    HdrPlay::hdrAttempts = 0;
    // Set by hand so that HDR is considered whatever this system supports. The HDR format never
    // reaches the real driver, because HdrPlay refuses it first.
    gVulkan.colorSpaceExtension = true;
    GLFWwindow* window = MakeWindow(256, 256);
    ASSERT_NE(window, nullptr);
    WindowTarget& target = NewTarget();
    // Wished for before Create, so that the first swapchain already tries HDR and falls back
    // within the same call.
    target.SetHdr(true, 2.5f);

    testing::internal::CaptureStderr();
    std::string error;
    const bool created = target.Create(window, true, error);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(created) << error;

    EXPECT_EQ(HdrPlay::hdrAttempts, 1);
    // The -3 is VK_ERROR_INITIALIZATION_FAILED, the result HdrPlay returns.
    EXPECT_EQ(Count(log, "Could not make an HDR swapchain (Vulkan error -3), so the overlay stays SDR.\n"), 1u)
        << log;
    EXPECT_EQ(Count(log, " WARNING "), 1u);
    EXPECT_EQ(Count(log, "presents in HDR"), 0u);
    EXPECT_EQ(Count(log, "presents in SDR."), 0u) << "it never left SDR";
    EXPECT_TRUE(target.hdrFailed);
    EXPECT_FALSE(target.hdr);
    EXPECT_EQ(target.format, target.sdrFormat);
    EXPECT_EQ(target.colorSpace, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR);
    // The format is still offered and the extension flag still set, so it is the earlier failure
    // that rules HDR out.
    EXPECT_FALSE(target.SupportsHdr());
    EXPECT_EQ(target.uiWhite, 2.5f);
    // The HDR passes are made once and kept for the life of the target.
    EXPECT_NE(target.hdrRenderPass, VK_NULL_HANDLE);
    EXPECT_NE(target.uiRenderPass, VK_NULL_HANDLE);
    EXPECT_EQ(target.uiImage.image, VK_NULL_HANDLE);

    // Wishing again recreates the swapchain but never tries HDR on this target again.
    target.SetHdr(false, 2.5f);
    // The wish was already true, so this call alone would change nothing. Going through false is
    // what marks the swapchain for recreation.
    target.SetHdr(true, 2.5f);
    EXPECT_TRUE(target.recreate);
    testing::internal::CaptureStderr();
    EXPECT_EQ(DrawFrames(target, 2, 0.5f, 0.5f, 0.5f), 2);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(HdrPlay::hdrAttempts, 1);
    EXPECT_EQ(Count(log, "HDR"), 0u) << log;
    EXPECT_FALSE(target.recreate);
}

TEST_F(WindowTargetTest, HdrWishNeedsTheColourSpaceExtension)
{
    gPresentationCalls = {&HdrPlay::Formats, &HdrPlay::CreateSwapchain};
    HdrPlay::hdrAttempts = 0;
    // HdrPlay still offers the HDR format, so this flag is what keeps HDR from being tried.
    gVulkan.colorSpaceExtension = false;
    GLFWwindow* window = MakeWindow(128, 128);
    ASSERT_NE(window, nullptr);
    WindowTarget& target = NewTarget();
    target.SetHdr(true, 1.0f);

    testing::internal::CaptureStderr();
    std::string error;
    const bool created = target.Create(window, true, error);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(created) << error;
    EXPECT_FALSE(target.SupportsHdr());
    EXPECT_FALSE(target.hdr);
    // Not having tried is kept apart from having failed, which is why HDR can still become
    // available at the end of this test.
    EXPECT_FALSE(target.hdrFailed);
    EXPECT_EQ(HdrPlay::hdrAttempts, 0);
    EXPECT_EQ(target.hdrRenderPass, VK_NULL_HANDLE);
    EXPECT_EQ(Count(log, "HDR"), 0u) << log;
    EXPECT_EQ(DrawFrames(target, 1, 0, 0, 0), 1);

    // With the extension the same surface would be offered HDR.
    gVulkan.colorSpaceExtension = true;
    // The answer follows the flag as it is now, not as it was when the target was created.
    EXPECT_TRUE(target.SupportsHdr());
}

TEST(WindowTargetHdrWish, OnlyAChangedWishRecreatesTheSwapchain)
{
    WindowTarget target;
    // A new target starts without the HDR wish, so only the white level changes here.
    target.SetHdr(false, 3.0f);
    EXPECT_FALSE(target.recreate);
    EXPECT_EQ(target.uiWhite, 3.0f);
    target.SetHdr(true, 3.0f);
    EXPECT_TRUE(target.recreate);
    // Cleared by hand, as no frame is drawn here to do it, so the next check sees only what the
    // following call does.
    target.recreate = false;
    // The white level changes from 3 to 4 while the wish stays the same, so the swapchain can be
    // kept.
    target.SetHdr(true, 4.0f);
    EXPECT_FALSE(target.recreate);
    EXPECT_EQ(target.uiWhite, 4.0f);
}

}  // namespace
