#pragma once

// What one window's interface remembers from frame to frame: which of the launcher's modes it
// draws and the views' state. The window's UiWindow owns it and hands it to the drawing, the
// way an ImGui context holds a frame's state; a test makes a fresh one for each case.

#include "launcher/launcher_views.hpp"

namespace launcher {

struct InterfaceState {
    explicit InterfaceState(int mode = 0) : mode(mode) {}

    int mode;  // 0 the launcher window, 1 over the game
    ViewState views;
};

}  // namespace launcher
