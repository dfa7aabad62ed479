#pragma once

// What the main loop asks about windows every pass (the game's window: still there, shown or
// minimised, where; the active window and its process), kept between passes until an event on
// the platform's connection tells that it may have changed. The windows asked about are watched
// for their structure and property changes, and the root for its properties (the active window,
// the current desktop), so that nothing is read again while nothing happens: a minimised game
// costs no requests until it comes back.
//
// Answers are kept only while the message window reads the connection's events (between
// StartPlatform and ShutdownPlatform) and no event waits unread in Xlib's queue. Main thread only.

#include <cstdint>
#include <optional>

#include "platform/windows/window_filter.hpp"

typedef struct _XDisplay Display;

namespace platform::x11 {

// The message window notes each event it reads (NoteWindowEvent) and forgets every kept answer
// when it goes (ForgetWatchedWindows), both in x11_platform_events.hpp.

// Which kept answer: the game's window (the one placed over) or the active window.
enum class WatchSlot { Game, Active };

// Starts watching the root's properties, and the window in the slot with the root, before the
// questions whose answers are kept, so that a change after an answer is reported; false when
// answers cannot be kept on this connection (or the window is gone).
bool WatchRoot(Display* display);
bool Watch(Display* display, WatchSlot slot, unsigned long window);
// The manager's check window, whose end (a manager that crashed leaves its root properties
// behind) changes what the active window is.
bool WatchManager(Display* display, unsigned long checkWindow);

// A kept answer, while no event came since it was kept.
const WindowFacts* KeptFacts(Display* display, unsigned long window);
void KeepFacts(Display* display, unsigned long window, const WindowFacts& facts);
std::optional<unsigned long> KeptActiveWindow(Display* display);
void KeepActiveWindow(Display* display, unsigned long window);
// Whether the game's window was found hidden (unmapped, minimised, on another desktop).
bool KeptHidden(Display* display, unsigned long window);
void KeepHidden(Display* display, unsigned long window);

}  // namespace platform::x11
