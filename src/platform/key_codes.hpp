#pragma once

// Keys as the program numbers them everywhere (stored shortcuts, the interface, the effects' key
// state), and the one table that turns GLFW key codes, X keysyms and the Windows virtual-key
// codes that effects and add-ons name keys by into those numbers and back.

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
inline constexpr int LeftCtrl = 527;
inline constexpr int LeftShift = 528;
inline constexpr int LeftAlt = 529;
inline constexpr int LeftSuper = 530;
inline constexpr int RightCtrl = 531;
inline constexpr int RightShift = 532;
inline constexpr int RightAlt = 533;
inline constexpr int RightSuper = 534;
inline constexpr int Menu = 535;
inline constexpr int Digit0 = 536;  // to Digit0 + 9
inline constexpr int A = 546;       // to A + 25
inline constexpr int F1 = 572;      // to F1 + 23
inline constexpr int F12 = 583;
inline constexpr int F24 = 595;
inline constexpr int Apostrophe = 596;
inline constexpr int Comma = 597;
inline constexpr int Minus = 598;
inline constexpr int Period = 599;
inline constexpr int Slash = 600;
inline constexpr int Semicolon = 601;
inline constexpr int Equal = 602;
inline constexpr int LeftBracket = 603;
inline constexpr int Backslash = 604;
inline constexpr int RightBracket = 605;
inline constexpr int GraveAccent = 606;
inline constexpr int CapsLock = 607;
inline constexpr int ScrollLock = 608;
inline constexpr int NumLock = 609;
inline constexpr int PrintScreen = 610;
inline constexpr int Pause = 611;
inline constexpr int Keypad0 = 612;  // to Keypad0 + 9
inline constexpr int KeypadDecimal = 622;
inline constexpr int KeypadDivide = 623;
inline constexpr int KeypadMultiply = 624;
inline constexpr int KeypadSubtract = 625;
inline constexpr int KeypadAdd = 626;
inline constexpr int KeypadEnter = 627;
inline constexpr int KeypadEqual = 628;
}  // namespace shortcut_key

struct Shortcut {
    int modifiers = 0;
    int key = 0;  // 0 for no key
    bool operator==(const Shortcut&) const = default;
};

namespace platform {

// The key number of a GLFW key code; 0 for a key the program does not number.
int KeyFromGlfwKey(int glfwKey);

// The virtual-key code that a global shortcut on the key is registered with; 0 for keys that
// cannot be global shortcuts (Enter, Backspace, the modifiers themselves, punctuation...).
int HotkeyVirtualKey(int key);

// The X keysym of a key that can be a global shortcut; 0 for the others.
unsigned long HotkeyKeysym(int key);

// The virtual-key code that the keyboard state reports an X keysym under; 0 for none.
int VirtualKeyFromKeysym(unsigned long keysym);

}  // namespace platform
