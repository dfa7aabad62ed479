#pragma once

// Hooks that let capture tests wait for published frames instead of sleeping, and a record of
// the platform layer's log lines.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture/capture_session.hpp"
#include "platform/platform_log.hpp"

namespace capture_testing {

inline std::mutex wakeMutex;
inline std::condition_variable wakeSignal;
inline uint64_t wakeCount = 0;

inline std::mutex logMutex;
inline std::vector<std::string> logLines;

inline void CountWakeUp() {
    {
        std::lock_guard lock(wakeMutex);
        ++wakeCount;
    }
    wakeSignal.notify_all();
}

inline double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void RecordLog(int, bool, const std::string& sentence) {
    std::lock_guard lock(logMutex);
    logLines.push_back(sentence);
}

inline void InstallHooks() {
    platform::SetMainLoopHooks({CountWakeUp, SteadySeconds});
    platform::SetLogSink(RecordLog);
}

inline uint64_t WakeUps() {
    std::lock_guard lock(wakeMutex);
    return wakeCount;
}

// Waits until the capture wakes the main loop after `seen` wake-ups; false after the timeout.
inline bool WaitForWakeUp(uint64_t seen, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(wakeMutex);
    return wakeSignal.wait_until(lock, deadline, [&] { return wakeCount != seen; });
}

// Takes frames as the capture publishes them until one is wanted; false after the timeout or
// when the capture ends.
template <class Wanted>
bool WaitForFrame(platform::CapturedFrame& frame, Wanted&& wanted, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const uint64_t seen = WakeUps();
        if (platform::TakeLatestFrame(frame) && wanted(frame)) return true;
        if (!platform::IsCapturing() || !WaitForWakeUp(seen, deadline)) return false;
    }
}

inline bool WaitForCaptureEnd(int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const uint64_t seen = WakeUps();
        if (!platform::IsCapturing()) return true;
        if (!WaitForWakeUp(seen, deadline)) return false;
    }
}

inline std::vector<std::string> TakeLogLines() {
    std::lock_guard lock(logMutex);
    return std::exchange(logLines, {});
}

// 0xRRGGBB of a pixel of an 8-bit frame.
inline uint32_t PixelAt(const platform::CapturedFrame& frame, uint32_t x, uint32_t y) {
    const uint8_t* pixel = frame.mapped + y * frame.rowPitch + x * 4;
    return uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
}

}  // namespace capture_testing
