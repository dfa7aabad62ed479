#pragma once

// System-wide shortcuts that work while another program (the game) has the keyboard, and the
// physical state of every key and mouse button. Main thread only, after StartPlatform.

#include <cstdint>
#include <functional>

#include "platform/key_codes.hpp"

namespace platform {

// Registers the shortcut under the id, replacing what the id had. False when the key cannot be
// a global shortcut (checked before anything else) or another program holds the combination.
bool RegisterHotkey(int32_t id, const Shortcut& shortcut);

// 1 when the id was registered and is now released, 0 when it was not registered.
int UnregisterHotkey(int32_t id);

// Called with the id and true when a shortcut is pressed, false when its key is let go.
void SetHotkeyCallback(std::function<void(int32_t id, bool pressed)> callback);

// Once per pass of the main loop: handles the message window's events, then runs the callback
// for each press and release since the last poll.
void PollHotkeys();

// 1 for each virtual key that is down now and 0 for the others; then left, right, middle and
// the two extra mouse buttons.
void ReadKeyboardState(uint8_t keys[256], uint8_t mouse[5]);

}  // namespace platform
