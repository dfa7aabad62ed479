#pragma once

#include "core/settings.hpp"

// What the Messages page says when another program holds the row's keys: the keys, what they
// cannot do, and where to choose others.
std::string ShortcutRefusedSentence(const ShortcutSetting& row, const Shortcut& shortcut);
// Its first sentence, the keys and what they cannot do, which the row of the shortcut shows.
std::string ShortcutHeldSentence(const ShortcutSetting& row, const Shortcut& shortcut);
// The row's action for the user in lower case, as sentences use it.
std::string LowerDescription(const ShortcutSetting& row);
