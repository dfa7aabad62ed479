/*
 * Runs the window capture against real X windows on a virtual display. The fixture starts a game
 * window and a capture of it; a test then sends the window commands and takes published frames
 * until one satisfies a predicate, so frames from before a command took effect are passed over
 * rather than failing the test. Pictures are compared pixel by pixel, alpha included. The capture
 * session and its resolution are shared by the whole process, so every test sets them up anew and
 * stops the capture at its end.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "capture_test_support.hpp"
#include "platform/capture/capture_session.hpp"
#include "platform/capture/shared_memory.hpp"
#include "platform/x11/x11_window_capture.hpp"
#include "support/test_pattern.hpp"
#include "support/test_window.hpp"
#include "support/xvfb_display.hpp"

namespace {

using capture_testing::PixelAt;
using capture_testing::WaitForFrame;

// The window has no alpha: every captured pixel must come opaque, whichever way it was copied.
bool Opaque(const platform::CapturedFrame& frame, uint32_t x, uint32_t y)
{
    // Four bytes a pixel, with alpha last, after the three colour bytes PixelAt reads.
    return frame.mapped[y * frame.rowPitch + x * 4 + 3] == 255;
}

// Every pixel of the frame is the test pattern painted at the frame's size.
bool ShowsPattern(const platform::CapturedFrame& frame)
{
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
            if (PixelAt(frame, x, y) != testing_support::TestPatternColor(x, y, frame.width, frame.height) ||
                !Opaque(frame, x, y))
                return false;
    return true;
}

// Builds a predicate for WaitForFrame. It accepts a frame of any size, so a test that cares about
// the size must check it separately.
auto Filled(uint32_t color)
{
    return [color](const platform::CapturedFrame& frame) {
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x)
                if (PixelAt(frame, x, y) != color || !Opaque(frame, x, y)) return false;
        return true;
    };
}

// The size is compared first because the pattern depends on it: a 640x360 pattern is not a cropped
// or larger 320x180 one.
auto SizedPattern(uint32_t width, uint32_t height)
{
    return [=](const platform::CapturedFrame& frame) {
        return frame.width == width && frame.height == height && ShowsPattern(frame);
    };
}

// One X server for the suite; each test starts its own game window.
class WindowCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xvfb_ = new XvfbDisplay;
        // The outcome is kept rather than asserted here, so that SetUp fails each test with the
        // display's own error text.
        xvfbStarted_ = xvfb_->Start(xvfbError_);
    }
    static void TearDownTestSuite()
    {
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(xvfbStarted_) << xvfbError_;
        capture_testing::InstallHooks();
        // The first test leaves the resolution at 50, which would halve the frames of whichever
        // test comes next.
        platform::SetCaptureResolution(100);
        ASSERT_TRUE(game_.Start("Capture Game", 640, 360));
        std::string error;
        ASSERT_TRUE(platform::StartCapture({game_.WindowId(), "Capture Game", 0}, error)) << error;
    }
    // Runs before game_ is destroyed, so the capture ends while its window object still exists,
    // and also runs when SetUp fails an assertion.
    void TearDown() override { platform::StopCapture(); }

    static inline XvfbDisplay* xvfb_ = nullptr;
    static inline bool xvfbStarted_ = false;
    static inline std::string xvfbError_;
    testing_support::TestWindow game_;
};

TEST_F(WindowCaptureTest, CapturesThePatternAtFullAndHalfResolutionWithGrowingSerials)
{
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, SizedPattern(640, 360)));
    int64_t serial = frame.serial;

    game_.Send("fill 336699");
    ASSERT_TRUE(WaitForFrame(frame, Filled(0x336699)));
    EXPECT_GT(frame.serial, serial);
    serial = frame.serial;

    // At 50 percent 640x360 becomes 320x180. The resolution changes before the repaint, and the
    // wait skips any frame still published at full size.
    platform::SetCaptureResolution(50);
    game_.Send("pattern");
    ASSERT_TRUE(WaitForFrame(frame, SizedPattern(320, 180)));
    EXPECT_GT(frame.serial, serial);
    serial = frame.serial;
    game_.Send("fill 996633");
    ASSERT_TRUE(WaitForFrame(frame, Filled(0x996633)));
    EXPECT_GT(frame.serial, serial);
    EXPECT_EQ(frame.width, 320u);

    const auto lines = capture_testing::TakeLogLines();
    // Only the beginning of the line is compared; what follows "Frames are" may vary.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Capturing 640x360. Frames are", 0) == 0;
    }));
}

TEST_F(WindowCaptureTest, ACoveredWindowStillCapturesItsOwnPicture)
{
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, SizedPattern(640, 360)));
    testing_support::TestWindow cover;
    ASSERT_TRUE(cover.Start("Cover", 800, 600));
    cover.Send("fill 00ff00");
    // Without this wait the screen could be read before the cover has drawn itself.
    ASSERT_FALSE(cover.WaitLine("painted", 5000).empty());
    // The screen shows the cover where the game is.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XImage* screen = XGetImage(display, DefaultRootWindow(display), 320, 180, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);
    // The mask keeps the 24 colour bits, since the byte above them is not part of the colour.
    EXPECT_EQ(XGetPixel(screen, 0, 0) & 0xffffff, 0x00ff00u);
    XDestroyImage(screen);
    XCloseDisplay(display);

    // The game repaints while covered, so these frames can only match if the capture reads the
    // window itself and not the screen.
    game_.Send("fill 0000ff");
    ASSERT_TRUE(WaitForFrame(frame, Filled(0x0000ff)));
    game_.Send("pattern");
    ASSERT_TRUE(WaitForFrame(frame, SizedPattern(640, 360)));
}

TEST_F(WindowCaptureTest, AResizeGoesOnAtTheNewSize)
{
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, SizedPattern(640, 360)));
    game_.Send("resize 800 450");
    ASSERT_FALSE(game_.WaitLine("size 800 450", 5000).empty());
    ASSERT_TRUE(WaitForFrame(frame, SizedPattern(800, 450)));
    game_.Send("fill 123456");
    ASSERT_TRUE(WaitForFrame(frame, Filled(0x123456)));
    // Filled would also accept a frame of the old 640x360 size, so the width is checked here.
    EXPECT_EQ(frame.width, 800u);
}

TEST_F(WindowCaptureTest, ClosingTheWindowEndsTheCaptureWithItsReason)
{
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, SizedPattern(640, 360)));
    game_.Send("quit");
    ASSERT_TRUE(capture_testing::WaitForCaptureEnd());
    EXPECT_EQ(platform::CaptureError(), "The window closed.");
}

// The window goes between its change and the copy: the copy re-arms a damage object the server
// freed with it. Whole and in bands, that is no failure, nothing reaches the unguarded error
// handler, and the window then reports itself closed.
TEST_F(WindowCaptureTest, AWindowGoneBeforeItsCopyIsClosedWithoutAStrayError)
{
    for (const bool inBands : {false, true}) {
        SCOPED_TRACE(inBands ? "in bands" : "whole");
        testing_support::TestWindow game;
        ASSERT_TRUE(game.Start("Going Game", 320, 200));
        // Drives a source directly, without the session, so that the test decides when the copy
        // happens relative to the window's end. The fixture's own capture goes on beside it.
        const auto source = platform::x11::OpenWindowCapture(game.WindowId());
        int error = 0;
        const auto memory = platform::SharedMemory::Create(320 * 200 * 4, error);
        ASSERT_TRUE(memory) << error;
        source->Recreate({320, 200}, platform::kFormatBgra8);
        const platform::RowsArrived arrived = [](uint32_t) {};
        const platform::RowsArrived none;
        // A copy with the window still there must succeed first; an empty callback asks for the
        // picture whole, a set one for bands.
        ASSERT_TRUE(source->Copy(memory, 320 * 4, inBands ? arrived : none));

        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XDestroyWindow(display, game.WindowId());
        // Waits until the server has carried out the destruction; otherwise the next copy could
        // still find the window.
        XSync(display, False);
        XCloseDisplay(display);

        ::testing::internal::CaptureStderr();
        // The copy's result is left open: only an exception would be wrong here.
        EXPECT_NO_THROW(source->Copy(memory, 320 * 4, inBands ? arrived : none));
        EXPECT_EQ(source->Wait(std::chrono::seconds(5)), platform::SourceEvent::Closed);
        EXPECT_NO_THROW(source->Close());
        // Xlib's default error handler prints to stderr, so empty output shows that no error got
        // that far.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(WindowCaptureTest, AWindowThatDoesNotExistIsNotCaptured)
{
    std::string error;
    // The fixture's capture is running at this point, so the last check also shows that a failed
    // start leaves no earlier capture going.
    EXPECT_FALSE(platform::StartCapture({0x7ffffe, "Gone", 0}, error));
    EXPECT_EQ(error, "BadWindow (invalid Window parameter) (0x00000003)");
    EXPECT_FALSE(platform::IsCapturing());
}

}  // namespace
