#pragma once

struct GLFWwindow;

// 0 until the console asks the program to stop (Ctrl+C, SIGTERM, a closed terminal), then 2.
int ReceivedSignal();
// Routes those requests to ReceivedSignal instead of ending the process at once; in the
// launcher they also close the registered window and wake the main loop.
void InstallConsoleSignalHandler();
// The launcher window that a request closes, or nullptr. A request that came before the window
// was registered closes it at once.
void RegisterConsoleCloseWindow(GLFWwindow* window);
