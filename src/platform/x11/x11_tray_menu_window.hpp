#pragma once

// The tray menu as a small popup window of our own: it opens at the pointer, takes the pointer
// and keyboard while it is open, and closes on a choice, a click elsewhere or Escape.

#include <X11/Xlib.h>

#include <cstddef>
#include <vector>

#include "platform/tray_menu.hpp"

namespace platform::x11 {

inline constexpr int TrayMenuItemHeight = 22;
inline constexpr int TrayMenuSeparatorHeight = 7;
inline constexpr int TrayMenuPadding = 3;

// The top of a row in the menu window, for its own hit tests and for tests that click a row.
int TrayMenuRowTop(const std::vector<TrayMenuItem>& items, size_t row);

// Opens the menu with its anchor at the root position (x, y), replacing one that is open.
void OpenTrayMenu(Display* display, int x, int y, const TrayCallbacks& callbacks);
// True for the menu window's own events.
bool HandleTrayMenuEvent(const XEvent& event);
// Closes it without a choice.
void CloseTrayMenu();

}  // namespace platform::x11
