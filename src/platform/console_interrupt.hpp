#pragma once

namespace platform {

// Called, from a signal handler, for every request of the console to stop the program: Ctrl+C,
// a termination request or a closed terminal. It may only touch lock-free atomics.
using ConsoleInterruptHandler = void (*)();

// Routes those requests to the handler instead of ending the process at once.
void InstallConsoleInterruptHandler(ConsoleInterruptHandler handler);

}  // namespace platform
