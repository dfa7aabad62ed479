#pragma once

// What the window queries need of the window system: X11 in the program, a scripted set of
// windows in tests.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/windows/window_filter.hpp"

namespace platform {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Every top-level window, capturable or not.
    virtual std::vector<WindowHandle> TopLevelWindows() = 0;
    // Empty when the handle is no longer a window.
    virtual std::optional<WindowFacts> Facts(WindowHandle handle) = 0;
    // The active top-level window; 0 when none.
    virtual WindowHandle ActiveWindow() = 0;
    virtual uint32_t OwnProcessId() = 0;
};

// The program's X display; with no display it knows no windows.
WindowSystem& SystemWindows();

std::vector<Window> ListWindows(WindowSystem& system);
std::optional<Window> DescribeWindow(WindowSystem& system, WindowHandle handle);
std::set<uint32_t> ProcessesWithWindows(WindowSystem& system);
bool IsForegroundProcess(WindowSystem& system, uint32_t processId);
bool IsWindowOfProcess(WindowSystem& system, const Window& window);

}  // namespace platform
