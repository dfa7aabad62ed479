#pragma once

// Windows of other programs and processes: the windows a user could pick as the game, whether
// a window still exists and is in front, where it shows, and bringing windows forward.
// Everything here runs on the main thread and reports failure as an empty result or false.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct GLFWwindow;

namespace platform {

// A top-level window; on X11 its window id.
using WindowHandle = unsigned long;

// Screen pixels.
struct WindowRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const WindowRect&) const = default;
};

// A capturable top-level window of another process.
struct Window {
    WindowHandle handle = 0;
    std::string title;  // UTF-8
    uint32_t processId = 0;

    bool Activate() const;
    // The window's own icon as a PNG file at the relative path below the folder, made as the
    // no-follow helper makes files; false when it has none or the file cannot be written.
    bool SaveIcon(const std::filesystem::path& folder, const std::filesystem::path& relative) const;
};

// Every capturable window, by title (bytes, ASCII letters folded to one case).
std::vector<Window> ListWindows();
// The window when it passes the capturable-window filter.
std::optional<Window> DescribeWindow(WindowHandle handle);
// Empty when the handle is no longer a window or fails the filter.
std::optional<Window> WindowFromHandle(WindowHandle handle);
// The processes that own a top-level window, capturable or not.
std::set<uint32_t> ProcessesWithWindows();
bool IsForegroundProcess(uint32_t processId);
// The active top-level window; 0 when none.
WindowHandle ForegroundWindow();
// The handle is still a window and still belongs to the window's process.
bool IsWindowOfProcess(const Window& window);
// On another virtual desktop than the current one.
bool IsCloaked(WindowHandle handle);
// The window's picture area on the screen: the client area that capture copies. False when the
// window is unmapped, minimised, on another desktop or has no size.
bool VisibleWindowRect(WindowHandle handle, WindowRect& rect);
bool ActivateWindow(const Window& window);
void FocusGlfwWindow(GLFWwindow* window);
// Shows the window, iconified or not. Managers ignore a request to iconify a window they do not
// manage, so a hidden window asks to start in the state it is to be shown in: the manager reads
// that whenever it takes the window in, which may be long after it was asked to show it.
void ShowGlfwWindow(GLFWwindow* window, bool iconified);
// Whether a window manager has taken the window in, and whether it keeps it iconified.
struct ManagedState {
    bool managed = false;
    bool iconified = false;
};
ManagedState WindowManagerState(GLFWwindow* window);
// Shows and raises the launcher window of the instance that holds the single-instance lock;
// nothing when there is none.
void ActivateRunningInstance();

}  // namespace platform
