#include "app/frame_pacing.hpp"
#include "app/frame_stats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct Simulation {
    int limit = 0;
    int picturesPerSecond = 60;
    bool menuOpen = false;
    double seconds = 10;
};

// Plays the main loop on a simulated clock: each pass waits as the loop would (a little longer,
// as a real wait does), a new picture ends the wait early, and a due frame is rendered at once.
int RenderedFrames(const Simulation& run)
{
    PacingState state;
    state.frameRateLimit = run.limit;
    const double pictureGap = run.picturesPerSecond > 0 ? 1.0 / run.picturesPerSecond : 1e9;
    double now = 0.5;
    double nextPicture = now;
    int rendered = 0;
    while (now < 0.5 + run.seconds) {
        const bool newFrame = now >= nextPicture;
        if (newFrame) nextPicture += pictureGap;
        PacingMoment moment;
        moment.now = now;
        moment.newFrame = newFrame;
        moment.overlayVisible = true;
        moment.hasPicture = true;
        moment.menuOpen = run.menuOpen;
        if (FrameDue(state, moment)) {
            state.lastFrameTime = now;
            FrameRendered(state, now);
            ++rendered;
        }
        WaitMoment wait;
        wait.now = now;
        wait.overlayVisible = true;
        wait.menuShown = run.menuOpen;
        now = std::min(now + EventWaitTime(state, wait) + 0.0002, nextPicture);
    }
    return rendered;
}

TEST(FramePacing, RendersAtTheLimitTheRefreshRateOrThePictureRate)
{
    struct Case {
        Simulation run;
        int expected;
        int tolerance;
    } cases[] = {
        {{30, 60}, 300, 2},        // the limit halves a 60 Hz game
        {{0, 60}, 600, 2},         // without a limit every picture
        {{144, 60}, 600, 2},       // a limit above the picture rate changes nothing
        {{0, 0, true}, 595, 8},    // the open menu redraws at the refresh rate (plus the wait's overshoot)
        {{0, 0, false}, 100, 3},   // a still overlay is redrawn about every 0.1 s
        {{0, 20}, 200, 2},
    };
    for (const Case& c : cases) {
        const int rendered = RenderedFrames(c.run);
        EXPECT_NEAR(rendered, c.expected, c.tolerance)
            << "limit " << c.run.limit << ", " << c.run.picturesPerSecond << " pictures/s, menu " << c.run.menuOpen;
    }
}

TEST(FramePacing, AFrameLateByMoreThanHalfAPeriodRestartsTheDeadlines)
{
    PacingState state;
    state.frameRateLimit = 60;
    FrameRendered(state, 1.0);
    EXPECT_EQ(state.deadline, 1000000 + 16666);
    // Slightly late: the grid is kept.
    FrameRendered(state, 1.0 + 0.020);
    EXPECT_EQ(state.deadline, 1000000 + 2 * 16666);
    // After a 200 ms stall the frame renders at once and the next deadline counts from it.
    PacingMoment moment;
    moment.now = 1.25;
    moment.newFrame = true;
    moment.overlayVisible = true;
    moment.hasPicture = true;
    EXPECT_TRUE(FrameDue(state, moment));
    FrameRendered(state, 1.25);
    EXPECT_EQ(state.deadline, 1250000 + 16666);
    EXPECT_FALSE(state.frameWanted);
    // Too early for the next one: it waits, pending.
    moment.now = 1.252;
    EXPECT_FALSE(FrameDue(state, moment));
    EXPECT_TRUE(state.framePending);
}

TEST(FramePacing, NothingIsRenderedWithoutAVisibleOverlayAndAPicture)
{
    PacingState state;
    PacingMoment moment;
    moment.now = 5;
    moment.newFrame = true;
    moment.hasPicture = true;
    EXPECT_FALSE(FrameDue(state, moment));
    EXPECT_FALSE(state.frameWanted);  // a picture seen while hidden is not kept for later
    moment.overlayVisible = true;
    moment.hasPicture = false;
    EXPECT_FALSE(FrameDue(state, moment));
    EXPECT_TRUE(state.frameWanted);
}

