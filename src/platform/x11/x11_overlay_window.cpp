// The overlay's styling on X11. Requests on the overlay itself go over GLFW's connection, so
// that they queue behind GLFW's own requests for the window (its creation, moves and sizes).
//
// The overlay is left unmanaged. A window manager that manages it frames it in a window that
// catches the clicks meant for the game (openbox, fluxbox, icewm, xfwm4), may give it the focus
// when it maps (fluxbox), and minimises, restores, raises and layers a transient together with
// its owner. Unmanaged, it goes where it is put: its place is read back from the X server and
// mended every pass, also after the manager went away or was replaced.
//
// It lies directly above the game, under every window stacked above the game, whichever window
// has the focus: a window kept on top (a video, a chat, a timer) stays over a game in front, and
// so does another program's dialog, picture-in-picture or the launcher.
//
// Some managers do not let an unmanaged window stay under a managed one: mutter puts it back over
// the managed windows, and KWin, compositing, draws it over them whatever the stacking. There the
// overlay stays over the game and its shape leaves out what the windows above the game cover, so
// that it never has to be lowered under them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/overlay_stacking.hpp"
#include "platform/windows/overlay_window.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

namespace {

using namespace x11;

// The overlay's bounding shape that leaves out what the windows in front cover: the whole game
// less those parts, in the overlay's pixels.
struct LeftOutShape {
    WindowRect whole;
    std::vector<WindowRect> parts;

    bool operator==(const LeftOutShape&) const = default;
};

// What the program keeps about each overlay between passes.
struct OverlayState {
    LoweringWatch lowerings;
    XWindow manager = 0;                // the window manager the lowerings were watched under
    std::optional<LeftOutShape> shape;  // none while it is whole
    // The overlay's size when that shape was set. Mutter clips a shape to the window's size as it
    // reads it, and reads it again only when the shape is set again: a shape set for a game that
    // grew, before the overlay took the game's new size, is set again once the overlay has it.
    std::optional<WindowRect> shapedSize;
    // Unmapped while the windows in front leave nothing of the game uncovered, or cover any of it
    // where shapes cannot be had.
    bool hiddenInFront = false;
};

std::map<XWindow, OverlayState>& States()
{
    static std::map<XWindow, OverlayState> states;
    return states;
}

// The managers found putting the overlay back over the window in front each time it was lowered
// under it (mutter does, within a second): the overlay stops asking and leaves those windows out.
std::set<XWindow>& ManagersThatRaiseIt()
{
    static std::set<XWindow> managers;
    return managers;
}

// Compositing managers that draw every unmanaged window over the managed ones, whatever the X
// server's stacking says (KWin 5 does): the overlay lies under the window in front for X and
// still covers it on the screen. Nothing a client can ask tells this, hence the names, from the
// _NET_WM_NAME of the manager's check window.
const char* const kManagersDrawingUnmanagedOnTop[] = {"KWin"};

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

bool DrawsUnmanagedOnTop(Display* display, XWindow manager)
{
    static std::map<XWindow, bool> listed;  // by manager, which keeps its name
    auto found = listed.find(manager);
    if (found == listed.end()) {
        const std::string name = TitleOf(display, manager);
        const auto named = [&](const char* drawsOnTop) { return name == drawsOnTop; };
        found = listed
                    .emplace(manager, std::any_of(std::begin(kManagersDrawingUnmanagedOnTop),
                                                  std::end(kManagersDrawingUnmanagedOnTop), named))
                    .first;
    }
    return found->second && HasCompositor(display);
}

bool LeavesOutFront(Display* display, XWindow manager)
{
    if (manager == 0) return false;
    return ManagersThatRaiseIt().count(manager) > 0 || DrawsUnmanagedOnTop(display, manager);
}

// Left, right, top and bottom widths of the property, added to the rectangle's sides.
void Widen(WindowRect& rect, const std::vector<unsigned long>& sides, int sign)
{
    if (sides.size() != 4) return;
    const auto side = [&](size_t i) { return sign * static_cast<int32_t>(sides[i]); };
    rect = {rect.x - side(0), rect.y - side(2), rect.width + side(0) + side(1), rect.height + side(2) + side(3)};
}

// Where the window's area lies on the screen; with withFrame, what it shows there: with the frame
// the manager draws around it, less the shadow that a program draws around its own frame.
std::optional<WindowRect> ScreenBounds(Display* display, XWindow window, bool withFrame)
{
    XWindowAttributes attributes;
    int x = 0, y = 0;
    XWindow child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable ||
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    WindowRect rect{x, y, attributes.width, attributes.height};
    if (withFrame) {
        Widen(rect, CardinalsOf(display, window, "_NET_FRAME_EXTENTS"), 1);
        Widen(rect, CardinalsOf(display, window, "_GTK_FRAME_EXTENTS"), -1);
    }
    return rect;
}

// The shape that leaves out what the windows above the game cover of it; none when they cover
// nothing.
std::optional<LeftOutShape> FrontShape(Display* display, const OverlayStacking& now)
{
    const std::optional<WindowRect> game = ScreenBounds(display, now.game, false);
    const auto gameInStack = std::find(now.stack.begin(), now.stack.end(), now.game);
    if (!game || gameInStack == now.stack.end()) return std::nullopt;
    std::map<WindowHandle, WindowRect> bounds;
    for (auto window = gameInStack + 1; window != now.stack.end(); ++window)
        if (*window != now.overlay)
            if (const std::optional<WindowRect> shown = ScreenBounds(display, *window, true)) bounds[*window] = *shown;
    std::vector<WindowRect> parts = FrontParts(now, bounds, *game);
    if (parts.empty()) return std::nullopt;
    return LeftOutShape{{0, 0, game->width, game->height}, std::move(parts)};
}

bool HasShapes(Display* display)
{
    int event = 0, error = 0;
    return XShapeQueryExtension(display, &event, &error) != 0;
}

// The part of the game that no window in front covers, in the overlay's pixels.
Region UncoveredRegion(const LeftOutShape& shape)
{
    const auto rectangle = [](const WindowRect& rect) {
        return XRectangle{static_cast<short>(rect.x), static_cast<short>(rect.y),
                          static_cast<unsigned short>(rect.width), static_cast<unsigned short>(rect.height)};
    };
    Region kept = XCreateRegion();
    XRectangle whole = rectangle(shape.whole);
    XUnionRectWithRegion(&whole, kept, kept);
    for (const WindowRect& part : shape.parts) {
        Region covered = XCreateRegion();
        XRectangle area = rectangle(part);
        XUnionRectWithRegion(&area, covered, covered);
        XSubtractRegion(kept, covered, kept);
        XDestroyRegion(covered);
    }
    return kept;
}

bool LeavesNothing(const LeftOutShape& shape)
{
    Region kept = UncoveredRegion(shape);
    const bool nothing = XEmptyRegion(kept) != 0;
    XDestroyRegion(kept);
    return nothing;
}

void SetBoundingShape(Display* display, XWindow overlay, const std::optional<LeftOutShape>& shape)
{
    if (!shape) {
        XShapeCombineMask(display, overlay, ShapeBounding, 0, 0, None, ShapeSet);
        return;
    }
    Region kept = UncoveredRegion(*shape);
    XShapeCombineRegion(display, overlay, ShapeBounding, 0, 0, kept, ShapeSet);
    XDestroyRegion(kept);
}

// The overlay's own size; none when it cannot be read.
std::optional<WindowRect> SizeOf(Display* display, XWindow window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    return WindowRect{0, 0, attributes.width, attributes.height};
}

// The overlay shows only what no window in front covers: shaped around those windows, and
// unmapped while they cover all of the game, since mutter draws a window whose bounding shape is
// empty as if it had none. Where the X server has no shapes, it is unmapped while any window is
// in front. Changed only when the windows in front, the game or the overlay's own size changed;
// the shape is set before the overlay is mapped again, and an empty one is never set.
void LeaveOut(Display* display, XWindow overlay, OverlayState& state, const std::optional<LeftOutShape>& shape)
{
    const bool shapes = HasShapes(display);
    const bool hide = shape.has_value() && (!shapes || LeavesNothing(*shape));
    if (hide && !state.hiddenInFront) XUnmapWindow(display, overlay);
    const std::optional<WindowRect> size = !hide && shapes && shape ? SizeOf(display, overlay) : std::nullopt;
    if (!hide && shapes && (shape != state.shape || size != state.shapedSize)) {
        SetBoundingShape(display, overlay, shape);
        state.shape = shape;
        state.shapedSize = size;
    }
    if (!hide && state.hiddenInFront) XMapWindow(display, overlay);
    state.hiddenInFront = hide;
}

// Runs every pass of the main loop: while the overlay lies directly above the game's frame, no
// other client is read. Where windows above it may show under it (leavesOutFront), that holds
// only while none is shown above it; after it was lowered under a window, only while it lies
// directly under that window too, so that the lowering watch sees every other order.
bool Settled(Display* display, const OverlayStacking& now, const LoweringWatch& lowerings, XWindow gameFrame)
{
    std::vector<XWindow> settled{gameFrame, now.overlay};
    if (now.leavesOutFront) return ShownStackFrom(display, gameFrame) == settled;
    if (const WindowHandle under = lowerings.LoweredUnder()) {
        // That window may be gone, which is no failure of the placement.
        XErrorTrap trap(display);
        const XWindow frame = FrameOf(display, under);
        settled.push_back(frame);
        return frame != 0 && ShownStackAround(display, gameFrame, frame) == settled;
    }
    return ShownStackAround(display, now.overlay, gameFrame) == settled;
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
        if (!States()[window].hiddenInFront) XMapWindow(display, window);
    } else {
        XUnmapWindow(display, window);
        // Shown again, it starts whole, directly above the game.
        if (States()[window].shape) SetBoundingShape(display, window, std::nullopt);
        States().erase(window);
    }
    XFlush(display);
}

