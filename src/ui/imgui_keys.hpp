#pragma once

// ImGui 1.86 reads keys from io.KeysDown, indexed by numbers of the program's choosing, and
// finds its own navigation and editing keys there through io.KeyMap. The kit indexes KeysDown
// by the program's key numbers (platform/key_codes.hpp) less the first of them, so the window
// layer and the test harness feed the same numbers the shortcuts use.

#include "platform/key_codes.hpp"

#include <imgui.h>

namespace ui {

inline constexpr int FirstKey = shortcut_key::Tab;

// The KeysDown index of a key number; -1 for numbers outside it.
int KeyIndex(int key);
// Points ImGui's navigation and editing keys at their key numbers.
void MapImGuiKeys(ImGuiIO& io);
// Sets a key's state, and Ctrl, Shift, Alt and Super from the modifier keys held.
void SetKeyDown(ImGuiIO& io, int key, bool down);

}  // namespace ui
