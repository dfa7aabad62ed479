#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// What the tray icon and its menu call into the application, in this order.
struct TrayCallbacks {
    std::function<void()> openLauncher;
    std::function<bool()> darkMenus;
    std::function<bool()> effectsShown;
    std::function<void()> toggleEffects;
    std::function<void()> quit;
};

enum TrayCommand {
    TrayCommandNone = 0,
    TrayCommandOpen = 1,
    TrayCommandToggleEffects = 2,
    TrayCommandQuit = 3,
};

// One row of the tray menu; a row without text is a separator.
struct TrayMenuItem {
    std::string text;
    TrayCommand command = TrayCommandNone;
    bool checked = false;
    bool isDefault = false;
    bool operator==(const TrayMenuItem&) const = default;
};

// The menu as it opens now: the check mark follows the effects-shown callback at this moment.
std::vector<TrayMenuItem> TrayMenuItems(const TrayCallbacks& callbacks);

// Runs the callback of a chosen command; TrayCommandNone (the menu was dismissed) runs nothing.
void RunTrayCommand(TrayCommand command, const TrayCallbacks& callbacks);

}  // namespace platform
