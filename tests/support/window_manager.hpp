#pragma once

// A window manager (jwm with a small configuration of its own) on the current DISPLAY, and a
// wait for changes that the window manager or other clients make on the screen.

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace testing_support {

// Waits until the condition holds, looking again after every event that reports a change on the
// screen (windows mapped, moved, restacked; root properties such as the active window), and at
// least every 100 ms. False when the time in milliseconds ran out first.
inline bool WaitForScreen(Display* watcher, const std::function<bool()>& condition, int milliseconds = 5000)
{
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask | PropertyChangeMask);
    XSync(watcher, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (condition()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{ConnectionNumber(watcher), POLLIN, 0};
        poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 100)));
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
        }
    }
}

class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager() { Stop(); }

    // Starts jwm and waits until it announces itself on the root window.
    bool Start(Display* watcher)
    {
        char path[] = "/tmp/corvanta-jwmrc-XXXXXX";
        const int file = mkstemp(path);
        if (file < 0) return false;
        const std::string config =
            "<?xml version=\"1.0\"?>\n<JWM><Desktops width=\"1\" height=\"1\"/><FocusModel>click</FocusModel></JWM>\n";
        const bool written = write(file, config.data(), config.size()) == static_cast<ssize_t>(config.size());
        close(file);
        config_ = path;
        if (!written) return false;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execlp("jwm", "jwm", "-f", path, static_cast<char*>(nullptr));
            _exit(127);
        }
        const Atom check = XInternAtom(watcher, "_NET_SUPPORTING_WM_CHECK", False);
        return pid_ > 0 && WaitForScreen(watcher, [&] {
                   Atom type = 0;
                   int format = 0;
                   unsigned long count = 0, after = 0;
                   unsigned char* data = nullptr;
                   XGetWindowProperty(watcher, DefaultRootWindow(watcher), check, 0, 1, False, AnyPropertyType, &type,
                                      &format, &count, &after, &data);
                   if (data != nullptr) XFree(data);
                   return count == 1;
               });
    }

    // Holds the window manager still, so that requests queue up for it as on a busy machine.
    void Pause(bool paused)
    {
        if (pid_ > 0) kill(pid_, paused ? SIGSTOP : SIGCONT);
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            kill(pid_, SIGCONT);  // a paused one ends too
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (!config_.empty()) unlink(config_.c_str());
        config_.clear();
    }

private:
    pid_t pid_ = -1;
    std::string config_;
};

}  // namespace testing_support
