// The tray icon through the freedesktop system tray: a small window of ours that the tray
// manager (the owner of the selection _NET_SYSTEM_TRAY_S<screen>) embeds with XEmbed.

#include "platform/message_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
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
// The icon is drawn here, as the program has no icon image of its own yet.
constexpr unsigned long IconBackground = 0x26303F;
constexpr unsigned long IconRing = 0x5B9BFF;

struct TrayIcon {
    TrayCallbacks callbacks;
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

void InternAtoms(Display* display)
{
    if (tray.selection != 0) return;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    tray.selection = XInternAtom(display, selection.c_str(), False);
    tray.opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    tray.managerAnnouncement = XInternAtom(display, "MANAGER", False);
}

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
    const long embedInfo[2] = {0, XEmbedMapped};
    const Atom embedInfoAtom = XInternAtom(display, "_XEMBED_INFO", False);
    XChangeProperty(display, tray.icon, embedInfoAtom, embedInfoAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(embedInfo), 2);
}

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
    tray.manager = XGetSelectionOwner(display, tray.selection);
    if (tray.manager == None) return;

    x11::XErrorTrap trap(display);
    // To learn when the tray goes away.
    XSelectInput(display, tray.manager, StructureNotifyMask);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = x11::PixelOfColour(display, IconBackground);
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask;
    tray.icon = XCreateWindow(display, DefaultRootWindow(display), 0, 0, IconSize, IconSize, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    tray.gc = XCreateGC(display, tray.icon, 0, nullptr);
    SetIconProperties(display);
    SendDockRequest(display);
    tray.shown = trap.Sync() == Success;
    if (!tray.shown) RemoveIcon(display);
}

void PaintIcon(Display* display)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, tray.icon, &attributes) == 0) return;
    const int size = std::min(attributes.width, attributes.height);
    const int ring = size * 3 / 4, x = (attributes.width - ring) / 2, y = (attributes.height - ring) / 2;
    XSetForeground(display, tray.gc, x11::PixelOfColour(display, IconBackground));
    XFillRectangle(display, tray.icon, tray.gc, 0, 0, unsigned(attributes.width), unsigned(attributes.height));
    XSetForeground(display, tray.gc, x11::PixelOfColour(display, IconRing));
    XSetLineAttributes(display, tray.gc, unsigned(std::max(2, size / 8)), LineSolid, CapButt, JoinMiter);
    XDrawArc(display, tray.icon, tray.gc, x, y, unsigned(ring), unsigned(ring), 40 * 64, 280 * 64);
    const int dot = std::max(2, size / 5);
    XFillArc(display, tray.icon, tray.gc, (attributes.width - dot) / 2, (attributes.height - dot) / 2, unsigned(dot),
             unsigned(dot), 0, 360 * 64);
}

void OnIconClick(const XButtonEvent& event)
{
    if (event.button == Button1) {
        RunTrayCommand(TrayCommandOpen, tray.callbacks);
    } else if (event.button == Button3) {
        x11::OpenTrayMenu(event.display, event.x_root, event.y_root, tray.callbacks);
    }
}

bool HandleIconEvent(const XEvent& event)
{
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) PaintIcon(event.xany.display);
        break;
    case ButtonRelease:
        OnIconClick(event.xbutton);
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

void SetTrayCallbacks(TrayCallbacks callbacks)
{
    tray.callbacks = std::move(callbacks);
    tray.wanted = true;
    AddTrayIcon();
    x11::WakeForQueuedEvents();
}

bool TrayIconShown()
{
    return tray.shown;
}

namespace x11 {

const TrayCallbacks& StoredTrayCallbacks()
{
    return tray.callbacks;
}

bool HandleTrayEvent(const XEvent& event)
{
    if (HandleTrayMenuEvent(event)) return true;
    if (tray.icon != 0 && event.xany.window == tray.icon) return HandleIconEvent(event);
    // A tray that starts announces itself; one that ends takes our icon with it.
    if (event.type == ClientMessage && event.xclient.message_type == tray.managerAnnouncement &&
        static_cast<Atom>(event.xclient.data.l[1]) == tray.selection) {
        if (tray.wanted) AddTrayIcon();
        return true;
    }
    if (event.type == DestroyNotify && tray.manager != 0 && event.xdestroywindow.window == tray.manager) {
        tray.manager = 0;
        RemoveIcon(event.xany.display);
        return true;
    }
    return false;
}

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
