#pragma once

// A GPU test fixture with GLFW windows on a private Xvfb shared by the suite, and the Vulkan
// context opened for presenting before each test.

#include "core/gpu/window_target.hpp"
#include "support/vulkan_test_support.hpp"
#include "support/x_pixels.hpp"
#include "support/xvfb_display.hpp"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

// GLFW's native-access calls, declared here because its native header also wants the
// XRandR development headers.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// A window for Vulkan alone that keeps the size it was made with.
inline GLFWwindow* MakeFixedWindow(int width, int height, const char* title)
{
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

// One frame of the target: its image cleared to the colour, then what draw records inside the
// render pass. False when the target skipped the frame, as it does for an out-of-date swapchain.
inline bool PresentFrame(WindowTarget& target, const VkClearColorValue& colour,
                         const std::function<void(VkCommandBuffer)>& draw = {})
{
    if (!target.BeginFrame(true)) return false;
    const VkImageSubresourceRange range = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(target.commandBuffer, target.currentImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1,
                         &range);
    target.BeginRenderPass();
    if (draw) draw(target.commandBuffer);
    target.EndFrame();
    return true;
}

}  // namespace testing_support

class GlfwWindowTest : public GpuTest {
protected:
    static void SetUpTestSuite()
    {
        GpuTest::SetUpTestSuite();
        display_ = std::make_unique<XvfbDisplay>();
        if (!display_->Start(startError_)) return;
        if (glfwInit() != GLFW_TRUE) startError_ = "GLFW could not start on " + display_->Name();
    }

    static void TearDownTestSuite()
    {
        if (startError_.empty()) glfwTerminate();
        display_.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(startError_.empty()) << startError_;
        OpenContext(false);
    }

    // The window's pixels as the X server has them, once it has everything drawn so far.
    static std::vector<uint32_t> ReadWindow(GLFWwindow* window, int width, int height)
    {
        Display* display = glfwGetX11Display();
        XSync(display, False);
        return testing_support::ReadPixels(display, glfwGetX11Window(window), 0, 0, width, height);
    }

    static inline std::unique_ptr<XvfbDisplay> display_;
    static inline std::string startError_;
};
