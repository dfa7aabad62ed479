#pragma once

namespace platform {

// Everything here runs inside a crash: it takes no lock and allocates nothing.

// A file opened for appending by its path, or -1 when the path is empty or cannot be opened.
int OpenCrashFile(const char* path);
// Commits the file to disk and closes it; -1 is ignored.
void CloseCrashFile(int file);
// Formats into a stack buffer of 2048 bytes and writes the text to the file (unless -1) and to
// standard error.
void CrashPrint(int file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Up to 64 lines "  #NN module+0xOFFSET" for the calling thread's stack.
void WriteStackTrace(int file);

// Called on a crash signal with the signal number and the faulting address; the signal's default
// action (ending the process) follows when it returns.
using CrashSignalHandler = void (*)(int signal, const void* address);
void InstallCrashSignalHandlers(CrashSignalHandler handler);

// Gives the calling thread an alternate signal stack while it lives, so that a stack overflow
// on that thread still reaches the crash handler. Every thread the program starts makes one
// first thing.
class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* memory_ = nullptr;
};

}  // namespace platform
