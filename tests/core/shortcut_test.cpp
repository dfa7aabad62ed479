/*
 * Checks turning shortcut text into modifier bits plus a key number, and back again. One table
 * drives ParseShortcut through accepted and refused texts, a second fixes what FormatShortcut
 * writes, and a sweep over key numbers ties the two together through IsShortcutKey. The bits seen
 * here are 1 for Ctrl, 2 for Alt, 4 for Shift and 8 for Win.
 */
#include "core/shortcut.hpp"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;
    bool valid;
    Shortcut expected;
};

// Letters run from 546 for A to 571 for Z, and F keys count on from there, so F05 is 571 + 5 =
// 576. F12 is refused although F9 and F24 are accepted.
const ParseCase ParseCases[] = {
    {"Ctrl+F9", true, {1, 580}},
    {" ctrl + shift + a ", true, {5, 546}},
    {"Shift+Ctrl+A", true, {5, 546}},
    {"Home", true, {0, 519}},
    {"Command+Numpad5", true, {8, 617}},
    {"opt+pageup", true, {2, 517}},
    {"Super+Alt+Control+Shift+z", true, {15, 571}},
    {"F05", true, {0, 576}},
    {"F", true, {0, 551}},
    {"f24", true, {0, 595}},
    {"7", true, {0, 543}},
    {"\tEscape\t", true, {0, 526}},
    {"F12", false, {}},
    {"Ctrl+F12", false, {}},
    {"F0", false, {}},
    {"F25", false, {}},
    {"F123", false, {}},
    {"Fx", false, {}},
    {"Esc", false, {}},
    {"Ctrl+Control+A", false, {}},
    {"Ctrl+A+B", false, {}},
    {"A+Ctrl", false, {}},
    {"Ctrl", false, {}},
    {"Ctrl+", false, {}},
    {"+A", false, {}},
    {"Ctrl++A", false, {}},
    {"Ctrl+ +A", false, {}},
    {"", false, {}},
    {"Ctrl+Page Up", false, {}},
    {"Ctrl+-", false, {}},
    {"Enter", false, {}},
};

TEST(ShortcutTest, ParsesValidTextsAndLeavesTheOutputAloneOnInvalidOnes) {
    for (const ParseCase& test : ParseCases) {
        // No row expects 3 or 999, so a refused text that wrote even part of its result would show
        // up.
        const Shortcut before{3, 999};
        Shortcut shortcut = before;
        EXPECT_EQ(ParseShortcut(test.text, shortcut), test.valid) << test.text;
        const Shortcut expected = test.valid ? test.expected : before;
        EXPECT_EQ(shortcut.modifiers, expected.modifiers) << test.text;
        EXPECT_EQ(shortcut.key, expected.key) << test.text;
    }
}

TEST(ShortcutTest, FormatsModifiersInFixedOrderAndEmptyForUnwritableKeys) {
    // The 16 in one row lies outside the four modifier bits and leaves no trace in the text. Key
    // 583 still formats as F12 though parsing refuses it.
    const struct {
        Shortcut shortcut;
        const char* text;
    } cases[] = {
        {{15, 546}, "Ctrl+Alt+Shift+Win+A"},
        {{5, 546}, "Ctrl+Shift+A"},
        {{1 | 16, 580}, "Ctrl+F9"},
        {{1, 0}, ""},
        {{0, 525}, ""},
        {{0, 583}, "F12"},
        {{2, 626}, "Alt+NumpadAdd"},
        {{0, 513}, "Left"},
        {{0, 545}, "9"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(FormatShortcut(test.shortcut), test.text);
    }
}

TEST(ShortcutTest, EveryAcceptedKeyFormatsBackToTheSameShortcut) {
    for (int key = 0; key < 700; ++key) {
        const Shortcut original{ModifierCtrl | ModifierShift, key};
        Shortcut parsed;
        const std::string text = FormatShortcut(original);
        // Formatting comes first, so refused numbers pass through FormatShortcut too, but just the
        // accepted ones must survive the round trip.
        if (!IsShortcutKey(key)) continue;
        ASSERT_TRUE(ParseShortcut(text, parsed)) << key << " " << text;
        EXPECT_EQ(parsed, original) << text;
    }
}

TEST(ShortcutTest, ShortcutKeysExcludeF12AndKeysWithoutName) {
    EXPECT_FALSE(IsShortcutKey(583));
    EXPECT_FALSE(IsShortcutKey(523));
    EXPECT_FALSE(IsShortcutKey(0));
    EXPECT_FALSE(IsShortcutKey(596));
    EXPECT_TRUE(IsShortcutKey(595));
    EXPECT_TRUE(IsShortcutKey(626));
    EXPECT_TRUE(IsShortcutKey(536));
}

TEST(ShortcutTest, ModifierNamesIgnoreCaseButNotLength) {
    EXPECT_EQ(ModifierFromName("COMMAND"), ModifierWin);
    EXPECT_EQ(ModifierFromName("option"), ModifierAlt);
    EXPECT_EQ(ModifierFromName("Ctr"), 0);
    EXPECT_EQ(ModifierFromName("Shifts"), 0);

    int modifiers = -1;
    std::string key;
    // The key name comes back with its inner blank, while ParseShortcut refuses Ctrl+Page Up.
    EXPECT_TRUE(ParseShortcutParts("Alt + Page Up", modifiers, key));
    EXPECT_EQ(modifiers, ModifierAlt);
    EXPECT_EQ(key, "Page Up");
}

}  // namespace
