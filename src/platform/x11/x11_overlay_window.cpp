// The overlay's styling on X11. Requests on the overlay itself go over GLFW's connection, so
// that they queue behind GLFW's own requests for the window (its creation, moves and sizes).
//
// The overlay is left unmanaged. A window manager that manages it frames it in a window that
// catches the clicks meant for the game (openbox, fluxbox, icewm, xfwm4), may give it the focus
// when it maps (fluxbox), and minimises, restores, raises and layers a transient together with
// its owner. Unmanaged, it goes where it is put: its place is read back from the X server and
// mended every pass, also after the manager went away or was replaced. Without a manager nothing
// raises the window in front, so the overlay stays directly over the game.

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/overlay_stacking.hpp"
#include "platform/overlay_window.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

namespace {

using namespace x11;

// The overlays raised over every window since they were last kept with the game or hidden.
std::set<XWindow>& OverOthers()
{
    static std::set<XWindow> overlays;
    return overlays;
}

void SetInputShape(Display* display, XWindow window, bool empty)
{
    if (empty)
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    else
        XShapeCombineMask(display, window, ShapeInput, 0, 0, None, ShapeSet);
}

// The shown managed windows bottom to top, in the order of their frames: what the manager draws
// itself (panels' parts, frames being taken down) and menus of other programs do not count.
void ReadClientStack(Display* display, OverlayStacking& now)
{
    std::map<XWindow, XWindow> clientOfFrame;
    std::vector<XWindow> clients = ClientWindows(display);
    clients.insert(clients.end(), {now.overlay, now.game});
    for (XWindow client : clients) clientOfFrame[FrameOf(display, client)] = client;
    for (XWindow frame : MappedStack(display)) {
        const auto found = clientOfFrame.find(frame);
        if (found != clientOfFrame.end()) now.stack.push_back(found->second);
    }
}

bool HasCompositor(Display* display)
{
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, AtomOf(display, selection.c_str())) != None;
}

void Restack(Display* display, XWindow overlay, const OverlayPlacement& placement)
{
    if (placement.move == OverlayMove::Top) {
        XRaiseWindow(display, overlay);
    } else if (placement.move == OverlayMove::Under) {
        XWindowChanges changes{};
        changes.sibling = FrameOf(display, placement.sibling);
        changes.stack_mode = Below;
        // A compositor may repaint only what a lowered window still shows (xfwm4 4.18 does), which
        // leaves the overlay's last picture on the screen where the window now in front covers
        // it. An unmapped window is repainted whole: it blinks once, as a window comes in front.
        const bool remap = placement.lowers && HasCompositor(display);
        if (remap) XUnmapWindow(display, overlay);
        XConfigureWindow(display, overlay, CWSibling | CWStackMode, &changes);
        if (remap) XMapWindow(display, overlay);
    }
}

}  // namespace

void MakeOverlayWindow(GLFWwindow* overlay)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || overlay == nullptr) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, glfwGetX11Window(overlay), CWOverrideRedirect, &attributes);
    XFlush(display);
}

void ShowOverlay(GLFWwindow* overlay, bool show)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || overlay == nullptr) return;
    const XWindow window = glfwGetX11Window(overlay);
    if (show) {
        XMapWindow(display, window);
    } else {
        XUnmapWindow(display, window);
        OverOthers().erase(window);
    }
    XFlush(display);
}

void PlaceOverlayAbove(GLFWwindow* overlay, WindowHandle game, bool keepWithGame)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || overlay == nullptr || game == 0) return;
    const XWindow window = glfwGetX11Window(overlay);
    XErrorTrap trap(display);
    OverlayStacking now;
    now.overlay = window;
    now.game = game;
    now.overOthers = OverOthers().count(window) > 0;
    if (!HasWindowManager(display)) keepWithGame = true;
    // Runs every pass of the main loop: while the overlay lies directly above the game's frame,
    // no other window is read.
    const XWindow gameFrame = FrameOf(display, game);
    if (ShownStackAround(display, window, gameFrame) == std::vector<XWindow>{gameFrame, window})
        now.stack = {game, window};
    else
        ReadClientStack(display, now);
    if (trap.Sync() != Success || gameFrame == 0) return;
    Restack(display, window, PlanOverlayPlacement(now, keepWithGame));
    if (keepWithGame)
        OverOthers().erase(window);
    else
        OverOthers().insert(window);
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
