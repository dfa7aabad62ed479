#pragma once

class AppInterface;

// Reads the command line, runs a console mode or the launcher, and returns the exit
// code: 0 success, 1 failure, 2 usage error, 128 + signal when a console mode was interrupted.
// The launcher draws its windows with the interface given (none: the windows stay empty).
int RunProgram(int argc, char** argv, AppInterface* windowInterface = nullptr);
