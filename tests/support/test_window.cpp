// A stand-in for a game: one X11 window that paints a known picture and reports what it gets.
//
//   corvanta_test_window [--title TEXT] [--size WxH] [--class NAME] [--claim-pid N]
//
// --claim-pid sets the window's _NET_WM_PID to N in place of its process id, as a program in a
// process-id namespace or one that lies does.
// Standard output, one line each: "ready 0x<window id>" once the window is mapped and painted,
// "size W H" after a resize, "button N X Y" for a mouse press, "key NAME" for a key press,
// "painted T" once the server has drawn a picture (T: the monotonic clock in microseconds).
// Standard input takes commands, one a line: "fill RRGGBB" paints one colour, "pattern" paints
// the grid again, "resize W H", "raise", "hide" (withdraws it, as a program hiding its window
// does), "title TEXT", "quit", and "close CLASS", which sends the window-manager close request
// to every top-level window of that class and prints "closed N" with their number.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "support/test_pattern.hpp"

namespace {

struct Options {
    std::string title = "Corvanta Test Game";
    std::string className = "corvanta-test-game";
    int width = 640;
    int height = 360;
    long claimedPid = 0;  // 0: its own
};

struct State {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int width = 0;
    int height = 0;
    long fill = -1;  // -1: the grid
    bool ready = false;
};

Options ReadOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--title") options.title = argv[i + 1];
        if (name == "--class") options.className = argv[i + 1];
        if (name == "--size") std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height);
        if (name == "--claim-pid") options.claimedPid = std::strtol(argv[i + 1], nullptr, 10);
    }
    return options;
}

void Paint(State& state)
{
    if (state.fill >= 0) {
        XSetForeground(state.display, state.gc, static_cast<unsigned long>(state.fill));
        XFillRectangle(state.display, state.window, state.gc, 0, 0, state.width, state.height);
    } else {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const int x0 = (column * state.width + 3) / 4, x1 = ((column + 1) * state.width + 3) / 4;
                const int y0 = (row * state.height + 3) / 4, y1 = ((row + 1) * state.height + 3) / 4;
                XSetForeground(state.display, state.gc, testing_support::kTestPatternColors[row * 4 + column]);
                XFillRectangle(state.display, state.window, state.gc, x0, y0, x1 - x0, y1 - y0);
            }
    }
    XSync(state.display, False);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
}

void SetTitle(State& state, const std::string& title)
{
    XStoreName(state.display, state.window, title.c_str());
    XChangeProperty(state.display, state.window, XInternAtom(state.display, "_NET_WM_NAME", False),
                    XInternAtom(state.display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

int SendCloseRequests(Display* display, const std::string& className)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    int sent = 0;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint) == 0) continue;
        if (className == hint.res_class) {
            XEvent request{};
            request.xclient.type = ClientMessage;
            request.xclient.window = children[i];
            request.xclient.message_type = protocols;
            request.xclient.format = 32;
            request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            request.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, children[i], False, NoEventMask, &request);
            ++sent;
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XFree(children);
    return sent;
}

bool RunCommand(State& state, const std::string& line)
{
    if (line == "quit") return false;
    if (line == "pattern") {
        state.fill = -1;
        Paint(state);
    } else if (line.rfind("fill ", 0) == 0) {
        state.fill = std::strtol(line.c_str() + 5, nullptr, 16);
        Paint(state);
    } else if (line.rfind("resize ", 0) == 0) {
        int width = 0, height = 0;
        if (std::sscanf(line.c_str() + 7, "%d %d", &width, &height) == 2)
            XResizeWindow(state.display, state.window, width, height);
    } else if (line == "raise") {
        XRaiseWindow(state.display, state.window);
    } else if (line == "hide") {
        XWithdrawWindow(state.display, state.window, DefaultScreen(state.display));
    } else if (line.rfind("title ", 0) == 0) {
        SetTitle(state, line.substr(6));
    } else if (line.rfind("close ", 0) == 0) {
        const int sent = SendCloseRequests(state.display, line.substr(6));
        XSync(state.display, False);
        std::printf("closed %d\n", sent);
    }
    XFlush(state.display);
    return true;
}

void HandleEvent(State& state, XEvent& event, Atom closeAtom, bool& running)
{
    switch (event.type) {
        case Expose:
            if (event.xexpose.count != 0) break;
            Paint(state);
            if (!state.ready) {
                state.ready = true;
                std::printf("ready 0x%lx\n", state.window);
            }
            break;
        case ConfigureNotify:
            if (event.xconfigure.width == state.width && event.xconfigure.height == state.height) break;
            state.width = event.xconfigure.width;
            state.height = event.xconfigure.height;
            Paint(state);
            std::printf("size %d %d\n", state.width, state.height);
            break;
        case ButtonPress:
            std::printf("button %u %d %d\n", event.xbutton.button, event.xbutton.x, event.xbutton.y);
            break;
        case KeyPress:
            std::printf("key %s\n", XKeysymToString(XLookupKeysym(&event.xkey, 0)));
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == closeAtom) running = false;
            break;
        default:
            break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ReadOptions(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    State state;
    state.display = XOpenDisplay(nullptr);
    if (state.display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(state.display);
    state.width = options.width;
    state.height = options.height;
    state.window = XCreateSimpleWindow(state.display, RootWindow(state.display, screen), 0, 0, options.width,
                                       options.height, 0, 0, 0);
    XSelectInput(state.display, state.window,
                 ExposureMask | StructureNotifyMask | ButtonPressMask | KeyPressMask);
    SetTitle(state, options.title);
    XClassHint hint{const_cast<char*>(options.className.c_str()), const_cast<char*>(options.className.c_str())};
    XSetClassHint(state.display, state.window, &hint);
    const long pid = options.claimedPid != 0 ? options.claimedPid : getpid();
    XChangeProperty(state.display, state.window, XInternAtom(state.display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom closeAtom = XInternAtom(state.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(state.display, state.window, &closeAtom, 1);
    state.gc = XCreateGC(state.display, state.window, 0, nullptr);
    XMapWindow(state.display, state.window);
    XFlush(state.display);

    bool running = true;
    std::string input;
    while (running) {
        while (running && XPending(state.display) > 0) {
            XEvent event;
            XNextEvent(state.display, &event);
            HandleEvent(state, event, closeAtom, running);
        }
        pollfd sources[2] = {{ConnectionNumber(state.display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (!running || poll(sources, 2, 100) <= 0 || (sources[1].revents & (POLLIN | POLLHUP)) == 0) continue;
        char chunk[256];
        const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) break;  // the test ended
        input.append(chunk, static_cast<size_t>(count));
        for (size_t end; running && (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1))
            running = RunCommand(state, input.substr(0, end));
    }
    XCloseDisplay(state.display);
    return 0;
}
