#include <gtest/gtest.h>

#include "platform/x11/x11_error_trap.hpp"

#include <X11/Xlib.h>

#include "support/test_window.hpp"
#include "support/xvfb_display.hpp"

namespace {

class XErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(xvfb_.Start(error)) << error;
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override
    {
        if (display_ != nullptr) XCloseDisplay(display_);
    }

    XvfbDisplay xvfb_;
    Display* display_ = nullptr;
};

TEST_F(XErrorTrapTest, AWindowThatVanishedGivesBadWindowInsteadOfEndingTheProcess)
{
    testing_support::TestWindow game;
    ASSERT_TRUE(game.Start("Vanishing", 64, 64));
    const Window window = game.WindowId();
    XWindowAttributes attributes;
    {
        platform::x11::XErrorTrap trap(display_);
        EXPECT_NE(XGetWindowAttributes(display_, window, &attributes), 0);
        EXPECT_EQ(trap.Sync(), Success);
    }
    // The server drops a client that ended only when it gets round to it; killing the client
    // makes the window go before the next request.
    XKillClient(display_, window);
    XSync(display_, False);
    game.Stop();
    platform::x11::XErrorTrap trap(display_);
    XGetWindowAttributes(display_, window, &attributes);
    EXPECT_EQ(trap.Sync(), BadWindow);
}

TEST_F(XErrorTrapTest, NestedTrapsTakeTheirOwnErrorsAndUnguardedErrorsAreOnlyLogged)
{
    platform::x11::InstallErrorHandlers();
    XUnmapWindow(display_, 0x7fffff);  // no trap: logged, the test goes on
    XSync(display_, False);

    platform::x11::XErrorTrap outer(display_);
    {
        platform::x11::XErrorTrap inner(display_);
        XUnmapWindow(display_, 0x7ffffe);
        EXPECT_EQ(inner.Sync(), BadWindow);
    }
    EXPECT_EQ(outer.Sync(), Success);
}

}  // namespace
