#pragma once

// What a user does with the frames that the window manager draws around windows: dragging one
// to a place and clicking its title bar, or picking a window in a task bar.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "support/window_manager.hpp"

namespace testing_support {

// Another program's window may go at any moment, between listing it and asking about it; in the
// test program such a question then just fails instead of ending the test. Other errors still do.
// The handler serves every connection of the process, as Xlib has only one.
inline void ToleratePassingWindows()
{
    static const XErrorHandler previous = XSetErrorHandler([](Display* display, XErrorEvent* error) {
        if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
        return previous != nullptr ? previous(display, error) : 0;
    });
}

// The root's child that holds the window: the window manager's frame, or the window itself.
inline Window FrameWindow(Display* display, Window window)
{
    for (Window current = window;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0) return 0;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
}

// The client window with the title: one of the window manager's clients, or without a manager one
// of the root's children; 0 when there is none.
inline Window FindClient(Display* display, const char* title)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 1 << 16,
                       False, XA_WINDOW, &type, &format, &count, &after, &data);
    std::vector<Window> clients;
    if (format == 32)
        clients.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data != nullptr) XFree(data);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned childCount = 0;
    if (clients.empty() && XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &childCount)) {
        clients.assign(children, children + childCount);
        if (children != nullptr) XFree(children);
    }
    // A window may be gone by the time its name is asked for.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window found = 0;
    for (const Window client : clients) {
        char* name = nullptr;
        if (found == 0 && XFetchName(display, client, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0)
            found = client;
        if (name != nullptr) XFree(name);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

// The window the window manager names as active; 0 when none.
inline Window ActiveWindow(Display* display)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1,
                       False, XA_WINDOW, &type, &format, &count, &after, &data);
    const Window active = count == 1 && format == 32 ? reinterpret_cast<unsigned long*>(data)[0] : 0;
    if (data != nullptr) XFree(data);
    return active;
}

// Asks the window manager to make the window the active one, as a task bar does.
inline void RequestActive(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// Makes the window the active one as a task bar does, until the manager names it active: a
// request that a busy manager did not take is made again. False when it never did.
inline bool MakeActive(Display* display, Window window)
{
    for (int request = 0; request < 5; ++request) {
        RequestActive(display, window);
        if (WaitForScreen(
                display, [&] { return ActiveWindow(display) == window; }, 6000))
            return true;
    }
    return false;
}

// The widths of the frame that the manager shows around the window (_NET_FRAME_EXTENTS): left,
// right, top and bottom; all zero without one.
struct FrameSides {
    int left = 0, right = 0, top = 0, bottom = 0;
};

inline FrameSides FrameExtentsOf(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                       &type, &format, &count, &after, &data);
    FrameSides sides;
    if (format == 32 && count == 4) {
        const auto* widths = reinterpret_cast<unsigned long*>(data);
        sides = {static_cast<int>(widths[0]), static_cast<int>(widths[1]), static_cast<int>(widths[2]),
                 static_cast<int>(widths[3])};
    }
    if (data != nullptr) XFree(data);
    return sides;
}

// The left and top widths of the frame.
inline std::pair<int, int> FrameExtents(Display* display, Window window)
{
    const FrameSides sides = FrameExtentsOf(display, window);
    return {sides.left, sides.top};
}

// Asks the window manager to add or remove one or two states of the window (_NET_WM_STATE_ABOVE,
// _NET_WM_STATE_FULLSCREEN, ...) through a _NET_WM_STATE message, as the window's own program
// does, and waits until the manager says the window has them or none of them; false when it did
// not in time.
inline bool ChangeWmStates(Display* display, Window window, bool add, const std::vector<const char*>& names)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    std::vector<Atom> wanted;
    for (const char* name : names) wanted.push_back(XInternAtom(display, name, False));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? 1 : 0;
    for (size_t i = 0; i < wanted.size() && i < 2; ++i) event.xclient.data.l[1 + i] = static_cast<long>(wanted[i]);
    event.xclient.data.l[3] = 1;  // from the window's own program
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    return WaitForScreen(display, [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data);
        const auto* states = reinterpret_cast<unsigned long*>(data);
        const auto has = [&](Atom atom) {
            return format == 32 && std::find(states, states + count, atom) != states + count;
        };
        const bool changed =
            add ? std::all_of(wanted.begin(), wanted.end(), has) : std::none_of(wanted.begin(), wanted.end(), has);
        if (data != nullptr) XFree(data);
        return changed;
    });
}

// Keeps the window above the others, as a program's "Always on top" does.
inline bool KeepOnTop(Display* display, Window window)
{
    return ChangeWmStates(display, window, true, {"_NET_WM_STATE_ABOVE"});
}

