#include "platform/x11/x11_connection.hpp"

#include <X11/Xlib.h>

#include <mutex>

#include "platform/x11/x11_error_trap.hpp"

namespace platform::x11 {

namespace {

Display* mainDisplay = nullptr;

}  // namespace

Display* MainDisplay()
{
    if (mainDisplay == nullptr) mainDisplay = OpenConnection();
    return mainDisplay;
}

void CloseMainDisplay()
{
    if (mainDisplay == nullptr) return;
    XCloseDisplay(mainDisplay);
    mainDisplay = nullptr;
}

Display* OpenConnection()
{
    // Capture and other threads use Xlib too, so thread support must be on before any call.
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    InstallErrorHandlers();
    return XOpenDisplay(nullptr);
}

}  // namespace platform::x11
