#pragma once

// Reads the command line, runs a console mode or the launcher, and returns the exit
// code: 0 success, 1 failure, 2 usage error, 128 + signal when a console mode was interrupted.
int RunProgram(int argc, char** argv);
