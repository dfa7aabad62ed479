/*
 * Turns techniques on and off from the keyboard, flipping each technique whose key was pressed
 * with exactly its own set of modifiers.
 */
#include "effects/runtime.hpp"

namespace fx {

namespace {

bool AnyDown(const std::array<uint8_t, 256>& keys, std::initializer_list<uint8_t> codes)
{
    for (uint8_t code : codes)
        if (keys[code]) return true;
    return false;
}

}  // namespace

void Runtime::HandleToggleKeys()
{
    // While effects are still being prepared a key would flip a technique the user cannot see.
    if (IsPreparing()) return;
    const bool ctrl = AnyDown(keys_down, {0x11, 0xA2, 0xA3});
    const bool shift = AnyDown(keys_down, {0x10, 0xA0, 0xA1});
    const bool alt = AnyDown(keys_down, {0x12, 0xA4, 0xA5});
    for (Technique& technique : techniques) {
        const ToggleKey& key = technique.toggle_key;
        // A code outside 1 to 255 never toggles, which also keeps the index inside a 256-entry
        // table.
        if (key.key_code < 1 || key.key_code > 255 || !keys_pressed[key.key_code]) continue;
        // Modifiers must match both ways: a technique bound without Ctrl ignores its key while
        // Ctrl is down.
        if ((key.ctrl != 0) != ctrl || (key.shift != 0) != shift || (key.alt != 0) != alt) continue;
        // Must come before the flip: it reads the old state, so turning on loads the timeout and
        // turning off stores 0.
        technique.time_left = technique.enabled ? 0.0f : static_cast<float>(technique.timeout);
        technique.enabled = !technique.enabled;
        preset_changed = true;
    }
}

}  // namespace fx