// Moves the window to a point of the screen, as dragging it would: its frame's corner there, the
// corner of the frame it shows where the frame is larger (mutter's takes the pointer around it),
// or the window's own where its gravity asks for that; false when the window manager did not move
// it in time. A move that did not take (a busy manager placing the window as it mapped it, or its
// program placing it) is asked for again.
inline bool MoveFrame(Display* display, Window window, int x, int y)
{
    const auto there = [&] {
        XWindowAttributes frame{};
        int clientX = 0, clientY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &clientX, &clientY, &child);
        const auto [left, top] = FrameExtents(display, window);
        return XGetWindowAttributes(display, FrameWindow(display, window), &frame) != 0 &&
               ((frame.x == x && frame.y == y) || (clientX - left == x && clientY - top == y) ||
                (clientX == x && clientY == y));
    };
    for (int ask = 0; ask < 3; ++ask) {
        XMoveWindow(display, window, x, y);
        if (WaitForScreen(display, there, 10000)) return true;
    }
    return false;
}

// Waits until no client holds the pointer: the window manager grabs it while it handles a click
// on a title bar, and a click that arrives before it lets go is taken as part of the last one.
inline bool WaitForPointerFree(Display* display)
{
    return WaitForScreen(display, [&] {
        const int grabbed = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync,
                                         None, None, CurrentTime);
        if (grabbed == GrabSuccess) XUngrabPointer(display, CurrentTime);
        return grabbed == GrabSuccess;
    });
}

// A click of the first button at a point of the screen, as the user's mouse would make it.
inline void ClickAt(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// A point of the title bar that the manager draws above the window, where a click or a drag
// reaches the title itself: halfway along the part of the bar on the screen, and for a drag by
// shift to the right, along the part that stays on the screen after it. Managers put their buttons
// at the ends (a menu or icon at the left, minimise, maximise and close at the right), as many and
// as wide as the title's font makes them; the middle is where they centre the title. The frame
// shown is found from the window's place and _NET_FRAME_EXTENTS, since a frame window may be
// larger (mutter's takes the pointer around it). False without a title bar, or when another
// window covers the point.
inline bool TitleBarSpot(Display* display, Window window, int& x, int& y, int shift = 0)
{
    const FrameSides sides = FrameExtentsOf(display, window);
    XWindowAttributes attributes{};
    int clientX = 0, clientY = 0;
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    if (sides.top == 0 || XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, root, 0, 0, &clientX, &clientY, &child) == 0)
        return false;
    const int screen = DisplayWidth(display, DefaultScreen(display));
    const int left = std::max({clientX - sides.left, 0, -shift});
    const int right = std::min({clientX + attributes.width + sides.right, screen, screen - shift});
    x = (left + right) / 2;
    y = clientY - sides.top / 2;
    // The root's child that a click there reaches (input shapes count: one that lets clicks
    // through is passed over).
    int rootX = 0, rootY = 0;
    Window top = 0;
    return right > left && y >= 0 && XTranslateCoordinates(display, root, root, x, y, &rootX, &rootY, &top) != 0 &&
           top == FrameWindow(display, window);
}

// A click on the title bar drawn above the window (TitleBarSpot); false when the window has no
// title bar there.
inline bool ClickTitleBar(Display* display, Window window)
{
    int x = 0, y = 0;
    if (!WaitForPointerFree(display) || !TitleBarSpot(display, window, x, y)) return false;
    ClickAt(display, x, y);
    return true;
}

// Brings the window to the front by a click on its title bar, as the user does, until the
// condition tells that it came there: a click that a busy manager did not take is made again.
// The clicks lie seconds apart, never as close as a double click, which would maximise it.
inline bool RaiseByTitleBar(Display* display, Window window, const std::function<bool()>& inFront)
{
    for (int click = 0; click < 5; ++click) {
        if (!ClickTitleBar(display, window)) return false;
        if (WaitForScreen(display, inFront, 5000)) return true;
    }
    return false;
}

// Drags the window by its title bar until the corner of the frame it shows lies at the point: a
// manager may keep a window that its program moves wholly on the screen (mutter does), while the
// user may still drag it partly off; false without a title bar or when it did not get there.
inline bool DragFrame(Display* display, Window window, int x, int y)
{
    int clientX = 0, clientY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &clientX, &clientY, &child);
    // Plain names, not a structured binding: clang 14 captures none in a lambda.
    const auto extents = FrameExtents(display, window);
    const int left = extents.first, top = extents.second;
    const auto cornerAt = [&](int cornerX, int cornerY) {
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &clientX, &clientY, &child);
        return clientX - left == cornerX && clientY - top == cornerY;
    };
    int fromX = 0, fromY = 0;
    if (!WaitForPointerFree(display) || !TitleBarSpot(display, window, fromX, fromY, x - (clientX - left)))
        return false;
    const int toX = fromX + x - (clientX - left), toY = fromY + y - (clientY - top);
    XTestFakeMotionEvent(display, -1, fromX, fromY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step)
        XTestFakeMotionEvent(display, -1, fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps,
                             CurrentTime);
    XFlush(display);
    // The button goes up once the manager followed the pointer, as the user lets go where it is.
    const bool followed = WaitForScreen(display, [&] { return cornerAt(x, y); });
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return followed && WaitForScreen(display, [&] { return cornerAt(x, y); }) && WaitForPointerFree(display);
}

}  // namespace testing_support
