/*
 * Shows the tray's popup menu in a plain X window and turns clicks and keys into tray commands.
 * OpenTrayMenu fills the one shared state, maps the window and grabs pointer and keyboard; after
 * that HandleTrayMenuEvent repaints, moves the highlight, runs a choice or closes. CloseTrayMenu
 * sets the state back to its defaults, where a window of 0 means closed. Painting and hit testing
 * both place rows with TrayMenuRowTop, so the row under the pointer is the row drawn there.
 */
#include "platform/x11/x11_tray_menu_window.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/message_window.hpp"
#include "platform/x11/x11_pixel.hpp"

namespace platform {

namespace {

// Kept apart from the menu's state, so it survives the reset in CloseTrayMenu.
bool darkMenus = false;

}  // namespace

void SetDarkMenus(bool dark)
{
    darkMenus = dark;
}

namespace x11 {

namespace {

// Pixel values for this display, not 0xRRGGBB colours.
struct Palette {
    unsigned long background;
    unsigned long text;
    unsigned long highlight;
    unsigned long line;
};

// Both tables follow the order of Palette's fields, since MakePalette picks the colours by index.
constexpr unsigned long LightColours[] = {0xF3F3F3, 0x1B1B1B, 0xCFE0F7, 0xB8B8B8};
constexpr unsigned long DarkColours[] = {0x2B2B2B, 0xF2F2F2, 0x41546E, 0x5A5A5A};

constexpr int CheckGutter = 24;
constexpr int RightMargin = 18;
constexpr int MinimumWidth = 140;

// The defaults describe a closed menu. A highlighted of -1 means no row.
struct MenuWindow {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    Palette palette{};
    std::vector<TrayMenuItem> items;
    TrayCallbacks callbacks;
    bool dark = false;
    int width = 0;
    int height = 0;
    int highlighted = -1;
};

MenuWindow menu;

Palette MakePalette(Display* display, bool dark)
{
    const unsigned long* colours = dark ? DarkColours : LightColours;
    return {PixelOfColour(display, colours[0]), PixelOfColour(display, colours[1]), PixelOfColour(display, colours[2]),
            PixelOfColour(display, colours[3])};
}

// An empty text marks a separator.
int RowHeight(const TrayMenuItem& item)
{
    return item.text.empty() ? TrayMenuSeparatorHeight : TrayMenuItemHeight;
}

// Without a font it reckons 7 pixels a byte, so "Open" counts as 28.
int TextWidth(const std::string& text)
{
    return menu.font != nullptr ? XTextWidth(menu.font, text.c_str(), static_cast<int>(text.size()))
                                : static_cast<int>(text.size()) * 7;
}

// Gives -1 for separators and for the padding above and below the rows. It looks at y alone;
// callers check x through Inside.
int RowAt(int y)
{
    for (size_t row = 0; row < menu.items.size(); ++row) {
        const int top = TrayMenuRowTop(menu.items, row);
        if (y >= top && y < top + RowHeight(menu.items[row])) return menu.items[row].text.empty() ? -1 : int(row);
    }
    return -1;
}

// The tick runs from x = 8 to 18 and so stays within the CheckGutter of 24, left of the text.
void DrawCheckMark(int top)
{
    const int x = 8, y = top + TrayMenuItemHeight / 2;
    XPoint points[3] = {{short(x), short(y)}, {short(x + 3), short(y + 4)}, {short(x + 10), short(y - 5)}};
    XSetLineAttributes(menu.display, menu.gc, 2, LineSolid, CapRound, JoinRound);
    XDrawLines(menu.display, menu.window, menu.gc, points, 3, CoordModeOrigin);
    // Back to thin lines, or the border drawn at the end of Paint would be 2 wide.
    XSetLineAttributes(menu.display, menu.gc, 0, LineSolid, CapButt, JoinMiter);
}

void Paint()
{
    Display* display = menu.display;
    XSetForeground(display, menu.gc, menu.palette.background);
    XFillRectangle(display, menu.window, menu.gc, 0, 0, menu.width, menu.height);
    const int ascent = menu.font != nullptr ? menu.font->ascent : 10;
    const int descent = menu.font != nullptr ? menu.font->descent : 3;
    for (size_t row = 0; row < menu.items.size(); ++row) {
        const TrayMenuItem& item = menu.items[row];
        const int top = TrayMenuRowTop(menu.items, row);
        if (item.text.empty()) {
            XSetForeground(display, menu.gc, menu.palette.line);
            XFillRectangle(display, menu.window, menu.gc, 4, top + TrayMenuSeparatorHeight / 2, menu.width - 8, 1);
            continue;
        }
        if (int(row) == menu.highlighted) {
            XSetForeground(display, menu.gc, menu.palette.highlight);
            XFillRectangle(display, menu.window, menu.gc, 2, top, menu.width - 4, TrayMenuItemHeight);
        }
        XSetForeground(display, menu.gc, menu.palette.text);
        if (item.checked) DrawCheckMark(top);
        // Centres the text's box of ascent and descent in the row: in a row of 24 with 10 and 3
        // the baseline is (24 + 10 - 3) / 2 = 15 below the top, and the text covers 5 to 18.
        const int baseline = top + (TrayMenuItemHeight + ascent - descent) / 2;
        const int length = static_cast<int>(item.text.size());
        XDrawString(display, menu.window, menu.gc, CheckGutter, baseline, item.text.c_str(), length);
        // The default item stands out in bold, drawn twice a pixel apart with a core font.
        if (item.isDefault)
            XDrawString(display, menu.window, menu.gc, CheckGutter + 1, baseline, item.text.c_str(), length);
    }
    XSetForeground(display, menu.gc, menu.palette.line);
    // XDrawRectangle reaches one pixel past the size it is given, hence the - 1.
    XDrawRectangle(display, menu.window, menu.gc, 0, 0, menu.width - 1, menu.height - 1);
}

void Highlight(int row)
{
    // Pointer motion within a row calls this again and again; only a change is worth repainting.
    if (row == menu.highlighted) return;
    menu.highlighted = row;
    Paint();
}

// The next row with an item, going down (step 1) or up (step -1) and wrapping round.
int NextItemRow(int step)
{
    const int count = static_cast<int>(menu.items.size());
    int row = menu.highlighted;
    for (int tried = 0; tried < count; ++tried) {
        // With no highlight it starts at the first or the last row. Adding count keeps the
        // remainder from going negative: up from row 0 of 3 is (0 - 1 + 3) % 3 = 2. Separators are
        // stepped over, and after count tries without an item the result is -1.
        row = row < 0 ? (step > 0 ? 0 : count - 1) : (row + step + count) % count;
        if (!menu.items[row].text.empty()) return row;
    }
    return -1;
}

void Choose(int row)
{
    const TrayCommand command = row >= 0 ? menu.items[row].command : TrayCommandNone;
    // Command and callbacks are copied first because CloseTrayMenu empties the state. Closing
    // before running also frees the grabs, so the command does not work under them.
    const TrayCallbacks callbacks = menu.callbacks;
    CloseTrayMenu();
    RunTrayCommand(command, callbacks);
}

bool Inside(int x, int y)
{
    return x >= 0 && y >= 0 && x < menu.width && y < menu.height;
}

void OnKey(const XKeyEvent& event)
{
    // XLookupKeysym takes a non-const event; index 0 is the key without modifiers.
    XKeyEvent copy = event;
    switch (XLookupKeysym(&copy, 0)) {
    case XK_Escape: CloseTrayMenu(); break;
    case XK_Down: Highlight(NextItemRow(1)); break;
    case XK_Up: Highlight(NextItemRow(-1)); break;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        if (menu.highlighted >= 0) Choose(menu.highlighted);
        break;
    default: break;
    }
}

void Place(Display* display, int& x, int& y)
{
    const int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen), screenHeight = DisplayHeight(display, screen);
    // A menu that would cross the edge opens to the other side of the point: at x = 1800 on a
    // screen of 1920, a width of 200 starts at 1600. The lower bound of 0 keeps the top left
    // corner visible.
    if (x + menu.width > screenWidth) x -= menu.width;
    if (y + menu.height > screenHeight) y -= menu.height;
    x = std::max(0, x);
    y = std::max(0, y);
}

}  // namespace

// A row equal to items.size() gives the lower end of the last row, from which OpenTrayMenu gets
// the height.
int TrayMenuRowTop(const std::vector<TrayMenuItem>& items, size_t row)
{
    int top = TrayMenuPadding;
    for (size_t i = 0; i < row && i < items.size(); ++i) top += RowHeight(items[i]);
    return top;
}

void OpenTrayMenu(Display* display, int x, int y, const TrayCallbacks& callbacks)
{
    // Frees the window, gc and font of a menu still open before the state is filled anew.
    CloseTrayMenu();
    menu.display = display;
    menu.callbacks = callbacks;
    // Remembers that this menu switched the dark colours on, so that closing switches them off.
    menu.dark = callbacks.darkMenus && callbacks.darkMenus();
    if (menu.dark) SetDarkMenus(true);
    menu.items = TrayMenuItems(callbacks);
    menu.palette = MakePalette(display, darkMenus);
    menu.highlighted = -1;

    const Window root = DefaultRootWindow(display);
    // Made on the root, since the font is needed for the width before the window exists; it fits
    // the window, which copies the root's depth. Asking for the gc's own font measures the text
    // with the font that draws it.
    menu.gc = XCreateGC(display, root, 0, nullptr);
    menu.font = XQueryFont(display, XGContextFromGC(menu.gc));
    int textWidth = 0;
    // The extra pixel is for the default item, whose second drawing is shifted by one.
    for (const TrayMenuItem& item : menu.items) textWidth = std::max(textWidth, TextWidth(item.text) + 1);
    menu.width = std::max(MinimumWidth, CheckGutter + textWidth + RightMargin);
    menu.height = TrayMenuRowTop(menu.items, menu.items.size()) + TrayMenuPadding;
    Place(display, x, y);

    XSetWindowAttributes attributes{};
    // Keeps the window manager from framing or moving the menu. It does not give it the focus
    // either, so keys arrive through the grab below.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = menu.palette.background;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | KeyPressMask;
    menu.window =
        XCreateWindow(display, root, x, y, unsigned(menu.width), unsigned(menu.height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attributes);
    XClassHint hint{const_cast<char*>("CorvantaTrayMenu"), const_cast<char*>("CorvantaTrayMenu")};
    XSetClassHint(display, menu.window, &hint);
    XMapRaised(display, menu.window);
    // Without the grabs a click elsewhere would not close the menu; it still works without them.
    XGrabPointer(display, menu.window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(display, menu.window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
}

bool HandleTrayMenuEvent(const XEvent& event)
{
    if (menu.window == 0 || event.xany.window != menu.window) return false;
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) Paint();
        break;
    case MotionNotify: Highlight(Inside(event.xmotion.x, event.xmotion.y) ? RowAt(event.xmotion.y) : -1); break;
    case LeaveNotify: Highlight(-1); break;
    case ButtonPress:
        // Under the pointer grab a press elsewhere is also reported to this window, with
        // coordinates outside it.
        if (!Inside(event.xbutton.x, event.xbutton.y)) CloseTrayMenu();
        break;
    case ButtonRelease:
        // A release on a separator or on the padding leaves the menu open.
        if (Inside(event.xbutton.x, event.xbutton.y) && RowAt(event.xbutton.y) >= 0) Choose(RowAt(event.xbutton.y));
        break;
    case KeyPress: OnKey(event.xkey); break;
    default: break;
    }
    return true;
}

void CloseTrayMenu()
{
    // Makes a second call harmless, and calls without an open menu too.
    if (menu.window == 0) return;
    Display* display = menu.display;
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XDestroyWindow(display, menu.window);
    // Frees only the description; the font itself belongs to the gc.
    if (menu.font != nullptr) XFreeFontInfo(nullptr, menu.font, 1);
    XFreeGC(display, menu.gc);
    // Sends the ungrabs and the destruction at once, before a command that Choose may run next.
    XFlush(display);
    if (menu.dark) SetDarkMenus(false);
    menu = MenuWindow{};
}

}  // namespace x11

}  // namespace platform
