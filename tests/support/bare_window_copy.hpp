#pragma once

// The cost a window capture cannot go below: XShmGetImage of the window's own pixmap into
// shared memory, on an X connection of its own, timed call by call. Benchmarks set the capture
// and the overlay frames against it in the same run.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/test_window.hpp"

namespace testing_support {

class BareWindowCopy {
public:
    // On the current DISPLAY; throws std::runtime_error when the window cannot be copied.
    BareWindowCopy(unsigned long window, int width, int height)
    {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) throw std::runtime_error("Could not open the display.");
        XCompositeRedirectWindow(display_, window, CompositeRedirectAutomatic);
        pixmap_ = XCompositeNameWindowPixmap(display_, window);
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window, &attributes);
        segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(width) * height * 4, IPC_CREAT | 0600);
        segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        XShmAttach(display_, &segment_);
        XSync(display_, False);
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        image_ = XShmCreateImage(display_, attributes.visual, attributes.depth, ZPixmap, segment_.shmaddr, &segment_,
                                 width, height);
        if (image_ == nullptr) throw std::runtime_error("Could not describe the window's picture.");
    }

    ~BareWindowCopy()
    {
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        XShmDetach(display_, &segment_);
        shmdt(segment_.shmaddr);
        XFreePixmap(display_, pixmap_);
        XCloseDisplay(display_);
    }

    BareWindowCopy(const BareWindowCopy&) = delete;
    BareWindowCopy& operator=(const BareWindowCopy&) = delete;

    // One copy of the whole window, in ms.
    double CopyMs()
    {
        const auto start = std::chrono::steady_clock::now();
        if (!XShmGetImage(display_, pixmap_, image_, 0, 0, AllPlanes)) throw std::runtime_error("XShmGetImage failed.");
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

private:
    Display* display_ = nullptr;
    Pixmap pixmap_ = 0;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
};

// Sends the command and returns the time in seconds (monotonic clock) the window finished
// painting it; paints that began earlier are passed over. 0 when it did not paint within 5 s.
inline double PaintAndWait(TestWindow& window, const std::string& command)
{
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const double sent = seconds();
    window.Send(command);
    for (;;) {
        const std::string line = window.WaitLine("painted ", 5000);
        if (line.empty()) return 0;
        const double painted = std::strtoll(line.c_str() + 8, nullptr, 10) / 1e6;
        if (painted >= sent) return painted;
    }
}

}  // namespace testing_support
