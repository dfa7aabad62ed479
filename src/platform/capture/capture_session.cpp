#include "platform/capture/capture_session.hpp"

#include <GLFW/glfw3.h>

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/capture/capture_state.hpp"
#include "platform/capture/capture_thread.hpp"
#include "platform/platform_log.hpp"
#include "platform/system_error.hpp"
#include "platform/x11/x11_window_capture.hpp"

namespace platform {

namespace {

std::atomic<void (*)()> wakeHook{nullptr};
std::atomic<double (*)()> clockHook{nullptr};

// The running capture; only the main thread touches it. Never destroyed: at exit a static
// destructor would join the capture thread, from that very thread when it is the one exiting.
std::unique_ptr<CaptureThread>& Running()
{
    static std::unique_ptr<CaptureThread>& running = *new std::unique_ptr<CaptureThread>;
    return running;
}

// Window pictures are read from the X server into shared memory; the graphics card only sees
// them when the effects upload them.
constexpr const char* kFramePath =
    "are copied through memory, since pictures of X11 windows are read through shared memory";

std::string ErrorText(const std::exception& error)
{
    const auto* system = dynamic_cast<const SystemError*>(&error);
    return system != nullptr ? HresultText(*system) : error.what();
}

}  // namespace

CaptureState& TheCaptureState()
{
    // Never destroyed: a capture thread may still run while the process ends.
    static CaptureState& state = *new CaptureState;
    return state;
}

void CaptureFailed(const std::string& message)
{
    CaptureState& state = TheCaptureState();
    {
        std::lock_guard lock(state.latestLock);
        if (!state.capturing) return;
        state.captureError = message;
        state.capturing = false;
    }
    WakeMainLoop();
}

void WakeMainLoop()
{
    if (void (*wake)() = wakeHook.load()) {
        wake();
        return;
    }
    glfwPostEmptyEvent();
}

double MainLoopClock()
{
    if (double (*clock)() = clockHook.load()) return clock();
    return glfwGetTime();
}

void SetMainLoopHooks(const MainLoopHooks& hooks)
{
    wakeHook = hooks.wake;
    clockHook = hooks.clock;
}

bool StartCapture(const Window& window, std::string& error)
{
    return StartCaptureFrom([handle = window.handle] { return x11::OpenWindowCapture(handle); }, error);
}

bool StartCaptureFrom(const CaptureSourceOpener& open, std::string& error)
{
    StopCapture();
    CaptureState& state = TheCaptureState();
    try {
        std::unique_ptr<CaptureSource> source = open();
        CaptureStart start;
        start.displayHdr = source->ReadDisplayHdr();
        start.poolSize = source->ContentSize();
        start.format = start.displayHdr.on ? kFormatRgba16Float : kFormatBgra8;
        {
            std::lock_guard lock(state.latestLock);
            state.captureError.clear();
            state.latest = CapturedFrame{};
            state.pool.Clear();
            state.frameCounter = 0;
            state.capturing = true;
        }
        source->Recreate(start.poolSize, start.format);
        Running() = std::make_unique<CaptureThread>(std::move(source), start);
        Running()->Start();
        char hdr[64] = "";
        if (start.displayHdr.on)
            std::snprintf(hdr, sizeof hdr, " in HDR, SDR_white=%.1f nits", start.displayHdr.sdrWhiteNits);
        PlatformLog(kLogInfo, false, "Capturing %ux%u%s. Frames %s.", start.poolSize.width, start.poolSize.height,
                    Said(hdr), Said(kFramePath));
        return true;
    } catch (const std::exception& failure) {
        StopCapture();
        error = ErrorText(failure);
    }
    return false;
}

void StopCapture()
{
    CaptureState& state = TheCaptureState();
    state.capturing = false;
    std::unique_ptr<CaptureThread> stopping = std::move(Running());
    try {
        if (stopping) stopping->Stop();
    } catch (const std::exception& failure) {
        PlatformLog(kLogWarning, false, "Could not let go of the game window cleanly: %s.", Said(ErrorText(failure)));
    }
    // Destroyed after the locks are released, on this thread.
    CapturedFrame latest;
    std::vector<std::shared_ptr<Slot>> slots;
    std::lock_guard captureLock(state.captureLock);
    std::lock_guard latestLock(state.latestLock);
    latest = std::exchange(state.latest, CapturedFrame{});
    state.pool.Clear();
    slots = state.pool.TakeRetired();
}

void AbandonCapture()
{
    // Never freed: the thread let go may still use it.
    if (CaptureThread* running = Running().release()) running->Abandon();
}

bool IsCapturing()
{
    return TheCaptureState().capturing;
}

std::string CaptureError()
{
    CaptureState& state = TheCaptureState();
    std::lock_guard lock(state.latestLock);
    return state.captureError;
}

void SetCaptureResolution(int percent)
{
    TheCaptureState().capturePercent = percent;
}

void SetHdrOutput(bool on)
{
    if (TheCaptureState().hdrOutput.exchange(on) == on) return;
    PlatformLog(kLogInfo, false, "HDR output %s: an HDR game's picture %s.", Said(on ? "on" : "off"),
                Said(on ? "stays HDR" : "is turned into SDR"));
}

void SetCaptureIdle(bool idle)
{
    if (Running()) Running()->SetIdle(idle);
}

void SetCapturePaused(bool paused)
{
    if (!Running() || !Running()->SetPaused(paused)) return;
    PlatformLog(kLogInfo, false, "%s",
                Said(paused ? "Capture paused while the game's window cannot be seen." : "Capture resumed."));
}

void RequestBorderlessCapture()
{
    // X11 draws no border around a window that another program captures: nothing to ask for.
}

bool TakeLatestFrame(CapturedFrame& frame)
{
    CaptureState& state = TheCaptureState();
    // Declared before the lock so that they are let go of after it, here on the main thread.
    std::vector<std::shared_ptr<Slot>> retired;
    CapturedFrame previous;
    std::lock_guard lock(state.latestLock);
    retired = state.pool.TakeRetired();
    if (!state.latest.slot || frame.serial >= state.latest.serial) return false;
    previous = std::exchange(frame, std::exchange(state.latest, CapturedFrame{}));
    return true;
}

}  // namespace platform
