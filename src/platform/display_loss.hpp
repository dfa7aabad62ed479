#pragma once

// The X display going away: on Linux that is how a desktop session ends (the server quits or is
// killed), and every connection to it breaks at once. Xlib cannot go on after that and reports
// it, on whatever thread first notices, to one handler that must not return.

#include <functional>

namespace platform {

// Sets how the program ends when the display goes away: the callback runs once, on the thread
// that set it (the main thread), and must not touch the display; the process then ends with the
// exit code it returns, without static destructors, since other threads are still stuck inside
// Xlib. An empty callback leaves it to Xlib's own handler, which ends the process.
void SetDisplayLostCallback(std::function<int()> callback);

}  // namespace platform
