/*
 * Translates between the program's key numbers and the GLFW, X and Windows codes by scanning one
 * constant table of runs. A lookup finds the run that holds the code, then adds the code's
 * distance from the run's start to the start in the target set. GLFW codes and keysyms are matched
 * against their own columns, while the two hotkey functions go through the key number and the
 * hotkey flag. A code outside every run gives 0, and with no changing state the calls may come in
 * any order.
 */
#include "platform/key_codes.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/keysym.h>

namespace platform {

namespace {

// A run of consecutive keys whose codes in every set are consecutive too; most rows are one key.
struct KeyRun {
    // First key number of the run; it covers key to key + count - 1, and the same offset applies
    // in the other sets.
    int key;
    int count;
    int glfw;
    // The unshifted symbol: letters start at XK_a, so the keysym of a capital letter matches no
    // run.
    unsigned long keysym;
    int virtualKey;  // 0: Windows has none
    bool hotkey;     // may be a global shortcut
};

namespace k = shortcut_key;

// Runs must not overlap in key, glfw or keysym, since the first match wins. Virtual keys may
// repeat: Enter and KeypadEnter both give 0x0D, so that code cannot tell them apart.
constexpr KeyRun KeyRuns[] = {
    {k::Tab, 1, GLFW_KEY_TAB, XK_Tab, 0x09, true},
    {k::LeftArrow, 1, GLFW_KEY_LEFT, XK_Left, 0x25, true},
    {k::RightArrow, 1, GLFW_KEY_RIGHT, XK_Right, 0x27, true},
    {k::UpArrow, 1, GLFW_KEY_UP, XK_Up, 0x26, true},
    {k::DownArrow, 1, GLFW_KEY_DOWN, XK_Down, 0x28, true},
    {k::PageUp, 1, GLFW_KEY_PAGE_UP, XK_Prior, 0x21, true},
    {k::PageDown, 1, GLFW_KEY_PAGE_DOWN, XK_Next, 0x22, true},
    {k::Home, 1, GLFW_KEY_HOME, XK_Home, 0x24, true},
    {k::End, 1, GLFW_KEY_END, XK_End, 0x23, true},
    {k::Insert, 1, GLFW_KEY_INSERT, XK_Insert, 0x2D, true},
    {k::Delete, 1, GLFW_KEY_DELETE, XK_Delete, 0x2E, true},
    {k::Backspace, 1, GLFW_KEY_BACKSPACE, XK_BackSpace, 0x08, false},
    {k::Space, 1, GLFW_KEY_SPACE, XK_space, 0x20, true},
    {k::Enter, 1, GLFW_KEY_ENTER, XK_Return, 0x0D, false},
    {k::Escape, 1, GLFW_KEY_ESCAPE, XK_Escape, 0x1B, true},
    {k::LeftCtrl, 1, GLFW_KEY_LEFT_CONTROL, XK_Control_L, 0xA2, false},
    {k::LeftShift, 1, GLFW_KEY_LEFT_SHIFT, XK_Shift_L, 0xA0, false},
    {k::LeftAlt, 1, GLFW_KEY_LEFT_ALT, XK_Alt_L, 0xA4, false},
    {k::LeftSuper, 1, GLFW_KEY_LEFT_SUPER, XK_Super_L, 0x5B, false},
    {k::RightCtrl, 1, GLFW_KEY_RIGHT_CONTROL, XK_Control_R, 0xA3, false},
    {k::RightShift, 1, GLFW_KEY_RIGHT_SHIFT, XK_Shift_R, 0xA1, false},
    {k::RightAlt, 1, GLFW_KEY_RIGHT_ALT, XK_Alt_R, 0xA5, false},
    {k::RightSuper, 1, GLFW_KEY_RIGHT_SUPER, XK_Super_R, 0x5C, false},
    {k::Menu, 1, GLFW_KEY_MENU, XK_Menu, 0x5D, false},
    {k::Digit0, 10, GLFW_KEY_0, XK_0, 0x30, true},
    {k::A, 26, GLFW_KEY_A, XK_a, 0x41, true},
    {k::F1, 24, GLFW_KEY_F1, XK_F1, 0x70, true},
    {k::Apostrophe, 1, GLFW_KEY_APOSTROPHE, XK_apostrophe, 0xDE, false},
    {k::Comma, 1, GLFW_KEY_COMMA, XK_comma, 0xBC, false},
    {k::Minus, 1, GLFW_KEY_MINUS, XK_minus, 0xBD, false},
    {k::Period, 1, GLFW_KEY_PERIOD, XK_period, 0xBE, false},
    {k::Slash, 1, GLFW_KEY_SLASH, XK_slash, 0xBF, false},
    {k::Semicolon, 1, GLFW_KEY_SEMICOLON, XK_semicolon, 0xBA, false},
    {k::Equal, 1, GLFW_KEY_EQUAL, XK_equal, 0xBB, false},
    {k::LeftBracket, 1, GLFW_KEY_LEFT_BRACKET, XK_bracketleft, 0xDB, false},
    {k::Backslash, 1, GLFW_KEY_BACKSLASH, XK_backslash, 0xDC, false},
    {k::RightBracket, 1, GLFW_KEY_RIGHT_BRACKET, XK_bracketright, 0xDD, false},
    {k::GraveAccent, 1, GLFW_KEY_GRAVE_ACCENT, XK_grave, 0xC0, false},
    {k::CapsLock, 1, GLFW_KEY_CAPS_LOCK, XK_Caps_Lock, 0x14, false},
    {k::ScrollLock, 1, GLFW_KEY_SCROLL_LOCK, XK_Scroll_Lock, 0x91, true},
    {k::NumLock, 1, GLFW_KEY_NUM_LOCK, XK_Num_Lock, 0x90, false},
    {k::PrintScreen, 1, GLFW_KEY_PRINT_SCREEN, XK_Print, 0x2C, false},
    {k::Pause, 1, GLFW_KEY_PAUSE, XK_Pause, 0x13, true},
    {k::Keypad0, 10, GLFW_KEY_KP_0, XK_KP_0, 0x60, true},
    {k::KeypadDecimal, 1, GLFW_KEY_KP_DECIMAL, XK_KP_Decimal, 0x6E, true},
    {k::KeypadDivide, 1, GLFW_KEY_KP_DIVIDE, XK_KP_Divide, 0x6F, true},
    {k::KeypadMultiply, 1, GLFW_KEY_KP_MULTIPLY, XK_KP_Multiply, 0x6A, true},
    {k::KeypadSubtract, 1, GLFW_KEY_KP_SUBTRACT, XK_KP_Subtract, 0x6D, true},
    {k::KeypadAdd, 1, GLFW_KEY_KP_ADD, XK_KP_Add, 0x6B, true},
    {k::KeypadEnter, 1, GLFW_KEY_KP_ENTER, XK_KP_Enter, 0x0D, false},
    {k::KeypadEqual, 1, GLFW_KEY_KP_EQUAL, XK_KP_Equal, 0, false},
};

const KeyRun* RunOfKey(int key)
{
    for (const KeyRun& run : KeyRuns)
        if (key >= run.key && key < run.key + run.count) return &run;
    return nullptr;
}

}  // namespace

// GLFW's C (67) lies 2 past GLFW_KEY_A and gives 546 + 2 = 548. F25 falls just past the 24
// function keys and gives 0, as does GLFW_KEY_UNKNOWN (-1).
int KeyFromGlfwKey(int glfwKey)
{
    for (const KeyRun& run : KeyRuns)
        if (glfwKey >= run.glfw && glfwKey < run.glfw + run.count) return run.key + (glfwKey - run.glfw);
    return 0;
}

int HotkeyVirtualKey(int key)
{
    const KeyRun* run = RunOfKey(key);
    // F12 (583) is 11 past F1, so it gives 0x70 + 11 = 0x7B. A row without a virtual key must keep
    // hotkey false, because 0 is not tested for here.
    return run != nullptr && run->hotkey ? run->virtualKey + (key - run->key) : 0;
}

unsigned long HotkeyKeysym(int key)
{
    const KeyRun* run = RunOfKey(key);
    return run != nullptr && run->hotkey ? run->keysym + static_cast<unsigned long>(key - run->key) : 0;
}

// Ignores the hotkey flag, so modifiers and punctuation are translated too: XK_Shift_L gives 0xA0.
int VirtualKeyFromKeysym(unsigned long keysym)
{
    for (const KeyRun& run : KeyRuns) {
        // The lower bound is tested first, so the unsigned subtraction below cannot wrap.
        if (keysym < run.keysym || keysym >= run.keysym + static_cast<unsigned long>(run.count)) continue;
        // Tested before the offset is added, or a longer run without virtual keys would yield
        // small false codes.
        return run.virtualKey == 0 ? 0 : run.virtualKey + static_cast<int>(keysym - run.keysym);
    }
    return 0;
}

}  // namespace platform
