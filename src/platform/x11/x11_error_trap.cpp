#include "platform/x11/x11_error_trap.hpp"
#include "platform/sentence.hpp"

#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>

namespace platform::x11 {

namespace {

// Xlib calls the handler on the thread that reads the failed request's reply, which is the
// thread that made the call, so the innermost trap per thread is enough.
thread_local XErrorTrap* innermostTrap = nullptr;

int HandleError(Display* display, XErrorEvent* event)
{
    for (XErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->Outer()) {
        if (trap->Connection() != display) continue;
        trap->Record(event->error_code);
        return 0;
    }
    char text[128] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    PrintLine(stderr, "X error outside a guarded call: %s (request %d.%d).", Said(text), event->request_code,
              event->minor_code);
    return 0;
}

}  // namespace

void InstallErrorHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(HandleError); });
}

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(innermostTrap)
{
    InstallErrorHandlers();
    innermostTrap = this;
}

namespace {

// The server has answered every request sent so far (the last one had a reply), so every
// error of them has been seen and a round trip would add nothing.
bool AllAnswered(Display* display)
{
    return LastKnownRequestProcessed(display) == NextRequest(display) - 1;
}

}  // namespace

XErrorTrap::~XErrorTrap()
{
    if (display_ != nullptr && !AllAnswered(display_)) XSync(display_, False);
    innermostTrap = outer_;
}

int XErrorTrap::Sync()
{
    if (!AllAnswered(display_)) XSync(display_, False);
    return firstError_;
}

}  // namespace platform::x11
