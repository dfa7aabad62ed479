/*
 * Runs the capture session against a synthetic window whose state the test holds and changes while
 * the session reads it from its own thread. The test starts a capture, changes the window, waits
 * for a frame or for a counter in the window's state, and then compares pixels, serials, log lines
 * or the capture's error. One capture exists at a time, and it is reached through free functions,
 * as are the resolution and the HDR output, so the fixture sets these before each test and stops
 * the capture after it. Fields that the session's thread also writes are read under the window's
 * mutex or inside a change.
 */
#include <gtest/gtest.h>

#include "platform/capture/capture_session.hpp"

#include <algorithm>

#include "platform/capture/captured_frame.hpp"
#include "platform/capture/tone_map.hpp"
#include "capture_test_support.hpp"
#include "support/test_pattern.hpp"
#include "synthetic_window.hpp"

namespace {

using capture_testing::PixelAt;
using capture_testing::SyntheticWindow;
using capture_testing::SyntheticWindowState;
using capture_testing::WaitForFrame;

class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture_testing::InstallHooks();
        // The resolution and the HDR output are not part of the fixture, so a value set by an
        // earlier test would still hold without these two calls.
        platform::SetCaptureResolution(100);
        platform::SetHdrOutput(false);
        // Comes last, because setting the HDR output may itself log a line. What is taken here is
        // thrown away, and a test sees only its own lines.
        capture_testing::TakeLogLines();
    }
    // Also runs after tests that have stopped the capture themselves, so a second stop must do no
    // harm.
    void TearDown() override { platform::StopCapture(); }

    // Starts capturing a new synthetic window and returns its state.
    std::shared_ptr<SyntheticWindowState> Start()
    {
        // Shared between the test and the session's window object, so the test can still look at
        // the state after the session has let go of its window.
        auto window = std::make_shared<SyntheticWindowState>();
        std::string error;
        EXPECT_TRUE(platform::StartCaptureFrom([window] { return std::make_unique<SyntheticWindow>(window); }, error))
            << error;
        return window;
    }

    // Looks at the middle of each field of the four by four pattern: for a width of 64 the columns
    // are read at 8, 24, 40 and 56. Scaling mixes colours only near the edges of a field, so the
    // same test works at every size used here.
    static bool ShowsPattern(const platform::CapturedFrame& frame)
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const uint32_t x = (2 * column + 1) * frame.width / 8, y = (2 * row + 1) * frame.height / 8;
                if (PixelAt(frame, x, y) != testing_support::kTestPatternColors[row * 4 + column]) return false;
            }
        return true;
    }

    // Makes a condition for WaitForFrame. A fill gives the whole window one colour, so a single
    // pixel is enough to know it.
    static auto Filled(uint32_t color)
    {
        return [color](const platform::CapturedFrame& frame) { return PixelAt(frame, 0, 0) == color; };
    }
};

TEST_F(CaptureSessionTest, PublishesTheWindowAtTheEffectResolutionWithGrowingSerials)
{
    struct Case {
        int percent;
        uint32_t width, height;
    };
    // Full size and half size each take one thread; other sizes share the rows with a helper.
    for (const Case& c : {Case{100, 64, 32}, Case{50, 32, 16}, Case{75, 48, 24}}) {
        SCOPED_TRACE(c.percent);
        platform::SetCaptureResolution(c.percent);
        // Each round starts a new capture over the one before it, without a stop in between.
        auto window = Start();
        // A new frame for each round, since the serials start again with each capture and a serial
        // kept from the last round could hide the first picture.
        platform::CapturedFrame frame;
        ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_TRUE(ShowsPattern(frame));
        EXPECT_FALSE(frame.hdr);
        EXPECT_EQ(frame.sdrWhite, 1.0f);
        // Rows may be padded, so pixels have to be addressed through the pitch and not the width.
        EXPECT_GE(frame.rowPitch, frame.width * 4u);
        // Opaque, so that the graphics card can take the rows as they are.
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) ASSERT_EQ(frame.mapped[y * frame.rowPitch + x * 4 + 3], 255);

        int64_t serial = frame.serial;
        for (uint32_t color : {0x102030u, 0x405060u}) {
            window->Change([&] { window->fill = color; });
            ASSERT_TRUE(WaitForFrame(frame, Filled(color)));
            // Only growth is required, since a picture between the two may have been skipped.
            EXPECT_GT(frame.serial, serial);
            serial = frame.serial;
        }
        // Nothing new: the frame stays as it was.
        const uint8_t* pixels = frame.mapped;
        // False means that no newer picture exists. The frame must then stay usable, with its
        // pixels at the same address.
        EXPECT_FALSE(platform::TakeLatestFrame(frame));
        EXPECT_EQ(frame.serial, serial);
        EXPECT_EQ(frame.mapped, pixels);
    }
    const auto lines = capture_testing::TakeLogLines();
    // The logged size is the window's own and not the scaled one. The list may hold other lines
    // too, so only this one is looked for.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Capturing 64x32. Frames are copied through memory, since pictures of X11 windows are read "
                        "through shared memory."),
              lines.end());
}

