#pragma once

// What the App asks of the desktop and of the window capture. The program uses the platform
// layer's (SystemDesktop); tests script windows, processes and captured frames.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/captured_frame.hpp"
#include "platform/processes/processes.hpp"
#include "platform/windows/window.hpp"

class Desktop {
public:
    virtual ~Desktop() = default;

    // Windows and processes.
    virtual platform::WindowHandle ForegroundWindow() = 0;
    virtual std::optional<platform::Window> WindowFromHandle(platform::WindowHandle handle) = 0;
    virtual std::vector<platform::Window> ListWindows() = 0;
    virtual std::vector<platform::ProcessEntry> ListProcesses() = 0;
    virtual std::string ProcessProgram(uint32_t processId) = 0;
    virtual std::optional<platform::ProcessEntry> ReadProcess(uint32_t processId) = 0;
    // When the process started, which tells it from a later process of its id; one small read.
    virtual std::optional<uint64_t> ProcessStartTime(uint32_t processId)
    {
        const std::optional<platform::ProcessEntry> process = ReadProcess(processId);
        return process ? std::optional<uint64_t>(process->startTime) : std::nullopt;
    }
    virtual bool IsWindowOfProcess(const platform::Window& window) = 0;
    virtual bool IsForegroundProcess(uint32_t processId) = 0;
    virtual bool VisibleWindowRect(platform::WindowHandle handle, platform::WindowRect& rect) = 0;
    virtual bool ActivateWindow(const platform::Window& window) = 0;

    // Capture of one window at a time.
    virtual bool StartCapture(const platform::Window& window, std::string& error) = 0;
    virtual void StopCapture() = 0;
    // After the display went away: lets the capture end with the process.
    virtual void AbandonCapture() = 0;
    virtual bool IsCapturing() = 0;
    virtual std::string CaptureError() = 0;
    virtual bool TakeLatestFrame(platform::CapturedFrame& frame) = 0;
    virtual void SetCaptureResolution(int percent) = 0;
    virtual void SetHdrOutput(bool on) = 0;
    virtual void SetCaptureIdle(bool idle) = 0;
    virtual void SetCapturePaused(bool paused) = 0;
};

// The platform layer's desktop and capture.
Desktop& SystemDesktop();
