#include "platform/x11/x11_window_capture.hpp"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/damagewire.h>
#include <X11/extensions/render.h>
#include <X11/extensions/Xrender.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/brief_spin.hpp"
#include "platform/system_error.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"

namespace platform::x11 {

namespace {

// The picture is asked for in bands of rows about this size, all at once: the server copies one
// while the capture works on the one before.
constexpr uint64_t kBandBytes = 1024 * 1024;

SystemError XError(Display* display, int code)
{
    char text[256] = {};
    XGetErrorText(display, code, text, sizeof text);
    return SystemError(static_cast<uint32_t>(code), text);
}

xcb_extension_t damageExtension = {"DAMAGE", 0};

// DAMAGE's Subtract of everything, sent as a checked request whose error (the window and its
// damage object are gone) is dropped where it lands: re-arming the damage costs no round trip, and
// its error never reaches Xlib's handler. Xlib only offers the request unchecked, whose error
// could only be caught by waiting for it.
void SubtractAllDamage(xcb_connection_t* connection, uint32_t damage)
{
    static const xcb_protocol_request_t request = {2, &damageExtension, X_DamageSubtract, 1};
    struct {
        uint8_t major;
        uint8_t minor;
        uint16_t length;
        uint32_t damage;
        uint32_t repair;
        uint32_t parts;
    } body{0, 0, 0, damage, XCB_NONE, XCB_NONE};
    static_assert(sizeof body == 16);
    // xcb_send_request needs two free entries before the request's own.
    iovec parts[4] = {};
    parts[2] = {&body, sizeof body};
    const unsigned int sequence = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &request);
    xcb_discard_reply(connection, sequence);
}

xcb_extension_t renderExtension = {"RENDER", 0};

// Render's Composite of the source onto the target (operator Src, no mask), sent as a checked
// request like the subtract, so that the two leave in the same write.
unsigned int SendComposite(xcb_connection_t* connection, uint32_t source, uint32_t target, int16_t x, int16_t y,
                           uint16_t width, uint16_t height)
{
    static const xcb_protocol_request_t request = {2, &renderExtension, X_RenderComposite, 1};
    struct {
        uint8_t major;
        uint8_t minor;
        uint16_t length;
        uint8_t op;
        uint8_t pad[3];
        uint32_t source;
        uint32_t mask;
        uint32_t target;
        int16_t sourceX;
        int16_t sourceY;
        int16_t maskX;
        int16_t maskY;
        int16_t targetX;
        int16_t targetY;
        uint16_t width;
        uint16_t height;
    } body{0, 0, 0, PictOpSrc, {}, source, XCB_NONE, target, x, y, 0, 0, 0, 0, width, height};
    static_assert(sizeof body == 36);
    iovec parts[4] = {};
    parts[2] = {&body, sizeof body};
    return xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &request);
}

void RequireExtensions(Display* display, int& damageEventBase)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 2;
    // Naming a window's pixmap came with Composite 0.2.
    if (!XCompositeQueryExtension(display, &eventBase, &errorBase) ||
        !XCompositeQueryVersion(display, &major, &minor) || (major == 0 && minor < 2))
        throw std::runtime_error("The X server has no Composite extension, so windows cannot be captured.");
    major = 1;
    minor = 1;
    if (!XDamageQueryExtension(display, &damageEventBase, &errorBase) || !XDamageQueryVersion(display, &major, &minor))
        throw std::runtime_error("The X server has no DAMAGE extension, so changes of windows cannot be followed.");
    if (!XShmQueryExtension(display))
        throw std::runtime_error("The X server has no MIT-SHM extension, so window pictures cannot be copied.");
}

// Pictures are handed on as B, G, R, A bytes: 32 bits a pixel, red in the third byte.
bool HasBgraPixels(Display* display, const XWindowAttributes& attributes)
{
    const Visual* visual = attributes.visual;
    if (visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff) return false;
    if (ImageByteOrder(display) != LSBFirst) return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    const bool fourBytes = std::any_of(formats, formats + count, [&](const XPixmapFormatValues& format) {
        return format.depth == attributes.depth && format.bits_per_pixel == 32;
    });
    XFree(formats);
    return fourBytes;
}

