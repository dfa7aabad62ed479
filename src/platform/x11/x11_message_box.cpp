// The error message box: a window of its own on a connection of its own, drawn with Xlib and
// Xft only, so that it shows where Vulkan or the graphics card is what failed.

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop_services.hpp"
#include "platform/message_box_layout.hpp"
#include "platform/text_wrap.hpp"
#include "platform/x11/x11_box_font.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

namespace {

// The size at scale 1; the box multiplies it by the desktop's scale.
constexpr int kFontPixels = 14;

// Colours as 0xRRGGBB.
constexpr unsigned long kContentColour = 0xFFFFFF;
constexpr unsigned long kFooterColour = 0xF0F0F0;
constexpr unsigned long kTextColour = 0x1B1B1B;
constexpr unsigned long kErrorColour = 0xC42B1C;
constexpr unsigned long kSignColour = 0xFFFFFF;
constexpr unsigned long kButtonColour = 0xFDFDFD;
constexpr unsigned long kButtonHoverColour = 0xE5F1FB;
constexpr unsigned long kButtonPressedColour = 0xCCE4F7;
constexpr unsigned long kButtonBorderColour = 0x0067C0;

// The write end of the pipe that wakes the box that shows; whether the user asked to end.
std::mutex closeLock;
// -1 while no box is waiting. Both this and closeRequested are touched only under closeLock.
int closeWrite = -1;
// Never goes back to false: after CloseErrorBoxes, ShowErrorBox returns without showing anything.
bool closeRequested = false;

// The desktop's scale from its font resolution (Xft.dpi), 1 where it sets none.
double DesktopScale(Display* display)
{
    const char* dpi = XGetDefault(display, "Xft", "dpi");
    // Text that is no number reads as 0 and so gives scale 1. 144 gives 1.5, 480 is held at 4, and
    // anything under 96 counts as 1, so the box never shrinks.
    const double value = dpi != nullptr ? std::atof(dpi) : 0.0;
    return value >= 96.0 ? std::min(value / 96.0, 4.0) : 1.0;
}

// The primary monitor, else the first one, else the whole screen.
BoxArea MonitorArea(Display* display)
{
    const Window root = DefaultRootWindow(display);
    BoxArea area{0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5, which this sum makes 105; an older server leaves the whole
    // screen as the area.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return area;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (monitors == nullptr) return area;
    const XRRMonitorInfo* chosen = count > 0 ? &monitors[0] : nullptr;
    for (int i = 0; i < count; ++i)
        if (monitors[i].primary) chosen = &monitors[i];
    if (chosen != nullptr && chosen->width > 0 && chosen->height > 0)
        area = {chosen->x, chosen->y, chosen->width, chosen->height};
    // chosen points into this array, so its numbers are copied into area before the array is
    // freed.
    XRRFreeMonitors(monitors);
    return area;
}

// The monitor less the desktop's panels, as a window manager sets them for the current desktop;
// the whole monitor where none does.
BoxArea WorkArea(Display* display, bool managed)
{
    const BoxArea monitor = MonitorArea(display);
    if (!managed) return monitor;
    const Window root = DefaultRootWindow(display);
    // The property holds x, y, width and height for each desktop in turn, so desktop 2 starts at
    // entry 8.
    const std::vector<unsigned long> areas = x11::CardinalsOf(display, root, "_NET_WORKAREA");
    const std::vector<unsigned long> current = x11::CardinalsOf(display, root, "_NET_CURRENT_DESKTOP");
    // Desktop 0 stands in when the current one is unknown or has no four values of its own.
    const size_t desktop = !current.empty() && areas.size() / 4 > current[0] ? current[0] : 0;
    if (areas.size() < desktop * 4 + 4) return monitor;
    // Cardinals, so a value past what an int holds came from a confused manager.
    const auto at = [&](size_t i) {
        return static_cast<long>(std::min<unsigned long>(areas[desktop * 4 + i], 1 << 30));
    };
    // The work area can span several monitors, so it is cut down to this one. A monitor at x 1920
    // of 1920 by 1080 and a work area of 3840 by 1048 at 0, 32 leave 1920 by 1048 at 1920, 32.
    const long left = std::max<long>(monitor.x, at(0)), top = std::max<long>(monitor.y, at(1));
    const long right = std::min<long>(monitor.x + monitor.width, at(0) + at(2));
    const long bottom = std::min<long>(monitor.y + monitor.height, at(1) + at(3));
    // The two do not overlap, so the work area says nothing of use about this monitor.
    if (right <= left || bottom <= top) return monitor;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// One box from creation to closing. The constructor lays out the text and creates the window
// unmapped, Run shows it and handles events until done_ is set, and the destructor frees what was
// made on the server. The display is borrowed and has to outlive the box.
class MessageBox {
public:
    MessageBox(Display* display, const std::string& caption, const std::string& text)
        : display_(display),
          screen_(DefaultScreen(display)),
          scale_(DesktopScale(display)),
          font_(display, kFontPixels * scale_),
          managed_(x11::HasWindowManager(display))
    {
        // The layout needs the font's measures and the work area, and CreateWindow takes its size
        // and place from the layout, so the order of these steps is fixed.
        layout_ = LayOutMessageBox(CodePointsOf(text), WorkArea(display, managed_), scale_, font_.LineHeight(),
                                   [this](std::u32string_view piece) { return font_.Width(piece); });
        CreateWindow(caption);
    }
    ~MessageBox()
    {
        // The Xft drawing refers to the pixmap, so it goes before it.
        if (draw_ != nullptr) XftDrawDestroy(draw_);
        for (XftColor* colour : {&textColour_, &signColour_})
            XftColorFree(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), colour);
        if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
        if (gc_ != nullptr) XFreeGC(display_, gc_);
        if (window_ != 0) XDestroyWindow(display_, window_);
        // The connection stays open for later boxes, so nothing else would send the destroy
        // request now; left in Xlib's buffer, it would keep the closed box on the screen.
        XSync(display_, False);
    }
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    // Until the user closes it, or the pipe wakes it.
    void Run(int wake)
    {
        XMapRaised(display_, window_);
        XFlush(display_);
        while (!done_) {
            // The queue is emptied before each poll, because events Xlib has already read no
            // longer make the socket readable. XPending also sends the requests still buffered.
            while (!done_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                Handle(event);
            }
            if (done_) break;
            // poll passes over a negative descriptor, so a box without a pipe simply waits for the
            // X connection.
            pollfd ready[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake, POLLIN, 0}};
            // A signal can interrupt the wait, which is no reason to close the box.
            if (poll(ready, 2, -1) < 0) continue;
            if ((ready[1].revents & POLLIN) != 0) done_ = true;
            if ((ready[0].revents & (POLLERR | POLLHUP)) != 0) done_ = true;
        }
    }

private:
    // Rounds halves away from zero: 3 pixels at scale 1.5 are 4.5 and become 5.
    int Scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }
    const BoxArea& Box() const { return layout_.window; }

