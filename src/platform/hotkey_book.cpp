/*
 * Pairs each reported press with one release, using the held flag kept in the book between calls.
 */
#include "platform/hotkey_book.hpp"

namespace platform {

std::vector<HotkeyEvent> TakeHotkeyEvents(HotkeyBook& book, const std::function<bool(const RegisteredHotkey&)>& keyDown)
{
    std::vector<HotkeyEvent> events;
    const std::vector<int> queue = std::move(book.pressedQueue);
    book.pressedQueue.clear();
    for (int id : queue) {
        auto found = book.registered.find(id);
        // A repeated press adds nothing: ids 5, 5 in the queue give one event.
        if (found == book.registered.end() || found->second.held) continue;
        found->second.held = true;
        events.push_back({id, true});
    }
    for (auto& [id, hotkey] : book.registered) {
        // A key already let go again gets its press and release in the same call.
        if (!hotkey.held || keyDown(hotkey)) continue;
        hotkey.held = false;
        events.push_back({id, false});
    }
    return events;
}

}  // namespace platform
