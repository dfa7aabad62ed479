#pragma once

#include <string>
#include <string_view>

#include "platform/key_codes.hpp"  // Shortcut, its modifier bits and the key numbers

// True with the output set when the text names a valid shortcut such as "Ctrl+F9"; false with
// the output unchanged otherwise.
bool ParseShortcut(std::string_view text, Shortcut& shortcut);
// Empty when the key cannot be written.
std::string FormatShortcut(const Shortcut& shortcut);
// Whether a shortcut may use the key; F12 never may.
bool IsShortcutKey(int key);
// Zero or more modifier names and one key, joined by plus signs.
bool ParseShortcutParts(std::string_view text, int& modifiers, std::string& keyText);
// The modifier bit of a name such as "Ctrl" or "Command"; 0 for any other text.
int ModifierFromName(std::string_view part);
