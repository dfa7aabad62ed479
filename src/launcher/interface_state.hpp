#pragma once

// What one window's interface remembers from frame to frame: which of the launcher's modes it
// draws, the views' state and the tray's, and what the overlay draws around them. The window's
// UiWindow owns it and hands it to the drawing, the way an ImGui context holds a frame's state;
// a test makes a fresh one for each case.

#include "launcher/debug_view.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/tray/tray_state.hpp"

#include <imgui.h>

#include <cstdint>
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
    // The tray this window draws: in the launcher window the game page's card, over the game the
    // menu.
    tray::State tray;
    debug_view::PanelState debugPanel;
    // The interface mask's picture as the overlay's texture, made again for each new mask.
    ImTextureID maskTexture = 0;
    int32_t maskGeneration = -1;
};

}  // namespace launcher
