#pragma once

// 0 until the console asks the program to stop (Ctrl+C, SIGTERM, a closed terminal), then 2.
int ReceivedSignal();
// Routes those requests to ReceivedSignal instead of ending the process at once.
void InstallConsoleSignalHandler();
