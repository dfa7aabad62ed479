#include "platform/x11/x11_window_watch.hpp"

#include <X11/Xlib.h>

#include <array>

#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_platform_events.hpp"

namespace platform::x11 {

namespace {

constexpr long kWatchedEvents = StructureNotifyMask | PropertyChangeMask;

struct KeptFactsEntry {
    unsigned long window = 0;
    uint64_t changes = 0;
    WindowFacts facts;
};

struct WindowWatch {
    Display* display = nullptr;  // the connection the windows are watched on
    bool rootWatched = false;
    std::array<unsigned long, 2> watched{};  // by WatchSlot
    std::array<long, 2> ownMasks{};          // what this connection selected on them before
    unsigned long manager = 0;               // the window manager's check window, which ends with it
    uint64_t changes = 1;                    // events about the watched windows or the root so far
    std::array<KeptFactsEntry, 2> facts{};
    unsigned long active = 0;
    uint64_t activeChanges = 0;
    unsigned long hidden = 0;
    uint64_t hiddenChanges = 0;
};

WindowWatch watch;

// Kept answers hold only on the connection whose events the message window reads, and only
// while no read event waits to be noted.
bool Keeping(Display* display)
{
    return display != nullptr && display == PlatformDisplay() && XQLength(display) == 0;
}

bool Current(Display* display, uint64_t changes)
{
    return Keeping(display) && display == watch.display && changes == watch.changes;
}

bool IsWatched(unsigned long window)
{
    return window != 0 && (window == watch.watched[0] || window == watch.watched[1]);
}

bool IsNoted(unsigned long window)
{
    return IsWatched(window) || (window != 0 && window == watch.manager);
}

}  // namespace

void ForgetWatchedWindows()
{
    watch = WindowWatch{};
}

void NoteWindowEvent(const XEvent& event)
{
    if (event.xany.display != watch.display) return;
    if (IsNoted(event.xany.window) || event.xany.window == DefaultRootWindow(event.xany.display)) ++watch.changes;
}

bool WatchRoot(Display* display)
{
    if (!Keeping(display)) return false;
    if (display != watch.display) watch = WindowWatch{display};
    if (watch.rootWatched) return true;
    XErrorTrap trap(display);
    const unsigned long root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask);
    watch.rootWatched = trap.Sync() == Success;
    return watch.rootWatched;
}

bool Watch(Display* display, WatchSlot slot, unsigned long window)
{
    if (window == 0 || !WatchRoot(display)) return false;
    unsigned long& watched = watch.watched[static_cast<size_t>(slot)];
    if (watched == window) return true;
    XErrorTrap trap(display);
    // A window of this connection's own (the tray's) keeps the events it selected.
    long& ownMask = watch.ownMasks[static_cast<size_t>(slot)];
    const unsigned long previous = watched;
    const long previousMask = ownMask;
    watched = window;
    if (previous != 0 && !IsWatched(previous)) XSelectInput(display, previous, previousMask);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    ownMask = attributes.your_event_mask;
    XSelectInput(display, window, ownMask | kWatchedEvents);
    // What was kept before the window was watched may have changed unseen.
    ++watch.changes;
    if (trap.Sync() == Success) return true;
    watched = 0;
    return false;
}

bool WatchManager(Display* display, unsigned long checkWindow)
{
    if (checkWindow == 0 || !WatchRoot(display)) return false;
    if (watch.manager == checkWindow) return true;
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, checkWindow, &attributes);
    XSelectInput(display, checkWindow, attributes.your_event_mask | StructureNotifyMask);
    watch.manager = checkWindow;
    ++watch.changes;
    if (trap.Sync() == Success) return true;
    watch.manager = 0;
    return false;
}

const WindowFacts* KeptFacts(Display* display, unsigned long window)
{
    for (const KeptFactsEntry& entry : watch.facts)
        if (entry.window == window && IsWatched(window) && Current(display, entry.changes)) return &entry.facts;
    return nullptr;
}

void KeepFacts(Display* display, unsigned long window, const WindowFacts& facts)
{
    if (!Keeping(display) || display != watch.display || !IsWatched(window)) return;
    const size_t slot = window == watch.watched[0] ? 0 : 1;
    watch.facts[slot] = {window, watch.changes, facts};
}

std::optional<unsigned long> KeptActiveWindow(Display* display)
{
    if (!watch.rootWatched || !Current(display, watch.activeChanges)) return std::nullopt;
    return watch.active;
}

void KeepActiveWindow(Display* display, unsigned long window)
{
    if (!Keeping(display) || display != watch.display || !watch.rootWatched) return;
    watch.active = window;
    watch.activeChanges = watch.changes;
}

bool KeptHidden(Display* display, unsigned long window)
{
    return window != 0 && window == watch.hidden && IsWatched(window) && Current(display, watch.hiddenChanges);
}

void KeepHidden(Display* display, unsigned long window)
{
    if (!Keeping(display) || display != watch.display || !IsWatched(window)) return;
    watch.hidden = window;
    watch.hiddenChanges = watch.changes;
}

}  // namespace platform::x11
