#pragma once

#include <functional>
#include <map>
#include <vector>

namespace platform {

// A registered global shortcut: the virtual key it was asked for, the key code and modifier
// mask the system took it under, and whether a press was reported without its release yet.
struct RegisteredHotkey {
    int virtualKey = 0;
    unsigned nativeKey = 0;
    unsigned nativeModifiers = 0;
    bool held = false;
};

struct HotkeyEvent {
    int id = 0;
    bool pressed = false;
    bool operator==(const HotkeyEvent&) const = default;
};

// The registered shortcuts by id, and the ids whose presses arrived since the last poll.
struct HotkeyBook {
    std::map<int, RegisteredHotkey> registered;
    std::vector<int> pressedQueue;
};

// Empties the queue into events in the order the callback gets them: a press for each queued id
// that is registered and not held, in arrival order; then, in ascending id order, a release for
// each held id whose key is no longer down.
std::vector<HotkeyEvent> TakeHotkeyEvents(HotkeyBook& book,
                                          const std::function<bool(const RegisteredHotkey&)>& keyDown);

}  // namespace platform
