/*
 * Builds the rows of the tray menu and runs what a chosen row stands for, without drawing
 * anything. TrayCommand ties the two halves together: a row carries the command that
 * RunTrayCommand turns into a callback.
 */
#include "platform/tray_menu.hpp"

namespace platform {

std::vector<TrayMenuItem> TrayMenuItems(const TrayCallbacks& callbacks)
{
    const bool effectsShown = callbacks.effectsShown && callbacks.effectsShown();
    return {
        {"Open Corvanta", TrayCommandOpen, false, true},
        {"Show effects", TrayCommandToggleEffects, effectsShown, false},
        {},
        {"Quit", TrayCommandQuit, false, false},
    };
}

void RunTrayCommand(TrayCommand command, const TrayCallbacks& callbacks)
{
    const std::function<void()>* callback = nullptr;
    switch (command) {
    case TrayCommandOpen: callback = &callbacks.openLauncher; break;
    case TrayCommandToggleEffects: callback = &callbacks.toggleEffects; break;
    case TrayCommandQuit: callback = &callbacks.quit; break;
    case TrayCommandNone: break;
    }
    // An unset callback is skipped, as calling an empty std::function throws.
    if (callback != nullptr && *callback) (*callback)();
}

}  // namespace platform
