#pragma once

// Other programs started with an argument vector, never through a shell, so that no path or
// address the user gives can turn into a command.

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Starts the program (looked up on PATH by arguments[0]) with standard input from /dev/null and,
// when output is not -1, standard output into that descriptor. The process id, or -1.
pid_t StartProgram(const std::vector<std::string>& arguments, int output = -1);
// Runs it to its end and returns its exit code; -1 when it did not start or a signal ended it.
// Its standard output is collected when output is given.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);
// Waits for it on a thread of its own, so that it leaves no zombie behind.
void ReapInBackground(pid_t process);
// A program of that name is on PATH.
bool IsProgramInstalled(const std::string& name);

}  // namespace platform
