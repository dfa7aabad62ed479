#pragma once

#include "core/settings.hpp"

// "%s is used by another program, so it cannot %s." through the Messages page.
void LogShortcutRefused(const ShortcutSetting& row, const Shortcut& shortcut);
// The row's action for the user in lower case, as sentences use it.
std::string LowerDescription(const ShortcutSetting& row);
