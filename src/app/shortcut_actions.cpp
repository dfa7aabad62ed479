/*
 * Connects the hotkeys to the app: it registers the keys of the shortcut table, acts on their
 * presses and checks new keys before they are stored. UpdateHotkeys registers the rows that are
 * not global while the game or the menu is in use, and SetHotkeysSuspended takes every row away
 * and brings it back. Both read and rely on hotkeysRegistered, which speaks for the non-global
 * rows alone. A registered key comes back through OnHotkey under its action number, which toggles
 * the menu, the overlay or a setting, or asks for a screenshot or another preset. Keys that cannot
 * be had become warnings, kept under the row's key name.
 */
#include "app/app.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/shortcut_text.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "platform/hotkeys.hpp"
#include "platform/windows/overlay_window.hpp"

namespace {

// The numbers are also the hotkey ids: a row is registered under row.action, and OnHotkey gets
// that number back as id. They have to agree with the actions in ShortcutTable.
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

// What each action's keys do, as "so it cannot ..." says it, in the shortcut table's order.
struct RefusedAction {
    int action;
    const char* cannot;
};
constexpr RefusedAction RefusedActions[] = {
    {ActionMenu, "open or close the menu"},
    {ActionEffects, "turn effects on or off"},
    {ActionCompare, "compare the effects with the game"},
    {ActionScreenshot, "take a screenshot"},
    {ActionBeforeAfter, "take a before-and-after screenshot"},
    {ActionNextPreset, "switch to the next preset"},
    {ActionPreviousPreset, "switch to the previous preset"},
    {ActionDebugInfo, "show or hide the debug info"},
};

// Runs at compile time. The sizes are compared first because the loop reads both arrays with one
// index. ShortcutHeldSentence depends on the result, as it uses what it finds without a test for
// the end.
constexpr bool RefusedActionsFollowTheTable()
{
    if (std::size(RefusedActions) != std::size(ShortcutTable)) return false;
    for (size_t i = 0; i < std::size(ShortcutTable); ++i)
        if (RefusedActions[i].action != ShortcutTable[i].action) return false;
    return true;
}
static_assert(RefusedActionsFollowTheTable(), "every shortcut action needs its words, in table order");

}  // namespace

std::string LowerDescription(const ShortcutSetting& row)
{
    return AsciiLower(row.description);
}

std::string ShortcutHeldSentence(const ShortcutSetting& row, const Shortcut& shortcut)
{
    const auto refused = std::find_if(std::begin(RefusedActions), std::end(RefusedActions),
                                      [&](const RefusedAction& words) { return words.action == row.action; });
    return FormatShortcut(shortcut) + " is used by another program, so it cannot " + refused->cannot + ".";
}

std::string ShortcutRefusedSentence(const ShortcutSetting& row, const Shortcut& shortcut)
{
    return ShortcutHeldSentence(row, shortcut) + " Choose other keys for it on the Settings page, under Shortcuts.";
}

// Success withdraws an earlier warning of the row whatever report says; report decides only
// whether a refusal adds one.
bool App::TakeShortcut(const ShortcutSetting& row, const Shortcut& shortcut, bool report)
{
    if (platform::RegisterHotkey(row.action, shortcut)) {
        shortcutWarnings.Withdraw(row.keyName);
        return true;
    }
    if (report) shortcutWarnings.Name(row.keyName, ShortcutRefusedSentence(row, shortcut));
    return false;
}

void App::OnHotkey(int32_t id, bool pressed)
{
    // Comparing lasts as long as the key is down, so its release counts too and must be handled
    // before releases are dropped below.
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
            // With the overlay off there is nothing to toggle effects on, so the key brings the
            // overlay back and sets effects on, even if they were off before.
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
    // Closing comes before the conditions for opening, so an open menu can be closed even after
    // the window is gone or the overlay is hidden.
    if (menuOpen) {
        ReturnInputToGame(true);
        return;
    }
    if (!overlayOn || !attachedWindow || !overlayVisible) return;
    menuOpen = true;
    menuClosing = false;
    overlayFocusSeen = false;
    // The overlay must stop letting the mouse through before the menu can be clicked;
    // ReturnInputToGame undoes this.
    platform::SetMousePassThrough(overlay.window, false);
    platform::FocusGlfwWindow(overlay.window);
    Log(LogInfo, "Menu opened.");
}

