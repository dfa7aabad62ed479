#pragma once

#include <functional>

namespace platform {

// Requests from outside to stop the program: SIGINT (Ctrl+C in the console), SIGTERM (a
// termination request, the end of the desktop session) and SIGHUP (a closed terminal or
// session). Their handlers run on the program's signal thread, never inside a signal handler,
// so they may take locks; each request reaches one handler:
// - SIGTERM and SIGHUP go to the session handler while one is set;
// - everything else goes to the console handler while one is set;
// - a request that no handler takes ends the process as the signal would by default.
using StopSignalHandler = std::function<void(int signal)>;

// An empty handler gives the signals back.
void SetConsoleStopHandler(StopSignalHandler handler);
void SetSessionStopHandler(StopSignalHandler handler);

// Ends the process by the signal's default action, as if no handler had ever been set.
[[noreturn]] void EndProcessBySignal(int signal);

}  // namespace platform
