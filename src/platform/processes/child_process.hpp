#pragma once

// Other programs started with an argument vector, never through a shell, so that no path or
// address the user gives can turn into a command.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/files/held_folder.hpp"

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
// The file that the shell runs for a command name without "/": the first regular file of that
// name that may be run, in the search path's folders in order. Empty when there is none, or when
// a relative folder comes before it, where the shell's working folder would decide.
std::string FindProgram(const std::string& name, const std::string& searchPath);
// This program's PATH, which programs started from the same desktop get too; without one, the
// system's default that the C library searches then.
std::string ProgramSearchPath();

// Starts the program file of that name in the held folder (arguments[0] is only what it is
// called), in the folder, in a session of its own so that it outlives its starter's terminal,
// with standard input, output and error on /dev/null and no other descriptor handed on; reaped
// in the background. False when it did not start.
bool StartDetachedProgram(const HeldFolder& folder, const std::string& name, const std::vector<std::string>& arguments);

// A program whose standard output and error go into one pipe that the caller reads, such as a
// console mode of Corvanta. Standard input is /dev/null and no other descriptor is handed on.
// Destroying it stops a program that still runs.
class PipedChild {
public:
    PipedChild() = default;
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    // Starts the program file of that name in the held folder (arguments[0] is only what it is
    // called), in the folder; false with errno's code in error when it could not.
    bool Start(const HeldFolder& folder, const std::string& name, const std::vector<std::string>& arguments,
               int& error);
    // Waits up to the time for output or the program's end, then appends what the pipe holds
    // without blocking. True while the program runs.
    bool Read(int milliseconds, std::string& output);
    // Asks it to end (SIGTERM), waits up to the time, then kills it; it has ended afterwards.
    void Stop(int milliseconds);
    // Once it has ended: its exit code, or 128 + the signal that ended it.
    int ExitCode() const { return exitCode_; }

private:
    bool Reap(int flags);
    void Drain(std::string& output);

    pid_t process_ = -1;
    int pipe_ = -1;
    int exitCode_ = -1;
};

}  // namespace platform