void App::UpdateHotkeys()
{
    // An open menu counts as well as the game, because opening it moves the focus to the overlay,
    // and its own key must still close it.
    const bool wanted = !hotkeysSuspended && attachedWindow && (menuOpen || gameInFront);
    // Work is done on a change only. New keys chosen while this stays true are therefore
    // registered by ValidateShortcuts, not here.
    if (wanted == hotkeysRegistered) return;
    hotkeysRegistered = wanted;
    for (const ShortcutSetting& row : ShortcutTable) {
        if (row.global) continue;
        const Shortcut& shortcut = settings.*row.shortcut;
        if (!wanted)
            platform::UnregisterHotkey(row.action);
        else if (shortcut.key != 0)
            TakeShortcut(row, shortcut, true);
    }
    // A compare key let go while nothing is registered would never be seen.
    if (!wanted) comparingByKey = false;
}

// Leaves hotkeysRegistered alone, so that resuming knows which rows to bring back. If
// UpdateHotkeys ran while suspended, it has cleared the flag and registers the non-global rows
// itself later; the global ones return here, since it skips them.
void App::SetHotkeysSuspended(bool suspend)
{
    if (suspend == hotkeysSuspended) return;
    hotkeysSuspended = suspend;
    for (const ShortcutSetting& row : ShortcutTable) {
        const Shortcut& shortcut = settings.*row.shortcut;
        if (suspend)
            platform::UnregisterHotkey(row.action);
        else if ((row.global || hotkeysRegistered) && shortcut.key != 0)
            TakeShortcut(row, shortcut, false);
    }
}

// Expects the keys in table order. Either all of them are stored and saved, or error is set and
// the settings stay as they were.
bool App::ValidateShortcuts(const ShortcutKeys& shortcuts, std::string& error)
{
    const size_t rows = std::size(ShortcutTable);
    for (size_t a = 0; a < rows; ++a) {
        for (size_t b = a + 1; b < rows; ++b) {
            // Key 0 means no shortcut, so several rows may be without one.
            if (shortcuts[a].key == 0 || shortcuts[a] != shortcuts[b]) continue;
            error = std::string(ShortcutTable[a].description) + " and " + LowerDescription(ShortcutTable[b]) +
                    " cannot share " + FormatShortcut(shortcuts[a]) + ".";
            return false;
        }
    }
    const auto unregisterAll = [] {
        for (const ShortcutSetting& row : ShortcutTable) platform::UnregisterHotkey(row.action);
    };
    // Everything is given up before the trial. If two actions swap keys, the first could not get
    // its new keys while the second still held them.
    unregisterAll();
    std::array<bool, ShortcutCount> stillHeld{};
    for (size_t i = 0; i < rows; ++i) {
        const ShortcutSetting& row = ShortcutTable[i];
        // Rows that are not in use now are stored untried; a conflict shows when UpdateHotkeys
        // registers them.
        if (!(row.global || hotkeysRegistered) || shortcuts[i].key == 0) continue;
        if (platform::RegisterHotkey(row.action, shortcuts[i])) continue;
        // Keys that another program held before stay without a hotkey, and named, as they were:
        // they must not keep the user from giving another action, or this one, free keys.
        if (shortcuts[i] == settings.*row.shortcut) {
            stillHeld[i] = true;
            continue;
        }
        error = FormatShortcut(shortcuts[i]) + " is used by another program.";
        // The rows before this one already hold their new keys, which could block the old ones
        // from coming back.
        unregisterAll();
        // Old keys that another program holds are passed over, so that those after them return.
        for (const ShortcutSetting& old : ShortcutTable) {
            const Shortcut& shortcut = settings.*old.shortcut;
            if (!(old.global || hotkeysRegistered) || shortcut.key == 0) continue;
            platform::RegisterHotkey(old.action, shortcut);
        }
        return false;
    }
    for (size_t i = 0; i < rows; ++i) {
        const ShortcutSetting& row = ShortcutTable[i];
        // What another program held were the old keys, or keys that are now registered.
        const bool registered = (row.global || hotkeysRegistered) && !stillHeld[i];
        // Must come before the old keys are overwritten. A warning stays when the keys are
        // unchanged and were either refused again or not tried.
        if (settings.*row.shortcut != shortcuts[i] || registered) shortcutWarnings.Withdraw(row.keyName);
        settings.*row.shortcut = shortcuts[i];
    }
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
    // Turning the overlay off with the menu open would otherwise leave the input with a menu that
    // is no longer shown.
    if (wasOn && menuOpen) ReturnInputToGame(true);
    failedCaptureWindow = 0;
    lastLoggedCaptureProblem.clear();
    if (overlayOn) captureProblem.clear();
    Log(LogInfo, "%s", platform::Said(overlayOn ? "Overlay on." : "Overlay off. Frame capture stopped."));
}

// Does nothing when the menu is closed, so callers need not check. With moveFocus false the input
// is released but no window is activated.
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
    // A new toast replaces the one showing. Shown at 10 for 2 seconds, it expires at 12 and is no
    // longer visible from that moment.
    toastExpiry = Now() + seconds;
}

bool App::ToastVisible() const
{
    return !toastText.empty() && toastExpiry > Now();
}
