/*
 * Answers desktop calls from public fields that a test fills in and reads back, with no real
 * display or process behind them. Lookups scan the lists for the first match, so the test has to
 * keep window handles and process ids consistent itself. StartCapture and StopCapture switch the
 * state that TakeLatestFrame checks, while the capture setters just store their argument for the
 * test to inspect.
 */
#pragma once

// A scripted desktop for the App's tests: windows, processes, the foreground window and a
// capture that succeeds or fails as told and hands out the frames given to it.

#include <map>

#include "app/desktop.hpp"

class FakeDesktop : public Desktop {
public:
    std::vector<platform::Window> windows;  // capturable, in list order
    std::vector<platform::ProcessEntry> processes;
    // Separate from windows: a listed window with no entry here makes VisibleWindowRect return
    // false.
    std::map<platform::WindowHandle, platform::WindowRect> rects;  // visible windows
    platform::WindowHandle foreground = 0;
    std::string captureFailure;  // StartCapture fails with it when not empty
    bool capturing = false;
    // Independent of captureFailure: a failed StartCapture reports through its own argument and
    // leaves this as it was.
    std::string captureError;
    platform::WindowHandle captured = 0;
    int captureResolution = 0;
    bool hdrOutput = false;
    bool captureIdle = false;
    bool capturePaused = false;
    // Counts attempts, including those that fail.
    int startedCaptures = 0;
    int64_t nextSerial = 0;  // TakeLatestFrame hands out a frame when above the caller's

    platform::WindowHandle ForegroundWindow() override { return foreground; }
    std::optional<platform::Window> WindowFromHandle(platform::WindowHandle handle) override
    {
        for (const platform::Window& window : windows)
            if (window.handle == handle) return window;
        return std::nullopt;
    }
    std::vector<platform::Window> ListWindows() override { return windows; }
    std::vector<platform::ProcessEntry> ListProcesses() override { return processes; }
    std::string ProcessProgram(uint32_t processId) override
    {
        for (const platform::ProcessEntry& process : processes)
            if (process.processId == processId) return process.program;
        return "";
    }
    std::optional<platform::ProcessEntry> ReadProcess(uint32_t processId) override
    {
        for (const platform::ProcessEntry& process : processes)
            if (process.processId == processId) return process;
        return std::nullopt;
    }
    // Both handle and process id must agree, so a reused handle is told apart: with {100,
    // "Editor", 1} listed, asking about window 100 of process 7 gives false.
    bool IsWindowOfProcess(const platform::Window& window) override
    {
        const std::optional<platform::Window> found = WindowFromHandle(window.handle);
        return found && found->processId == window.processId;
    }
    // The foreground handle must also be in windows; otherwise no process counts as being in
    // front.
    bool IsForegroundProcess(uint32_t processId) override
    {
        const std::optional<platform::Window> found = WindowFromHandle(foreground);
        return found && found->processId == processId;
    }
    bool VisibleWindowRect(platform::WindowHandle handle, platform::WindowRect& rect) override
    {
        const auto found = rects.find(handle);
        if (found == rects.end()) return false;
        rect = found->second;
        return true;
    }
    bool ActivateWindow(const platform::Window& window) override
    {
        foreground = window.handle;
        return true;
    }
    // A failure returns before the state changes, so a capture already running keeps its window.
    bool StartCapture(const platform::Window& window, std::string& error) override
    {
        ++startedCaptures;
        if (!captureFailure.empty()) {
            error = captureFailure;
            return false;
        }
        capturing = true;
        captured = window.handle;
        return true;
    }
    void StopCapture() override
    {
        capturing = false;
        captured = 0;
    }
    void AbandonCapture() override { StopCapture(); }
    bool IsCapturing() override { return capturing; }
    std::string CaptureError() override { return captureError; }
    bool TakeLatestFrame(platform::CapturedFrame& frame) override
    {
        // The caller's frame carries the last serial it saw: with nextSerial 3, a caller holding 2
        // gets a frame, and asking again with that frame gives false until the test raises
        // nextSerial.
        if (!capturing || nextSerial <= frame.serial) return false;
        // Clears whatever the caller's earlier frame held; the serial must be compared before
        // this.
        frame = platform::CapturedFrame();
        frame.serial = nextSerial;
        frame.width = 64;
        frame.height = 32;
        // Four values for each of the 64 by 32 pixels, 8192 zeros in all.
        frame.pixels.assign(64 * 32 * 4, 0);
        return true;
    }
    void SetCaptureResolution(int percent) override { captureResolution = percent; }
    void SetHdrOutput(bool on) override { hdrOutput = on; }
    void SetCaptureIdle(bool idle) override { captureIdle = idle; }
    void SetCapturePaused(bool paused) override { capturePaused = paused; }
};