TEST_F(CaptureSessionTest, APausedCaptureCopiesNothingAndTakesThePictureOfTheMomentOnceResumed)
{
    auto window = Start();
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
    const int64_t serial = frame.serial;

    // Paused twice and resumed once: the second call changes nothing, and the log further down
    // must hold a single pause line.
    platform::SetCapturePaused(true);
    platform::SetCapturePaused(true);
    int reads = 0;
    for (uint32_t color : {0x102030u, 0x405060u}) {
        // Both happen in one change, so the count of reads belongs to the same moment as the new
        // colour.
        window->Change([&] { window->fill = color, reads = window->sizeReads; });
        // The change was taken and the capture waits for the window again, without a copy.
        ASSERT_TRUE(
            window->WaitUntil([&] { return window->pendingChanges == 0 && window->waits > window->waitsAtChange; }));
        // The session's thread also writes this counter, so it is read under the mutex.
        std::lock_guard lock(window->mutex);
        // A copy would have read the window's size, so an unchanged count shows that none was
        // begun.
        EXPECT_EQ(window->sizeReads, reads);
    }
    EXPECT_FALSE(platform::TakeLatestFrame(frame));

    platform::SetCapturePaused(false);
    // Two colours were set during the pause. Only the last one is ever shown, and the serial grows
    // by one and not by two.
    ASSERT_TRUE(WaitForFrame(frame, Filled(0x405060)));
    EXPECT_EQ(frame.serial, serial + 1) << "one copy for the changes while paused";
    const auto lines = capture_testing::TakeLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Capture paused while the game's window cannot be seen."), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Capture resumed."), 1);
}

TEST_F(CaptureSessionTest, AChangeSoonAfterAFrameWaitsOnlyForTheRestOfTheIntervalBetweenFrames)
{
    auto window = Start();
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
    // Each copy sees the window change again, well within the millisecond between frames.
    window->Change([&] { window->changesWhileCopying = 20; });
    // Waits until all twenty changes have been made and the session has taken them, so the list of
    // waits is complete.
    ASSERT_TRUE(window->WaitUntil([&] { return window->changesWhileCopying == 0 && window->pendingChanges == 0; }));
    std::lock_guard lock(window->mutex);
    // Without at least one recorded wait the loop below would pass without checking anything.
    ASSERT_FALSE(window->shortWaits.empty());
    // A wait of a full millisecond would mean that the time already spent since the last frame was
    // not taken off.
    for (const std::chrono::microseconds wait : window->shortWaits) EXPECT_LT(wait, std::chrono::milliseconds(1));
}

TEST_F(CaptureSessionTest, AStartWhileCapturingEndsTheFirstCaptureAndItsFramesAndSerialsStartAgain)
{
    const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };
    auto first = Start();
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
    first->Change([&] { first->fill = 0x0000ff; });
    ASSERT_TRUE(WaitForFrame(frame, Filled(0x0000ff)));
    // The held serial must lie above the 1 that the second capture begins with, or the refusal
    // tested further down would not arise.
    ASSERT_GE(frame.serial, 2);
    // A newer picture of the first window waits untaken.
    uint64_t seen = capture_testing::WakeUps();
    first->Change([&] { first->fill = 0x00ff00; });
    ASSERT_TRUE(capture_testing::WaitForWakeUp(seen, deadline()));

    // The count is read before the start, so a wake-up that comes during it is not missed.
    seen = capture_testing::WakeUps();
    const auto second = Start();
    // The first window is closed by the time the second start returns.
    EXPECT_TRUE(first->closedBySession);
    ASSERT_TRUE(capture_testing::WaitForWakeUp(seen, deadline()));
    // The new capture's serials start again, below the frame still held from the first one.
    EXPECT_FALSE(platform::TakeLatestFrame(frame));
    // Reset as on attaching, the frame takes the new window's picture, never the first's.
    frame = platform::CapturedFrame{};
    // Needs no waiting, because the wake-up above has already announced the picture.
    ASSERT_TRUE(platform::TakeLatestFrame(frame));
    EXPECT_EQ(frame.serial, 1);
    // The pattern can only come from the second window, as the first was last filled with green.
    EXPECT_TRUE(ShowsPattern(frame));
}

