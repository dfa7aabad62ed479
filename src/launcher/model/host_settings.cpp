// Host operations on settings, options, menu placement, shortcuts, links, messages, quitting and
// the per-game performance values.

#include <algorithm>
#include <iterator>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.hpp"
#include "app/names.hpp"
#include "core/game_settings.hpp"
#include "core/log.hpp"
#include "core/shortcut.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/launcher_state.hpp"
#include "platform/start_with_system.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/window_input.hpp"

namespace launcher {

namespace {

// Applies the interface's requests to the settings, the app's own switches and the values kept per
// game, and runs the capture of a new shortcut. A settings change is limited to its range where
// one applies, put in its field and saved at once. A per-game value is written under the key from
// GameSettingsKey, then applied, and then the launcher caches are refreshed. A capture starts in
// CaptureShortcut, which suspends the hotkeys; CaptureShortcutKey looks for a key press,
// TakeCapturedKey turns it into a shortcut, and EndCapture resumes the hotkeys on every way out.
constexpr float MenuScaleStep = 0.25f;
constexpr int ShortcutRows = static_cast<int>(ShortcutCount);
constexpr int LastNamedKey = 666;

// The boolean settings that the options from AutoSavePresetsOption on write, in the options'
// order, with the name some of them log.
struct OptionSetting {
    // Not needed for the lookup, which goes by position; it lets the compile-time check prove that
    // the row is in its place.
    Option id;
    // A pointer to member, so that SetOption can write any of these settings through one line.
    bool Settings::*field;
    // Null for a setting whose changes are not logged.
    const char* logName;
};

constexpr OptionSetting OptionSettings[] = {
    {AutoSavePresetsOption, &Settings::AutoSavePresets, nullptr},
    {KeepEffectsVisibleOption, &Settings::KeepEffectsVisible, "keep_effects_visible"},
    {CheckForUpdatesOption, &Settings::CheckForUpdates, "update_checks"},
    {DebugInfoOption, &Settings::DebugInfo, nullptr},
    {DiscordPresenceOption, &Settings::DiscordPresence, "discord_presence"},
    {SkipTitleBarOption, &Settings::SkipTitleBar, "skip_title_bar"},
    {SmallTilesOption, &Settings::SmallTiles, nullptr},
    {ScreenshotEffectsOption, &Settings::ScreenshotEffects, nullptr},
    {ScreenshotOriginalOption, &Settings::ScreenshotOriginal, nullptr},
    {ScreenshotTwoFilesOption, &Settings::ScreenshotTwoFiles, nullptr},
    {MenuHintsOption, &Settings::MenuHints, nullptr},
    {DarkMenuOption, &Settings::DarkMenu, nullptr},
};

// Row 0 must hold option 2 and row 11 option 13. FindOptionSetting trusts the position, so a
// misplaced row would switch the wrong setting; here it stops the build instead.
constexpr bool OptionSettingsInOrder()
{
    for (size_t i = 0; i < std::size(OptionSettings); ++i)
        if (OptionSettings[i].id != AutoSavePresetsOption + static_cast<int>(i)) return false;
    return true;
}
static_assert(OptionSettingsInOrder(), "one row per setting option, in the options' order");

const OptionSetting* FindOptionSetting(int id)
{
    // Option 7 gives row 5, the title bar setting. Options 0 and 1 give negative rows and 14 and
    // 15 rows past the end, so all four yield null.
    const int row = id - AutoSavePresetsOption;
    if (row < 0 || row >= static_cast<int>(std::size(OptionSettings))) return nullptr;
    return &OptionSettings[row];
}

void Save(App& app)
{
    SaveSettings(app.settings, app.folders.settings);
}

ShortcutKeys CurrentShortcuts(const App& app)
{
    ShortcutKeys table;
    // The result is a copy in the order of ShortcutTable, so an index here is also the row shown
    // to the user. Callers edit the copy and hand it to StoreShortcuts.
    for (size_t i = 0; i < table.size(); ++i) table[i] = app.settings.*ShortcutTable[i].shortcut;
    return table;
}

// Takes the whole table, not one row. The error row is left at -1 even on failure; a caller that
// knows the row at fault sets it afterwards.
bool StoreShortcuts(App& app, const ShortcutKeys& table)
{
    LauncherState& state = TheLauncherState();
    state.shortcut_error.clear();
    state.shortcut_error_row = -1;
    return app.ValidateShortcuts(table, state.shortcut_error);
}

// Every way out of a capture resumes the hotkeys exactly once.
void EndCapture(App& app)
{
    LauncherState& state = TheLauncherState();
    // A row of 0 or more means that CaptureShortcut suspended the hotkeys. The test has to come
    // before the reset to -1, which also makes a second call do nothing.
    if (state.capturing_shortcut >= 0) app.SetHotkeysSuspended(false);
    state.capturing_shortcut = -1;
}

// The settings key of a game index: a listed game's key, or the empty key for the running game
// that is not listed and for no game; nothing for any other index.
std::optional<std::string> GameSettingsKey(const App& app, std::optional<size_t> game)
{
    if (!game) return std::string();
    if (IsListedGame(app, *game)) return GameFolderName(app.games[*game].Name);
    if (IsUnlistedRunningGame(app, *game)) return std::string();
    return std::nullopt;
}

// The modifiers held when the key went down, not now: a quick Ctrl+F11 lets go of Ctrl before
// the frame that sees F11.
int ModifiersOfPress(GLFWwindow* window, int key)
{
    if (window == nullptr) {
        // Without a window of its own (the headless interface), ImGui's modifier state.
        const ImGuiIO& io = ImGui::GetIO();
        return (io.KeyCtrl ? ModifierCtrl : 0) | (io.KeyAlt ? ModifierAlt : 0) | (io.KeyShift ? ModifierShift : 0) |
               (io.KeySuper ? ModifierWin : 0);
    }
    const int held = ui::ModifiersAtPress(window, key);
    // GLFW's modifier bits are translated one by one into the program's own, which are what a
    // Shortcut holds.
    return ((held & GLFW_MOD_CONTROL) ? ModifierCtrl : 0) | ((held & GLFW_MOD_ALT) ? ModifierAlt : 0) |
           ((held & GLFW_MOD_SHIFT) ? ModifierShift : 0) | ((held & GLFW_MOD_SUPER) ? ModifierWin : 0);
}

}  // namespace

bool IsListedGame(const App& app, size_t game)
{
    return game < app.games.size();
}

bool IsUnlistedRunningGame(const App& app, size_t game)
{
    // The index just past the list counts only while a window is attached and no game key is set;
    // otherwise it is out of range like any larger one.
    return game == app.games.size() && app.attachedWindow && app.gameKey.empty();
}

void AppHost::SetOption(int id, bool on)
{
    App& app = *app_;
    switch (id) {
    case ShowEffectsOption:
        // ToggleOverlay flips the state, so without this comparison a second request for on would
        // turn the overlay off.
        if (on != app.overlayOn) app.ToggleOverlay();
        return;
    case StartWithSystemOption:
        platform::SetStartWithWindows(on);
        RefreshLauncherCaches();
        return;
    // This and the other cases of the switch return early, so they never reach the settings file.
    case EffectsOnOption: app.effectsOn = on; return;
    case InterfaceMaskOption:
        app.maskPreview = on;
        uimask::ShowMask(on);
        return;
    default: break;
    }
    const OptionSetting* option = FindOptionSetting(id);
    if (option == nullptr) return;
    // Turning auto-save on also saves changes made before it was on, instead of leaving them until
    // the next edit. Turning it off saves nothing.
    if (id == AutoSavePresetsOption && on && app.runtime.preset_changed) app.runtime.SavePreset();
    app.settings.*option->field = on;
    Save(app);
    if (option->logName) Log(LogInfo, "Settings: %s=%d.", platform::Said(option->logName), on ? 1 : 0);
}

void AppHost::RunCardAction(size_t card, size_t button)
{
    const auto& actions = TheLauncherState().card_actions;
    // The card is checked first, because the button check already indexes with it.
    if (card >= actions.size() || button >= actions[card].size()) return;
    // A copy: the action may rebuild the table.
    const std::function<void()> action = actions[card][button];
    action();
}

void AppHost::OpenLink(size_t link)
{
    const auto& actions = TheLauncherState().link_actions;
    if (link >= actions.size()) return;
    // Copied like a card's action, so that it stays alive if it replaces the list it came from.
    const std::function<void()> action = actions[link];
    action();
}

void AppHost::OpenUrl(std::string_view target)
{
    const std::string address(target);
    // Addresses come from the network and from message texts: only web pages are opened, never
    // a program, a local file or another scheme.
    if (!address.starts_with("https://")) {
        LogToMessages(LogWarning, "Corvanta does not open %s, since it is not a secure web address.",
                      platform::Name(address));
        return;
    }
    TheLauncherState().open(address);
}

void AppHost::ClearMessages()
{
    ClearRecentMessages();
}

void AppHost::ReturnToGame()
{
    app_->ReturnInputToGame(true);
}

void AppHost::Quit(bool save)
{
    if (save) app_->runtime.SavePreset(SaveAsked::Now);
    app_->quitQuestionPending = false;
    // Only raises GLFW's close flag; the window goes when the loop that reads the flag ends. The
    // save comes before it, while the preset is still loaded.
    if (app_->launcher.window) glfwSetWindowShouldClose(app_->launcher.window, GLFW_TRUE);
}

void AppHost::CancelQuit()
{
    app_->quitQuestionPending = false;
}

void AppHost::SetGameSetting(std::optional<size_t> game, int which, int value)
{
    App& app = *app_;
    // No game gives the empty key, under which the value for every game is kept.
    const std::optional<std::string> key = GameSettingsKey(app, game);
    if (!key) return;
    switch (which) {
    case 0:
        // Written before it is applied: the apply calls take no value, so the stored one has to be
        // in place first. The same order holds in the other cases.
        WriteFrameRateLimit(*key, value, app.folders.settings);
        app.ApplyFrameRateLimit();
        break;
    case 1:
        WriteEffectResolution(*key, value, app.folders.settings);
        app.ApplyEffectResolution();
        break;
    case 2:
        // The on and off settings arrive as numbers too; anything but 0 means on.
        WriteHdrOutput(*key, value != 0, app.folders.settings);
        app.ApplyHdrOutput();
        break;
    case 3:
        WriteDetectUi(*key, value != 0, app.folders.settings);
        app.LoadInterfaceMask();
        break;
    default: return;
    }
    RefreshLauncherCaches();
}

void AppHost::SaveInterfaceMask(size_t game, const std::vector<MaskRect>& areas)
{
    // A game is always given here, so the empty key can come only from the running game that is
    // not listed.
    const std::optional<std::string> key = GameSettingsKey(*app_, game);
    if (!key) return;
    WriteUiMask(*key, areas, app_->folders.settings);
    app_->LoadInterfaceMask();
    RefreshLauncherCaches();
}

void AppHost::StepMenuSize(int steps)
{
    Settings& settings = app_->settings;
    // From a scale of 1.0, two steps ask for 1.5 and minus one for 0.75, before the limits apply.
    // Steps past a limit stay at the limit.
    settings.MenuScale = std::clamp(settings.MenuScale + static_cast<float>(steps) * MenuScaleStep, MenuScaleRange.low,
                                    MenuScaleRange.high);
    Save(*app_);
}

void AppHost::SetMenuSize(int percent)
{
    app_->settings.MenuScale =
        std::clamp(static_cast<float>(percent) / 100.0f, MenuScaleRange.low, MenuScaleRange.high);
    Save(*app_);
}

void AppHost::SetMenuPosition(float x, float y)
{
    // Positions are fractions from 0 to 1, not pixels.
    app_->settings.MenuX = std::clamp(x, 0.0f, 1.0f);
    app_->settings.MenuY = std::clamp(y, 0.0f, 1.0f);
    Save(*app_);
}

void AppHost::SetMenuButtons(int placement)
{
    app_->settings.MenuButtons = placement;
    Save(*app_);
}

void AppHost::SetMenuOpacity(float opacity)
{
    app_->settings.MenuOpacity = std::clamp(opacity, MenuOpacityRange.low, MenuOpacityRange.high);
    Save(*app_);
}

void AppHost::CaptureShortcut(int row)
{
    // Ends a running capture first, so that moving to another row does not suspend the hotkeys
    // twice. For row -1 this is all that happens.
    EndCapture(*app_);
    if (row < 0 || row >= ShortcutRows) return;
    LauncherState& state = TheLauncherState();
    state.capturing_shortcut = row;
    state.shortcut_error.clear();
    state.shortcut_error_row = -1;
    app_->SetHotkeysSuspended(true);
}

void AppHost::ClearShortcut(size_t row)
{
    EndCapture(*app_);
    // The menu key cannot be left unbound.
    if (row == 0 || row >= static_cast<size_t>(ShortcutRows)) return;
    ShortcutKeys table = CurrentShortcuts(*app_);
    // A default Shortcut stands for no binding.
    table[row] = Shortcut();
    StoreShortcuts(*app_, table);
}

bool AppHost::ResetShortcuts()
{
    ShortcutKeys table;
    // Every row is rebuilt from its default text, the menu key included, so nothing of the current
    // bindings remains in the table.
    for (size_t i = 0; i < table.size(); ++i) ParseShortcut(ShortcutTable[i].defaultText, table[i]);
    return StoreShortcuts(*app_, table);
}

void TakeCapturedKey(App& app, int key, int modifiers)
{
    LauncherState& state = TheLauncherState();
    // Read before EndCapture, which sets the field to -1.
    const int row = state.capturing_shortcut;
    // Key 0 is no key, and the capture goes on waiting.
    if (row < 0 || key == 0) return;
    ShortcutKeys table = CurrentShortcuts(app);
    // Changes only the copy, so the return for Escape below drops it and the old shortcut stays.
    table[static_cast<size_t>(row)] = Shortcut{modifiers, key};
    EndCapture(app);
    state.shortcut_error.clear();
    state.shortcut_error_row = -1;
    // Escape alone only cancels.
    if (key == shortcut_key::Escape && modifiers == 0) return;
    // Set after the call, since StoreShortcuts resets the error row to -1.
    if (!StoreShortcuts(app, table)) state.shortcut_error_row = row;
}

void CaptureShortcutKey(App& app, GLFWwindow* window)
{
    if (TheLauncherState().capturing_shortcut < 0 || ImGui::GetCurrentContext() == nullptr) return;
    // The lowest-numbered key pressed in this frame wins, and the scan stops there, so one capture
    // takes one key.
    for (int key = shortcut_key::Tab; key <= LastNamedKey; ++key) {
        const int index = ui::KeyIndex(key);
        // Skips numbers without an ImGui key and keys that cannot be shortcuts. The false turns
        // off key repeat, so a key held down from before the capture does not count as a press.
        if (index < 0 || !IsShortcutKey(key) || !ImGui::IsKeyPressed(index, false)) continue;
        TakeCapturedKey(app, key, ModifiersOfPress(window, key));
        return;
    }
}

void OnLauncherFocusLost(App& app)
{
    // Without this the hotkeys would stay suspended while the user works in another window.
    EndCapture(app);
}

void ReleaseMenuInput(App& app)
{
    EndCapture(app);
    // Comparing lasts only while it is held in the menu, so it ends together with the menu's
    // input.
    app.comparingInMenu = false;
}

}  // namespace launcher
