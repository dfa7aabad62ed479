// The overlay's styling on X11. Requests on the overlay itself go over GLFW's connection, so
// that they queue behind GLFW's own requests for the window (its creation, moves and sizes).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <map>
#include <vector>

#include "platform/overlay_stacking.hpp"
#include "platform/overlay_window.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

namespace {

using namespace x11;

constexpr long kSourcePager = 2;

// The window manager drops a window's states when it is withdrawn, so showing it again writes
// them anew; the layer it should be in is kept here per window, with the window it belongs to.
struct OverlayStyle {
    bool above = true;
    XWindow owner = 0;
};

std::map<XWindow, OverlayStyle>& Styles()
{
    static std::map<XWindow, OverlayStyle> styles;
    return styles;
}

void SetInputShape(Display* display, XWindow window, bool empty)
{
    if (empty)
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    else
        XShapeCombineMask(display, window, ShapeInput, 0, 0, None, ShapeSet);
}

void WriteStates(Display* display, XWindow window, const OverlayStyle& style)
{
    if (!HasWindowManager(display)) return;
    ChangeWmState(display, window, true, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
    ChangeWmState(display, window, style.above, "_NET_WM_STATE_ABOVE");
}

// While kept with the game, the overlay is the game's transient: window managers keep a
// transient directly above its owner when the owner is raised, and put it back there when it
// leaves the upper layer. Over the game in the upper layer it belongs to nobody, since some
// managers take the owner into a transient's layer.
void SetOwner(Display* display, XWindow overlay, XWindow owner)
{
    if (owner != 0)
        XSetTransientForHint(display, overlay, owner);
    else
        XDeleteProperty(display, overlay, XA_WM_TRANSIENT_FOR);
}

// The shown managed windows bottom to top, in the order of their frames: what the manager draws
// itself (panels' parts, frames being taken down) and menus of other programs do not count.
void ReadClientStack(Display* display, OverlayStacking& now, bool managed)
{
    std::map<XWindow, XWindow> clientOfFrame;
    std::vector<XWindow> clients = ClientWindows(display);
    clients.insert(clients.end(), {now.overlay, now.game});
    for (XWindow client : clients) clientOfFrame[FrameOf(display, client)] = client;
    for (XWindow frame : MappedStack(display)) {
        const auto found = clientOfFrame.find(frame);
        if (found == clientOfFrame.end()) continue;
        now.stack.push_back(found->second);
        // Without a manager there are no layers: every window counts as the overlay's.
        if (!managed || HasWmState(display, found->second, "_NET_WM_STATE_ABOVE")) now.upper.push_back(found->second);
    }
}

void Restack(Display* display, XWindow overlay, const OverlayPlacement& placement)
{
    if (placement.move == OverlayMove::Top) {
        XRaiseWindow(display, overlay);
    } else if (placement.move == OverlayMove::Under && WindowManagerSupports(display, "_NET_RESTACK_WINDOW")) {
        SendRootMessage(display, overlay, "_NET_RESTACK_WINDOW", kSourcePager, static_cast<long>(placement.sibling),
                        Below);
    } else if (placement.move == OverlayMove::Under) {
        XWindowChanges changes{};
        changes.sibling = FrameOf(display, placement.sibling);
        changes.stack_mode = Below;
        XReconfigureWMWindow(display, overlay, DefaultScreen(display), CWSibling | CWStackMode, &changes);
    }
}

}  // namespace

void MakeOverlayWindow(GLFWwindow* overlay)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || overlay == nullptr) return;
    const XWindow window = glfwGetX11Window(overlay);
    OverlayStyle& style = Styles()[window];
    if (HasWindowManager(display)) {
        WriteStates(display, window, style);
    } else {
        // Nothing keeps an unmanaged window in a layer; it stays out of any later manager's way.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    }
    XFlush(display);
}

void ShowOverlay(GLFWwindow* overlay, bool show)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || overlay == nullptr) return;
    const XWindow window = glfwGetX11Window(overlay);
    if (!show) {
        // Withdrawn, not only unmapped: a manager that minimised the overlay with its owner would
        // otherwise show it again with the owner.
        XWithdrawWindow(display, window, DefaultScreen(display));
        XFlush(display);
        return;
    }
    const OverlayStyle style = Styles()[window];
    WriteStates(display, window, style);
    // The overlay is placed over the game before it shows; marked as placed by the user, the
    // position is one that window managers keep instead of placing the window themselves.
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    XGetWMNormalHints(display, window, hints, &supplied);
    hints->flags |= USPosition | USSize;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    // A user time of 0 asks the window manager not to give the window the focus when it maps.
    const long userTime = 0;
    XChangeProperty(display, window, AtomOf(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&userTime), 1);
    XMapWindow(display, window);
    // Shown again soon after it was hidden, the overlay may still be on its way out of the window
    // manager, which then forgets the states written above; asked for again, they reach the
    // manager after it has taken the window back.
    WriteStates(display, window, style);
    XFlush(display);
}

void PlaceOverlayAbove(GLFWwindow* overlay, WindowHandle game, bool keepWithGame)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || overlay == nullptr || game == 0) return;
    const XWindow window = glfwGetX11Window(overlay);
    XErrorTrap trap(display);
    const bool managed = HasWindowManager(display);
    OverlayStacking now;
    now.overlay = window;
    now.game = game;
    // Runs every pass of the main loop: while the overlay's frame lies directly above the game's,
    // nothing else is read.
    const XWindow overlayFrame = FrameOf(display, window), gameFrame = FrameOf(display, game);
    if (ShownStackAround(display, overlayFrame, gameFrame) == std::vector<XWindow>{gameFrame, overlayFrame})
        now.stack = {game, window};
    else
        ReadClientStack(display, now, managed);
    if (managed) {
        now.overlayAbove = HasWmState(display, window, "_NET_WM_STATE_ABOVE");
        now.gameAbove = HasWmState(display, game, "_NET_WM_STATE_ABOVE");
    } else {
        now.overlayAbove = now.gameAbove = true;
    }
    if (trap.Sync() != Success || gameFrame == 0) return;
    const OverlayPlacement placement = PlanOverlayPlacement(now, keepWithGame);
    OverlayStyle& style = Styles()[window];
    const XWindow owner = managed && keepWithGame ? game : 0;
    if (style.owner != owner) {
        SetOwner(display, window, owner);
        style.owner = owner;
    }
    if (placement.above) {
        style.above = *placement.above;
        ChangeWmState(display, window, *placement.above, "_NET_WM_STATE_ABOVE");
    }
    Restack(display, window, placement);
    XFlush(display);
}

void SetMousePassThrough(GLFWwindow* window, bool passThrough)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || window == nullptr) return;
    SetInputShape(display, glfwGetX11Window(window), passThrough);
    XFlush(display);
}

}  // namespace platform
