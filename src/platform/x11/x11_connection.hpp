#pragma once

// The platform layer's own connection to the X server, for the calls it makes on the main
// thread (window lists, the message window, hotkeys, the overlay's styling). Threads that talk
// to the server on their own (capture) open connections of their own.

typedef struct _XDisplay Display;

namespace platform::x11 {

// Opened on first use; nullptr when there is no X display (DISPLAY unset or unreachable).
Display* MainDisplay();
// Closes it; the next MainDisplay opens a new one.
void CloseMainDisplay();

// A new connection for a thread of its own, to be closed with XCloseDisplay; nullptr when
// there is no X display.
Display* OpenConnection();

}  // namespace platform::x11
