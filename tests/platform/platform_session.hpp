#pragma once

// A started platform layer on a private X display shared by the tests of a suite, the main
// loop's two steps (the wait for window events and the hotkey poll) to run it, and a second
// X client that plays the user.

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/hotkeys.hpp"
#include "platform/message_window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "support/xvfb_display.hpp"

namespace testing_support {

class PlatformSession : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xvfb_ = std::make_unique<XvfbDisplay>();
        if (!xvfb_->Start(suiteError_)) return;
        if (glfwInit() != GLFW_TRUE) suiteError_ = "GLFW did not start";
    }
    static void TearDownTestSuite()
    {
        glfwTerminate();
        platform::x11::CloseMainDisplay();
        xvfb_.reset();
    }

    void SetUp() override
    {
        ASSERT_EQ(suiteError_, "");
        std::string error;
        ASSERT_TRUE(platform::StartPlatform(error)) << error;
        user_ = XOpenDisplay(nullptr);
        ASSERT_NE(user_, nullptr);
    }
    void TearDown() override
    {
        platform::ShutdownPlatform();
        platform::SetHotkeyCallback({});
        platform::SetSessionEndCallback({});
        if (user_ != nullptr) XCloseDisplay(user_);
    }

    // Runs the main loop until the condition holds; false after 10 s without it.
    static bool LoopUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform::WaitForEvents(0.5);
            platform::PollHotkeys();
        }
        return true;
    }

    // Lets every request of the user so far reach the platform layer and be handled.
    void Settle()
    {
        XSync(user_, False);
        XSync(platform::x11::MainDisplay(), False);
        platform::PollHotkeys();
    }

    void Key(unsigned long keysym, bool down)
    {
        XTestFakeKeyEvent(user_, XKeysymToKeycode(user_, keysym), down ? True : False, CurrentTime);
        XSync(user_, False);
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(user_, button, down ? True : False, CurrentTime);
        XSync(user_, False);
    }
    void Click(int x, int y, unsigned button)
    {
        XTestFakeMotionEvent(user_, -1, x, y, CurrentTime);
        Button(button, true);
        Button(button, false);
    }

    inline static std::unique_ptr<XvfbDisplay> xvfb_;
    inline static std::string suiteError_;
    Display* user_ = nullptr;
};

}  // namespace testing_support
