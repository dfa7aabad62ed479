#pragma once

// The error message box of a program that could not start, as a user meets it on the screen:
// found by its caption, looked at, and closed with a key.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>
#include <vector>

#include "support/running_program.hpp"
#include "support/window_frames.hpp"
#include "support/x_pixels.hpp"

namespace testing_support {

// The window captioned so (WM_NAME), once it is shown; 0 when none is within the time.
inline Window WaitForShownWindow(Display* display, const char* caption, int milliseconds = 60000)
{
    Window found = 0;
    WaitFor(
        [&] {
            found = FindClient(display, caption);
            XWindowAttributes attributes{};
            return found != 0 && XGetWindowAttributes(display, found, &attributes) != 0 &&
                   attributes.map_state == IsViewable;
        },
        milliseconds);
    return found;
}

// The names of the atoms in the window's property.
inline std::vector<std::string> AtomNamesOf(Display* display, Window window, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, XA_ATOM, &type, &format,
                       &count, &after, &data);
    for (unsigned long i = 0; format == 32 && i < count; ++i) {
        char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
        if (name != nullptr) names.emplace_back(name);
        if (name != nullptr) XFree(name);
    }
    if (data != nullptr) XFree(data);
    return names;
}

inline bool Lists(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& listed : names)
        if (listed == name) return true;
    return false;
}

// Where the window shows on the screen, with the frame around it.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

inline ScreenArea FrameArea(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, FrameWindow(display, window), &attributes) == 0) return {};
    return {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width};
}

// Saves the window with its frame as a PNG, once the window has drawn something on its
// background; false when it never does.
inline bool SaveWindowPicture(Display* display, Window window, const std::string& path)
{
    const bool drawn = WaitFor(
        [&] {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
            const std::vector<uint32_t> inside = ReadPixels(display, window, 0, 0, attributes.width, attributes.height);
            for (const uint32_t pixel : inside)
                if (pixel != inside.front()) return true;
            return false;  // one colour, or nothing read
        },
        10000);
    if (!drawn) return false;
    const ScreenArea area = FrameArea(display, window);
    const std::vector<uint32_t> pixels =
        ReadPixels(display, DefaultRootWindow(display), area.x, area.y, area.width, area.height);
    return WriteRgbPng(path, pixels, area.width, area.height);
}

// Waits until the window has the keyboard, then types the key there as the user would.
inline bool TypeKeyInto(Display* display, Window window, KeySym key)
{
    const bool focused = WaitFor(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == window;
        },
        10000);
    if (!focused) return false;
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
    return true;
}

// How often the text occurs in the output.
inline int Occurrences(const std::string& output, const std::string& text)
{
    int count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
    return count;
}

}  // namespace testing_support
