// The clipboard's picture on X11: the program owns the CLIPBOARD selection and a thread with a
// connection of its own hands the picture to every program that asks, until another program
// takes the clipboard. Pictures larger than one request go in parts (the INCR protocol).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <future>
#include <thread>

#include "platform/crash_handler.hpp"
#include "platform/desktop_services.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_properties.hpp"

namespace platform {

namespace {

using namespace x11;

struct Formats {
    std::vector<uint8_t> png;
    std::vector<uint8_t> bmp;
};

// One picture going to a requestor in parts.
struct Transfer {
    XWindow requestor = 0;
    XAtom property = 0;
    XAtom type = 0;
    const std::vector<uint8_t>* data = nullptr;
    size_t sent = 0;
};

class ClipboardServer {
public:
    ClipboardServer(Display* display, Formats formats) : display_(display), formats_(std::move(formats)) {}

    // Takes the selection; false when the server did not give it.
    bool Own()
    {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        time_ = ServerTime();
        XSetSelectionOwner(display_, AtomOf(display_, "CLIPBOARD"), window_, time_);
        return XGetSelectionOwner(display_, AtomOf(display_, "CLIPBOARD")) == window_;
    }

    // Until the clipboard belongs to another program and every picture in parts is through.
    void Serve()
    {
        const long chunk = std::min<long>(XMaxRequestSize(display_) * 4 - 1024, 1 << 18);
        chunk_ = static_cast<size_t>(chunk);
        bool owner = true;
        while (owner || !transfers_.empty()) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == SelectionClear) owner = false;
            if (event.type == SelectionRequest) Answer(event.xselectionrequest);
            if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) Continue(event.xproperty);
        }
    }

private:
    // A timestamp of the server's clock: the time of a property change on our own window.
    Time ServerTime()
    {
        const unsigned char nothing = 0;
        XChangeProperty(display_, window_, AtomOf(display_, "CORVANTA_TIME"), XA_STRING, 8, PropModeAppend, &nothing,
                        0);
        XEvent event;
        XWindowEvent(display_, window_, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    const std::vector<uint8_t>* DataOf(XAtom target) const
    {
        if (target == AtomOf(display_, "image/png")) return &formats_.png;
        if (target == AtomOf(display_, "image/bmp")) return &formats_.bmp;
        return nullptr;
    }

    // Writes the answer into the requestor's property; false when the target is not offered.
    bool Provide(const XSelectionRequestEvent& request, XAtom property)
    {
        if (request.target == AtomOf(display_, "TARGETS")) {
            const XAtom targets[] = {AtomOf(display_, "TARGETS"), AtomOf(display_, "TIMESTAMP"),
                                     AtomOf(display_, "image/png"), AtomOf(display_, "image/bmp")};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            return true;
        }
        if (request.target == AtomOf(display_, "TIMESTAMP")) {
            const long time = static_cast<long>(time_);
            XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
            return true;
        }
        const std::vector<uint8_t>* data = DataOf(request.target);
        if (data == nullptr || data->empty()) return false;
        if (data->size() <= chunk_) {
            XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace, data->data(),
                            static_cast<int>(data->size()));
            return true;
        }
        // In parts: announce the size; each deletion of the property by the requestor asks for the next.
        XSelectInput(display_, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(data->size());
        XChangeProperty(display_, request.requestor, property, AtomOf(display_, "INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers_.push_back({request.requestor, property, request.target, data, 0});
        return true;
    }

    void Answer(const XSelectionRequestEvent& request)
    {
        // Old clients name no property; the target's name then serves as one.
        const XAtom property = request.property != None ? request.property : request.target;
        XErrorTrap trap(display_);
        const bool given = Provide(request, property);
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = given ? property : None;
        reply.xselection.time = request.time;
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        // A requestor that vanished meanwhile gets nothing more.
        if (trap.Sync() != Success && given)
            std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == request.requestor; });
    }

    void Continue(const XPropertyEvent& event)
    {
        const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (transfer == transfers_.end()) return;
        const size_t count = std::min(chunk_, transfer->data->size() - transfer->sent);
        XErrorTrap trap(display_);
        // The last part is empty: it tells the requestor that the picture is complete.
        XChangeProperty(display_, transfer->requestor, transfer->property, transfer->type, 8, PropModeReplace,
                        transfer->data->data() + transfer->sent, static_cast<int>(count));
        transfer->sent += count;
        if (count == 0 || trap.Sync() != Success) {
            XSelectInput(display_, transfer->requestor, NoEventMask);
            transfers_.erase(transfer);
        }
    }

    Display* display_;
    Formats formats_;
    XWindow window_ = 0;
    Time time_ = CurrentTime;
    size_t chunk_ = 0;
    std::vector<Transfer> transfers_;
};

}  // namespace

bool CopyImageToClipboard(const uint8_t* rgba, int width, int height)
{
    Formats formats{PngFromRgba(rgba, width, height, true), BmpFromDib(DibFromRgba(rgba, width, height))};
    if (formats.png.empty() || formats.bmp.empty()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    std::promise<bool> owned;
    std::future<bool> answer = owned.get_future();
    std::thread([display, formats = std::move(formats), owned = std::move(owned)]() mutable {
        ThreadSignalStack stack;
        InstallErrorHandlers();
        ClipboardServer server(display, std::move(formats));
        const bool taken = server.Own();
        owned.set_value(taken);
        if (taken) server.Serve();
        // The window goes with the connection.
        XCloseDisplay(display);
    }).detach();
    return answer.get();
}

}  // namespace platform