TEST(FramePacing, EventWaitFollowsWhatIsOnScreen)
{
    PacingState state;
    WaitMoment moment;
    moment.now = 10;
    EXPECT_DOUBLE_EQ(EventWaitTime(state, moment), 0.25);  // overlay hidden, launcher minimised
    moment.overlayVisible = true;
    EXPECT_DOUBLE_EQ(EventWaitTime(state, moment), 0.1);
    moment.menuShown = true;
    EXPECT_DOUBLE_EQ(EventWaitTime(state, moment), 1.0 / 60.0);
    // A pending frame wakes the loop when the larger of the refresh period and half a limit
    // period has passed since the last frame.
    state.framePending = true;
    state.frameRateLimit = 30;
    state.lastFrameTime = 9.99;
    EXPECT_NEAR(EventWaitTime(state, moment), 9.99 + 1.0 / 60.0 - 10, 1e-9);
    state.lastFrameTime = 9.5;
    EXPECT_DOUBLE_EQ(EventWaitTime(state, moment), 0.001);  // overdue: the shortest wait
    state.framePending = false;
    moment.menuShown = false;
    moment.launcherShown = true;
    moment.launcherActive = true;
    moment.lastLauncherDraw = 9.99;
    EXPECT_NEAR(EventWaitTime(state, moment), 9.99 + 1.0 / 30.0 - 10, 1e-9);
    moment.launcherRedrawNow = true;
    EXPECT_DOUBLE_EQ(EventWaitTime(state, moment), 0.001);
    EXPECT_DOUBLE_EQ(LauncherRedrawInterval(false, false), 0.25);
    EXPECT_DOUBLE_EQ(LauncherRedrawInterval(false, true), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(LauncherRedrawInterval(true, false), 0.0);
}

TEST(FramePacing, RefreshRateOfTheMonitorUnderTheOverlay)
{
    const std::vector<MonitorMode> monitors = {
        {0, 0, 1920, 1080, 60}, {1920, 0, 2560, 1440, 144}, {0, 1080, 800, 600, 0}};
    struct Case {
        int x, y;
        double period;
    } cases[] = {
        {100, 100, 1.0 / 60},   {1920, 0, 1.0 / 144},  // start inclusive
        {1919, 1079, 1.0 / 60}, {5000, 5000, 1.0 / 60},  // outside every monitor: the first one
        {10, 1100, 1.0 / 60},                            // a monitor reporting 0 Hz counts as 60 Hz
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RefreshPeriodAt(c.x, c.y, monitors), c.period) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(RefreshPeriodAt(0, 0, {}), 1.0 / 60);
    EXPECT_DOUBLE_EQ(RefreshPeriodAt(0, 0, {{0, 0, 10, 10, 0}}), 1.0 / 60);
}

TEST(FrameStats, OneSecondWindowsGiveRatesWorkAndLatency)
{
    FrameStats stats;
    // 60 frames a second for 1.5 s; every other one shows a new picture captured 5 ms earlier.
    for (int i = 0; i <= 90; ++i) {
        const double t = 1.0 + i / 60.0;
        const uint64_t serial = 100 + static_cast<uint64_t>(i / 2);
        stats.Update(t, serial, i % 2 ? 3.0 : 1.0, t - 0.005);
    }
    ASSERT_TRUE(stats.valid);
    EXPECT_NEAR(stats.renderRate, 60, 0.5);
    EXPECT_NEAR(stats.captureRate, 30, 0.5);
    EXPECT_NEAR(stats.newFrameRate, 30, 0.5);
    EXPECT_NEAR(stats.averageWork, 2.0, 0.05);
    EXPECT_DOUBLE_EQ(stats.largestWork, 3.0);
    EXPECT_NEAR(stats.averageLatency, 5.0, 1e-6);
    EXPECT_EQ(stats.samplesWritten, 1u);
    EXPECT_EQ(stats.updates, 91u);
    EXPECT_FLOAT_EQ(stats.recentWork[90 % 120], 1.0f);

    // A gap of more than a second or a serial that went back starts a new window.
    stats.Update(10.0, 200, 1.0, 0);
    EXPECT_DOUBLE_EQ(stats.windowStart, 10.0);
    stats.Update(10.1, 150, 1.0, 0);
    EXPECT_DOUBLE_EQ(stats.windowStart, 10.1);
    EXPECT_EQ(stats.frames, 0);
}

}  // namespace
