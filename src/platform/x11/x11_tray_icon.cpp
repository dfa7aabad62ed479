// The tray icon through the freedesktop system tray: a small window of ours that the tray
// manager (the owner of the selection _NET_SYSTEM_TRAY_S<screen>) embeds with XEmbed.

#include "platform/message_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_pixel.hpp"
#include "platform/x11/x11_platform_events.hpp"
#include "platform/x11/x11_tray_menu_window.hpp"

namespace platform {

namespace {

constexpr long DockRequest = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr long XEmbedMapped = 1;
constexpr unsigned IconSize = 22;
// The logo's own dark, behind its rounded corners; also the whole icon until a picture comes.
constexpr unsigned long IconBackground = 0x17151D;

// The picture and the callbacks outlive the icon window, so a new tray can be given the same icon.
// wanted says that an icon should exist, shown that a tray has it now. icon and gc are made and
// freed together, and an icon of 0 means there is neither.
struct TrayIcon {
    TrayCallbacks callbacks;
    IconPicture picture;
    bool wanted = false;
    bool shown = false;
    Window icon = 0;
    Window manager = 0;
    GC gc = nullptr;
    Atom selection = 0;
    Atom opcode = 0;
    Atom managerAnnouncement = 0;
};

TrayIcon tray;

// A selection other than 0 marks the atoms as fetched for this connection. On screen 0 the name is
// _NET_SYSTEM_TRAY_S0.
void InternAtoms(Display* display)
{
    if (tray.selection != 0) return;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    tray.selection = XInternAtom(display, selection.c_str(), False);
    tray.opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    tray.managerAnnouncement = XInternAtom(display, "MANAGER", False);
}

// The trap is there because a tray that ended may already have destroyed the icon with its own
// window, which makes XDestroyWindow fail. Manager and picture are left alone: the callers decide
// about the manager, and the picture is needed for the next icon.
void RemoveIcon(Display* display)
{
    if (tray.icon != 0) {
        x11::XErrorTrap trap(display);
        XDestroyWindow(display, tray.icon);
        XFreeGC(display, tray.gc);
    }
    tray.icon = 0;
    tray.gc = nullptr;
    tray.shown = false;
}

void SetIconProperties(Display* display)
{
    // XClassHint wants non-const strings, but XSetClassHint only reads them.
    XClassHint hint{const_cast<char*>("CorvantaTrayIcon"), const_cast<char*>("CorvantaTrayIcon")};
    XSetClassHint(display, tray.icon, &hint);
    // The tip: trays that show one take the window's name.
    const std::string tip = "Corvanta";
    XStoreName(display, tray.icon, tip.c_str());
    XChangeProperty(display, tray.icon, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(tip.data()), static_cast<int>(tip.size()));
    // Trays size their icons from the size hints.
    XSizeHints size{};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.base_width = IconSize;
    size.min_height = size.base_height = IconSize;
    XSetWMNormalHints(display, tray.icon, &size);
    // Version 0 of the protocol, then the flag that asks the embedder to map the window; no code
    // here maps it. Items of format 32 are passed as longs, whatever the size of a long.
    const long embedInfo[2] = {0, XEmbedMapped};
    const Atom embedInfoAtom = XInternAtom(display, "_XEMBED_INFO", False);
    XChangeProperty(display, tray.icon, embedInfoAtom, embedInfoAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(embedInfo), 2);
}

// The items are the time, the opcode and the window to embed, in the order the tray protocol sets.
// With an empty event mask the server delivers the event to the client that created the manager's
// window.
void SendDockRequest(Display* display)
{
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = tray.manager;
    request.xclient.message_type = tray.opcode;
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = DockRequest;
    request.xclient.data.l[2] = static_cast<long>(tray.icon);
    XSendEvent(display, tray.manager, False, NoEventMask, &request);
}

// Deletes any icon and adds it again; shown tells whether a tray took the request.
void AddTrayIcon()
{
    Display* display = x11::PlatformDisplay();
    if (display == nullptr) return;
    RemoveIcon(display);
    InternAtoms(display);
    // Without an owner no tray runs; the icon is then added when HandleTrayEvent sees a tray
    // announce itself.
    tray.manager = XGetSelectionOwner(display, tray.selection);
    if (tray.manager == None) return;

    // The tray can go away between the answer above and the requests below, so their errors are
    // caught here.
    x11::XErrorTrap trap(display);
    // To learn when the tray goes away.
    XSelectInput(display, tray.manager, StructureNotifyMask);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = x11::PixelOfColour(display, IconBackground);
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask;
    // Depth and visual come from the root, so pixels of the default colormap fit the window.
    tray.icon = XCreateWindow(display, DefaultRootWindow(display), 0, 0, IconSize, IconSize, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    tray.gc = XCreateGC(display, tray.icon, 0, nullptr);
    SetIconProperties(display);
    SendDockRequest(display);
    // After an error the window and gc made above are taken down again, so an icon never stays
    // without shown being set.
    tray.shown = trap.Sync() == Success;
    if (!tray.shown) RemoveIcon(display);
}

// The 0xRRGGBB colour of the picture's pixels [x0, x1) x [y0, y1), averaged by coverage and laid
// over the background.
unsigned long AverageOverBackground(const IconPicture& picture, int x0, int x1, int y0, int y1)
{
    // Colours are weighted by alpha, so a transparent pixel adds none, and the background fills
    // the cover that is missing. For red, an opaque 255 beside a transparent pixel gives (255 + 23
    // * 1) / 2 = 139, as the background's red is 0x17 = 23. The rectangle must not be empty, or
    // count would be 0.
    double sums[3] = {0, 0, 0}, cover = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Four bytes to a pixel, row after row; the cast makes the index a size_t before it is
            // multiplied.
            const uint8_t* pixel = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            for (int c = 0; c < 3; ++c) sums[c] += pixel[c] * pixel[3] / 255.0;
            cover += pixel[3] / 255.0;
        }
    const double count = static_cast<double>((x1 - x0) * (y1 - y0));
    unsigned long rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const double under = static_cast<double>((IconBackground >> shift) & 0xFF);
        const double value = (sums[c] + under * (count - cover)) / count;
        // Clamped first, then rounded: 255.5 still truncates to 255 and cannot spill into the next
        // channel.
        rgb |= static_cast<unsigned long>(std::clamp(value, 0.0, 255.0) + 0.5) << shift;
    }
    return rgb;
}

// The pixel value of a colour: from the visual's masks when it has them, which asks the server
// nothing, else from the colormap.
unsigned long PixelIn(Display* display, const Visual* visual, unsigned long rgb)
{
    // DirectColor has masks as well, but its pixels are looked up in a colormap that can change,
    // so it takes the slower way too.
    if (visual->c_class != TrueColor) return x11::PixelOfColour(display, rgb);
    const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    unsigned long pixel = 0;
    for (int c = 0; c < 3; ++c) {
        const unsigned long value = (rgb >> (16 - 8 * c)) & 0xFF;
        // Scales 0..255 to the range of the mask, rounding to nearest. With a red mask of 0xF800
        // the shift is 11 and top is 31, so 128 becomes (128 * 31 + 127) / 255 = 16, placed as
        // 0x8000.
        const int shift = __builtin_ctzl(masks[c]);
        const unsigned long top = masks[c] >> shift;
        pixel |= ((value * top + 127) / 255) << shift;
    }
    return pixel;
}

// The picture shrunk to the icon's side, each pixel the average of the picture's pixels under it.
void PaintPicture(Display* display, const XWindowAttributes& window, int side)
{
    const IconPicture& picture = tray.picture;
    XImage* image = XCreateImage(display, window.visual, static_cast<unsigned>(window.depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(side), static_cast<unsigned>(side), 32, 0);
    if (image == nullptr) return;
    // Allocated only now because XCreateImage works out bytes_per_line. It has to be malloc:
    // XDestroyImage releases the buffer with free.
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * side));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return;
    }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Neighbouring ranges meet without gaps: 64 pixels on a side of 22 give 0..2, 2..5 and
            // so on, up to 61..64. For a picture smaller than the icon the max keeps a range at
            // one pixel, so pixels repeat and the average never divides by 0.
            const int x0 = x * picture.width / side, y0 = y * picture.height / side;
            const int x1 = std::max(x0 + 1, (x + 1) * picture.width / side);
            const int y1 = std::max(y0 + 1, (y + 1) * picture.height / side);
            XPutPixel(image, x, y, PixelIn(display, window.visual, AverageOverBackground(picture, x0, x1, y0, y1)));
        }
    // Centred: in a window of 30 x 22 the side is 22 and the picture starts at x = 4. The margins
    // keep the background PaintIcon has filled in.
    XPutImage(display, tray.icon, tray.gc, image, 0, 0, (window.width - side) / 2, (window.height - side) / 2,
              static_cast<unsigned>(side), static_cast<unsigned>(side));
    XDestroyImage(image);
}