class WindowCapture final : public CaptureSource {
public:
    WindowCapture(Display* display, WindowHandle window)
        : display_(display), window_(window), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }

    ~WindowCapture() override
    {
        // Closing the connection also frees whatever the server still holds for it.
        XCloseDisplay(display_);
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    void Open()
    {
        if (wakeFd_ < 0) throw ErrnoError(errno);
        RequireExtensions(display_, damageEventBase_);
        XErrorTrap trap(display_);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window_, &attributes);
        if (const int code = trap.Sync()) throw XError(display_, code);
        if (!HasBgraPixels(display_, attributes))
            throw std::runtime_error("The window's pixels are not 8-bit RGB, so it cannot be captured.");
        visual_ = attributes.visual;
        depth_ = attributes.depth;
        root_ = attributes.root;
        FindOpaqueCopy();
        size_ = {static_cast<uint32_t>(attributes.width), static_cast<uint32_t>(attributes.height)};
        border_ = attributes.border_width;
        viewable_ = attributes.map_state == IsViewable;
        XSelectInput(display_, window_, StructureNotifyMask);
        XCompositeRedirectWindow(display_, window_, CompositeRedirectAutomatic);
        damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
        // Asked now, so that no copy waits for them.
        xcb_prefetch_extension_data(XGetXCBConnection(display_), &damageExtension);
        if (argb32_ != nullptr) xcb_prefetch_extension_data(XGetXCBConnection(display_), &renderExtension);
        if (const int code = trap.Sync()) throw XError(display_, code);
    }

    SourceEvent Wait(std::chrono::microseconds timeout) override
    {
        const SourceEvent queued = HandleEvents();
        if (queued != SourceEvent::TimedOut) return queued;
        pollfd sources[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        const timespec limit{static_cast<time_t>(seconds.count()),
                             static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count())};
        if (ppoll(sources, 2, &limit, nullptr) <= 0) return SourceEvent::TimedOut;
        if ((sources[1].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
            return SourceEvent::Woken;
        }
        return HandleEvents();
    }

    void Wake() override
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    }

    PictureSize ContentSize() override { return viewable_ && !gone_ ? size_ : PictureSize{}; }

    // Window pictures here are always 8-bit, as the display is never in HDR.
    void Recreate(PictureSize size, uint32_t) override
    {
        pictureSize_ = size;
        FreePixmap();
    }

    bool CopiesOpaque() override { return argb32_ != nullptr; }

    bool Copy(const std::shared_ptr<SharedMemory>& memory, uint64_t rowPitch, const RowsArrived& arrived) override
    {
        if (gone_) return false;
        // Re-armed before the picture is copied, so that a change made after this reports again;
        // the copy's own reply comes after it.
        SubtractAllDamage(XGetXCBConnection(display_), static_cast<uint32_t>(damage_));
        DetachUnused();
        if (!NamePixmap()) return false;
        Attached& attached = Attach(memory);
        // 32 bits a pixel (HasBgraPixels) leave rows without padding.
        if (rowPitch != uint64_t{pictureSize_.width} * 4 || rowPitch * pictureSize_.height > memory->Size())
            throw std::logic_error("The memory for the window's picture has the wrong layout.");
        // In one piece, the server makes it opaque where it can.
        const bool whole = !arrived;
        const uint32_t bandRows =
            whole ? pictureSize_.height : static_cast<uint32_t>(std::max<uint64_t>(1, kBandBytes / rowPitch));
        const int code =
            whole && argb32_ != nullptr ? Compose(attached) : GetBands(attached.segment, rowPitch, bandRows, arrived);
        // The window was resized or unmapped since the pixmap was named: this picture is dropped.
        if (code == BadMatch || code == BadDrawable) {
            FreePixmap();
            return false;
        }
        if (code != Success) throw XError(display_, code);
        return true;
    }

    DisplayHdr ReadDisplayHdr() override { return DisplayHdrInfo(window_); }

    void Close() override
    {
        int code = Success;
        {
            XErrorTrap trap(display_);
            FreePixmap();
            for (Attached& attached : attached_) Detach(attached);
            if (damage_ != 0) XDamageDestroy(display_, damage_);
            XCompositeUnredirectWindow(display_, window_, CompositeRedirectAutomatic);
            XSelectInput(display_, window_, NoEventMask);
            code = trap.Sync();
        }
        damage_ = 0;
        attached_.clear();
        // A window that is gone took its redirection and damage object along: nothing failed.
        if (code != Success && WindowExists()) throw XError(display_, code);
    }

