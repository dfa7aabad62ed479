#pragma once

// The process-wide state of the capture, shared by the session's calls on the main thread and
// the frame handler on the capture thread.
//
// Two locks, always taken in this order: the capture lock, held by the frame handler from start
// to end and by StopCapture (which so waits for a running handler), then the latest-frame lock,
// held only for short steps. Starting a capture, taking the latest frame and reading the error
// take only the second.

#include <atomic>
#include <mutex>
#include <string>

#include "platform/capture/captured_frame.hpp"
#include "platform/capture/slot_pool.hpp"

namespace platform {

struct CaptureState {
    std::mutex captureLock;
    std::mutex latestLock;
    // Guarded by the latest-frame lock:
    CapturedFrame latest;
    SlotPool pool;
    int64_t frameCounter = 0;  // frames arrived since the capture started, dropped ones too
    std::string captureError;  // why the last capture ended; empty while it runs

    // Written by one thread and read by the other without a lock; capturing only changes
    // under the latest-frame lock.
    std::atomic<bool> capturing{false};
    std::atomic<bool> hdrOutput{false};
    std::atomic<int> capturePercent{100};
};

CaptureState& TheCaptureState();

// Ends a running capture with the message, kept for CaptureError, and wakes the main loop.
void CaptureFailed(const std::string& message);

void WakeMainLoop();
double MainLoopClock();

}  // namespace platform
