// bench-links: corvanta_platform
// Captures a 1920x1080 stand-in game window on a private Xvfb while it changes colour, and
// prints how long a change takes to reach TakeLatestFrame and how many frames a second get
// through, beside the cost of a bare XShmGetImage of the same window in the same run.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture/capture_session.hpp"
#include "support/bare_window_copy.hpp"
#include "support/test_window.hpp"
#include "support/xvfb_display.hpp"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kChanges = 300;
constexpr double kFrameInterval = 1000.0 / 60.0;  // ms, a 60 Hz game

std::mutex wakeMutex;
std::condition_variable wakeSignal;
uint64_t wakeCount = 0;

void CountWakeUp()
{
    {
        std::lock_guard lock(wakeMutex);
        ++wakeCount;
    }
    wakeSignal.notify_all();
}

// The same clock as the test window's "painted" times (the monotonic clock).
double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Fail(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    std::exit(1);
}

struct Stats {
    std::vector<double> ms;

    double Median()
    {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    void Print(const char* label)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("  %-44s median %6.3f ms  p90 %6.3f ms  max %6.3f ms\n", label, Median(), ms[ms.size() * 9 / 10],
                    ms.back());
    }
};

uint32_t CentreColor(const platform::CapturedFrame& frame)
{
    const uint8_t* pixel = frame.mapped + (frame.height / 2) * frame.rowPitch + (frame.width / 2) * 4;
    return uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
}

// Takes frames until one shows the colour; the time it was taken.
double WaitForColor(platform::CapturedFrame& frame, uint32_t color)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard lock(wakeMutex);
            seen = wakeCount;
        }
        if (platform::TakeLatestFrame(frame) && CentreColor(frame) == color) return Seconds();
        std::unique_lock lock(wakeMutex);
        if (!wakeSignal.wait_until(lock, deadline, [&] { return wakeCount != seen; }))
            Fail("No frame with the new colour within 5 s.");
    }
}

// The window's paint of the command has finished.
double Paint(testing_support::TestWindow& window, const std::string& command)
{
    const double painted = testing_support::PaintAndWait(window, command);
    if (painted == 0) Fail("The test window did not paint.");
    return painted;
}

std::string FillCommand(uint32_t color)
{
    char command[32];
    std::snprintf(command, sizeof command, "fill %06x", color);
    return command;
}

uint32_t ColorOf(int i)
{
    return static_cast<uint32_t>(0x100000 + i * 0x010203) & 0xffffff;
}

// XShmGetImage of the window's own pixmap into shared memory, on a connection of its own: once
// right after each change of the window, as the capture copies it, and once repeated with
// nothing changing in between (warm caches, the best case).
struct BareTimes {
    Stats afterChange;
    Stats repeated;
    Stats onDamage;
};

// The same copy, started the moment the server reports the change, as the capture starts its
// own: whatever the server still does for the change before it serves a copy (for a window
// redirected automatically, it paints the window's new picture onto the screen) is then in
// both times.
void BareCopiesOnDamage(testing_support::TestWindow& window, Stats& times)
{
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase))
        Fail("The X server reports no damage.");
    const Damage damage = XDamageCreate(display, window.WindowId(), XDamageReportNonEmpty);
    testing_support::BareWindowCopy bare(window.WindowId(), kWidth, kHeight);
    for (int i = 0; i < kChanges; ++i) {
        XDamageSubtract(display, damage, 0, 0);
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        const double sent = Seconds();
        window.Send(FillCommand(ColorOf(i + 7 * kChanges)));
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, 5000) <= 0) Fail("The window's change was not reported within 5 s.");
        times.ms.push_back(bare.CopyMs());
        for (;;) {
            const std::string line = window.WaitLine("painted ", 5000);
            if (line.empty()) Fail("The test window did not paint.");
            if (std::strtoll(line.c_str() + 8, nullptr, 10) / 1e6 >= sent) break;
        }
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
}

BareTimes BareCopies(testing_support::TestWindow& window)
{
    testing_support::BareWindowCopy bare(window.WindowId(), kWidth, kHeight);
    BareTimes times;
    for (int i = 0; i < kChanges; ++i) {
        Paint(window, FillCommand(ColorOf(i)));
        times.afterChange.ms.push_back(bare.CopyMs());
    }
    for (int i = 0; i < kChanges; ++i) times.repeated.ms.push_back(bare.CopyMs());
    BareCopiesOnDamage(window, times.onDamage);
    return times;
}

