/*
 * Asks the X server about windows (properties, tree, stacking order, owning process) and sends
 * requests to the window manager through the root. Lists of atoms, windows and numbers are read
 * through CardinalsOf, which turns a missing or mistyped property into an empty vector, so callers
 * test for emptiness, not for errors. Questions about the root's children start from ChildrenOf,
 * whose order, bottom to top, is the order the stack functions hand on. No answer is kept here, so
 * a window may be gone by the next request.
 */
#include "platform/x11/x11_properties.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <algorithm>

#include "platform/x11/x11_error_trap.hpp"

namespace platform::x11 {

namespace {

// Owns the buffer Xlib allocates for a property, so the early returns of the readers cannot leak
// it. Pass it by reference: a copy would free the same buffer twice.
struct PropertyBytes {
    XAtom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~PropertyBytes()
    {
        if (data != nullptr) XFree(data);
    }
};

bool ReadProperty(Display* display, XWindow window, const char* property, PropertyBytes& bytes)
{
    unsigned long after = 0;
    // The length counts 32-bit units, so 1 << 24 allows 64 MiB; what lies beyond is not fetched.
    // With AnyPropertyType the data comes whatever its type, which leaves checking type and format
    // to the caller. A missing property is still a Success, only without data, hence the second
    // test.
    return XGetWindowProperty(display, window, AtomOf(display, property), 0, 1 << 24, False, AnyPropertyType,
                              &bytes.type, &bytes.format, &bytes.count, &after, &bytes.data) == Success &&
           bytes.data != nullptr;
}

// XQueryTree lists children bottom to top, and the stack functions rely on that order. A failed
// query and a window without children both give an empty list.
std::vector<XWindow> ChildrenOf(Display* display, XWindow window)
{
    XWindow root = 0, parent = 0;
    XWindow* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return {};
    std::vector<XWindow> list(children, children + count);
    if (children != nullptr) XFree(children);
    return list;
}

// Window managers set WM_STATE on the clients they manage; the property's type is an atom of the
// same name.
bool IsManagedClient(Display* display, XWindow window)
{
    return !CardinalsOf(display, window, "WM_STATE", "WM_STATE").empty();
}

// Below a frame of a window manager without a client list: the first window with WM_STATE.
XWindow ClientBelow(Display* display, XWindow frame, int depth)
{
    if (IsManagedClient(display, frame)) return frame;
    if (depth == 0) return 0;
    for (XWindow child : ChildrenOf(display, frame))
        if (XWindow client = ClientBelow(display, child, depth - 1)) return client;
    return 0;
}

// IsViewable asks that the ancestors are mapped too; for a child of the root that is the same as
// being mapped itself. A failed query counts as not shown.
bool IsShown(Display* display, XWindow window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

}  // namespace

// False creates a name the server does not know yet, so an unknown name gives a new atom that
// matches nothing instead of 0.
XAtom AtomOf(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

std::vector<unsigned long> CardinalsOf(Display* display, XWindow window, const char* property, const char* type)
{
    PropertyBytes bytes;
    if (!ReadProperty(display, window, property, bytes) || bytes.format != 32 || bytes.type != AtomOf(display, type))
        return {};
    // Xlib hands 32-bit items over as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(bytes.data);
    // Copied out before the destructor of bytes frees the buffer; count is in items, not in bytes.
    return {items, items + bytes.count};
}

std::string TitleOf(Display* display, XWindow window)
{
    PropertyBytes bytes;
    if (ReadProperty(display, window, "_NET_WM_NAME", bytes) && bytes.format == 8 &&
        bytes.type == AtomOf(display, "UTF8_STRING"))
        return {reinterpret_cast<const char*>(bytes.data), bytes.count};
    XTextProperty name{};
    if (XGetWMName(display, window, &name) == 0 || name.value == nullptr) return {};
    std::string title;
    char** list = nullptr;
    int count = 0;
    // A positive result is the number of characters that could not be converted, and such a title
    // is still used; only negative results are errors. Of several strings the first is taken.
    if (Xutf8TextPropertyToTextList(display, &name, &list, &count) >= Success && list != nullptr) {
        if (count > 0 && list[0] != nullptr) title = list[0];
        XFreeStringList(list);
    }
    XFree(name.value);
    return title;
}

// Xlib allocates both strings, so the name is freed too although only the class is returned.
std::string ClassOf(Display* display, XWindow window)
{
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) return {};
    std::string className = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    return className;
}

namespace {

// The process of the local client that made the window, as the X server knows it; none for a
// remote client or a server without X-Resource 1.2.
std::optional<uint32_t> CreatorProcessId(Display* display, XWindow window)
{
    int event = 0, error = 0, major = 0, minor = 0;
    // The query for client ids came with 1.2: a server with 1.1 is turned down, 1.2 and 2.0 pass.
    if (!XResQueryExtension(display, &event, &error) || !XResQueryVersion(display, &major, &minor) ||
        (major < 1 || (major == 1 && minor < 2)))
        return std::nullopt;
    XResClientIdSpec asked{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &asked, &count, &ids) != Success) return std::nullopt;
    std::optional<uint32_t> processId;
    // An entry that holds no process id yields -1 and is passed over; the first positive one ends
    // the loop.
    for (long i = 0; i < count && !processId; ++i) {
        const pid_t pid = XResGetClientPid(&ids[i]);
        if (pid > 0) processId = static_cast<uint32_t>(pid);
    }
    XResClientIdsDestroy(count, ids);
    return processId;
}

}  // namespace

std::optional<uint32_t> ProcessIdOf(Display* display, XWindow window)
{
    // A window's own claim is wrong inside a process-id namespace (a sandboxed game names its id
    // there) and may be anything a program chose; the server knows the client that connected.
    if (const std::optional<uint32_t> creator = CreatorProcessId(display, window)) return creator;
    const std::vector<unsigned long> pid = CardinalsOf(display, window, "_NET_WM_PID");
    if (pid.empty() || pid[0] == 0) return std::nullopt;
    return static_cast<uint32_t>(pid[0]);
}

XWindow ManagerWindow(Display* display)
{
    // A manager that was killed leaves the root's property naming its check window, which is gone:
    // the error of asking that window is no failure of the caller's requests.
    XErrorTrap trap(display);
    const XWindow root = DefaultRootWindow(display);
    const std::vector<unsigned long> check = CardinalsOf(display, root, "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    if (check.empty()) return 0;
    // Asking a window that is gone leaves this empty, and so does an id since reused by a window
    // without the property; both give 0.
    const std::vector<unsigned long> self = CardinalsOf(display, check[0], "_NET_SUPPORTING_WM_CHECK", "WINDOW");
    return !self.empty() && self[0] == check[0] ? check[0] : 0;
}

bool HasWindowManager(Display* display)
{
    return ManagerWindow(display) != 0;
}

std::vector<XWindow> ClientWindows(Display* display)
{
    const XWindow root = DefaultRootWindow(display);
    if (HasWindowManager(display)) {
        const std::vector<unsigned long> clients = CardinalsOf(display, root, "_NET_CLIENT_LIST", "WINDOW");
        // An empty list is not taken as the answer: the tree is searched as if there were no
        // manager.
        if (!clients.empty()) return clients;
    }
    std::vector<XWindow> clients;
    for (XWindow child : ChildrenOf(display, root)) {
        // Depth 2 tests the child, its children and its grandchildren. A child with no client in
        // reach is listed itself.
        const XWindow client = ClientBelow(display, child, 2);
        clients.push_back(client != 0 ? client : child);
    }
    return clients;
}

// Climbs until the parent is the root: for a client in a frame it returns the frame. The root has
// parent 0 and returns itself. A query that fails on the way up gives 0.
XWindow FrameOf(Display* display, XWindow window)
{
    const XWindow root = DefaultRootWindow(display);
    for (XWindow current = window;;) {
        XWindow treeRoot = 0, parent = 0;
        XWindow* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &treeRoot, &parent, &children, &count) == 0) return 0;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
}

std::vector<XWindow> MappedStack(Display* display)
{
    std::vector<XWindow> stack;
    for (XWindow child : ChildrenOf(display, DefaultRootWindow(display)))
        if (IsShown(display, child)) stack.push_back(child);
    return stack;
}

std::vector<XWindow> ShownStackAround(Display* display, XWindow first, XWindow second)
{
    const std::vector<XWindow> children = ChildrenOf(display, DefaultRootWindow(display));
    const auto firstAt = std::find(children.begin(), children.end(), first);
    const auto secondAt = std::find(children.begin(), children.end(), second);
    std::vector<XWindow> stack;
    if (firstAt == children.end() || secondAt == children.end()) {
        // At most one of the two was found, so their order does not matter.
        for (auto at : {firstAt, secondAt})
            if (at != children.end() && IsShown(display, *at)) stack.push_back(*at);
        return stack;
    }
    // Either window may be the lower one: with children A B C D and the pair D, B the loop visits
    // B C D. The same window given twice is visited once.
    for (auto at = std::min(firstAt, secondAt); at <= std::max(firstAt, secondAt); ++at)
        if (IsShown(display, *at)) stack.push_back(*at);
    return stack;
}

std::vector<XWindow> ShownStackFrom(Display* display, XWindow window)
{
    const std::vector<XWindow> children = ChildrenOf(display, DefaultRootWindow(display));
    std::vector<XWindow> stack;
    for (auto at = std::find(children.begin(), children.end(), window); at != children.end(); ++at)
        if (IsShown(display, *at)) stack.push_back(*at);
    return stack;
}

bool HasWmState(Display* display, XWindow window, const char* state)
{
    const std::vector<unsigned long> states = CardinalsOf(display, window, "_NET_WM_STATE", "ATOM");
    return std::find(states.begin(), states.end(), AtomOf(display, state)) != states.end();
}

// The event names the window it is about but is sent to the root, where the two masks select the
// manager's client. The fifth data item stays 0. XSendEvent only queues the request in Xlib's
// buffer, so it leaves with the next flush or round trip.
void SendRootMessage(Display* display, XWindow window, const char* type, long a, long b, long c, long d)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomOf(display, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    event.xclient.data.l[3] = d;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace platform::x11
