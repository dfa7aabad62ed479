// The window queries on the program's X display. Every call on a window of another program
// runs inside an XErrorTrap: such a window can vanish between any two requests.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <unistd.h>

#include <algorithm>

#include "platform/windows/window_system.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"
#include "platform/x11/x11_window_watch.hpp"

namespace platform {

namespace {

using namespace x11;

// The state a window asks to be in when it is next mapped from the withdrawn state.
void SetInitialState(Display* display, XWindow window, int state)
{
    XWMHints* existing = XGetWMHints(display, window);
    XWMHints hints = existing != nullptr ? *existing : XWMHints{};
    if (existing != nullptr) XFree(existing);
    hints.flags |= StateHint;
    hints.initial_state = state;
    XSetWMHints(display, window, &hints);
}

constexpr long kIconicState = 3;
constexpr unsigned long kAllDesktops = 0xFFFFFFFF;
// Source indication of EWMH requests: a pager, which acts for the user, so that window
// managers with focus-stealing prevention still honour it.
constexpr long kSourcePager = 2;

// The launcher window of a running instance. The App titles it "Corvanta", and GLFW names a
// window's class after its title unless the program sets another, so both are "Corvanta"; the
// App keeps them so (a class hint it sets must be "Corvanta" too).
constexpr const char* kLauncherTitle = "Corvanta";
constexpr const char* kLauncherClass = "Corvanta";

const char* const kNormalWindowTypes[] = {
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
};

bool IsToolWindow(Display* display, XWindow window, const XWindowAttributes& attributes)
{
    if (attributes.override_redirect) return true;
    if (HasWmState(display, window, "_NET_WM_STATE_SKIP_TASKBAR")) return true;
    const std::vector<unsigned long> types = CardinalsOf(display, window, "_NET_WM_WINDOW_TYPE", "ATOM");
    if (types.empty()) return false;
    for (const char* type : kNormalWindowTypes)
        if (std::find(types.begin(), types.end(), AtomOf(display, type)) != types.end()) return false;
    return true;
}

bool IsOnOtherDesktop(Display* display, XWindow window)
{
    const std::vector<unsigned long> desktop = CardinalsOf(display, window, "_NET_WM_DESKTOP");
    const std::vector<unsigned long> current = CardinalsOf(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP");
    if (desktop.empty() || current.empty() || (desktop[0] & kAllDesktops) == kAllDesktops) return false;
    return desktop[0] != current[0];
}

// The manager's WM_STATE decides where it has one: jwm leaves _NET_WM_STATE_HIDDEN on a window
// that it restores because the program mapped it again.
bool IsMinimised(Display* display, XWindow window)
{
    const std::vector<unsigned long> state = CardinalsOf(display, window, "WM_STATE", "WM_STATE");
    if (!state.empty()) return static_cast<long>(state[0]) == kIconicState;
    return HasWmState(display, window, "_NET_WM_STATE_HIDDEN");
}

// SDL games started without a window manager name the root window as their owner, which owns none.
bool IsOwned(Display* display, XWindow window)
{
    XWindow owner = 0;
    return XGetTransientForHint(display, window, &owner) != 0 && owner != 0 && owner != DefaultRootWindow(display);
}

// The top-level window that holds the focus when no window manager reports an active one. While
// the focus follows the pointer (as on a server where no program set it) or lies on the root, the
// keys go to the window under the pointer.
XWindow FocusedClient(Display* display)
{
    XWindow focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const XWindow root = DefaultRootWindow(display);
    if (focus == PointerRoot || focus == root) {
        XWindow pointerRoot = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        focus = None;
        XQueryPointer(display, root, &pointerRoot, &focus, &rootX, &rootY, &x, &y, &buttons);
    }
    if (focus == None) return 0;
    const XWindow frame = FrameOf(display, focus);
    for (XWindow client : ClientWindows(display))
        if (FrameOf(display, client) == frame) return client;
    return frame;
}

class X11WindowSystem final : public WindowSystem {
public:
    std::vector<WindowHandle> TopLevelWindows() override
    {
        Display* display = MainDisplay();
        if (display == nullptr) return {};
        XErrorTrap trap(display);
        return ClientWindows(display);
    }

    std::optional<WindowFacts> Facts(WindowHandle handle) override
    {
        Display* display = MainDisplay();
        if (display == nullptr || handle == 0) return std::nullopt;
        if (const WindowFacts* kept = KeptFacts(display, handle)) return *kept;
        XErrorTrap trap(display);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, handle, &attributes) == 0) return std::nullopt;
        WindowFacts facts;
        facts.processId = ProcessIdOf(display, handle);
        facts.visible = attributes.map_state == IsViewable || IsMinimised(display, handle);
        facts.owned = IsOwned(display, handle);
        facts.toolWindow = IsToolWindow(display, handle, attributes);
        facts.cloaked = IsOnOtherDesktop(display, handle);
        facts.clientWidth = attributes.width;
        facts.clientHeight = attributes.height;
        facts.title = TitleOf(display, handle);
        if (trap.Sync() != Success) return std::nullopt;
        KeepFacts(display, handle, facts);
        return facts;
    }