    void CreateWindow(const std::string& caption)
    {
        const Window root = RootWindow(display_, screen_);
        XSetWindowAttributes attributes{};
        // The server paints this colour by itself until the first Redraw.
        attributes.background_pixel = Pixel(kContentColour);
        // Handle depends on this choice: StructureNotifyMask brings MapNotify and DestroyNotify,
        // and VisibilityChangeMask tells a box without a window manager that it was covered.
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                LeaveWindowMask | StructureNotifyMask | VisibilityChangeMask;
        window_ = XCreateWindow(display_, root, Box().x, Box().y, static_cast<unsigned>(Box().width),
                                static_cast<unsigned>(Box().height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWEventMask, &attributes);
        // Done before Run maps the window, since a window manager reads these properties when the
        // window is mapped.
        Describe(caption);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        // Redraw paints here and copies the finished picture to the window in one step, so no
        // half-drawn box is seen. XCopyArea needs equal depths, and the window takes its depth
        // from the root.
        pixmap_ =
            XCreatePixmap(display_, window_, static_cast<unsigned>(Box().width), static_cast<unsigned>(Box().height),
                          static_cast<unsigned>(DefaultDepth(display_, screen_)));
        draw_ = XftDrawCreate(display_, pixmap_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_));
        AllocateColour(kTextColour, textColour_);
        AllocateColour(kSignColour, signColour_);
    }