TEST_F(CaptureSessionTest, AResizeDropsOnePictureAndGoesOnAtTheNewSizeWhileAnEmptySizeOnlyDrops)
{
    auto window = Start();
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
    const int64_t before = frame.serial;

    window->Change([&] { window->size = {80, 40}; });
    ASSERT_TRUE(WaitForFrame(frame, [](const auto& f) { return f.width == 80; }));
    EXPECT_EQ(frame.height, 40u);
    EXPECT_TRUE(ShowsPattern(frame));
    // The picture during which the new size was noticed uses up a serial but is not published, so
    // the next frame is two further on.
    EXPECT_EQ(frame.serial, before + 2) << "one picture dropped";

    int reads = 0;
    window->Change([&] { window->size = {0, 0}, reads = window->sizeReads; });
    // Waits until the session has looked at the empty size. Otherwise the next change could
    // overwrite it unseen, and the case would not be tested.
    ASSERT_TRUE(window->WaitUntil([&] { return window->sizeReads > reads; }));
    window->Change([&] { window->size = {80, 40}, window->fill = 0x123456; });
    ASSERT_TRUE(WaitForFrame(frame, Filled(0x123456)));
    std::lock_guard lock(window->mutex);
    // The list may grow on the session's thread, so the lock above is held while it is read.
    const std::pair<platform::PictureSize, uint32_t> last = window->recreated.back();
    EXPECT_EQ(last.first, (platform::PictureSize{80, 40}));
    EXPECT_EQ(window->recreated.size(), 2u) << "an empty size re-creates nothing";
}

TEST_F(CaptureSessionTest, ASlotHeldForTheGraphicsCardIsNeverWrittenByLaterPictures)
{
    auto window = Start();
    platform::CapturedFrame frame;
    window->Change([&] { window->fill = 0xff0000; });
    ASSERT_TRUE(WaitForFrame(frame, Filled(0xff0000)));
    // Copying the pointer keeps the slot in use after the frame has moved on, much as a graphics
    // card would that still reads from it.
    const std::shared_ptr<platform::Slot> inFlight = frame.slot;
    // Twelve pictures in a row give the session many occasions to take the held slot again.
    for (uint32_t color = 1; color <= 12; ++color) {
        window->Change([&] { window->fill = color; });
        ASSERT_TRUE(WaitForFrame(frame, Filled(color)));
        EXPECT_NE(frame.slot, inFlight);
    }
    // The bytes lie as blue, green, red, and are put together as 0xRRGGBB. The slot must still
    // show the red from before the loop.
    const uint8_t* held = inFlight->Pixels();
    EXPECT_EQ(uint32_t{held[2]} << 16 | uint32_t{held[1]} << 8 | held[0], 0xff0000u);
}

TEST_F(CaptureSessionTest, AClosedWindowEndsTheCaptureWithItsReason)
{
    auto window = Start();
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
    window->Change([&] { window->closed = true; });
    ASSERT_TRUE(capture_testing::WaitForCaptureEnd());
    EXPECT_EQ(platform::CaptureError(), "The window closed.");
    // Stopping after the capture has ended by itself must not clear the reason, so that it can
    // still be shown.
    platform::StopCapture();
    EXPECT_EQ(platform::CaptureError(), "The window closed.") << "kept until the next start";
}

TEST_F(CaptureSessionTest, ASystemErrorWhileCopyingEndsTheCaptureWithItsTextAndCode)
{
    auto window = Start();
    // Makes the synthetic window fail when it is copied, which happens on the session's thread.
    // The error therefore reaches the test through CaptureError and not as an exception.
    window->Change([&] { window->copyFailure = "The picture could not be read"; });
    ASSERT_TRUE(capture_testing::WaitForCaptureEnd());
    EXPECT_EQ(platform::CaptureError(), "The picture could not be read (0x00000005)");
    EXPECT_FALSE(platform::IsCapturing());
}

