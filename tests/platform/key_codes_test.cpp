/*
 * Checks the translations between the program's own key numbers, GLFW keys, X11 keysyms and
 * virtual keys. Tables with fixed pairs cover the ends of each run of keys and some keys without a
 * counterpart, for which the answer is 0. The last test then walks the whole range of key numbers
 * to find gaps and codes used twice, which the tables could miss.
 */
#include <gtest/gtest.h>

#include "platform/key_codes.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/keysym.h>

#include <set>

namespace {

namespace k = shortcut_key;

// Every key that may be a global shortcut, with the virtual key it is registered under.
struct HotkeyCase {
    int key;
    int virtualKey;
};

// Letters, digits, function keys and keypad digits are runs of consecutive numbers on both sides,
// so mostly their ends are listed: A + 25 gives 65 + 25 = 90, and F24 gives 112 + 23 = 135.
constexpr HotkeyCase HotkeyCases[] = {
    {k::A, 65},           {k::A + 25, 90},         {k::Digit0, 48},        {k::Digit0 + 9, 57},
    {k::F1, 112},         {k::F12, 123},           {k::F24, 135},          {k::Keypad0, 96},
    {k::Keypad0 + 9, 105}, {k::Tab, 9},            {k::LeftArrow, 37},     {k::RightArrow, 39},
    {k::UpArrow, 38},     {k::DownArrow, 40},      {k::PageUp, 33},        {k::PageDown, 34},
    {k::Home, 36},        {k::End, 35},            {k::Insert, 45},        {k::Delete, 46},
    {k::Space, 32},       {k::Escape, 27},         {k::ScrollLock, 145},   {k::Pause, 19},
    {k::KeypadDecimal, 110}, {k::KeypadDivide, 111}, {k::KeypadMultiply, 106}, {k::KeypadSubtract, 109},
    {k::KeypadAdd, 107},
};

TEST(KeyCodesTest, GlobalShortcutKeysHaveTheirVirtualKeysAndOthersNone)
{
    for (const HotkeyCase& item : HotkeyCases) {
        EXPECT_EQ(platform::HotkeyVirtualKey(item.key), item.virtualKey) << item.key;
        // Only the presence of a keysym is checked here; that no two keys share one is left to the
        // last test.
        EXPECT_NE(platform::HotkeyKeysym(item.key), 0u) << item.key;
    }
    // Both functions must agree that a key cannot be a global shortcut. Enter is refused here
    // although its keysym translates to virtual key 13 in the next test.
    for (int key : {k::Enter, k::Backspace, k::LeftCtrl, k::RightShift, k::CapsLock, k::NumLock, k::PrintScreen,
                    k::KeypadEnter, k::Comma, k::Menu, 0, 511, 629}) {
        EXPECT_EQ(platform::HotkeyVirtualKey(key), 0) << key;
        EXPECT_EQ(platform::HotkeyKeysym(key), 0u) << key;
    }
}

TEST(KeyCodesTest, GlfwKeysAndKeysymsTranslate)
{
    struct Case {
        int glfw;
        int key;
    };
    // F24 is the last function key with a number here, so GLFW's F25 gives 0, as does
    // GLFW_KEY_UNKNOWN, which is negative and must not be used as an index.
    for (const Case& item : {Case{GLFW_KEY_A, k::A}, Case{GLFW_KEY_Z, k::A + 25}, Case{GLFW_KEY_0, k::Digit0},
                             Case{GLFW_KEY_F24, k::F24}, Case{GLFW_KEY_KP_7, k::Keypad0 + 7},
                             Case{GLFW_KEY_ENTER, k::Enter}, Case{GLFW_KEY_RIGHT_SUPER, k::RightSuper},
                             Case{GLFW_KEY_GRAVE_ACCENT, k::GraveAccent}, Case{GLFW_KEY_F25, 0},
                             Case{GLFW_KEY_WORLD_1, 0}, Case{GLFW_KEY_UNKNOWN, 0}})
        EXPECT_EQ(platform::KeyFromGlfwKey(item.glfw), item.key) << item.glfw;

    struct KeysymCase {
        unsigned long keysym;
        int virtualKey;
    };
    // Letters are known by their unshifted keysym: XK_a gives 65 but XK_A gives 0. Return and
    // keypad Enter both give 13, so this translation cannot be reversed.
    for (const KeysymCase& item :
         {KeysymCase{XK_a, 65}, KeysymCase{XK_z, 90}, KeysymCase{XK_9, 57}, KeysymCase{XK_F8, 119},
          KeysymCase{XK_KP_7, 103}, KeysymCase{XK_Shift_R, 161}, KeysymCase{XK_Control_L, 162},
          KeysymCase{XK_Return, 13}, KeysymCase{XK_KP_Enter, 13}, KeysymCase{XK_bracketleft, 219},
          KeysymCase{XK_KP_Equal, 0}, KeysymCase{XK_F25, 0}, KeysymCase{XK_A, 0}})
        EXPECT_EQ(platform::VirtualKeyFromKeysym(item.keysym), item.virtualKey) << item.keysym;
}

TEST(KeyCodesTest, NoTwoKeysShareACodeInAnySet)
{
    std::set<int> glfwKeys;
    std::set<unsigned long> keysyms;
    int numbered = 0;
    for (int key = k::Tab; key <= k::KeypadEqual; ++key) {
        // Every GLFW value is tried because the translation runs only from GLFW to the program's
        // keys.
        for (int glfw = 0; glfw <= GLFW_KEY_LAST; ++glfw)
            if (platform::KeyFromGlfwKey(glfw) == key) {
                EXPECT_TRUE(glfwKeys.insert(glfw).second) << key;
                ++numbered;
            }
        // 0 means that the key cannot be a global shortcut. Many keys share it, so it stays out of
        // the set.
        if (const unsigned long keysym = platform::HotkeyKeysym(key)) {
            EXPECT_TRUE(keysyms.insert(keysym).second) << key;
        }
    }
    // A key without a GLFW value makes the count too small, and a key reached from two values
    // makes it too large.
    EXPECT_EQ(numbered, k::KeypadEqual - k::Tab + 1);  // every number from Tab to KeypadEqual has a GLFW key
}

}  // namespace