    // What the window manager reads: the caption, a fixed size at the centre, a dialog kept
    // above other windows that can only be moved and closed, and the close request.
    void Describe(const std::string& caption)
    {
        XStoreName(display_, window_, caption.c_str());
        // The caption is UTF-8, which the older name property set above cannot declare; managers
        // that know this one prefer it.
        ChangeProperty("_NET_WM_NAME", x11::AtomOf(display_, "UTF8_STRING"), 8, caption.data(),
                       static_cast<int>(caption.size()));
        XSizeHints* size = XAllocSizeHints();
        size->flags = PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
        size->x = Box().x;
        size->y = Box().y;
        // Equal minimum and maximum sizes are how a window tells the manager that it cannot be
        // resized.
        size->width = size->min_width = size->max_width = Box().width;
        size->height = size->min_height = size->max_height = Box().height;
        size->win_gravity = CenterGravity;
        XSetWMNormalHints(display_, window_, size);
        XFree(size);
        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(display_, window_, hints);
        XFree(hints);
        XClassHint* kind = XAllocClassHint();
        // Arrays rather than literals, because XClassHint holds pointers to writable characters.
        // Xlib copies the text into the property, so they may end with this function.
        char name[] = "corvanta", className[] = "Corvanta";
        kind->res_name = name;
        kind->res_class = className;
        XSetClassHint(display_, window_, kind);
        XFree(kind);
        // Without this protocol a window manager has no polite way to close the box and may cut
        // the connection instead. Handle receives the resulting message.
        Atom close = x11::AtomOf(display_, "WM_DELETE_WINDOW");
        XSetWMProtocols(display_, window_, &close, 1);
        // Moving and closing only, with a title and a border: a manager that reads these offers no
        // maximising, and most no minimising either.
        constexpr long kFieldFunctions = 1, kFieldDecorations = 2;
        constexpr long kFunctionMove = 4, kFunctionClose = 32;
        constexpr long kDecorationBorder = 2, kDecorationTitle = 8, kDecorationMenu = 16;
        // The order is flags, functions, decorations, input mode and status. The flags come to 3,
        // which says that the functions (36) and decorations (26) are filled in; the last two stay
        // 0 and are not flagged.
        const long motif[5] = {kFieldFunctions | kFieldDecorations, kFunctionMove | kFunctionClose,
                               kDecorationBorder | kDecorationTitle | kDecorationMenu, 0, 0};
        ChangeProperty("_MOTIF_WM_HINTS", x11::AtomOf(display_, "_MOTIF_WM_HINTS"), 32, motif, 5);
        const long type = static_cast<long>(x11::AtomOf(display_, "_NET_WM_WINDOW_TYPE_DIALOG"));
        ChangeProperty("_NET_WM_WINDOW_TYPE", XA_ATOM, 32, &type, 1);
        // Writing the property directly works only before the window is mapped; afterwards the
        // manager has to be asked, as OnMapped does.
        const long state = static_cast<long>(x11::AtomOf(display_, "_NET_WM_STATE_ABOVE"));
        ChangeProperty("_NET_WM_STATE", XA_ATOM, 32, &state, 1);
        const long pid = getpid();
        ChangeProperty("_NET_WM_PID", XA_CARDINAL, 32, &pid, 1);
    }