struct PathTimes {
    Stats captureToTaken;  // frame.time (the change seen) to TakeLatestFrame
    Stats paintedToTaken;  // the window's paint finished to TakeLatestFrame
};

PathTimes ChangesOneByOne(testing_support::TestWindow& window, int percent)
{
    platform::SetCaptureResolution(percent);
    PathTimes times;
    platform::CapturedFrame frame;
    for (int i = 0; i < kChanges; ++i) {
        const uint32_t color = ColorOf(i + percent * kChanges);
        const double painted = Paint(window, FillCommand(color));
        const double taken = WaitForColor(frame, color);
        times.captureToTaken.ms.push_back((taken - frame.time) * 1000);
        times.paintedToTaken.ms.push_back((taken - painted) * 1000);
    }
    return times;
}

// The window changes at the rate (0: as fast as it can paint) for two seconds while the main
// loop takes frames as they come.
void PacedChanges(testing_support::TestWindow& window, int rate)
{
    std::atomic<bool> done{false};
    int paints = 0;
    std::thread painter([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; !done; ++i, ++paints) {
            if (rate > 0) std::this_thread::sleep_until(start + i * std::chrono::microseconds(1000000 / rate));
            Paint(window, FillCommand(ColorOf(i)));
        }
    });
    const double start = Seconds();
    int frames = 0;
    platform::CapturedFrame frame;
    while (Seconds() - start < 2.0) {
        uint64_t seen;
        {
            std::lock_guard lock(wakeMutex);
            seen = wakeCount;
        }
        if (platform::TakeLatestFrame(frame)) ++frames;
        std::unique_lock lock(wakeMutex);
        wakeSignal.wait_for(lock, std::chrono::milliseconds(50), [&] { return wakeCount != seen; });
    }
    const double elapsed = Seconds() - start;
    done = true;
    painter.join();
    std::printf("  window changing %s: it painted %.0f pictures/s, the main loop took %.0f frames/s\n",
                rate > 0 ? (std::to_string(rate) + " times a second").c_str() : "as fast as it can", paints / elapsed,
                frames / elapsed);
}

}  // namespace

int main()
{
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.Start(error)) Fail(error.c_str());
    platform::SetMainLoopHooks({CountWakeUp, Seconds});
    testing_support::TestWindow window;
    if (!window.Start("Capture Benchmark", kWidth, kHeight)) Fail("The test window did not start.");
    std::printf("Capture of a %dx%d window on Xvfb, %d changes each:\n", kWidth, kHeight, kChanges);
    // Measured before capturing, so that the two do not compete for the X server.
    BareTimes bare = BareCopies(window);
    bare.afterChange.Print("bare XShmGetImage after each change");
    bare.repeated.Print("bare XShmGetImage repeated, nothing changing");
    bare.onDamage.Print("bare XShmGetImage on the change's damage");
    const double bareMedian = bare.afterChange.Median();
    const double onDamageMedian = bare.onDamage.Median();
    if (!platform::StartCapture({window.WindowId(), "Capture Benchmark", 0}, error)) Fail(error.c_str());
    for (const int percent : {100, 50}) {
        PathTimes times = ChangesOneByOne(window, percent);
        char label[64];
        std::snprintf(label, sizeof label, "%d%%: change seen to TakeLatestFrame", percent);
        times.captureToTaken.Print(label);
        std::snprintf(label, sizeof label, "%d%%: window painted to TakeLatestFrame", percent);
        times.paintedToTaken.Print(label);
        const double ratio = times.captureToTaken.Median() / bareMedian;
        // A scaled picture costs a pass of the capture's own over the picture.
        const double goal = percent == 100 ? 1.1 : 1.3;
        std::printf(
            "  %d%%: the capture path costs %.2fx the bare copy (goal at most %.1fx: %s); "
            "%.0f%% of frames within one 60 Hz frame interval of the change\n",
            percent, ratio, goal, ratio <= goal ? "met" : "missed",
            100.0 * std::count_if(times.paintedToTaken.ms.begin(), times.paintedToTaken.ms.end(), [](double ms) {
                return ms <= kFrameInterval;
            }) / static_cast<double>(kChanges));
        std::printf("  %d%%: %.2fx the bare copy started on the change's damage\n", percent,
                    times.captureToTaken.Median() / onDamageMedian);
    }
    platform::SetCaptureResolution(100);
    for (const int rate : {60, 144, 240, 0}) PacedChanges(window, rate);
    platform::StopCapture();
    return 0;
}