void PlaceOverlayAbove(GLFWwindow* overlay, WindowHandle game)
{
    Display* display = glfwGetX11Display();
    if (display == nullptr || overlay == nullptr || game == 0) return;
    const XWindow window = glfwGetX11Window(overlay);
    XErrorTrap trap(display);
    OverlayState& state = States()[window];
    const XWindow manager = ManagerWindow(display);
    if (manager != state.manager) {
        state.lowerings.Forget();
        state.manager = manager;
    }
    OverlayStacking now;
    now.overlay = window;
    now.game = game;
    now.leavesOutFront = LeavesOutFront(display, manager);
    const XWindow gameFrame = FrameOf(display, game);
    const bool settled = Settled(display, now, state.lowerings, gameFrame);
    if (settled)
        now.stack = {game, window};
    else
        ReadClientStack(display, now);
    if (trap.Sync() != Success || gameFrame == 0) return;
    OverlayPlacement placement = PlanOverlayPlacement(now);
    if (!settled && state.lowerings.Undone(now, placement) && manager != 0) {
        // Lowering it again would be undone again, on every pass.
        ManagersThatRaiseIt().insert(manager);
        now.leavesOutFront = true;
        placement = PlanOverlayPlacement(now);
    }
    // Unmapped, it keeps its place in the stack, and raising it would only restack it on every pass.
    if (!state.hiddenInFront) Restack(display, window, placement);
    LeaveOut(display, window, state, now.leavesOutFront ? FrontShape(display, now) : std::nullopt);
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
