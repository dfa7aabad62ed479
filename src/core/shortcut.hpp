#pragma once

#include <string>
#include <string_view>

// Modifier bits of a shortcut.
inline constexpr int ModifierCtrl = 1;
inline constexpr int ModifierAlt = 2;
inline constexpr int ModifierShift = 4;
inline constexpr int ModifierWin = 8;

// Key numbers as Dear ImGui's key enumeration gives them in the versions whose numbers the
// settings file was written with; kept here so that stored shortcuts keep their meaning
// whatever ImGui the program is built with.
namespace shortcut_key {
inline constexpr int Tab = 512;
inline constexpr int LeftArrow = 513;
inline constexpr int RightArrow = 514;
inline constexpr int UpArrow = 515;
inline constexpr int DownArrow = 516;
inline constexpr int PageUp = 517;
inline constexpr int PageDown = 518;
inline constexpr int Home = 519;
inline constexpr int End = 520;
inline constexpr int Insert = 521;
inline constexpr int Delete = 522;
inline constexpr int Backspace = 523;
inline constexpr int Space = 524;
inline constexpr int Enter = 525;
inline constexpr int Escape = 526;
inline constexpr int Digit0 = 536;  // to Digit0 + 9
inline constexpr int A = 546;       // to A + 25
inline constexpr int F1 = 572;      // to F1 + 23
inline constexpr int F12 = 583;
inline constexpr int F24 = 595;
inline constexpr int ScrollLock = 608;
inline constexpr int Pause = 611;
inline constexpr int Keypad0 = 612;  // to Keypad0 + 9
inline constexpr int KeypadDecimal = 622;
inline constexpr int KeypadDivide = 623;
inline constexpr int KeypadMultiply = 624;
inline constexpr int KeypadSubtract = 625;
inline constexpr int KeypadAdd = 626;
}  // namespace shortcut_key

struct Shortcut {
    int modifiers = 0;
    int key = 0;  // 0 for no key
    bool operator==(const Shortcut&) const = default;
};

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
