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
#include <set>
#include <string>
#include <vector>

#include "platform/desktop_services.hpp"
#include "platform/text_wrap.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

namespace {

// Sizes in pixels at 96 dots per inch.
constexpr int kMargin = 22;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kTextWidth = 380;
constexpr int kFontPixels = 14;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kFooterPadding = 12;
// A face for characters that the desktop's face lacks is looked for this many times at most.
constexpr size_t kMostFaces = 8;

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
int closeWrite = -1;
bool closeRequested = false;

// The desktop's scale from its font resolution (Xft.dpi), 1 where it sets none.
double DesktopScale(Display* display)
{
    const char* dpi = XGetDefault(display, "Xft", "dpi");
    const double value = dpi != nullptr ? std::atof(dpi) : 0.0;
    return value >= 96.0 ? std::min(value / 96.0, 4.0) : 1.0;
}

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The primary monitor, else the first one, else the whole screen.
Area MonitorArea(Display* display)
{
    const Window root = DefaultRootWindow(display);
    Area area{0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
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
    XRRFreeMonitors(monitors);
    return area;
}

// The faces that draw the text: the desktop's sans-serif face through Xft, and faces that
// fontconfig picks for characters it lacks; where no font file is to be had at all, the X
// server's own "fixed", which shows ASCII only.
class BoxFont {
public:
    BoxFont(Display* display, double pixels) : display_(display), pixels_(pixels)
    {
        if (XftFont* face = OpenFace(nullptr)) faces_.push_back(face);
        if (faces_.empty()) core_ = XLoadQueryFont(display, "fixed");
    }
    ~BoxFont()
    {
        for (XftFont* face : faces_) XftFontClose(display_, face);
        if (core_ != nullptr) XFreeFont(display_, core_);
    }
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;

    int LineHeight() const { return std::max(Ascent() + Descent(), static_cast<int>(std::lround(pixels_ * 1.4))); }
    // The baseline of a line whose top is at the height, the glyphs centred in the line.
    int Baseline(int top) const { return top + (LineHeight() - Ascent() - Descent()) / 2 + Ascent(); }

    int Width(std::u32string_view text)
    {
        int width = 0;
        ForEachRun(text, [&](XftFont* face, std::u32string_view run) {
            if (face != nullptr) {
                XGlyphInfo glyphs{};
                XftTextExtents32(display_, face, reinterpret_cast<const FcChar32*>(run.data()),
                                 static_cast<int>(run.size()), &glyphs);
                width += glyphs.xOff;
            } else if (core_ != nullptr) {
                const std::string bytes = Ascii(run);
                width += XTextWidth(core_, bytes.data(), static_cast<int>(bytes.size()));
            }
        });
        return width;
    }

    void Draw(XftDraw* draw, const XftColor& colour, GC gc, int x, int baseline, std::u32string_view text)
    {
        ForEachRun(text, [&](XftFont* face, std::u32string_view run) {
            if (face != nullptr) {
                XftDrawString32(draw, &colour, face, x, baseline, reinterpret_cast<const FcChar32*>(run.data()),
                                static_cast<int>(run.size()));
                XGlyphInfo glyphs{};
                XftTextExtents32(display_, face, reinterpret_cast<const FcChar32*>(run.data()),
                                 static_cast<int>(run.size()), &glyphs);
                x += glyphs.xOff;
            } else if (core_ != nullptr) {
                const std::string bytes = Ascii(run);
                XSetFont(display_, gc, core_->fid);
                XSetForeground(display_, gc, colour.pixel);
                XDrawString(display_, XftDrawDrawable(draw), gc, x, baseline, bytes.data(),
                            static_cast<int>(bytes.size()));
                x += XTextWidth(core_, bytes.data(), static_cast<int>(bytes.size()));
            }
        });
    }

private:
    // The sans-serif face at the size; with a character, one that has it.
    XftFont* OpenFace(const char32_t* character)
    {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels_);
        if (character != nullptr) {
            FcCharSet* characters = FcCharSetCreate();
            FcCharSetAddChar(characters, *character);
            FcPatternAddCharSet(pattern, FC_CHARSET, characters);
            FcCharSetDestroy(characters);
        }
        FcResult result = FcResultNoMatch;
        FcPattern* match = XftFontMatch(display_, DefaultScreen(display_), pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) return nullptr;
        XftFont* face = XftFontOpenPattern(display_, match);  // owns the match from here
        if (face == nullptr) FcPatternDestroy(match);
        return face;
    }

    XftFont* FaceFor(char32_t character)
    {
        if (faces_.empty()) return nullptr;
        for (XftFont* face : faces_)
            if (XftCharExists(display_, face, character)) return face;
        if (missing_.count(character) == 0 && faces_.size() < kMostFaces) {
            XftFont* face = OpenFace(&character);
            if (face != nullptr && XftCharExists(display_, face, character)) {
                faces_.push_back(face);
                return face;
            }
            if (face != nullptr) XftFontClose(display_, face);
        }
        missing_.insert(character);
        return faces_[0];
    }

    template <typename Visit>
    void ForEachRun(std::u32string_view text, Visit visit)
    {
        size_t start = 0;
        while (start < text.size()) {
            XftFont* face = FaceFor(text[start]);
            size_t end = start + 1;
            while (end < text.size() && FaceFor(text[end]) == face) ++end;
            visit(face, text.substr(start, end - start));
            start = end;
        }
    }

    int Ascent() const { return !faces_.empty() ? faces_[0]->ascent : core_ != nullptr ? core_->ascent : 0; }
    int Descent() const { return !faces_.empty() ? faces_[0]->descent : core_ != nullptr ? core_->descent : 0; }

    static std::string Ascii(std::u32string_view text)
    {
        std::string bytes;
        for (char32_t c : text) bytes += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        return bytes;
    }

    Display* display_;
    double pixels_;
    std::vector<XftFont*> faces_;
    std::set<char32_t> missing_;
    XFontStruct* core_ = nullptr;
};

class MessageBox {
public:
    MessageBox(Display* display, const std::string& caption, const std::string& text)
        : display_(display),
          screen_(DefaultScreen(display)),
          scale_(DesktopScale(display)),
          font_(display, kFontPixels * scale_),
          managed_(x11::HasWindowManager(display))
    {
        Layout(CodePointsOf(text));
        CreateWindow(caption);
    }
    ~MessageBox()
    {
        if (draw_ != nullptr) XftDrawDestroy(draw_);
        for (XftColor* colour : {&textColour_, &signColour_})
            XftColorFree(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), colour);
        if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
        if (gc_ != nullptr) XFreeGC(display_, gc_);
        if (window_ != 0) XDestroyWindow(display_, window_);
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
            while (!done_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                Handle(event);
            }
            if (done_) break;
            pollfd ready[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake, POLLIN, 0}};
            if (poll(ready, 2, -1) < 0) continue;
            if ((ready[1].revents & POLLIN) != 0) done_ = true;
            if ((ready[0].revents & (POLLERR | POLLHUP)) != 0) done_ = true;
        }
    }

