#pragma once

// How the parts of the platform layer on X11 share the message window's connection: the
// message window reads every event of it on the main thread and hands each to the part that
// owns it.

#include <X11/Xlib.h>

#include "platform/tray_menu.hpp"

namespace platform::x11 {

// The connection the message window lives on; nullptr outside StartPlatform..ShutdownPlatform.
Display* PlatformDisplay();

// Handles every event that has arrived on that connection, running the callbacks they call.
void DispatchPlatformEvents();

// The answers about windows kept between passes (x11_window_watch.hpp): each event read off that
// connection may end them, and they are all forgotten with the connection's message window.
void NoteWindowEvent(const XEvent& event);
void ForgetWatchedWindows();

// Requests made on the main thread can read events off the connection that then wait unseen
// in Xlib's queue; this wakes the main loop for them.
void WakeForQueuedEvents();

// Global shortcuts: set up with the connection, given every event, taken down at the end.
void StartHotkeys(Display* display);
bool HandleHotkeyEvent(const XEvent& event);
void StopHotkeys();

// The tray icon and its menu; the callbacks serve the message window too.
const TrayCallbacks& StoredTrayCallbacks();
bool HandleTrayEvent(const XEvent& event);
void StopTray();

}  // namespace platform::x11
