#pragma once

// A window manager as Debian ships it (jwm, openbox, fluxbox, icewm, or xfwm4, mutter or KWin
// with its compositor) on the current DISPLAY, with a home folder of its own so that no user's configuration reaches it, and a wait
// for changes that the window manager or other clients make on the screen.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_support {

// Waits until the condition holds, looking again after every event that reports a change on the
// screen (windows mapped, moved, restacked; root properties such as the active window), and at
// least every 100 ms. False when the time in milliseconds ran out first.
inline bool WaitForScreen(Display* watcher, const std::function<bool()>& condition, int milliseconds = 30000)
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

// How each window manager starts: its command line ("{home}" stands for its home folder) and the
// files written there first (those in "bin", which comes first in its PATH, as programs), and
// whether it composites the screen; each one focuses on a click.
struct WindowManagerKind {
    const char* name;
    std::vector<const char*> command;
    std::vector<std::pair<const char*, const char*>> files;  // path in the home folder, text
    bool composites = false;
};

inline const std::vector<WindowManagerKind>& WindowManagerKinds()
{
    static const std::vector<WindowManagerKind> kinds = {
        {"jwm",
         {"jwm", "-f", "{home}/jwmrc"},
         {{"jwmrc",
           "<?xml version=\"1.0\"?>\n<JWM><Desktops width=\"1\" "
           "height=\"1\"/><FocusModel>click</FocusModel></JWM>\n"}}},
        {"openbox", {"openbox", "--sm-disable"}, {}},
        // Fluxbox sets the background through fbsetbg, which otherwise puts up a window over the
        // screen saying that it found no program for it.
        {"fluxbox",
         {"fluxbox"},
         {{".fluxbox/init", "session.screen0.focusModel: ClickFocus\n"}, {"bin/fbsetbg", "#!/bin/sh\n"}}},
        // IceWM keeps windows on the screen unless told otherwise; the tests move the launcher,
        // which is nearly as big as the screen, partly off it.
        {"icewm", {"icewm"}, {{".icewm/preferences", "LimitPosition=0\n"}}},
        // Xfwm4 reads its settings over a D-Bus session, and composites as on Xfce's desktop.
        {"xfwm4",
         {"env", "NO_AT_BRIDGE=1", "dbus-run-session", "xfwm4", "--sm-client-disable", "--compositor=on"},
         {},
         true},
        // GNOME's manager and KDE's, each compositing with a D-Bus session of its own. Mutter reads
        // its settings from a file, where it is told not to maximise the launcher, which is nearly
        // as big as the screen, when it opens.
        {"mutter",
         {"env", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=keyfile", "dbus-run-session", "mutter", "--x11", "--sm-disable"},
         {{".config/glib-2.0/settings/keyfile", "[org/gnome/mutter]\nauto-maximize=false\n"}},
         true},
        {"kwin",
         {"env", "QT_QPA_PLATFORM=xcb", "KDE_SESSION_VERSION=5", "NO_AT_BRIDGE=1", "dbus-run-session", "kwin_x11"},
         {},
         true},
    };
    return kinds;
}

// The names of the table's window managers, for tests that run under each.
inline std::vector<std::string> WindowManagerNames()
{
    std::vector<std::string> names;
    for (const WindowManagerKind& kind : WindowManagerKinds()) names.push_back(kind.name);
    return names;
}

inline bool HasProperty(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    return count > 0;
}

// How long a manager may take to start: the time runs out only for one that never does, and a
// manager with a D-Bus session of its own starts slowly on a busy machine.
#ifndef CORVANTA_TEST_WAIT_SCALE
#define CORVANTA_TEST_WAIT_SCALE 1
#endif
inline constexpr int kManagerStartMilliseconds = 30000 * CORVANTA_TEST_WAIT_SCALE;

class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager() { Stop(); }

    // Starts the named window manager and waits until it manages windows (and composites them,
    // for a compositing one).
    bool Start(Display* watcher, const std::string& name = "jwm")
    {
        Stop();
        const WindowManagerKind* kind = nullptr;
        for (const WindowManagerKind& candidate : WindowManagerKinds())
            if (name == candidate.name) kind = &candidate;
        char home[] = "/tmp/corvanta-wm-XXXXXX";
        if (kind == nullptr || mkdtemp(home) == nullptr) return false;
        home_ = home;
        name_ = name;
        for (const auto& [path, text] : kind->files) {
            std::filesystem::create_directories(std::filesystem::path(home_ + "/" + path).parent_path());
            if (!(std::ofstream(home_ + "/" + path) << text)) return false;
            if (std::string(path).rfind("bin/", 0) == 0) chmod((home_ + "/" + path).c_str(), 0700);
        }
        std::vector<std::string> arguments;
        for (std::string argument : kind->command) {
            if (argument.rfind("{home}", 0) == 0) argument.replace(0, 6, home_);
            arguments.push_back(argument);
        }
        const char* path = getenv("PATH");
        std::vector<std::string> environment = {"HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/.config",
                                                "PATH=" + home_ + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin")};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("PATH=", 0) != 0)
                environment.push_back(text);
        }
        // A manager that ended before leaves its announcement behind.
        const Atom check = XInternAtom(watcher, "_NET_SUPPORTING_WM_CHECK", False);
        XDeleteProperty(watcher, DefaultRootWindow(watcher), check);
        XSync(watcher, False);
        std::vector<char*> argv, envp;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        for (std::string& variable : environment) envp.push_back(variable.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // A group of its own, which ends with it: a manager may run inside a helper that
            // starts other programs, such as its own D-Bus session.
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);
        if (pid_ <= 0 ||
            !WaitForScreen(
                watcher, [&] { return HasProperty(watcher, DefaultRootWindow(watcher), check); },
                kManagerStartMilliseconds))
            return false;
        // Openbox announces itself before it takes windows, and drops those mapped in between: the
        // manager is ready once it took a window, which is mapped again until it does.
        const Window probe = XCreateSimpleWindow(watcher, DefaultRootWindow(watcher), 0, 0, 1, 1, 0, 0, 0);
        const Atom state = XInternAtom(watcher, "WM_STATE", False);
        const bool ready = WaitForScreen(
            watcher,
            [&] {
                if (HasProperty(watcher, probe, state)) return true;
                XMapWindow(watcher, probe);
                return false;
            },
            kManagerStartMilliseconds);
        XDestroyWindow(watcher, probe);
        XSync(watcher, False);
        const std::string compositor = "_NET_WM_CM_S" + std::to_string(DefaultScreen(watcher));
        const Atom selection = XInternAtom(watcher, compositor.c_str(), False);
        return ready && (!kind->composites ||
                         WaitForScreen(
                             watcher, [&] { return XGetSelectionOwner(watcher, selection) != None; },
                             kManagerStartMilliseconds));
    }

    // Ends it at once, as a crash does: its properties on the root stay, naming windows that are
    // gone.
    void Kill()
    {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(-pid_, SIGTERM);
            // Fluxbox now and then locks up in its handler of the signal.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (waitpid(pid_, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > end) {
                    kill(-pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                    break;
                }
                usleep(10000);
            }
            pid_ = -1;
        }
        if (!home_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(home_, ignored);
        }
        home_.clear();
        name_.clear();
    }

    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string home_;
    std::string name_;
};

}  // namespace testing_support
