// The clipboard picture taken by another client of the X server, as a paint program would.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/desktop_services.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"
#include "support/window_manager.hpp"
#include "support/xvfb_display.hpp"

namespace {

using platform::x11::AtomOf;

// Plays the pasting program: asks the clipboard's owner for a format and collects the answer from
// a property on its own window. The display is borrowed; the window has no explicit destruction
// and goes when the caller closes the connection.
class ClipboardReader {
public:
    explicit ClipboardReader(Display* display) : display_(display)
    {
        window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // Without this the server sends no PropertyNotify, and a paste in parts would wait in vain
        // for its first part.
        XSelectInput(display, window_, PropertyChangeMask);
    }

    // The clipboard's content in that format, whole or in parts; empty when refused or late.
    std::vector<uint8_t> Read(const char* target, Atom& type)
    {
        const Atom property = AtomOf(display_, "CORVANTA_PASTE");
        // The owner answers with a SelectionNotify once the property is written, or with property
        // None when it refuses the format.
        XConvertSelection(display_, AtomOf(display_, "CLIPBOARD"), AtomOf(display_, target), property, window_,
                          CurrentTime);
        XEvent event;
        if (!Next(SelectionNotify, event) || event.xselection.property == None) return {};
        // Taking the value also deletes it, which for INCR tells the owner to send the first part.
        // The PropertyNotify for the INCR value itself came before the SelectionNotify and was
        // dropped by Next, so it is not mistaken for a part.
        std::vector<uint8_t> data = Take(property, type);
        if (type != AtomOf(display_, "INCR")) return data;
        // An INCR value only announces the transfer and holds no picture bytes.
        data.clear();
        for (;;) {  // each part arrives as a new value after we deleted the last one
            if (!Next(PropertyNotify, event, property)) return {};
            std::vector<uint8_t> part = Take(property, type);
            // An empty part ends the transfer. Since each Take overwrites the type, the caller
            // sees the type of this last part, not INCR.
            if (part.empty()) return data;
            data.insert(data.end(), part.begin(), part.end());
        }
    }

    void TakeClipboard() { XSetSelectionOwner(display_, AtomOf(display_, "CLIPBOARD"), window_, CurrentTime); }

private:
    // The next event of the kind (for PropertyNotify: a new value of the property) within 5 s.
    bool Next(int kind, XEvent& event, Atom property = None)
    {
        // One deadline for the whole wait, so that a stream of unrelated events cannot extend it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Xlib may already have read events into its own queue, where poll does not see them,
            // so the queue is emptied before sleeping. XPending also flushes the requests still
            // waiting to be sent.
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (event.type != kind) continue;
                if (kind != PropertyNotify || (event.xproperty.atom == property && event.xproperty.state == PropertyNewValue))
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{ConnectionNumber(display_), POLLIN, 0};
            poll(&ready, 1, static_cast<int>(left.count()));
        }
    }

    std::vector<uint8_t> Take(Atom property, Atom& type)
    {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        // The length counts 32-bit units, so up to 256 MiB fit in one read. True deletes the
        // property once it has been read to its end, which is what asks for the next part of an
        // INCR transfer.
        XGetWindowProperty(display_, window_, property, 0, 1 << 26, True, AnyPropertyType, &type, &format, &count,
                           &after, &bytes);
        std::vector<uint8_t> data;
        if (bytes != nullptr) {
            // Xlib returns 32-bit items as longs, whatever the size of a long: three atoms take 24
            // bytes where a long has 8. Formats 8 and 16 take one and two bytes an item, and a
            // missing property has a count of 0.
            const size_t size = format == 32 ? count * sizeof(long) : count * (format / 8);
            data.assign(bytes, bytes + size);
            XFree(bytes);
        }
        return data;
    }

    Display* display_;
    Window window_ = 0;
};

// Random bytes hardly compress, so a 640 by 480 picture stays near its raw 1,228,800 bytes as a
// PNG. The fixed seed gives the same picture on each run.
std::vector<uint8_t> Noise(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(random());
    return rgba;
}

TEST(X11Clipboard, AnotherProgramPastesThePictureAsPngOrBmpUntilANewOneIsCopied)
{
    XvfbDisplay xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.Start(error)) << error;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ClipboardReader reader(display);

    // Larger than one request: the PNG of noise goes in parts.
    const std::vector<uint8_t> first = Noise(640, 480, 1);
    ASSERT_TRUE(platform::CopyImageToClipboard(first.data(), 640, 480));
    Atom type = 0;
    const std::vector<uint8_t> targets = reader.Read("TARGETS", type);
    ASSERT_EQ(type, XA_ATOM);
    // Take leaves one long for each atom, so the number of atoms is the byte count divided by the
    // size of a long.
    std::vector<Atom> offered(targets.size() / sizeof(long));
    std::memcpy(offered.data(), targets.data(), offered.size() * sizeof(long));
    EXPECT_NE(std::find(offered.begin(), offered.end(), AtomOf(display, "image/png")), offered.end());
    EXPECT_EQ(reader.Read("image/png", type), platform::PngFromRgba(first.data(), 640, 480, true));
    EXPECT_EQ(type, AtomOf(display, "image/png"));
    EXPECT_EQ(reader.Read("image/bmp", type), platform::BmpFromDib(platform::DibFromRgba(first.data(), 640, 480)));
    EXPECT_TRUE(reader.Read("text/plain", type).empty());

    // Remembered now, as the next copy replaces this owner and its window can then no longer be
    // looked up through the selection.
    const Window firstServer = XGetSelectionOwner(display, AtomOf(display, "CLIPBOARD"));
    const std::vector<uint8_t> second = Noise(8, 8, 2);  // small: in one piece
    ASSERT_TRUE(platform::CopyImageToClipboard(second.data(), 8, 8));
    EXPECT_EQ(reader.Read("image/png", type), platform::PngFromRgba(second.data(), 8, 8, true));

    // Each serving thread ends when another program takes the clipboard: its window goes with
    // its connection, before the X server does.
    const Window secondServer = XGetSelectionOwner(display, AtomOf(display, "CLIPBOARD"));
    EXPECT_NE(secondServer, firstServer);
    reader.TakeClipboard();
    const auto gone = [&](Window window) {
        // Asking about a window that is gone raises an X error, which without the trap would reach
        // the process's error handler. Here BadWindow is the answer hoped for.
        platform::x11::XErrorTrap trap(display);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        return trap.Sync() == BadWindow;
    };
    // The serving threads end in their own time, so the check is repeated rather than made once.
    EXPECT_TRUE(testing_support::WaitForScreen(display, [&] { return gone(firstServer) && gone(secondServer); }));
    XCloseDisplay(display);
}

TEST(X11Clipboard, NoPictureOrNoDisplayFails)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(platform::CopyImageToClipboard(pixel, 0, 1));
    const char* display = std::getenv("DISPLAY");
    // Copied, because the pointer from getenv need not stay valid once the variable is removed.
    const std::string saved = display != nullptr ? display : "";
    // No display at all: any numbered one may be a server on some machine.
    unsetenv("DISPLAY");
    EXPECT_FALSE(platform::CopyImageToClipboard(pixel, 1, 1));
    if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