private:
    int Scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

    void Layout(const std::u32string& text)
    {
        const Area monitor = MonitorArea(display_);
        const int widest = std::min(Scaled(kTextWidth), std::max(Scaled(160), monitor.width * 3 / 4));
        lines_ = WrapText(text, widest, [&](std::u32string_view piece) { return font_.Width(piece); });
        int textWidth = 0;
        for (const std::u32string& line : lines_) textWidth = std::max(textWidth, font_.Width(line));
        const int textHeight = static_cast<int>(lines_.size()) * font_.LineHeight();
        const int contentHeight = std::max(Scaled(kIconSize), textHeight);
        footerTop_ = Scaled(kMargin) * 2 + contentHeight;
        width_ =
            std::max(Scaled(kMargin) * 2 + Scaled(kIconSize) + Scaled(kIconGap) + textWidth, Scaled(kButtonWidth) * 3);
        height_ = footerTop_ + Scaled(kFooterPadding) * 2 + Scaled(kButtonHeight);
        textTop_ = Scaled(kMargin) + (contentHeight - textHeight) / 2;
        button_ = {width_ - Scaled(kMargin) - Scaled(kButtonWidth), footerTop_ + Scaled(kFooterPadding),
                   Scaled(kButtonWidth), Scaled(kButtonHeight)};
        x_ = monitor.x + (monitor.width - width_) / 2;
        y_ = monitor.y + (monitor.height - height_) / 2;
    }

    void CreateWindow(const std::string& caption)
    {
        const Window root = RootWindow(display_, screen_);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = Pixel(kContentColour);
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                LeaveWindowMask | StructureNotifyMask | VisibilityChangeMask;
        window_ = XCreateWindow(display_, root, x_, y_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
        Describe(caption);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        pixmap_ = XCreatePixmap(display_, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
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
        ChangeProperty("_NET_WM_NAME", x11::AtomOf(display_, "UTF8_STRING"), 8, caption.data(),
                       static_cast<int>(caption.size()));
        XSizeHints* size = XAllocSizeHints();
        size->flags = PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
        size->x = x_;
        size->y = y_;
        size->width = size->min_width = size->max_width = width_;
        size->height = size->min_height = size->max_height = height_;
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
        char name[] = "corvanta", className[] = "Corvanta";
        kind->res_name = name;
        kind->res_class = className;
        XSetClassHint(display_, window_, kind);
        XFree(kind);
        Atom close = x11::AtomOf(display_, "WM_DELETE_WINDOW");
        XSetWMProtocols(display_, window_, &close, 1);
        // Moving and closing only, with a title and a border: a manager that reads these offers no
        // maximising, and most no minimising either.
        constexpr long kFieldFunctions = 1, kFieldDecorations = 2;
        constexpr long kFunctionMove = 4, kFunctionClose = 32;
        constexpr long kDecorationBorder = 2, kDecorationTitle = 8, kDecorationMenu = 16;
        const long motif[5] = {kFieldFunctions | kFieldDecorations, kFunctionMove | kFunctionClose,
                               kDecorationBorder | kDecorationTitle | kDecorationMenu, 0, 0};
        ChangeProperty("_MOTIF_WM_HINTS", x11::AtomOf(display_, "_MOTIF_WM_HINTS"), 32, motif, 5);
        const long type = static_cast<long>(x11::AtomOf(display_, "_NET_WM_WINDOW_TYPE_DIALOG"));
        ChangeProperty("_NET_WM_WINDOW_TYPE", XA_ATOM, 32, &type, 1);
        const long state = static_cast<long>(x11::AtomOf(display_, "_NET_WM_STATE_ABOVE"));
        ChangeProperty("_NET_WM_STATE", XA_ATOM, 32, &state, 1);
        const long pid = getpid();
        ChangeProperty("_NET_WM_PID", XA_CARDINAL, 32, &pid, 1);
    }

    void ChangeProperty(const char* property, Atom type, int format, const void* data, int count)
    {
        XChangeProperty(display_, window_, x11::AtomOf(display_, property), type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
    }

    unsigned long Pixel(unsigned long rgb)
    {
        XColor colour{};
        colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
        colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
        colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
        colour.flags = DoRed | DoGreen | DoBlue;
        return XAllocColor(display_, DefaultColormap(display_, screen_), &colour) != 0
                   ? colour.pixel
                   : ((rgb & 0x808080) != 0 ? WhitePixel(display_, screen_) : BlackPixel(display_, screen_));
    }

    void AllocateColour(unsigned long rgb, XftColor& colour)
    {
        const XRenderColor render{static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101),
                                  static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101),
                                  static_cast<unsigned short>((rgb & 0xFF) * 0x101), 0xFFFF};
        XftColorAllocValue(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &render,
                           &colour);
    }

    void Fill(unsigned long rgb, const Area& area)
    {
        XSetForeground(display_, gc_, Pixel(rgb));
        XFillRectangle(display_, pixmap_, gc_, area.x, area.y, static_cast<unsigned>(area.width),
                       static_cast<unsigned>(area.height));
    }

    void DrawSign()
    {
        const int size = Scaled(kIconSize), left = Scaled(kMargin), top = Scaled(kMargin);
        XSetForeground(display_, gc_, Pixel(kErrorColour));
        XFillArc(display_, pixmap_, gc_, left, top, static_cast<unsigned>(size), static_cast<unsigned>(size), 0,
                 360 * 64);
        XSetForeground(display_, gc_, Pixel(kSignColour));
        XSetLineAttributes(display_, gc_, static_cast<unsigned>(std::max(2, Scaled(3))), LineSolid, CapRound,
                           JoinRound);
        const int near = size * 10 / 32, far = size - near;
        XDrawLine(display_, pixmap_, gc_, left + near, top + near, left + far, top + far);
        XDrawLine(display_, pixmap_, gc_, left + far, top + near, left + near, top + far);
        XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);
    }

    void DrawButton()
    {
        const unsigned long face = pressed_ && hovered_ ? kButtonPressedColour
                                   : hovered_           ? kButtonHoverColour
                                                        : kButtonColour;
        const int border = std::max(1, Scaled(2));
        Fill(kButtonBorderColour, button_);
        Fill(face, {button_.x + border, button_.y + border, button_.width - 2 * border, button_.height - 2 * border});
        const std::u32string label = U"OK";
        const int x = button_.x + (button_.width - font_.Width(label)) / 2;
        font_.Draw(draw_, textColour_, gc_, x, font_.Baseline(button_.y + (button_.height - font_.LineHeight()) / 2),
                   label);
    }

    void Redraw()
    {
        Fill(kContentColour, {0, 0, width_, footerTop_});
        Fill(kFooterColour, {0, footerTop_, width_, height_ - footerTop_});
        DrawSign();
        const int left = Scaled(kMargin) + Scaled(kIconSize) + Scaled(kIconGap);
        int top = textTop_;
        for (const std::u32string& line : lines_) {
            font_.Draw(draw_, textColour_, gc_, left, font_.Baseline(top), line);
            top += font_.LineHeight();
        }
        DrawButton();
        XCopyArea(display_, pixmap_, window_, gc_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                  0, 0);
        XFlush(display_);
    }

    // Without a window manager nobody else gives the box the keys or keeps it on top.
    void OnMapped()
    {
        if (managed_) {
            x11::SendRootMessage(display_, window_, "_NET_ACTIVE_WINDOW", 1, CurrentTime);
            return;
        }
        x11::XErrorTrap trap(display_);
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        trap.Sync();
    }

    void SetPointer(bool hovered, bool pressed)
    {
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
            if (event.xexpose.count == 0) Redraw();
            break;
        case MapNotify: OnMapped(); break;
        case VisibilityNotify:
            if (!managed_ && event.xvisibility.state != VisibilityUnobscured) XRaiseWindow(display_, window_);
            break;
        case KeyPress: {
            XKeyEvent key = event.xkey;
            const KeySym symbol = XLookupKeysym(&key, 0);
            if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_Escape || symbol == XK_space) done_ = true;
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1)
                SetPointer(button_.Contains(event.xbutton.x, event.xbutton.y),
                           button_.Contains(event.xbutton.x, event.xbutton.y));
            break;
        case ButtonRelease:
            if (event.xbutton.button != Button1) break;
            if (pressed_ && button_.Contains(event.xbutton.x, event.xbutton.y)) done_ = true;
            SetPointer(button_.Contains(event.xbutton.x, event.xbutton.y), false);
            break;
        case MotionNotify: SetPointer(button_.Contains(event.xmotion.x, event.xmotion.y), pressed_); break;
        case LeaveNotify: SetPointer(false, pressed_); break;
        case ClientMessage:
            if (event.xclient.message_type == x11::AtomOf(display_, "WM_PROTOCOLS") &&
                static_cast<Atom>(event.xclient.data.l[0]) == x11::AtomOf(display_, "WM_DELETE_WINDOW"))
                done_ = true;
            break;
        case DestroyNotify: done_ = true; break;
        default: break;
        }
    }

    Display* display_;
    int screen_;
    double scale_;
    BoxFont font_;
    bool managed_;
    std::vector<std::u32string> lines_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0, footerTop_ = 0, textTop_ = 0;
    Area button_;
    Window window_ = 0;
    GC gc_ = nullptr;
    Pixmap pixmap_ = 0;
    XftDraw* draw_ = nullptr;
    XftColor textColour_{}, signColour_{};
    bool hovered_ = false, pressed_ = false, done_ = false;
};

// The pipe through which CloseErrorBoxes wakes the box; false when the user asked to end already.
bool RegisterWake(int pipe[2])
{
    std::lock_guard lock(closeLock);
    if (closeRequested || pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return !closeRequested;
    closeWrite = pipe[1];
    return true;
}

void UnregisterWake(int pipe[2])
{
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
    std::lock_guard lock(showing);
    int wake[2] = {-1, -1};
    if (!RegisterWake(wake)) return;
    if (display == nullptr) display = x11::OpenConnection();
    if (display != nullptr) {
        MessageBox box(display, caption, text);
        box.Run(wake[0]);
    }
    UnregisterWake(wake);
}

void CloseErrorBoxes()
{
    std::lock_guard lock(closeLock);
    closeRequested = true;
    if (closeWrite >= 0) (void)!write(closeWrite, "x", 1);
}

}  // namespace platform
