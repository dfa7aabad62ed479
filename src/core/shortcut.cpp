/*
 * Turns shortcut text such as "Ctrl+F9" into modifier bits and a key number, and back again.
 * ParseShortcut lets ParseShortcutParts split the text and then looks up the key, while
 * FormatShortcut puts the modifiers in a fixed order before the key's name. Both directions share
 * the key names, so a named key is written as it can be read.
 */
#include "core/shortcut.hpp"

#include "core/text_helpers.hpp"

namespace {

struct NamedKey {
    const char* name;
    int key;
};

constexpr NamedKey KeyNames[] = {
    {"Home", shortcut_key::Home},
    {"End", shortcut_key::End},
    {"Insert", shortcut_key::Insert},
    {"Delete", shortcut_key::Delete},
    {"PageUp", shortcut_key::PageUp},
    {"PageDown", shortcut_key::PageDown},
    {"Pause", shortcut_key::Pause},
    {"ScrollLock", shortcut_key::ScrollLock},
    {"Space", shortcut_key::Space},
    {"Tab", shortcut_key::Tab},
    {"Escape", shortcut_key::Escape},
    {"Left", shortcut_key::LeftArrow},
    {"Right", shortcut_key::RightArrow},
    {"Up", shortcut_key::UpArrow},
    {"Down", shortcut_key::DownArrow},
    {"Numpad0", shortcut_key::Keypad0},
    {"Numpad1", shortcut_key::Keypad0 + 1},
    {"Numpad2", shortcut_key::Keypad0 + 2},
    {"Numpad3", shortcut_key::Keypad0 + 3},
    {"Numpad4", shortcut_key::Keypad0 + 4},
    {"Numpad5", shortcut_key::Keypad0 + 5},
    {"Numpad6", shortcut_key::Keypad0 + 6},
    {"Numpad7", shortcut_key::Keypad0 + 7},
    {"Numpad8", shortcut_key::Keypad0 + 8},
    {"Numpad9", shortcut_key::Keypad0 + 9},
    {"NumpadMultiply", shortcut_key::KeypadMultiply},
    {"NumpadAdd", shortcut_key::KeypadAdd},
    {"NumpadSubtract", shortcut_key::KeypadSubtract},
    {"NumpadDecimal", shortcut_key::KeypadDecimal},
    {"NumpadDivide", shortcut_key::KeypadDivide},
};

struct ModifierName {
    const char* name;
    int bit;
};

// Several names may share a bit. The extra ones serve reading only: "Control+F9" is written back
// as "Ctrl+F9".
constexpr ModifierName ModifierNames[] = {
    {"Ctrl", ModifierCtrl}, {"Control", ModifierCtrl}, {"Alt", ModifierAlt}, {"Option", ModifierAlt},
    {"Opt", ModifierAlt},   {"Shift", ModifierShift},  {"Win", ModifierWin}, {"Super", ModifierWin},
    {"Cmd", ModifierWin},   {"Command", ModifierWin},
};

// The position is the bit number that FormatShortcut tests, so the order must follow the modifier
// bits.
constexpr const char* ModifierPrefixes[] = {"Ctrl+", "Alt+", "Shift+", "Win+"};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns 0 for text that names no key, which ParseShortcut takes as failure.
int KeyFromText(std::string_view text)
{
    if (text.size() == 1) {
        const char c = text[0];
        if (c >= 'a' && c <= 'z') return shortcut_key::A + (c - 'a');
        if (c >= 'A' && c <= 'Z') return shortcut_key::A + (c - 'A');
        if (IsDigit(c)) return shortcut_key::Digit0 + (c - '0');
    }
    if ((text.size() == 2 || text.size() == 3) && (text[0] == 'F' || text[0] == 'f') && IsDigit(text[1]) &&
        (text.size() == 2 || IsDigit(text[2]))) {
        int number = 0;
        for (char c : text.substr(1)) number = number * 10 + (c - '0');
        // "F5" and "F05" both give 5 and so F1 + 4. "F0" and "F25" fall through to the names,
        // match none and end as 0.
        if (number >= 1 && number <= 24) return shortcut_key::F1 - 1 + number;
    }
    for (const NamedKey& named : KeyNames) {
        if (EqualsIgnoringAsciiCase(text, named.name)) return named.key;
    }
    return 0;
}

// The reverse of KeyFromText; empty text means that the key has no name, and FormatShortcut then
// drops the modifiers too.
std::string KeyText(int key)
{
    if (key >= shortcut_key::A && key < shortcut_key::A + 26) {
        return std::string(1, static_cast<char>('A' + (key - shortcut_key::A)));
    }
    if (key >= shortcut_key::Digit0 && key < shortcut_key::Digit0 + 10) {
        return std::string(1, static_cast<char>('0' + (key - shortcut_key::Digit0)));
    }
    if (key >= shortcut_key::F1 && key <= shortcut_key::F24) {
        return "F" + std::to_string(key - shortcut_key::F1 + 1);
    }
    for (const NamedKey& named : KeyNames) {
        if (named.key == key) return named.name;
    }
    return {};
}

}  // namespace

int ModifierFromName(std::string_view part)
{
    for (const ModifierName& modifier : ModifierNames) {
        if (EqualsIgnoringAsciiCase(part, modifier.name)) return modifier.bit;
    }
    return 0;
}

bool ParseShortcutParts(std::string_view text, int& modifiers, std::string& keyText)
{
    if (text.empty()) return false;
    int bits = 0;
    std::string key;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        const std::string_view part =
            TrimBlanksView(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        // An empty part rejects "Ctrl++F9" and "Ctrl+". A key must be the last part, so "F9+Ctrl"
        // fails on the part after F9.
        if (part.empty() || !key.empty()) return false;
        const int bit = ModifierFromName(part);
        if (bit != 0) {
            // Names of the same bit count as repeats, so "Ctrl+Control+A" is rejected.
            if ((bits & bit) != 0) return false;
            bits |= bit;
        } else {
            key = part;
        }
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    if (key.empty()) return false;
    // The outputs are set only once the whole text has passed, so a failure leaves the caller's
    // values as they were.
    modifiers = bits;
    keyText = std::move(key);
    return true;
}

bool ParseShortcut(std::string_view text, Shortcut& shortcut)
{
    int modifiers = 0;
    std::string keyText;
    if (!ParseShortcutParts(text, modifiers, keyText)) return false;
    const int key = KeyFromText(keyText);
    if (key == 0 || key == shortcut_key::F12) return false;
    shortcut = {modifiers, key};
    return true;
}

std::string FormatShortcut(const Shortcut& shortcut)
{
    const std::string key = KeyText(shortcut.key);
    if (key.empty()) return {};
    std::string text;
    for (int bit = 0; bit < 4; ++bit) {
        // With bits 0 and 2 set and the key F9, the result is "Ctrl+Shift+F9", whatever order the
        // user typed.
        if ((shortcut.modifiers & (1 << bit)) != 0) text += ModifierPrefixes[bit];
    }
    return text + key;
}

bool IsShortcutKey(int key)
{
    // F12 is turned down first, as the range check below would let it through.
    if (key == shortcut_key::F12) return false;
    if (key >= shortcut_key::Digit0 && key <= shortcut_key::F24) return true;
    for (const NamedKey& named : KeyNames) {
        if (named.key == key) return true;
    }
    return false;
}