    // count is in items of the given format, not in bytes: the caption counts bytes at format 8,
    // the five hints count 5 at format 32. Xlib expects format 32 data as an array of long, even
    // where a long has 64 bits.
    void ChangeProperty(const char* property, Atom type, int format, const void* data, int count)
    {
        XChangeProperty(display_, window_, x11::AtomOf(display_, property), type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
    }

    unsigned long Pixel(unsigned long rgb)
    {
        XColor colour{};
        // Xlib takes 16 bits per channel. Multiplying by 0x101 repeats the byte, so 0xC4 becomes
        // 0xC4C4 and 0xFF the full 0xFFFF.
        colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
        colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
        colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
        colour.flags = DoRed | DoGreen | DoBlue;
        // If the colormap has no room, a colour with any channel at 0x80 or above turns white and
        // the rest black: the footer's 0xF0F0F0 becomes white, the text's 0x1B1B1B black.
        return XAllocColor(display_, DefaultColormap(display_, screen_), &colour) != 0
                   ? colour.pixel
                   : ((rgb & 0x808080) != 0 ? WhitePixel(display_, screen_) : BlackPixel(display_, screen_));
    }

    void AllocateColour(unsigned long rgb, XftColor& colour)
    {
        // Xft keeps colours in a form of its own, so text cannot use Pixel. The alpha is full, and
        // the channels are widened in the same way as there.
        const XRenderColor render{static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101),
                                  static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101),
                                  static_cast<unsigned short>((rgb & 0xFF) * 0x101), 0xFFFF};
        XftColorAllocValue(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &render,
                           &colour);
    }

    void Fill(unsigned long rgb, const BoxArea& area)
    {
        // Leaves its colour set in the shared gc_, so code that draws afterwards sets the
        // foreground it needs.
        XSetForeground(display_, gc_, Pixel(rgb));
        XFillRectangle(display_, pixmap_, gc_, area.x, area.y, static_cast<unsigned>(area.width),
                       static_cast<unsigned>(area.height));
    }

    void DrawSign()
    {
        const int size = layout_.sign.width, left = layout_.sign.x, top = layout_.sign.y;
        XSetForeground(display_, gc_, Pixel(kErrorColour));
        // Angles are in 64ths of a degree, so this is a full circle.
        XFillArc(display_, pixmap_, gc_, left, top, static_cast<unsigned>(size), static_cast<unsigned>(size), 0,
                 360 * 64);
        XSetForeground(display_, gc_, Pixel(kSignColour));
        XSetLineAttributes(display_, gc_, static_cast<unsigned>(std::max(2, Scaled(3))), LineSolid, CapRound,
                           JoinRound);
        // The cross keeps the same margin on each side: a sign of 32 pixels has its strokes
        // between 10 and 22.
        const int near = size * 10 / 32, far = size - near;
        XDrawLine(display_, pixmap_, gc_, left + near, top + near, left + far, top + far);
        XDrawLine(display_, pixmap_, gc_, left + far, top + near, left + near, top + far);
        // Puts back thin lines, as gc_ is shared with the rest of the drawing.
        XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);
    }

    void DrawButton()
    {
        // The pressed look needs the pointer on the button too, so dragging off while holding
        // shows the plain face, a sign that letting go there does nothing.
        const unsigned long face = pressed_ && hovered_ ? kButtonPressedColour
                                   : hovered_           ? kButtonHoverColour
                                                        : kButtonColour;
        const int border = std::max(1, Scaled(2));
        const BoxArea& button = layout_.button;
        // The border is what remains visible of this fill once the face is painted over it, two
        // pixels on each side at scale 1.
        Fill(kButtonBorderColour, button);
        Fill(face, {button.x + border, button.y + border, button.width - 2 * border, button.height - 2 * border});
        const std::u32string label = U"OK";
        // Half of the width the label leaves free goes to its left.
        const int x = button.x + (button.width - static_cast<int>(font_.Width(label))) / 2;
        font_.Draw(draw_, textColour_, gc_, x, button.x + button.width,
                   font_.Baseline(button.y + (button.height - font_.LineHeight()) / 2), label);
    }

    void Redraw()
    {
        const int width = Box().width, height = Box().height, footerTop = layout_.footerTop;
        Fill(kContentColour, {0, 0, width, footerTop});
        Fill(kFooterColour, {0, footerTop, width, height - footerTop});
        DrawSign();
        int top = layout_.textTop;
        for (const std::u32string& line : layout_.lines) {
            // Lines that would run into the footer are left out, so the button stays readable
            // however long the text is.
            if (top + layout_.lineHeight > footerTop) break;
            font_.Draw(draw_, textColour_, gc_, layout_.textLeft, width, font_.Baseline(top), line);
            top += layout_.lineHeight;
        }
        DrawButton();
        // The window is touched only here, after everything is in the pixmap.
        XCopyArea(display_, pixmap_, window_, gc_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                  0);
        XFlush(display_);
    }

    // Without a window manager nobody else gives the box the keys or keeps it on top.
    void OnMapped()
    {
        if (managed_) {
            // Asked for again now that the box is mapped: a manager that took it in while busy
            // may have passed over the state the box asked to start in.
            constexpr long kAdd = 1, kSourceApplication = 1;
            x11::SendRootMessage(display_, window_, "_NET_WM_STATE", kAdd,
                                 static_cast<long>(x11::AtomOf(display_, "_NET_WM_STATE_ABOVE")), 0,
                                 kSourceApplication);
            x11::SendRootMessage(display_, window_, "_NET_ACTIVE_WINDOW", 1, CurrentTime);
            return;
        }
        // The server refuses the focus with an error if the window is no longer viewable. The trap
        // takes that error, and the box goes on without the keys.
        x11::XErrorTrap trap(display_);
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        trap.Sync();
    }

    void SetPointer(bool hovered, bool pressed)
    {
        // Motion events come in quick succession, and most change nothing; only a real change is
        // worth a full redraw.
        if (hovered == hovered_ && pressed == pressed_) return;
        hovered_ = hovered;
        pressed_ = pressed;
        Redraw();
    }

    void Handle(const XEvent& event)
    {
        // The connection may still bring news of an earlier box.
        if (event.xany.window != window_) return;
        switch (event.type) {
        case Expose:
            // count tells how many more Expose events follow in the same series, and since Redraw
            // paints the whole box, once at the last is enough.
            if (event.xexpose.count == 0) Redraw();
            break;
        case MapNotify: OnMapped(); break;
        case VisibilityNotify:
            // Only without a manager, where nothing else would bring a covered box back to the
            // front.
            if (!managed_ && event.xvisibility.state != VisibilityUnobscured) XRaiseWindow(display_, window_);
            break;
        case KeyPress: {
            // Copied because XLookupKeysym takes a pointer to a writable event. Index 0 asks for
            // the unshifted symbol, so Shift makes no difference.
            XKeyEvent key = event.xkey;
            const KeySym symbol = XLookupKeysym(&key, 0);
            if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_Escape || symbol == XK_space) done_ = true;
            break;
        }
        case ButtonPress:
            // A press off the button clears both states, so a release on the button afterwards
            // does not count as a click.
            if (event.xbutton.button == Button1)
                SetPointer(layout_.button.Contains(event.xbutton.x, event.xbutton.y),
                           layout_.button.Contains(event.xbutton.x, event.xbutton.y));
            break;
        case ButtonRelease:
            if (event.xbutton.button != Button1) break;
            // A click needs both the press and the release on the button. It is tested before
            // SetPointer clears pressed_.
            if (pressed_ && layout_.button.Contains(event.xbutton.x, event.xbutton.y)) done_ = true;
            SetPointer(layout_.button.Contains(event.xbutton.x, event.xbutton.y), false);
            break;
        // pressed_ is kept while the pointer moves, so coming back to the button with the mouse
        // button still held shows it pressed again.
        case MotionNotify: SetPointer(layout_.button.Contains(event.xmotion.x, event.xmotion.y), pressed_); break;
        case LeaveNotify: SetPointer(false, pressed_); break;
        case ClientMessage:
            // The window manager sends this when the user closes the box, and SendCloseRequest
            // builds the same message. Both atoms have to match, as other protocols share the
            // message type.
            if (event.xclient.message_type == x11::AtomOf(display_, "WM_PROTOCOLS") &&
                static_cast<Atom>(event.xclient.data.l[0]) == x11::AtomOf(display_, "WM_DELETE_WINDOW"))
                done_ = true;
            break;
        // The window was destroyed from outside, so no further input for it can come.
        case DestroyNotify: done_ = true; break;
        default: break;
        }
    }

    Display* display_;
    int screen_;
    // Must stay declared before font_, whose size is worked out from it: members are initialised
    // in this order, not in that of the constructor's list.
    double scale_;
    x11::BoxFont font_;
    // Asked once, when the box is created. It decides whether the box relies on a manager for
    // focus and stacking or sees to both itself.
    bool managed_;
    MessageBoxLayout layout_;
    Window window_ = 0;
    GC gc_ = nullptr;
    Pixmap pixmap_ = 0;
    XftDraw* draw_ = nullptr;
    XftColor textColour_{}, signColour_{};
    // pressed_ means that the press began on the button, even if the pointer has left it since;
    // done_ ends Run.
    bool hovered_ = false, pressed_ = false, done_ = false;
};

