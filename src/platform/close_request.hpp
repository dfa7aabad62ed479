#pragma once

// Asking another program to close: the window-manager close request (WM_DELETE_WINDOW) to its
// top-level windows of a class, as the setup program asks a running Corvanta to quit. Each call
// opens a connection of its own, so any thread may call.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/window.hpp"

namespace platform {

struct ClassWindow {
    WindowHandle handle = 0;
    uint32_t processId = 0;  // from _NET_WM_PID; 0 when the window names none
};

// The children of the root window whose WM_CLASS class is the name, mapped or not (a hidden
// message window is never mapped); empty without an X display.
std::vector<ClassWindow> TopLevelWindowsOfClass(const std::string& className);
// Sends the close request; false when the window is gone or there is no X display.
bool SendCloseRequest(WindowHandle window);

}  // namespace platform
