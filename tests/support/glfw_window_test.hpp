#pragma once

// A GPU test fixture with GLFW windows on a private Xvfb shared by the suite, and the Vulkan
// context opened for presenting before each test.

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

#include <memory>
#include <string>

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
