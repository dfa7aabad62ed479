#pragma once

// Capturing one game window at a time. A capture thread copies each new picture of the window,
// scaled to the effect resolution, into a slot and publishes it as the latest frame; the main
// loop takes it with TakeLatestFrame. Everything here is called on the main thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/capture/capture_source.hpp"
#include "platform/capture/captured_frame.hpp"
#include "platform/windows/window.hpp"

namespace platform {

// What the capture thread calls on the main loop's side. Set them before capturing.
struct MainLoopHooks {
    void (*wake)() = nullptr;     // after each publication and failure; glfwPostEmptyEvent when null
    double (*clock)() = nullptr;  // the clock of capture times; glfwGetTime when null
};
void SetMainLoopHooks(const MainLoopHooks& hooks);

// Stops any running capture, then captures the window. On false the error says why and nothing
// is captured.
bool StartCapture(const Window& window, std::string& error);
// The same with a picture source of another kind.
using CaptureSourceOpener = std::function<std::unique_ptr<CaptureSource>()>;
bool StartCaptureFrom(const CaptureSourceOpener& open, std::string& error);

// Ends the running capture, if any, and drops the latest frame and the pool's slots. Never
// throws: a failure to let go of the window is logged and the capture ends all the same.
void StopCapture();
// For the ending after the display went away: the capture thread has ended by itself or is stuck
// in Xlib, and neither waiting for it nor letting go of the window can work. It is let go and
// ends with the process.
void AbandonCapture();

// False once the capture has ended, also when it ended by itself; CaptureError says why.
bool IsCapturing();
std::string CaptureError();

// The effect resolution in percent of the window's picture; the next picture uses it.
void SetCaptureResolution(int percent);
// Whether an HDR game's picture should stay HDR.
void SetHdrOutput(bool on);
// While idle (the overlay hidden) the window is copied at most five times a second.
void SetCaptureIdle(bool idle);
// While paused (the window cannot be seen: minimised, unmapped, on another desktop) nothing is
// copied; once resumed the window's picture as it is then comes first. Each change is logged.
void SetCapturePaused(bool paused);
void RequestBorderlessCapture();

// Moves the latest frame into the caller's frame when it is newer than the caller's; true when
// it did. The caller resets its frame when it attaches to another window, since serials start
// again with each capture.
bool TakeLatestFrame(CapturedFrame& frame);

}  // namespace platform
