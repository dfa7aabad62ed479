#pragma once

class AppInterface;
struct CommandLine;

// The launcher: takes the single-instance lock (or hands over to the running instance), opens
// the log and GLFW, and runs the App from Init to Shutdown. Returns the exit code.
int RunLauncher(const CommandLine& line, AppInterface* windowInterface);