    WindowHandle ActiveWindow() override
    {
        Display* display = MainDisplay();
        if (display == nullptr) return 0;
        if (const std::optional<XWindow> kept = KeptActiveWindow(display)) return *kept;
        XErrorTrap trap(display);
        // The manager's answer changes with a property of the root, which is watched first, or
        // when the manager ends.
        const bool keeping = WatchRoot(display);
        if (const XWindow manager = ManagerWindow(display); manager != 0) {
            const bool kept = keeping && WatchManager(display, manager);
            const std::vector<unsigned long> active =
                CardinalsOf(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", "WINDOW");
            if (!active.empty()) {
                if (kept && (active[0] == 0 || Watch(display, WatchSlot::Active, active[0])))
                    KeepActiveWindow(display, active[0]);
                return active[0];
            }
        }
        const XWindow focused = FocusedClient(display);
        return trap.Sync() == Success ? focused : 0;
    }

    uint32_t OwnProcessId() override { return static_cast<uint32_t>(getpid()); }
};

bool Activate(Display* display, XWindow window)
{
    XErrorTrap trap(display);
    if (HasWindowManager(display)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
        SendRootMessage(display, window, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime);
        // The overlay takes the keys past the window manager, which still counts the game as the
        // active window then, and some managers (icewm) do nothing when asked for it again.
        const std::vector<unsigned long> active =
            CardinalsOf(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", "WINDOW");
        if (!active.empty() && active[0] == window && attributes.map_state == IsViewable)
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
    } else {
        XMapRaised(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    return trap.Sync() == Success;
}

bool IsLauncherWindow(Display* display, XWindow window)
{
    return TitleOf(display, window) == kLauncherTitle && ClassOf(display, window) == kLauncherClass;
}

// A launcher hidden in the tray is withdrawn: off the client list and no longer in a frame, so
// the root's children are searched as well, and the windows inside their frames.
XWindow FindLauncherWindow(Display* display)
{
    for (XWindow client : ClientWindows(display))
        if (IsLauncherWindow(display, client)) return client;
    XWindow root = 0, parent = 0;
    XWindow* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    XWindow found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        if (IsLauncherWindow(display, children[i])) found = children[i];
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

WindowSystem& SystemWindows()
{
    static X11WindowSystem system;
    return system;
}

bool IsCloaked(WindowHandle handle)
{
    Display* display = MainDisplay();
    if (display == nullptr) return false;
    XErrorTrap trap(display);
    const bool cloaked = IsOnOtherDesktop(display, handle);
    return trap.Sync() == Success && cloaked;
}

bool VisibleWindowRect(WindowHandle handle, WindowRect& rect)
{
    Display* display = MainDisplay();
    if (display == nullptr) return false;
    // A game that cannot be seen is asked again only once an event tells that it may be back.
    const bool keeping = Watch(display, WatchSlot::Game, handle);
    if (keeping && KeptHidden(display, handle)) return false;
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, handle, &attributes) == 0) return false;
    if (attributes.map_state != IsViewable || IsMinimised(display, handle) || IsOnOtherDesktop(display, handle)) {
        if (keeping && trap.Sync() == Success) KeepHidden(display, handle);
        return false;
    }
    int x = 0, y = 0;
    XWindow child = 0;
    if (XTranslateCoordinates(display, handle, attributes.root, 0, 0, &x, &y, &child) == 0) return false;
    if (trap.Sync() != Success || attributes.width <= 0 || attributes.height <= 0) return false;
    rect = {x, y, attributes.width, attributes.height};
    return true;
}

bool ActivateWindow(const Window& window)
{
    Display* display = MainDisplay();
    return display != nullptr && Activate(display, window.handle);
}

bool Window::Activate() const
{
    return ActivateWindow(*this);
}

void FocusGlfwWindow(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || window == nullptr) return;
    Activate(display, glfwGetX11Window(window));
    // The overlay keeps itself off the window manager's focus; the menu still needs the keys.
    XErrorTrap trap(display);
    XSetInputFocus(display, glfwGetX11Window(window), RevertToParent, CurrentTime);
}

void ShowGlfwWindow(GLFWwindow* window, bool iconified)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || window == nullptr) return;
    const XWindow handle = glfwGetX11Window(window);
    SetInitialState(display, handle, iconified ? IconicState : NormalState);
    if (!iconified) {
        glfwShowWindow(window);
        return;
    }
    // GLFW would wait for the window to become visible, which an iconified one may never do.
    XMapWindow(display, handle);
    XFlush(display);
}

ManagedState WindowManagerState(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || window == nullptr) return {};
    const std::vector<unsigned long> state = CardinalsOf(display, glfwGetX11Window(window), "WM_STATE", "WM_STATE");
    if (state.empty()) return {};
    return {.managed = true, .iconified = static_cast<long>(state[0]) == kIconicState};
}

void ActivateRunningInstance()
{
    Display* display = MainDisplay();
    if (display == nullptr) return;
    XErrorTrap trap(display);
    const XWindow launcher = FindLauncherWindow(display);
    if (launcher == 0) return;
    // Mapping restores a minimised window and brings a withdrawn one back under the manager.
    XMapWindow(display, launcher);
    XFlush(display);
    Activate(display, launcher);
}

}  // namespace platform
