// The error message box on a display without a window manager, where it must take the keys and
// stay on top by itself: each way a user closes it ends the wait, and a sentence of any length
// shows its start within the screen, with the button that closes it.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop_services.hpp"
#include "platform/x11/x11_box_font.hpp"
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

// The rectangle that holds every pixel of the colour; empty when none has it.
testing_support::ScreenArea AreaOfColour(const std::vector<uint32_t>& pixels, int width, uint32_t colour)
{
    int left = width, top = -1, right = -1, bottom = -1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != colour) continue;
        const int x = static_cast<int>(i % static_cast<size_t>(width)),
                  y = static_cast<int>(i / static_cast<size_t>(width));
        left = std::min(left, x);
        right = std::max(right, x);
        top = top < 0 ? y : top;
        bottom = y;
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// Where the OK button shows on the screen, once the box has drawn it (found by its colour); empty
// when it never does.
testing_support::ScreenArea OkButtonOnScreen(Display* display, Window box)
{
    testing_support::ScreenArea button;
    testing_support::WaitFor(
        [&] {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, box, &attributes) == 0) return false;
            const std::vector<uint32_t> pixels =
                testing_support::ReadPixels(display, box, 0, 0, attributes.width, attributes.height);
            button = AreaOfColour(pixels, attributes.width, 0x0067C0);
            return button.width > 0;
        },
        10000);
    Window child = 0;
    XTranslateCoordinates(display, box, DefaultRootWindow(display), button.x, button.y, &button.x, &button.y, &child);
    return button;
}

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
             const testing_support::ScreenArea button = OkButtonOnScreen(display_, box);
             ASSERT_GT(button.width, 0) << "no OK button";
             testing_support::ClickAt(display_, button.x + button.width / 2, button.y + button.height / 2);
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

// What the process writes on standard error while this lives, kept in memory.
class CapturedStandardError {
public:
    CapturedStandardError() : saved_(dup(STDERR_FILENO)), memory_(memfd_create("stderr", MFD_CLOEXEC))
    {
        std::fflush(stderr);
        if (saved_ >= 0 && memory_ >= 0) dup2(memory_, STDERR_FILENO);
    }
    ~CapturedStandardError()
    {
        Restore();
        if (memory_ >= 0) close(memory_);
    }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    std::string Text()
    {
        Restore();
        std::string text;
        char buffer[4096];
        for (ssize_t got = 0; memory_ >= 0 && (got = pread(memory_, buffer, sizeof buffer, text.size())) > 0;)
            text.append(buffer, static_cast<size_t>(got));
        return text;
    }

private:
    void Restore()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    int saved_;
    int memory_;
};

std::string Repeated(const std::string& piece, size_t length)
{
    std::string text;
    while (text.size() < length) text += piece;
    return text.substr(0, length);
}

// Dark pixels of text in the rows, right of the sign.
int TextPixels(const std::vector<uint32_t>& pixels, int width, int firstRow, int endRow)
{
    int count = 0;
    for (int y = std::max(0, firstRow); y < endRow; ++y)
        for (int x = 68; x < width; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y * width + x)];
            if (((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80) ++count;
        }
    return count;
}

// Text down to the footer's top, which the leftmost column shows, and the OK button, found by its
// border and clicked.
void CheckTextAndPressOk(Display* display, const std::vector<uint32_t>& pixels, const testing_support::ScreenArea& area)
{
    int footerTop = 0;
    while (footerTop < area.height && pixels[static_cast<size_t>(footerTop * area.width)] != 0xF0F0F0) ++footerTop;
    EXPECT_GT(TextPixels(pixels, area.width, footerTop - 44, footerTop - 22), 20) << "no text at the bottom";
    EXPECT_GT(TextPixels(pixels, area.width, 22, 44), 20) << "no text at the top";
    const testing_support::ScreenArea button = AreaOfColour(pixels, area.width, 0x0067C0);
    EXPECT_GT(button.width, 40);
    testing_support::ClickAt(display, area.x + button.x + button.width / 2, area.y + button.y + button.height / 2);
}

// However long the sentence, the box fits on the screen with text down to the footer, the OK
// button shows and closes it, and X reports no error. Pictures of the boxes are kept in the
// build folder.
TEST_F(MessageBoxTest, ALongSentenceShowsItsStartWithinTheScreenAndOkClosesIt)
{
    ASSERT_NE(display_, nullptr) << error_;
    const struct {
        const char* name;
        std::string text;
    } sentences[] = {
        {"path", "Corvanta cannot use the data folder " + Repeated("/a-folder", 4000) + "."},
        {"word", std::string(100000, 'W')},
        {"lines", Repeated("One line of a long sentence.\n", 100000)},
        {"words", Repeated("word ", 100000)},
    };
    const int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
    const int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
    for (const auto& sentence : sentences) {
        SCOPED_TRACE(sentence.name);
        CapturedStandardError errors;
        std::atomic<bool> returned{false};
        std::thread shown([&] {
            platform::ShowErrorBox("Long sentence", sentence.text);
            returned = true;
        });
        const Window box = testing_support::WaitForShownWindow(display_, "Long sentence");
        EXPECT_NE(box, 0u);
        if (box != 0) {
            const testing_support::ScreenArea area = testing_support::FrameArea(display_, box);
            EXPECT_GE(area.x, 0);
            EXPECT_GE(area.y, 0);
            EXPECT_LE(area.x + area.width, screenWidth);
            EXPECT_LE(area.y + area.height, screenHeight);
            EXPECT_GT(area.height, screenHeight / 2);
            const std::string picture = CORVANTA_BINARY_DIR "/message-box-" + std::string(sentence.name) + ".png";
            EXPECT_TRUE(testing_support::SaveWindowPicture(display_, box, picture));
            const std::vector<uint32_t> pixels =
                testing_support::ReadPixels(display_, box, 0, 0, area.width, area.height);
            if (pixels.size() == static_cast<size_t>(area.width) * static_cast<size_t>(area.height))
                CheckTextAndPressOk(display_, pixels, area);
            else
                ADD_FAILURE() << "the box cannot be read";
        }
        EXPECT_TRUE(testing_support::WaitFor([&] { return returned.load(); }, 10000)) << "OK did not close it";
        if (!returned) XDestroyWindow(display_, box);  // so that the thread ends
        shown.join();
        EXPECT_EQ(errors.Text().find("X error"), std::string::npos) << errors.Text().substr(0, 2000);
    }
}

// X gives widths in 16 bits; a word far wider than that is as wide as its parts.
TEST_F(MessageBoxTest, ALongWordIsAsWideAsItsParts)
{
    ASSERT_NE(display_, nullptr) << error_;
    platform::x11::BoxFont font(display_, 14);
    const std::u32string part(1000, U'W');
    std::u32string word;
    for (int i = 0; i < 100; ++i) word += part;
    EXPECT_GT(font.Width(part), 0);
    EXPECT_EQ(font.Width(word), 100 * font.Width(part));
}

}  // namespace
