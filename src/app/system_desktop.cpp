/*
 * Gives the app its view of the system's windows, processes and screen capture by passing the
 * calls of the Desktop interface on to the platform functions. Callers reach it as a Desktop
 * through SystemDesktop, so they depend on the interface and not on the platform layer.
 */
#include "app/desktop.hpp"

#include "platform/capture/capture_session.hpp"

namespace {

// Has no fields: whatever lasts between calls, such as a running capture, is kept behind the
// platform functions and not in this object.
class PlatformDesktop : public Desktop {
public:
    platform::WindowHandle ForegroundWindow() override { return platform::ForegroundWindow(); }
    std::optional<platform::Window> WindowFromHandle(platform::WindowHandle handle) override
    {
        return platform::WindowFromHandle(handle);
    }
    std::vector<platform::Window> ListWindows() override { return platform::ListWindows(); }
    std::vector<platform::ProcessEntry> ListProcesses() override { return platform::ListProcesses(); }
    std::string ProcessProgram(uint32_t processId) override { return platform::ProcessProgram(processId); }
    std::optional<uint64_t> ProcessStartTime(uint32_t processId) override
    {
        // Takes the start time out of the process family record. A process that cannot be read
        // gives no value, which callers can tell apart from a start time of 0.
        const std::optional<platform::ProcessFamily> family = platform::ReadProcessFamily(processId);
        return family ? std::optional<uint64_t>(family->startTime) : std::nullopt;
    }
    std::optional<platform::ProcessEntry> ReadProcess(uint32_t processId) override
    {
        return platform::ReadProcess(processId);
    }
    bool IsWindowOfProcess(const platform::Window& window) override { return platform::IsWindowOfProcess(window); }
    bool IsForegroundProcess(uint32_t processId) override { return platform::IsForegroundProcess(processId); }
    bool VisibleWindowRect(platform::WindowHandle handle, platform::WindowRect& rect) override
    {
        return platform::VisibleWindowRect(handle, rect);
    }
    bool ActivateWindow(const platform::Window& window) override { return platform::ActivateWindow(window); }
    bool StartCapture(const platform::Window& window, std::string& error) override
    {
        return platform::StartCapture(window, error);
    }
    void StopCapture() override { platform::StopCapture(); }
    void AbandonCapture() override { platform::AbandonCapture(); }
    bool IsCapturing() override { return platform::IsCapturing(); }
    std::string CaptureError() override { return platform::CaptureError(); }
    bool TakeLatestFrame(platform::CapturedFrame& frame) override { return platform::TakeLatestFrame(frame); }
    void SetCaptureResolution(int percent) override { platform::SetCaptureResolution(percent); }
    void SetHdrOutput(bool on) override { platform::SetHdrOutput(on); }
    void SetCaptureIdle(bool idle) override { platform::SetCaptureIdle(idle); }
    void SetCapturePaused(bool paused) override { platform::SetCapturePaused(paused); }
};

}  // namespace

Desktop& SystemDesktop()
{
    // Built on the first call and kept until the program ends, so the reference stays valid and
    // every caller shares one object.
    static PlatformDesktop desktop;
    return desktop;
}