void PaintIcon(Display* display)
{
    XWindowAttributes attributes{};
    // The tray may give the window another size than IconSize, so the current one is asked at each
    // painting.
    if (XGetWindowAttributes(display, tray.icon, &attributes) == 0) return;
    XSetForeground(display, tray.gc, x11::PixelOfColour(display, IconBackground));
    XFillRectangle(display, tray.icon, tray.gc, 0, 0, unsigned(attributes.width), unsigned(attributes.height));
    const int side = std::min(attributes.width, attributes.height);
    if (!tray.picture.rgba.empty() && side > 0) PaintPicture(display, attributes, side);
}

void OnIconClick(const XButtonEvent& event)
{
    if (event.button == Button1) {
        RunTrayCommand(TrayCommandOpen, tray.callbacks);
    } else if (event.button == Button3) {
        // Root coordinates, as the menu is a child of the root and not of the icon.
        x11::OpenTrayMenu(event.display, event.x_root, event.y_root, tray.callbacks);
    }
}

bool HandleIconEvent(const XEvent& event)
{
    switch (event.type) {
    case Expose:
        // Exposes come in series, and count tells how many follow; painting the whole icon once,
        // at the last, is enough.
        if (event.xexpose.count == 0) PaintIcon(event.xany.display);
        break;
    case ButtonRelease: OnIconClick(event.xbutton); break;
    default: break;
    }
    return true;
}

}  // namespace

