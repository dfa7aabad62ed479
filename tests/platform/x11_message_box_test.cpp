// The error message box on a display without a window manager, where it must take the keys and
// stay on top by itself: each way a user closes it ends the wait.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/desktop_services.hpp"
#include "support/error_box.hpp"
#include "support/xvfb_display.hpp"

namespace {

class MessageBoxTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The box runs on a thread of its own here, which Xlib allows only when told first.
        XInitThreads();
        xvfb_ = std::make_unique<XvfbDisplay>();
        if (xvfb_->Start(error_)) display_ = XOpenDisplay(nullptr);
    }
    static void TearDownTestSuite()
    {
        if (display_ != nullptr) XCloseDisplay(display_);
        display_ = nullptr;
        xvfb_.reset();
    }

    static inline std::unique_ptr<XvfbDisplay> xvfb_;
    static inline Display* display_ = nullptr;
    static inline std::string error_;
};

TEST_F(MessageBoxTest, EachWayOfClosingItEndsTheWait)
{
    ASSERT_NE(display_, nullptr) << error_;
    const struct {
        const char* name;
        std::function<void(Window)> close;
    } ways[] = {
        {"Escape", [](Window box) { EXPECT_TRUE(testing_support::TypeKeyInto(display_, box, XK_Escape)); }},
        {"click on OK",
         [](Window box) {
             // The button lies in the lower right corner.
             const testing_support::ScreenArea area = testing_support::FrameArea(display_, box);
             testing_support::ClickAt(display_, area.x + area.width - 50, area.y + area.height - 22);
         }},
        {"close request",
         [](Window box) {
             XEvent event{};
             event.xclient.type = ClientMessage;
             event.xclient.window = box;
             event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
             event.xclient.format = 32;
             event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
             XSendEvent(display_, box, False, NoEventMask, &event);
             XFlush(display_);
         }},
    };
    for (const auto& way : ways) {
        std::atomic<bool> returned{false};
        std::thread shown([&] {
            platform::ShowErrorBox("Test box", std::string("Closed by ") + way.name + ".");
            returned = true;
        });
        const Window box = testing_support::WaitForShownWindow(display_, "Test box");
        EXPECT_NE(box, 0u) << way.name;
        if (box != 0) way.close(box);
        EXPECT_TRUE(testing_support::WaitFor([&] { return returned.load(); }, 10000)) << way.name;
        if (!returned) XDestroyWindow(display_, box);  // so that the thread ends
        shown.join();
        EXPECT_EQ(testing_support::FindClient(display_, "Test box"), 0u) << way.name << ": the box stayed";
    }
}

}  // namespace
