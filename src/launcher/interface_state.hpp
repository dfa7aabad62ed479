#pragma once

// What one window's interface remembers from frame to frame: which of the launcher's modes it
// draws and the views' state. The window's UiWindow owns it and hands it to the drawing, the
// way an ImGui context holds a frame's state; a test makes a fresh one for each case.

#include "launcher/launcher_views.hpp"

#include <string>

namespace launcher {

struct InterfaceState {
    explicit InterfaceState(int mode = 0) : mode(mode) {}

    int mode;  // 0 the launcher window, 1 over the game
    ViewState views;
    // The toast drawn last, by its expiry and text, and when it started.
    double toastExpiry = -1;
    std::string toastText;
    double toastStart = 0;
    double picturesSwept = 0;  // when the launcher window last let go of unused pictures
};

}  // namespace launcher
