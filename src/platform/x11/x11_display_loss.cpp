#include "platform/display_loss.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// How long a thread that lost the display waits for the main thread to notice it too (every
// wait of the main loop watches the display, so it does within moments unless it is blocked).
constexpr auto MainThreadGrace = std::chrono::seconds(3);
// Whatever hangs in the ending, the process is gone after this.
constexpr auto EndingDeadline = std::chrono::seconds(10);

std::mutex endingLock;
std::function<int()> endCallback;
std::thread::id mainThread;
XIOErrorHandler xlibHandler = nullptr;
std::atomic<bool> endingTaken{false};
thread_local bool endingHere = false;

[[noreturn]] void Park()
{
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

[[noreturn]] void EndProgram(const std::function<int()>& end)
{
    std::thread([] {
        std::this_thread::sleep_for(EndingDeadline);
        _exit(1);
    }).detach();
    _exit(end());
}

// Xlib calls this with the broken connection locked, and ends the process if it returns. So the
// one thread that does the ending (the main thread, or any other when the main thread never
// comes, being blocked) saves and stops what needs no display and calls _exit; every other
// thread that lost its connection parks here until then. No static destructor runs: one could
// otherwise join a parked thread, or the very thread that runs it.
int OnDisplayLost(Display* display)
{
    std::function<int()> end;
    bool onMainThread = false;
    {
        std::lock_guard lock(endingLock);
        end = endCallback;
        onMainThread = std::this_thread::get_id() == mainThread;
    }
    if (!end) {
        if (xlibHandler != nullptr) xlibHandler(display);
        _exit(1);
    }
    // The ending itself touched the display; what it saved first stays saved.
    if (endingHere) _exit(1);
    if (!onMainThread) {
        const auto until = std::chrono::steady_clock::now() + MainThreadGrace;
        while (!endingTaken && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!endingTaken.exchange(true)) {
        endingHere = true;
        EndProgram(end);
    }
    Park();
}

}  // namespace

void SetDisplayLostCallback(std::function<int()> callback)
{
    std::lock_guard lock(endingLock);
    static std::once_flag installed;
    std::call_once(installed, [] {
        xlibHandler = XSetIOErrorHandler(OnDisplayLost);
        // A write to a display that has gone would end the process by SIGPIPE before Xlib could
        // report it here; the programs the program starts get the signal back (child_process.hpp).
        std::signal(SIGPIPE, SIG_IGN);
    });
    endCallback = std::move(callback);
    mainThread = std::this_thread::get_id();
}

}  // namespace platform
