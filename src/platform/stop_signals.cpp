#include "platform/stop_signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/crash_handler.hpp"

namespace platform {

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::mutex handlersLock;
StopSignalHandler consoleHandler;
StopSignalHandler sessionHandler;

// The handler only hands the signal number to the signal thread through this pipe. Blocking
// the signals for sigwait instead would also block them in every program the process starts,
// and in threads started before this one they would still end the process.
int signalPipe[2] = {-1, -1};

void ForwardSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

void Dispatch(int signal)
{
    StopSignalHandler handler;
    {
        std::lock_guard lock(handlersLock);
        const bool sessionSignal = signal == SIGTERM || signal == SIGHUP;
        handler = sessionSignal && sessionHandler ? sessionHandler : consoleHandler;
    }
    if (!handler) EndProcessBySignal(signal);
    handler(signal);
}

void RunSignalThread()
{
    ThreadSignalStack stack;
    for (;;) {
        unsigned char number = 0;
        const ssize_t count = read(signalPipe[0], &number, 1);
        if (count == 1) {
            Dispatch(number);
        } else if (count < 0 && errno != EINTR) {
            return;
        }
    }
}

// A forked child has no signal thread to read the pipe, so there the signals act as by default.
void RestoreDefaultsInChild()
{
    for (int signal : StopSignals) std::signal(signal, SIG_DFL);
}

// Started once, with the first handler, and left running for the life of the process.
void StartSignalThread()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (pipe2(signalPipe, O_CLOEXEC) != 0) std::abort();
        fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);  // a flood of signals must never block the handler
        std::thread(RunSignalThread).detach();
        pthread_atfork(nullptr, nullptr, RestoreDefaultsInChild);
        struct sigaction action {};
        action.sa_handler = ForwardSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int signal : StopSignals) sigaction(signal, &action, nullptr);
    });
}

// A program inherits its signal mask: started with the stop signals blocked (by a parent that
// blocked them in the thread that started it), it would never see a request to stop, which would
// stay pending for the life of the process. The thread that takes the requests lets them in.
void AcceptStopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : StopSignals) sigaddset(&stops, signal);
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

}  // namespace

void SetConsoleStopHandler(StopSignalHandler handler)
{
    if (handler) {
        StartSignalThread();
        AcceptStopSignals();
    }
    std::lock_guard lock(handlersLock);
    consoleHandler = std::move(handler);
}

void SetSessionStopHandler(StopSignalHandler handler)
{
    if (handler) {
        StartSignalThread();
        AcceptStopSignals();
    }
    std::lock_guard lock(handlersLock);
    sessionHandler = std::move(handler);
}

void EndProcessBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace platform