void SetTrayCallbacks(TrayCallbacks callbacks)
{
    tray.callbacks = std::move(callbacks);
    // Set before the attempt, so that a tray starting later still gets the icon.
    tray.wanted = true;
    AddTrayIcon();
    // Adding the icon waits for replies from the server, and events may have been queued
    // meanwhile.
    x11::WakeForQueuedEvents();
}

bool TrayIconShown()
{
    return tray.shown;
}

void SetTrayIconPicture(IconPicture picture)
{
    tray.picture = std::move(picture);
    Display* display = x11::PlatformDisplay();
    // Zero sizes mean the whole window, and True asks for an Expose, which leads to PaintIcon.
    // Without an icon the picture just waits for the first Expose of the next one.
    if (display != nullptr && tray.icon != 0) XClearArea(display, tray.icon, 0, 0, 0, 0, True);
}

namespace x11 {

const TrayCallbacks& StoredTrayCallbacks()
{
    return tray.callbacks;
}

bool HandleTrayEvent(const XEvent& event)
{
    // The menu goes first, then the icon, then news about the tray itself; true means that the
    // event is dealt with.
    if (HandleTrayMenuEvent(event)) return true;
    if (tray.icon != 0 && event.xany.window == tray.icon) return HandleIconEvent(event);
    // A tray that starts announces itself; one that ends takes our icon with it.
    if (event.type == ClientMessage && event.xclient.message_type == tray.managerAnnouncement &&
        static_cast<Atom>(event.xclient.data.l[1]) == tray.selection) {
        if (tray.wanted) AddTrayIcon();
        return true;
    }
    if (event.type == DestroyNotify && tray.manager != 0 && event.xdestroywindow.window == tray.manager) {
        // wanted stays set, so the next tray to announce itself gets the icon again.
        tray.manager = 0;
        RemoveIcon(event.xany.display);
        return true;
    }
    return false;
}

// Call it while the connection is open: the menu and the icon are destroyed through it. Clearing
// wanted keeps a later announcement from adding the icon again.
void StopTray()
{
    tray.wanted = false;
    CloseTrayMenu();
    if (Display* display = PlatformDisplay()) RemoveIcon(display);
    tray.manager = 0;
    tray.selection = 0;  // atoms belong to the connection, which may be opened anew
}

}  // namespace x11

}  // namespace platform
