/*
 * Turns a fatal signal into a call of the installed handler and then lets the signal end the
 * process. InstallCrashSignalHandlers prepares the unwinder and the calling thread's alternate
 * stack before it registers OnCrashSignal. The printing functions use stack buffers and plain
 * write calls, so a handler can build its record from them. WriteStackTrace and OnCrashSignal
 * share Walking and WalkJump, through which a fault during the walk returns to the walk.
 */
#include "platform/crash_handler.hpp"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int MaxFrames = 64;

platform::CrashSignalHandler Handler = nullptr;
// Never cleared once set, so a second crash inside the handler goes straight to the default
// action.
volatile sig_atomic_t InHandler = 0;
// Set while the stack is walked: a fault then jumps back to the walk instead of recursing.
volatile sig_atomic_t Walking = 0;
sigjmp_buf WalkJump;
// A crash from a stack overflow has no stack left to run the handler on.
alignas(16) char AlternateStack[1 << 16];
constexpr std::size_t ThreadStackSize = 1 << 16;

void WriteAll(int file, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t count = write(file, text, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        text += count;
        size -= static_cast<std::size_t>(count);
    }
}

// The default action is restored first, or raise would enter OnCrashSignal again.
void RaiseWithDefaultAction(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void OnCrashSignal(int signal, siginfo_t* info, void*)
{
    if (Walking) {
        // Cleared before the jump, so that a later fault counts as a crash of its own.
        Walking = 0;
        siglongjmp(WalkJump, 1);
    }
    if (!InHandler && Handler != nullptr) {
        InHandler = 1;
        Handler(signal, info->si_addr);
    }
    RaiseWithDefaultAction(signal);
}

}  // namespace

namespace platform {

int OpenCrashFile(const char* path)
{
    if (path == nullptr || path[0] == '\0') return -1;
    // Never through a link at the log's name, nor held up by a pipe there.
    return open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
}

void CloseCrashFile(int file)
{
    if (file < 0) return;
    fsync(file);
    close(file);
}

void CrashPrint(int file, const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (result <= 0) return;
    // vsnprintf returns the length the whole text needs: for 3000 only the 2047 characters in the
    // buffer are written, without the closing NUL.
    const std::size_t size = static_cast<std::size_t>(std::min(result, 2047));
    if (file >= 0) WriteAll(file, buffer, size);
    WriteAll(STDERR_FILENO, buffer, size);
}

void WriteStackTrace(int file)
{
    void* frames[MaxFrames];
    // Returns 0 when the jump point is set and 1 when OnCrashSignal jumps back here; the second
    // argument has the signal mask saved and restored too.
    if (sigsetjmp(WalkJump, 1) != 0) {
        CrashPrint(file, "The rest of the stack is unreadable.\n");
        return;
    }
    // Set only once WalkJump is filled, since a fault from here on jumps to it.
    Walking = 1;
    const int count = backtrace(frames, MaxFrames);
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        const char* module = "unknown";
        std::uintptr_t base = 0;
        if (dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr) {
            module = info.dli_fname;
            base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        }
        // Relative to where the module is loaded: frame 0x7f0000001234 with base 0x7f0000000000
        // prints 0x1234. An unknown module has base 0, so its full address prints.
        const auto offset = reinterpret_cast<std::uintptr_t>(frames[i]) - base;
        CrashPrint(file, "  #%02u %s+0x%llX\n", static_cast<unsigned>(i), module,
                   static_cast<unsigned long long>(offset));
    }
    Walking = 0;
}

void InstallCrashSignalHandlers(CrashSignalHandler handler)
{
    Handler = handler;
    // The unwinder is loaded on first use, which allocates: do that now rather than in a crash.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = AlternateStack;
    stack.ss_size = sizeof AlternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    // SA_NODEFER keeps the signal deliverable while its handler runs; without it a fault during
    // the stack walk would end the process instead of reaching the jump.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : CrashSignals) sigaction(signal, &action, nullptr);
}

// An alternate stack belongs to one thread, so the object must be created and destroyed on the
// thread it serves.
ThreadSignalStack::ThreadSignalStack()
{
    void* memory = mmap(nullptr, ThreadStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;  // the thread runs on, only without a crash record for an overflow
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = ThreadStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, ThreadStackSize);
        return;
    }
    // Kept only when the stack is in use, so the destructor does nothing after a failure above.
    memory_ = memory;
}

ThreadSignalStack::~ThreadSignalStack()
{
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    // Switched off before the memory goes, or a later signal could be delivered onto an unmapped
    // stack.
    sigaltstack(&off, nullptr);
    munmap(memory_, ThreadStackSize);
}

}  // namespace platform
