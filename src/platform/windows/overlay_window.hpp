#pragma once

// The overlay window that shows the processed picture over the game: above the game, off the
// taskbar and pager, never taking the focus on its own, and letting the mouse through to the
// game while the menu is closed.

#include "platform/windows/window.hpp"

struct GLFWwindow;

namespace platform {

// The overlay as a hidden GLFW window for Vulkan without a frame, styled by MakeOverlayWindow and
// letting the mouse through; null when GLFW could not make it.
GLFWwindow* CreateOverlayWindow();
// Styles the GLFW window once, after it is created and before it is first shown.
void MakeOverlayWindow(GLFWwindow* overlay);
// Maps or unmaps it without activating it.
void ShowOverlay(GLFWwindow* overlay, bool show);
// Keeps the overlay directly above the game, whichever window has the focus: the windows stacked
// above the game (kept on top, another program's dialog, the launcher) stay over the effects, and
// the game raised over the overlay gets it back on top of it.
void PlaceOverlayAbove(GLFWwindow* overlay, WindowHandle game);
// With an empty input region the pointer acts on the window below; off gives the window its
// whole area back (GLFW 3.3 has no mouse pass-through of its own).
void SetMousePassThrough(GLFWwindow* window, bool passThrough);

}  // namespace platform
