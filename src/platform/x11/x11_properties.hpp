#pragma once

// Reading and changing the properties through which X clients and the window manager describe
// windows (ICCCM and EWMH). Callers guard calls on foreign windows with an XErrorTrap.

#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace platform::x11 {

using XWindow = unsigned long;
using XAtom = unsigned long;

XAtom AtomOf(Display* display, const char* name);

// The 32-bit items of a property of the type; empty when it is missing or of another type.
std::vector<unsigned long> CardinalsOf(Display* display, XWindow window, const char* property,
                                       const char* type = "CARDINAL");
// The window's title: _NET_WM_NAME, else WM_NAME converted to UTF-8.
std::string TitleOf(Display* display, XWindow window);
// The class part of WM_CLASS.
std::string ClassOf(Display* display, XWindow window);
// The process that owns the window: the local client that made it, as the X server knows it,
// or, where the server cannot say (a remote client), the window's _NET_WM_PID.
std::optional<uint32_t> ProcessIdOf(Display* display, XWindow window);

// A window manager that follows EWMH runs (its check window points at itself).
bool HasWindowManager(Display* display);
// That manager's check window, which names it and is new for each manager started; 0 for none.
XWindow ManagerWindow(Display* display);

// Top-level client windows: the window manager's client list, or, without one, the root's
// children (and below frames of a manager without the list, the window that has WM_STATE).
std::vector<XWindow> ClientWindows(Display* display);
// The root's child that holds the window (its frame, or itself); 0 when it is no window.
XWindow FrameOf(Display* display, XWindow window);
// The root's children that are mapped, bottom to top.
std::vector<XWindow> MappedStack(Display* display);
// Of the root's children (frames) from the lower to the upper of the two, the shown ones, bottom
// to top; only the shown ones of the two when either is no child of the root. The X server's own
// order: a window manager's _NET_CLIENT_LIST_STACKING may lag behind it (jwm's does not follow a
// window raised by a click on its title bar).
std::vector<XWindow> ShownStackAround(Display* display, XWindow first, XWindow second);
// Of the root's children from the window up to the top, the shown ones, bottom to top; empty when
// it is no child of the root.
std::vector<XWindow> ShownStackFrom(Display* display, XWindow window);

bool HasWmState(Display* display, XWindow window, const char* state);
// Sends an EWMH message about the window to the root, where the window manager takes it.
void SendRootMessage(Display* display, XWindow window, const char* type, long a, long b = 0, long c = 0, long d = 0);

}  // namespace platform::x11
