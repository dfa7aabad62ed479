#include "platform/x11/x11_window_capture.hpp"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <xcb/shm.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/system_error.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"

namespace platform::x11 {

namespace {

// The picture is asked for in bands of rows about this size, all at once: the server copies one
// while the capture works on the one before, still in cache.
constexpr uint64_t kBandBytes = 1024 * 1024;

SystemError XError(Display* display, int code) {
    char text[256] = {};
    XGetErrorText(display, code, text, sizeof text);
    return SystemError(static_cast<uint32_t>(code), text);
}

void RequireExtensions(Display* display, int& damageEventBase) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 2;
    // Naming a window's pixmap came with Composite 0.2.
    if (!XCompositeQueryExtension(display, &eventBase, &errorBase) || !XCompositeQueryVersion(display, &major, &minor) ||
        (major == 0 && minor < 2))
        throw std::runtime_error("The X server has no Composite extension, so windows cannot be captured.");
    major = 1;
    minor = 1;
    if (!XDamageQueryExtension(display, &damageEventBase, &errorBase) || !XDamageQueryVersion(display, &major, &minor))
        throw std::runtime_error("The X server has no DAMAGE extension, so changes of windows cannot be followed.");
    if (!XShmQueryExtension(display))
        throw std::runtime_error("The X server has no MIT-SHM extension, so window pictures cannot be copied.");
}

// Pictures are handed on as B, G, R, A bytes: 32 bits a pixel, red in the third byte.
bool HasBgraPixels(Display* display, const XWindowAttributes& attributes) {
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
        : display_(display), window_(window), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    ~WindowCapture() override {
        // Closing the connection also frees whatever the server still holds for it.
        XCloseDisplay(display_);
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    void Open() {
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
        size_ = {static_cast<uint32_t>(attributes.width), static_cast<uint32_t>(attributes.height)};
        border_ = attributes.border_width;
        viewable_ = attributes.map_state == IsViewable;
        XSelectInput(display_, window_, StructureNotifyMask);
        XCompositeRedirectWindow(display_, window_, CompositeRedirectAutomatic);
        damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
        if (const int code = trap.Sync()) throw XError(display_, code);
    }

    SourceEvent Wait(int timeoutMs) override {
        const SourceEvent queued = HandleEvents();
        if (queued != SourceEvent::TimedOut) return queued;
        pollfd sources[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(sources, 2, timeoutMs) <= 0) return SourceEvent::TimedOut;
        if ((sources[1].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
            return SourceEvent::Woken;
        }
        return HandleEvents();
    }

    void Wake() override {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    }

    PictureSize ContentSize() override { return viewable_ && !gone_ ? size_ : PictureSize{}; }

    // Window pictures here are always 8-bit, as the display is never in HDR.
    void Recreate(PictureSize size, uint32_t) override {
        pictureSize_ = size;
        FreePixmap();
    }

    bool Copy(const std::shared_ptr<SharedMemory>& memory, uint64_t rowPitch, const RowsArrived& arrived) override {
        if (gone_) return false;
        DetachUnused();
        if (!NamePixmap()) return false;
        const XShmSegmentInfo& segment = Attach(memory);
        // 32 bits a pixel (HasBgraPixels) leave rows without padding.
        const uint32_t height = pictureSize_.height;
        if (rowPitch != uint64_t{pictureSize_.width} * 4 || rowPitch * height > memory->Size())
            throw std::logic_error("The memory for the window's picture has the wrong layout.");
        xcb_connection_t* connection = XGetXCBConnection(display_);
        const uint32_t bandRows = static_cast<uint32_t>(std::max<uint64_t>(1, kBandBytes / rowPitch));
        std::vector<xcb_shm_get_image_cookie_t> bands;
        for (uint32_t y = 0; y < height; y += bandRows)
            bands.push_back(xcb_shm_get_image(connection, static_cast<xcb_drawable_t>(pixmap_),
                                              static_cast<int16_t>(border_), static_cast<int16_t>(border_ + y),
                                              static_cast<uint16_t>(pictureSize_.width),
                                              static_cast<uint16_t>(std::min(bandRows, height - y)), ~0u,
                                              XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_shm_seg_t>(segment.shmseg),
                                              static_cast<uint32_t>(y * rowPitch)));
        xcb_flush(connection);
        int code = Success;
        for (size_t band = 0; band < bands.size(); ++band) {
            if (code != Success) {
                xcb_discard_reply(connection, bands[band].sequence);
                continue;
            }
            xcb_generic_error_t* error = nullptr;
            std::free(xcb_shm_get_image_reply(connection, bands[band], &error));
            if (error != nullptr) {
                code = error->error_code;
                std::free(error);
            } else if (xcb_connection_has_error(connection) != 0) {
                throw std::runtime_error("The connection to the X server broke while copying the window's picture.");
            } else {
                arrived(std::min(height, static_cast<uint32_t>((band + 1) * bandRows)));
            }
        }
        // The window was resized or unmapped since the pixmap was named: this picture is dropped.
        if (code == BadMatch || code == BadDrawable) {
            FreePixmap();
            return false;
        }
        if (code != Success) throw XError(display_, code);
        return true;
    }

    DisplayHdr ReadDisplayHdr() override { return DisplayHdrInfo(window_); }

    void Close() override {
        int code = Success;
        {
            XErrorTrap trap(display_);
            if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
            for (Attached& attached : attached_) XShmDetach(display_, &attached.segment);
            if (damage_ != 0) XDamageDestroy(display_, damage_);
            XCompositeUnredirectWindow(display_, window_, CompositeRedirectAutomatic);
            XSelectInput(display_, window_, NoEventMask);
            code = trap.Sync();
        }
        pixmap_ = 0;
        damage_ = 0;
        attached_.clear();
        // A window that is gone took its redirection and damage object along: nothing failed.
        if (code != Success && WindowExists()) throw XError(display_, code);
    }

private:
    struct Attached {
        std::weak_ptr<SharedMemory> memory;
        XShmSegmentInfo segment;
    };

    SourceEvent HandleEvents() {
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
                case DestroyNotify:
                    gone_ = true;
                    return SourceEvent::Closed;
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
                case ReparentNotify:
                    changed = newStorage = true;
                    break;
                default:
                    break;
            }
        }
        if (!changed) return SourceEvent::TimedOut;
        if (newStorage) FreePixmap();
        // Re-armed before the picture is copied, so that a change made after this reports again.
        XErrorTrap trap(display_);
        XDamageSubtract(display_, damage_, 0, 0);
        return SourceEvent::Changed;
    }

    // The window's current storage, named once and kept until the window gets new storage.
    bool NamePixmap() {
        if (pixmap_ != 0) return true;
        XErrorTrap trap(display_);
        const Pixmap pixmap = XCompositeNameWindowPixmap(display_, window_);
        // Not viewable just now (unmapped between the event and this call): no picture.
        if (trap.Sync() != Success) return false;
        pixmap_ = pixmap;
        return true;
    }

    void FreePixmap() {
        if (pixmap_ == 0) return;
        XErrorTrap trap(display_);
        XFreePixmap(display_, pixmap_);
        pixmap_ = 0;
    }

    XShmSegmentInfo& Attach(const std::shared_ptr<SharedMemory>& memory) {
        for (Attached& attached : attached_)
            if (attached.memory.lock() == memory) return attached.segment;
        XShmSegmentInfo segment{};
        segment.shmid = memory->Id();
        segment.shmaddr = reinterpret_cast<char*>(memory->Data());
        segment.readOnly = False;
        XErrorTrap trap(display_);
        XShmAttach(display_, &segment);
        if (const int code = trap.Sync()) throw XError(display_, code);
        attached_.push_back({memory, segment});
        return attached_.back().segment;
    }

    // The server keeps a segment until it is detached, even after our side let go of it.
    void DetachUnused() {
        const auto unused = [](const Attached& attached) { return attached.memory.expired(); };
        if (std::none_of(attached_.begin(), attached_.end(), unused)) return;
        XErrorTrap trap(display_);
        for (Attached& attached : attached_)
            if (unused(attached)) XShmDetach(display_, &attached.segment);
        std::erase_if(attached_, unused);
    }

    bool WindowExists() {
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
    PictureSize size_;
    int border_ = 0;
    bool viewable_ = false;
    bool gone_ = false;
    PictureSize pictureSize_;  // the size of the last Recreate
    Pixmap pixmap_ = 0;
    std::vector<Attached> attached_;
};

}  // namespace

std::unique_ptr<CaptureSource> OpenWindowCapture(WindowHandle window) {
    Display* display = OpenConnection();
    if (display == nullptr) throw std::runtime_error("There is no X display to capture windows from.");
    auto capture = std::make_unique<WindowCapture>(display, window);
    capture->Open();
    return capture;
}

}  // namespace platform::x11
