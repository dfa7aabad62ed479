#include "app/app.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/shortcut_text.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "platform/hotkeys.hpp"
#include "platform/windows/overlay_window.hpp"

namespace {

enum Action {
    ActionMenu = 1,
    ActionEffects = 2,
    ActionCompare = 3,
    ActionScreenshot = 4,
    ActionBeforeAfter = 5,
    ActionNextPreset = 6,
    ActionPreviousPreset = 7,
    ActionDebugInfo = 8,
};

}  // namespace

std::string LowerDescription(const ShortcutSetting& row)
{
    return AsciiLower(row.description);
}

void LogShortcutRefused(const ShortcutSetting& row, const Shortcut& shortcut)
{
    LogToMessages(LogWarning, "%s is used by another program, so it cannot %s.", FormatShortcut(shortcut).c_str(),
                  LowerDescription(row).c_str());
}

void App::OnHotkey(int32_t id, bool pressed)
{
    if (id == ActionCompare) {
        comparingByKey = pressed;
        return;
    }
    if (!pressed) return;
    switch (id) {
    case ActionMenu: ToggleMenu(); break;
    case ActionEffects:
        if (overlayOn) {
            effectsOn = !effectsOn;
            ShowToast(effectsOn ? "Effects on" : "Effects off", ToastSeconds, "");
        } else {
            ToggleOverlay();
            effectsOn = true;
        }
        break;
    case ActionScreenshot: RequestScreenshot(ScreenshotWithEffects, false); break;
    case ActionBeforeAfter: RequestScreenshot(ScreenshotSideBySide, false); break;
    case ActionNextPreset: StepPreset(1); break;
    case ActionPreviousPreset: StepPreset(-1); break;
    case ActionDebugInfo:
        settings.DebugInfo = !settings.DebugInfo;
        SaveSettings(settings, folders.settings);
        ShowToast(settings.DebugInfo ? "Debug info on" : "Debug info off", ToastSeconds, "");
        break;
    default: break;
    }
}

void App::ToggleMenu()
{
    if (menuOpen) {
        ReturnInputToGame(true);
        return;
    }
    if (!overlayOn || !attachedWindow || !overlayVisible) return;
    menuOpen = true;
    menuClosing = false;
    overlayFocusSeen = false;
    platform::SetMousePassThrough(overlay.window, false);
    platform::FocusGlfwWindow(overlay.window);
    Log(LogInfo, "Menu opened.");
}

void App::UpdateHotkeys()
{
    const bool wanted = !hotkeysSuspended && attachedWindow && (menuOpen || gameInFront);
    if (wanted == hotkeysRegistered) return;
    hotkeysRegistered = wanted;
    for (const ShortcutSetting& row : ShortcutTable) {
        if (row.global) continue;
        const Shortcut& shortcut = settings.*row.shortcut;
        if (!wanted)
            platform::UnregisterHotkey(row.action);
        else if (shortcut.key != 0 && !platform::RegisterHotkey(row.action, shortcut))
            LogShortcutRefused(row, shortcut);
    }
    // A compare key let go while nothing is registered would never be seen.
    if (!wanted) comparingByKey = false;
}

void App::SetHotkeysSuspended(bool suspend)
{
    if (suspend == hotkeysSuspended) return;
    hotkeysSuspended = suspend;
    for (const ShortcutSetting& row : ShortcutTable) {
        const Shortcut& shortcut = settings.*row.shortcut;
        if (suspend)
            platform::UnregisterHotkey(row.action);
        else if ((row.global || hotkeysRegistered) && shortcut.key != 0)
            platform::RegisterHotkey(row.action, shortcut);
    }
}

bool App::ValidateShortcuts(const ShortcutKeys& shortcuts, std::string& error)
{
    const size_t rows = std::size(ShortcutTable);
    for (size_t a = 0; a < rows; ++a) {
        for (size_t b = a + 1; b < rows; ++b) {
            if (shortcuts[a].key == 0 || shortcuts[a] != shortcuts[b]) continue;
            error = std::string(ShortcutTable[a].description) + " and " + LowerDescription(ShortcutTable[b]) +
                    " cannot share " + FormatShortcut(shortcuts[a]) + ".";
            return false;
        }
    }
    const auto unregisterAll = [] {
        for (const ShortcutSetting& row : ShortcutTable) platform::UnregisterHotkey(row.action);
    };
    unregisterAll();
    for (size_t i = 0; i < rows; ++i) {
        const ShortcutSetting& row = ShortcutTable[i];
        if (!(row.global || hotkeysRegistered) || shortcuts[i].key == 0) continue;
        if (platform::RegisterHotkey(row.action, shortcuts[i])) continue;
        error = FormatShortcut(shortcuts[i]) + " is used by another program.";
        unregisterAll();
        for (const ShortcutSetting& old : ShortcutTable) {
            const Shortcut& shortcut = settings.*old.shortcut;
            if (!(old.global || hotkeysRegistered) || shortcut.key == 0) continue;
            if (!platform::RegisterHotkey(old.action, shortcut)) break;
        }
        return false;
    }
    for (size_t i = 0; i < rows; ++i) settings.*ShortcutTable[i].shortcut = shortcuts[i];
    SaveSettings(settings, folders.settings);
    return true;
}

std::string App::ShortcutText(int32_t id) const
{
    for (const ShortcutSetting& row : ShortcutTable)
        if (row.action == id) return FormatShortcut(settings.*row.shortcut);
    return "";
}

void App::ToggleOverlay()
{
    const bool wasOn = overlayOn;
    overlayOn = !overlayOn;
    if (wasOn && menuOpen) ReturnInputToGame(true);
    failedCaptureWindow = 0;
    lastLoggedCaptureProblem.clear();
    if (overlayOn) captureProblem.clear();
    Log(LogInfo, overlayOn ? "Overlay on." : "Overlay off. Frame capture stopped.");
}

void App::ReturnInputToGame(bool moveFocus)
{
    if (!menuOpen) return;
    menuOpen = false;
    menuClosing = true;
    if (windowInterface != nullptr) windowInterface->ReleaseMenuInput(*this);
    comparingInMenu = false;
    platform::SetMousePassThrough(overlay.window, true);
    if (settings.AutoSavePresets && runtime.preset_changed) runtime.SavePreset();
    if (moveFocus && attachedWindow) desktop.ActivateWindow(*attachedWindow);
    Log(LogInfo, "Input returned to the game.");
}

void App::ShowToast(const std::string& text, double seconds, const std::string& detail)
{
    toastText = text;
    toastDetail = detail;
    toastExpiry = Now() + seconds;
}

bool App::ToastVisible() const
{
    return !toastText.empty() && toastExpiry > Now();
}
