// The processes of a launch tree: a program that opens windows when the test says so, and the
// moves that plain tools do not make.
//
//   corvanta_test_tree_process --role NAME [--windows N] [--read FILE] [--detach] [-- COMMAND...]
//       Reads FILE first when given (as a pager or an editor does), detaches when asked (fork,
//       setsid, fork, the middle one ends) and then talks with the test over the Unix socket named
//       by CORVANTA_TREE_SOCKET: it says "hello NAME"; "open" maps N windows (one unless given)
//       titled NAME and NAME-2 and answers "shown 0x<id>..." once each was painted; "start" starts
//       COMMAND as its child and answers "started". It ends when the test closes the socket.
//   corvanta_test_tree_process double-fork COMMAND...
//       Fork, setsid, fork: COMMAND runs in the grandchild, the middle one ends, and so does this
//       one once the middle one did.
//   corvanta_test_tree_process reaper COMMAND...
//       A child subreaper: COMMAND runs in a grandchild whose parent ends, so it is handed to
//       this process, which waits for every process it got.
//   corvanta_test_tree_process busy
//       Spins until it is stopped.
//   corvanta_test_tree_process starts RATE
//       Starts /bin/true RATE times a second until it is stopped.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Run(char** command)
{
    execvp(command[0], command);
    std::fprintf(stderr, "tree_process: cannot run %s: %s\n", command[0], std::strerror(errno));
    _exit(127);
}

void WaitForChildren()
{
    while (wait(nullptr) > 0 || errno == EINTR) {
    }
}

int DoubleFork(char** command)
{
    const pid_t middle = fork();
    if (middle == 0) {
        setsid();
        if (fork() == 0) Run(command);
        _exit(0);
    }
    waitpid(middle, nullptr, 0);
    return 0;
}

int Reaper(char** command)
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t middle = fork();
    if (middle == 0) {
        if (fork() == 0) Run(command);
        _exit(0);
    }
    WaitForChildren();
    return 0;
}

int Busy()
{
    volatile unsigned long spin = 0;
    for (;;) spin = spin + 1;
}

int Starts(int rate)
{
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long step = 1000000000L / (rate > 0 ? rate : 1);
    for (;;) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/true", "true", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child > 0) waitpid(child, nullptr, 0);
        next.tv_nsec += step;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

bool Say(int socket, const std::string& line)
{
    const std::string text = line + "\n";
    return send(socket, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Maps the windows and waits until each was exposed and painted; the answer names them.
std::string OpenWindows(Display* display, const std::string& role, int count)
{
    std::vector<Window> windows;
    const long pid = getpid();  // inside a process-id namespace, its id there, as toolkits do
    for (int i = 0; i < count; ++i) {
        const std::string title = i == 0 ? role : role + "-" + std::to_string(i + 1);
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 20 * i, 20 * i, 320, 200, 0, 0, 0x3060a0);
        XSelectInput(display, window, ExposureMask);
        XStoreName(display, window, title.c_str());
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XClassHint hint{const_cast<char*>("tree"), const_cast<char*>("tree")};
        XSetClassHint(display, window, &hint);
        windows.push_back(window);
    }
    for (const Window window : windows) XMapWindow(display, window);
    XFlush(display);
    std::vector<bool> painted(windows.size(), false);
    GC gc = XCreateGC(display, DefaultRootWindow(display), 0, nullptr);
    for (size_t left = windows.size(); left > 0;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != Expose || event.xexpose.count != 0) continue;
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i] == event.xexpose.window) {
                XSetForeground(display, gc, 0x3060a0 + 0x202020 * i);
                XFillRectangle(display, windows[i], gc, 0, 0, 320, 200);
                if (!painted[i]) --left;
                painted[i] = true;
            }
    }
    XFreeGC(display, gc);
    XSync(display, False);
    std::string answer = "shown";
    for (const Window window : windows) {
        char id[32];
        std::snprintf(id, sizeof id, " 0x%lx", window);
        answer += id;
    }
    return answer;
}

int Opener(int argc, char** argv)
{
    std::string role = "window", readFile;
    int count = 1;
    bool detach = false;
    char** command = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--") {
            command = argv + i + 1;
            break;
        }
        if (name == "--detach") detach = true;
        if (i + 1 >= argc) break;
        if (name == "--role") role = argv[++i];
        else if (name == "--windows") count = std::atoi(argv[++i]);
        else if (name == "--read") readFile = argv[++i];
    }
    if (!readFile.empty()) {
        const int file = open(readFile.c_str(), O_RDONLY | O_CLOEXEC);
        char chunk[4096];
        while (file >= 0 && read(file, chunk, sizeof chunk) > 0) {
        }
        if (file >= 0) close(file);
    }
    if (detach) {
        if (fork() != 0) _exit(0);
        setsid();
        if (fork() != 0) _exit(0);
    }
    const char* path = std::getenv("CORVANTA_TREE_SOCKET");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) return 2;
    std::strcpy(address.sun_path, path);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 3;
    Display* display = nullptr;
    signal(SIGCHLD, SIG_IGN);  // what it starts is no child it waits for
    if (!Say(socket, "hello " + role)) return 4;
    std::string input;
    for (;;) {
        pollfd sources[2] = {{socket, POLLIN, 0}, {display != nullptr ? ConnectionNumber(display) : -1, POLLIN, 0}};
        if (poll(sources, 2, -1) < 0 && errno != EINTR) return 5;
        while (display != nullptr && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if ((sources[0].revents & (POLLIN | POLLHUP)) == 0) continue;
        char chunk[256];
        const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
        if (got <= 0) break;  // the test is done with it
        input.append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
            const std::string line = input.substr(0, end);
            if (line == "open") {
                if (display == nullptr) display = XOpenDisplay(nullptr);
                if (display == nullptr) return 6;
                Say(socket, OpenWindows(display, role, count));
            } else if (line == "start" && command != nullptr && command[0] != nullptr) {
                const pid_t child = fork();
                if (child == 0) {
                    close(socket);
                    signal(SIGCHLD, SIG_DFL);
                    Run(command);
                }
                Say(socket, child > 0 ? "started" : "failed");
            }
        }
    }
    if (display != nullptr) XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "double-fork" && argc > 2) return DoubleFork(argv + 2);
    if (mode == "reaper" && argc > 2) return Reaper(argv + 2);
    if (mode == "busy") return Busy();
    if (mode == "starts" && argc > 2) return Starts(std::atoi(argv[2]));
    return Opener(argc, argv);
}