// The pipe through which CloseErrorBoxes wakes the box; false when the user asked to end already.
bool RegisterWake(int pipe[2])
{
    std::lock_guard lock(closeLock);
    // The test and the registration share one lock with CloseErrorBoxes, so a request to end
    // either is seen here or finds closeWrite set. If the pipe cannot be made, the result is still
    // true and the box shows with descriptors of -1. A non-blocking pipe keeps CloseErrorBoxes
    // from hanging while it holds the lock.
    if (closeRequested || pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return !closeRequested;
    closeWrite = pipe[1];
    return true;
}

void UnregisterWake(int pipe[2])
{
    // Closing under the lock keeps CloseErrorBoxes from writing to a descriptor that is already
    // closed or has been given to something else.
    std::lock_guard lock(closeLock);
    if (pipe[1] >= 0) close(pipe[1]);
    if (pipe[0] >= 0) close(pipe[0]);
    closeWrite = -1;
}

}  // namespace

void ShowErrorBox(const std::string& caption, const std::string& text)
{
    // One connection serves every box of the process: Xft's state does not survive closing a
    // connection and opening another at the same address, and a process shows few boxes.
    static std::mutex showing;
    static Display* display = nullptr;
    // One box at a time: another thread with an error waits here until the first box is closed.
    std::lock_guard lock(showing);
    int wake[2] = {-1, -1};
    // Comes after the wait for the lock, so boxes that queued up behind the first are dropped once
    // the program has been asked to end.
    if (!RegisterWake(wake)) return;
    // Tried again at the next box if it failed; without a display the function returns with
    // nothing shown.
    if (display == nullptr) display = x11::OpenConnection();
    if (display != nullptr) {
        // The box lives in this block, so its window is gone before the pipe is closed.
        MessageBox box(display, caption, text);
        box.Run(wake[0]);
    }
    UnregisterWake(wake);
}

void CloseErrorBoxes()
{
    std::lock_guard lock(closeLock);
    // Set even when no box is showing, so that it also stops boxes that have yet to open.
    closeRequested = true;
    // Only the arrival of a byte matters, not its value. Run sees the pipe readable and ends the
    // box on its own thread, so this thread makes no Xlib call.
    if (closeWrite >= 0) (void)!write(closeWrite, "x", 1);
}

}  // namespace platform
