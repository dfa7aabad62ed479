#include "platform/message_window.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/stop_signals.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_connection_wake.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_platform_events.hpp"

namespace platform {

namespace {

constexpr const char* NoWindowText = "Could not create a window for shortcuts.";
constexpr const char* NoCaptureText =
    "The X server has no Composite extension, and Corvanta needs it to copy the game's picture.";

struct MessageWindow {
    Display* display = nullptr;
    Window window = 0;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    x11::ConnectionWake wake;
    std::function<void()> sessionEnd;
};

MessageWindow messages;

// The end of a session often sends SIGTERM and SIGHUP together; a request repeated after this
// long is someone insisting, and ends the program at once.
constexpr auto RepeatedRequestGap = std::chrono::seconds(1);

// Written by the signal thread, read by the main thread: the signal that ends the session.
std::atomic<int> sessionEndSignal{0};
// Only the signal thread touches it.
std::chrono::steady_clock::time_point firstRequestTime;
// Only the main thread touches it.
bool sessionEndRun = false;

void OnSessionStopSignal(int signal)
{
    const auto now = std::chrono::steady_clock::now();
    int none = 0;
    if (sessionEndSignal.compare_exchange_strong(none, signal)) {
        firstRequestTime = now;
        glfwPostEmptyEvent();
        return;
    }
    if (now - firstRequestTime >= RepeatedRequestGap) EndProcessBySignal(signal);
}

bool CreateMessageWindow(Display* display)
{
    x11::XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    messages.window = XCreateWindow(display, root, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    XClassHint hint{const_cast<char*>("CorvantaMessages"), const_cast<char*>("CorvantaMessages")};
    XSetClassHint(display, messages.window, &hint);
    messages.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    messages.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, messages.window, &messages.deleteWindow, 1);
    const long pid = getpid();
    XChangeProperty(display, messages.window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    // A tray that starts later announces itself to the root window's structure listeners.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root, &rootAttributes);
    XSelectInput(display, root, rootAttributes.your_event_mask | StructureNotifyMask);
    if (trap.Sync() == Success) return true;
    if (messages.window != 0) XDestroyWindow(display, messages.window);
    messages.window = 0;
    return false;
}

bool CanCaptureWindows(Display* display)
{
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, "Composite", &opcode, &event, &error) != 0;
}

bool Start(std::string& error)
{
    Display* display = x11::MainDisplay();
    if (display == nullptr || !CreateMessageWindow(display)) {
        error = NoWindowText;
        return false;
    }
    messages.display = display;
    if (!CanCaptureWindows(display)) {
        error = NoCaptureText;
        return false;
    }
    if (!messages.wake.Start(ConnectionNumber(display))) {
        error = NoWindowText;
        return false;
    }
    x11::StartHotkeys(display);
    SetSessionStopHandler(OnSessionStopSignal);
    return true;
}

bool IsCloseRequest(const XEvent& event)
{
    return event.type == ClientMessage && event.xclient.window == messages.window &&
           event.xclient.message_type == messages.protocols &&
           static_cast<Atom>(event.xclient.data.l[0]) == messages.deleteWindow;
}

// Once per run: the callback ends the program in order; without one the signal ends it.
void EndSession(int signal)
{
    if (sessionEndRun) return;
    sessionEndRun = true;
    if (!messages.sessionEnd) EndProcessBySignal(signal);
    messages.sessionEnd();
}

}  // namespace

bool StartPlatform(std::string& error)
{
    try {
        if (messages.display != nullptr) return true;
        if (Start(error)) return true;
    } catch (...) {
        error = NoWindowText;
    }
    ShutdownPlatform();
    return false;
}

void ShutdownPlatform()
{
    try {
        SetSessionStopHandler({});
        x11::StopTray();
        x11::StopHotkeys();
        messages.wake.Stop();
        if (messages.display != nullptr && messages.window != 0) {
            x11::XErrorTrap trap(messages.display);
            XDestroyWindow(messages.display, messages.window);
        }
    } catch (...) {
        // Shutting down goes on whatever failed; nothing is left to report it to.
    }
    messages.window = 0;
    messages.display = nullptr;
    x11::ForgetWatchedWindows();
}

void SetSessionEndCallback(std::function<void()> callback)
{
    messages.sessionEnd = std::move(callback);
}

void WaitForEvents(double seconds)
{
    // Events that requests of the last pass read off the connection wait in Xlib's queue, where
    // the watcher cannot see them: they end the wait at once.
    if (seconds <= 0 || (messages.display != nullptr && XQLength(messages.display) > 0)) {
        glfwPollEvents();
        return;
    }
    if (messages.display != nullptr) messages.wake.Arm();
    glfwWaitEventsTimeout(seconds);
    if (messages.display != nullptr) messages.wake.Disarm();
}

namespace x11 {

Display* PlatformDisplay()
{
    return messages.display;
}

void DispatchPlatformEvents()
{
    Display* display = messages.display;
    if (display == nullptr) return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        NoteWindowEvent(event);
        if (IsCloseRequest(event)) {
            // The window stays: quitting may first ask to save, as the tray's quit does.
            RunTrayCommand(TrayCommandQuit, x11::StoredTrayCallbacks());
            continue;
        }
        if (HandleTrayEvent(event)) continue;
        HandleHotkeyEvent(event);
    }
    if (const int signal = sessionEndSignal.load()) EndSession(signal);
}

void WakeForQueuedEvents()
{
    if (messages.display != nullptr && XQLength(messages.display) > 0) glfwPostEmptyEvent();
}

}  // namespace x11

}  // namespace platform
