#pragma once

// Every action of the launcher pages and the in-game tray goes through this interface; its
// one implementation wraps the App. A Host lives for one interface frame, made on the stack.
//
// Indices are those of the Model built last, and every operation ignores an index out of
// range. A game index equal to the number of listed games means the running game that is not
// listed. The order of the operations is part of the contract.

#include "core/mask_rect.hpp"
#include "launcher/model/launcher_model.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace launcher {

// The options of Host::SetOption by their numbers. Options 2 to 13 are settings, saved at once;
// the others are the App's own state.
enum Option : int {
    ShowEffectsOption = 0,  // the effects overlay on or off
    StartWithSystemOption = 1,
    AutoSavePresetsOption = 2,
    KeepEffectsVisibleOption = 3,
    CheckForUpdatesOption = 4,
    DebugInfoOption = 5,
    DiscordPresenceOption = 6,
    SkipTitleBarOption = 7,
    SmallTilesOption = 8,
    ScreenshotEffectsOption = 9,
    ScreenshotOriginalOption = 10,
    ScreenshotTwoFilesOption = 11,
    MenuHintsOption = 12,
    DarkMenuOption = 13,
    EffectsOnOption = 14,  // the tray's power button
    InterfaceMaskOption = 15,
};

class Host {
public:
    virtual void SetOption(int id, bool on) = 0;
    virtual void RunCardAction(size_t card, size_t button) = 0;
    virtual void OpenLink(size_t link) = 0;
    virtual void OpenUrl(std::string_view target) = 0;
    virtual void ClearMessages() = 0;
    virtual void StartPicking(bool adding) = 0;
    virtual void PickWindow(size_t window) = 0;
    // The picker for a listed game: the window picked there is captured as that game's.
    virtual void PickWindowFor(size_t game) = 0;
    virtual void ClosePicker() = 0;
    virtual void DetectAutomatically() = 0;
    virtual void AddFoundGame(size_t found) = 0;
    virtual void BrowseForGame() = 0;
    virtual void AddDiscoveredGames(const std::vector<size_t>& chosen) = 0;
    virtual void SetGameEnabled(size_t game, bool enabled) = 0;
    virtual bool RenameGame(size_t game, std::string_view name) = 0;
    virtual void RemoveGame(size_t game) = 0;
    virtual void UndoRemoveGame() = 0;
    virtual void UsePreset(size_t game, std::string_view path) = 0;
    virtual void OpenPresetsFolder(size_t game) = 0;
    virtual bool NewPreset(size_t game, std::string_view name) = 0;
    virtual bool DuplicatePreset(size_t game, std::string_view source, std::string_view name) = 0;
    virtual bool RenamePreset(std::string_view path, std::string_view name) = 0;
    virtual void MovePreset(std::string_view path, std::string_view folder) = 0;
    virtual void DeletePreset(std::string_view path) = 0;
    virtual bool SavePreset() = 0;
    virtual bool DiscardPresetChanges() = 0;
    virtual void SetEffectEnabled(size_t tile, bool on) = 0;
    virtual void RemoveEffect(size_t tile) = 0;
    virtual void MoveEffect(size_t from, size_t to) = 0;
    // Null when the tile is out of range; valid until the next call.
    virtual const EffectSettingsList* EffectSettings(size_t tile) = 0;
    virtual void SetEffectSetting(size_t tile, size_t setting, const EffectSetting& row) = 0;
    // No setting: every setting of the effect.
    virtual void ResetEffectSettings(size_t tile, std::optional<size_t> setting) = 0;
    virtual void SetDefinition(size_t tile, size_t definition, std::string_view value) = 0;
    virtual void HoverSettings(size_t tile, std::optional<size_t> first, std::optional<size_t> second) = 0;
    virtual void SetComparing(bool held) = 0;
    virtual void TakeScreenshot(bool copy) = 0;
    virtual void OpenScreenshotsFolder() = 0;
    virtual void ReturnToGame() = 0;
    virtual void Quit(bool save) = 0;
    virtual void CancelQuit() = 0;
    // which: 0 frame-rate limit, 1 effect resolution, 2 HDR output, 3 detect interface. No
    // game: the value for every game.
    virtual void SetGameSetting(std::optional<size_t> game, int which, int value) = 0;
    virtual void SaveInterfaceMask(size_t game, const std::vector<MaskRect>& areas) = 0;
    virtual void StepMenuSize(int steps) = 0;
    virtual void SetMenuSize(int percent) = 0;
    virtual void SetMenuPosition(float x, float y) = 0;
    virtual void SetMenuButtons(int placement) = 0;
    virtual void SetMenuOpacity(float opacity) = 0;
    // -1 stops a capture.
    virtual void CaptureShortcut(int row) = 0;
    virtual void ClearShortcut(size_t row) = 0;
    virtual bool ResetShortcuts() = 0;
    virtual void DownloadEffects() = 0;
    virtual void ReloadEffects() = 0;
    virtual void InstallAddon(size_t official) = 0;
    virtual void CancelAddonInstall(size_t official) = 0;
    virtual void AnswerAddonTrust(size_t addon, bool load) = 0;
    virtual void SetAddonEnabled(size_t addon, bool load) = 0;
    // off: true turns the add-on off, false on.
    virtual void SetAddonActive(size_t addon, bool off) = 0;
    virtual void SetAddonSetting(size_t addon, size_t setting, const EffectSetting& row) = 0;
    // Null when the add-on is out of range.
    virtual const std::vector<EffectSetting>* AddonSettings(size_t addon) = 0;
    virtual void SetAddonControl(size_t addon, size_t control, const EffectSetting& row) = 0;
    virtual void OpenAddonsFolder() = 0;
    virtual void ShowingAddons() = 0;

protected:
    // Never deleted through the interface: a Host is a value on a frame's stack.
    ~Host() = default;
};

}  // namespace launcher
