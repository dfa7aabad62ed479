/*
 * Lists the root window's direct children of a given class and asks one window to close. Both
 * functions open a connection for the call and hold an error trap on it, so a window that vanishes
 * midway ends no process. Without a display they return an empty list or false.
 */
#include "platform/close_request.hpp"

#include <X11/Xlib.h>

#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

namespace {

// A connection for one call, closed when the call ends.
class CallConnection {
public:
    CallConnection() : display_(x11::OpenConnection()) {}
    ~CallConnection()
    {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    CallConnection(const CallConnection&) = delete;
    CallConnection& operator=(const CallConnection&) = delete;
    Display* Get() const { return display_; }

private:
    Display* display_;
};

}  // namespace

std::vector<ClassWindow> TopLevelWindowsOfClass(const std::string& className)
{
    CallConnection connection;
    Display* display = connection.Get();
    if (display == nullptr) return {};
    // Declared after the connection, so it is destroyed first and can still sync on an open
    // display.
    x11::XErrorTrap trap(display);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return {};
    std::vector<ClassWindow> found;
    for (unsigned i = 0; i < count; ++i) {
        if (x11::ClassOf(display, children[i]) != className) continue;
        // A window that gives no process id is listed with 0.
        found.push_back({children[i], x11::ProcessIdOf(display, children[i]).value_or(0)});
    }
    if (children != nullptr) XFree(children);
    trap.Sync();
    return found;
}

bool SendCloseRequest(WindowHandle window)
{
    CallConnection connection;
    Display* display = connection.Get();
    if (display == nullptr) return false;
    x11::XErrorTrap trap(display);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = x11::AtomOf(display, "WM_PROTOCOLS");
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(x11::AtomOf(display, "WM_DELETE_WINDOW"));
    request.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &request);
    // True means only that the server accepted the request; the program may still ignore it.
    return trap.Sync() == Success;
}

}  // namespace platform