private:
    struct Attached {
        std::weak_ptr<SharedMemory> memory;
        XShmSegmentInfo segment;
        // The segment as a picture for Render, at the size it was made for.
        Pixmap pixmap = 0;
        Picture picture = 0;
        PictureSize size;
    };

    // Render copies a window without alpha into an ARGB picture as opaque, in the one copy:
    // where the server can also draw into shared memory, the slot is such a picture.
    void FindOpaqueCopy()
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        Bool sharedPixmaps = False;
        if (!XRenderQueryExtension(display_, &eventBase, &errorBase) ||
            !XShmQueryVersion(display_, &major, &minor, &sharedPixmaps) || !sharedPixmaps ||
            XShmPixmapFormat(display_) != ZPixmap)
            return;
        const XRenderPictFormat* window = XRenderFindVisualFormat(display_, visual_);
        if (window == nullptr || window->direct.alphaMask != 0) return;
        windowFormat_ = window;
        argb32_ = XRenderFindStandardFormat(display_, PictStandardARGB32);
    }

    // The requests of the bands were sent; waits for their replies in turn and tells the caller
    // of each band that landed. The code of the first error.
    int AwaitBands(const std::vector<unsigned int>& sequences, uint32_t bandRows, const RowsArrived& arrived)
    {
        xcb_connection_t* connection = XGetXCBConnection(display_);
        xcb_flush(connection);
        int code = Success;
        for (size_t band = 0; band < sequences.size(); ++band) {
            if (code != Success) {
                xcb_discard_reply(connection, sequences[band]);
                continue;
            }
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            // The server copies a band in well under the spin: waking up from a sleep would
            // hold back the work on it, and most of all the picture's last rows.
            if (!SpinBriefly([&] { return xcb_poll_for_reply(connection, sequences[band], &reply, &error) != 0; }))
                reply = xcb_wait_for_reply(connection, sequences[band], &error);
            std::free(reply);
            if (error != nullptr) {
                code = error->error_code;
                std::free(error);
            } else if (xcb_connection_has_error(connection) != 0) {
                throw std::runtime_error("The connection to the X server broke while copying the window's picture.");
            } else if (arrived) {
                arrived(std::min(pictureSize_.height, static_cast<uint32_t>((band + 1) * bandRows)));
            }
        }
        return code;
    }

    int GetBands(const XShmSegmentInfo& segment, uint64_t rowPitch, uint32_t bandRows, const RowsArrived& arrived)
    {
        xcb_connection_t* connection = XGetXCBConnection(display_);
        std::vector<unsigned int> sequences;
        for (uint32_t y = 0; y < pictureSize_.height; y += bandRows)
            sequences.push_back(
                xcb_shm_get_image(connection, static_cast<xcb_drawable_t>(pixmap_), static_cast<int16_t>(border_),
                                  static_cast<int16_t>(border_ + y), static_cast<uint16_t>(pictureSize_.width),
                                  static_cast<uint16_t>(std::min(bandRows, pictureSize_.height - y)), ~0u,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_shm_seg_t>(segment.shmseg),
                                  static_cast<uint32_t>(y * rowPitch))
                    .sequence);
        return AwaitBands(sequences, bandRows, arrived);
    }

    int Compose(Attached& attached)
    {
        // Outside the window's storage GetImage fails; Render would read transparent pixels.
        if (static_cast<uint64_t>(border_) + pictureSize_.width > pixmapSize_.width ||
            static_cast<uint64_t>(border_) + pictureSize_.height > pixmapSize_.height)
            return BadMatch;
        const Picture target = SlotPicture(attached);
        // Through xcb, as the subtract before it: an Xlib request would first flush the subtract
        // in a write of its own, and the server, idle in between, would wake twice for the frame.
        // The reply of the request after the copy tells that it is done, and whether it failed.
        xcb_connection_t* connection = XGetXCBConnection(display_);
        const unsigned int composite =
            SendComposite(connection, static_cast<uint32_t>(windowPicture_), static_cast<uint32_t>(target),
                          static_cast<int16_t>(border_), static_cast<int16_t>(border_),
                          static_cast<uint16_t>(pictureSize_.width), static_cast<uint16_t>(pictureSize_.height));
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error));
        std::free(error);
        if (xcb_connection_has_error(connection) != 0)
            throw std::runtime_error("The connection to the X server broke while copying the window's picture.");
        error = xcb_request_check(connection, {composite});
        const int code = error != nullptr ? error->error_code : Success;
        std::free(error);
        return code;
    }

    Picture SlotPicture(Attached& attached)
    {
        if (attached.picture != 0 && attached.size == pictureSize_) return attached.picture;
        ReleasePicture(attached);
        auto* data = static_cast<char*>(attached.segment.shmaddr);
        XErrorTrap trap(display_);
        attached.pixmap =
            XShmCreatePixmap(display_, root_, data, &attached.segment, pictureSize_.width, pictureSize_.height, 32);
        attached.picture = XRenderCreatePicture(display_, attached.pixmap, argb32_, 0, nullptr);
        attached.size = pictureSize_;
        if (const int code = trap.Sync()) throw XError(display_, code);
        return attached.picture;
    }

    void ReleasePicture(Attached& attached)
    {
        if (attached.picture != 0) XRenderFreePicture(display_, attached.picture);
        if (attached.pixmap != 0) XFreePixmap(display_, attached.pixmap);
        attached.picture = 0;
        attached.pixmap = 0;
    }

    void Detach(Attached& attached)
    {
        ReleasePicture(attached);
        XShmDetach(display_, &attached.segment);
    }

    SourceEvent HandleEvents()
    {
        bool changed = false;
        bool newStorage = false;  // resized, mapped or moved into a frame
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == damageEventBase_ + XDamageNotify) {
                changed = true;
                continue;
            }
            if (event.xany.window != window_) continue;
            switch (event.type) {
            case DestroyNotify: gone_ = true; return SourceEvent::Closed;
            case ConfigureNotify: {
                const PictureSize size{static_cast<uint32_t>(event.xconfigure.width),
                                       static_cast<uint32_t>(event.xconfigure.height)};
                if (size == size_ && event.xconfigure.border_width == border_) break;
                size_ = size;
                border_ = event.xconfigure.border_width;
                changed = newStorage = true;
                break;
            }
            case MapNotify:
            case UnmapNotify:
                viewable_ = event.type == MapNotify;
                changed = newStorage = true;
                break;
            case ReparentNotify: changed = newStorage = true; break;
            default: break;
            }
        }
        if (!changed) return SourceEvent::TimedOut;
        if (newStorage) FreePixmap();
        // The damage reports once and is re-armed by the next copy: a window that is not copied
        // (a paused capture) wakes the capture no more.
        return SourceEvent::Changed;
    }

    // The window's current storage, named once and kept until the window gets new storage.
    bool NamePixmap()
    {
        if (pixmap_ != 0) return true;
        XErrorTrap trap(display_);
        const Pixmap pixmap = XCompositeNameWindowPixmap(display_, window_);
        // Not viewable just now (unmapped between the event and this call): no picture.
        if (trap.Sync() != Success) return false;
        pixmap_ = pixmap;
        if (argb32_ == nullptr) return true;
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(display_, pixmap_, &root, &x, &y, &width, &height, &border, &depth);
        pixmapSize_ = {width, height};
        windowPicture_ = XRenderCreatePicture(display_, pixmap_, windowFormat_, 0, nullptr);
        if (const int code = trap.Sync()) throw XError(display_, code);
        return true;
    }

    void FreePixmap()
    {
        if (pixmap_ == 0) return;
        XErrorTrap trap(display_);
        if (windowPicture_ != 0) XRenderFreePicture(display_, windowPicture_);
        XFreePixmap(display_, pixmap_);
        windowPicture_ = 0;
        pixmap_ = 0;
    }

    Attached& Attach(const std::shared_ptr<SharedMemory>& memory)
    {
        for (Attached& attached : attached_)
            if (attached.memory.lock() == memory) return attached;
        XShmSegmentInfo segment{};
        segment.shmid = memory->Id();
        segment.shmaddr = reinterpret_cast<char*>(memory->Data());
        segment.readOnly = False;
        XErrorTrap trap(display_);
        XShmAttach(display_, &segment);
        if (const int code = trap.Sync()) throw XError(display_, code);
        attached_.push_back({memory, segment, 0, 0, {}});
        return attached_.back();
    }

    // The server keeps a segment until it is detached, even after our side let go of it.
    void DetachUnused()
    {
        const auto unused = [](const Attached& attached) { return attached.memory.expired(); };
        if (std::none_of(attached_.begin(), attached_.end(), unused)) return;
        XErrorTrap trap(display_);
        for (Attached& attached : attached_)
            if (unused(attached)) Detach(attached);
        std::erase_if(attached_, unused);
    }

    bool WindowExists()
    {
        XErrorTrap trap(display_);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window_, &attributes);
        return trap.Sync() == Success;
    }

    Display* display_;
    WindowHandle window_;
    int wakeFd_;
    int damageEventBase_ = 0;
    Damage damage_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    ::Window root_ = 0;
    // Set where the server copies pictures opaque (FindOpaqueCopy).
    const XRenderPictFormat* windowFormat_ = nullptr;
    const XRenderPictFormat* argb32_ = nullptr;
    PictureSize size_;
    int border_ = 0;
    bool viewable_ = false;
    bool gone_ = false;
    PictureSize pictureSize_;  // the size of the last Recreate
    Pixmap pixmap_ = 0;
    PictureSize pixmapSize_;
    Picture windowPicture_ = 0;  // the pixmap for Render
    std::vector<Attached> attached_;
};

}  // namespace

std::unique_ptr<CaptureSource> OpenWindowCapture(WindowHandle window)
{
    Display* display = OpenConnection();
    if (display == nullptr) throw std::runtime_error("There is no X display to capture windows from.");
    auto capture = std::make_unique<WindowCapture>(display, window);
    capture->Open();
    return capture;
}

}  // namespace platform::x11
