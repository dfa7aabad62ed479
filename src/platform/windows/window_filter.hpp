#pragma once

// The rule that decides whether a top-level window is one a user could capture, over the facts
// the window system reports about it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/window.hpp"

namespace platform {

struct WindowFacts {
    std::optional<uint32_t> processId;  // empty when the window names no process
    bool visible = false;               // mapped, or minimised
    bool owned = false;                 // a dialog or other window that belongs to another one
    bool toolWindow = false;            // kept off the taskbar, a panel, menu or other helper
    bool cloaked = false;               // on another virtual desktop
    int clientWidth = 0;
    int clientHeight = 0;
    std::string title;  // UTF-8
};

// The window when every check passes, in this order: a process that is not this one, visible,
// not owned, not a tool window, not cloaked, a client area, a title.
std::optional<Window> CapturableWindow(WindowHandle handle, const WindowFacts& facts, uint32_t ownProcessId);

// By title, comparing bytes with ASCII letters folded to one case.
void SortWindowsByTitle(std::vector<Window>& windows);

}  // namespace platform