TEST_F(CaptureSessionTest, AWindowThatCannotBeOpenedGivesTheErrorAndNoCapture)
{
    std::string error;
    // The window is opened inside this function, so its exception has to be caught by the start,
    // which hands back the text and code in error and returns false.
    const bool started = platform::StartCaptureFrom(
        []() -> std::unique_ptr<platform::CaptureSource> { throw platform::SystemError(3, "BadWindow"); }, error);
    EXPECT_FALSE(started);
    EXPECT_EQ(error, "BadWindow (0x00000003)");
    EXPECT_FALSE(platform::IsCapturing());
}

TEST_F(CaptureSessionTest, StoppingNeverThrowsWhenTheWindowWillNotLetGo)
{
    auto window = Start();
    platform::CapturedFrame frame;
    ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
    // From here on the synthetic window fails when it is closed. The stop has to log this and
    // carry on.
    window->Change([&] { window->closeFails = true; });
    EXPECT_NO_THROW(platform::StopCapture());
    EXPECT_FALSE(platform::IsCapturing());
    const auto lines = capture_testing::TakeLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Could not let go of the game window cleanly: The window would not let go (0x00000010)."),
              lines.end());
    // The failed stop also ended the capture's state: a new one starts cleanly.
    auto next = Start();
    // The serials start again at 1, so the frame must forget the one it holds, or the new picture
    // would count as old and never be taken.
    frame = platform::CapturedFrame{};
    ASSERT_TRUE(WaitForFrame(frame, [](const auto&) { return true; }));
    EXPECT_EQ(frame.serial, 1);
}

TEST_F(CaptureSessionTest, AnHdrDisplayIsToneMappedIntoEightBitsAndItsChangesAreLogged)
{
    platform::SetCaptureResolution(50);
    auto window = Start();
    platform::CapturedFrame frame;
    // The display's state is read again once a second, at the next picture.
    const auto keepChanging = [&](auto wanted) {
        for (int tries = 0; tries < 60; ++tries) {
            window->Change([] {});
            if (WaitForFrame(frame, wanted, 100)) return true;
        }
        return false;
    };
    window->Change([&] { window->display = {200.0f, true}; });
    // 200 nits over 80 is a scale of 2.5; below, 240 gives 3, and the default display is back at
    // 1.
    ASSERT_TRUE(keepChanging([](const auto& f) { return f.sdrWhite == 2.5f; }));
    // The display is in HDR, but the HDR output was switched off in SetUp, so the frame comes out
    // tone mapped.
    EXPECT_FALSE(frame.hdr);
    EXPECT_EQ(frame.width, 32u);
    // Linear 1.0 at SDR white 2.5 is 0.4, which sRGB encodes to about 0.665.
    EXPECT_EQ(PixelAt(frame, 5, 5), 0xaaaaaau);
    EXPECT_EQ(frame.mapped[3], 255);

    window->Change([&] { window->display = {240.0f, true}; });
    ASSERT_TRUE(keepChanging([](const auto& f) { return f.sdrWhite == 3.0f; }));
    window->Change([&] { window->display = {}; });
    ASSERT_TRUE(keepChanging([](const auto& f) { return f.sdrWhite == 1.0f; }));
    // Back on SDR the pattern's colours are exact again, so no tone mapping is left over from
    // before.
    EXPECT_TRUE(ShowsPattern(frame));

    const auto lines = capture_testing::TakeLogLines();
    // Each line is looked for on its own; their order and any lines between them are not checked.
    for (const char* expected :
         {"HDR turned on on the game's display, so capture continues in format 10, SDR_white=200.0 nits.",
          "SDR white on the game's display changed: 200.0 -> 240.0 nits.",
          "HDR turned off on the game's display, so capture continues in format 87, SDR_white=80.0 nits."})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

TEST_F(CaptureSessionTest, HdrOutputIsLoggedOnlyWhenItChanges)
{
    // SetUp has left the output off, so the first call is a change and is logged. The second
    // repeats it and stays silent, which leaves two lines for three calls.
    platform::SetHdrOutput(true);
    platform::SetHdrOutput(true);
    platform::SetHdrOutput(false);
    const std::vector<std::string> expected = {"HDR output on: an HDR game's picture stays HDR.",
                                               "HDR output off: an HDR game's picture is turned into SDR."};
    EXPECT_EQ(capture_testing::TakeLogLines(), expected);
}

}  // namespace
