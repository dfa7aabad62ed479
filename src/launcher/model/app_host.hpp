#pragma once

// The one Host: every action of the launcher pages and the tray, carried out on the App. Made
// on the stack for one interface frame; owns nothing.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/model/launcher_host.hpp"

class App;
struct GLFWwindow;

namespace launcher {

class AppHost final : public Host {
public:
    explicit AppHost(App& app) : app_(&app) {}

    void SetOption(int id, bool on) override;
    void RunCardAction(size_t card, size_t button) override;
    void OpenLink(size_t link) override;
    void OpenUrl(std::string_view target) override;
    void ClearMessages() override;
    void StartPicking(bool adding) override;
    void PickWindow(size_t window) override;
    void PickWindowFor(size_t game) override;
    void ClosePicker() override;
    void DetectAutomatically() override;
    void AddFoundGame(size_t found) override;
    void BrowseForGame() override;
    void AddDiscoveredGames(const std::vector<size_t>& chosen) override;
    void SetGameEnabled(size_t game, bool enabled) override;
    bool RenameGame(size_t game, std::string_view name) override;
    void RemoveGame(size_t game) override;
    void UndoRemoveGame() override;
    void UsePreset(size_t game, std::string_view path) override;
    void OpenPresetsFolder(size_t game) override;
    bool NewPreset(size_t game, std::string_view name) override;
    bool DuplicatePreset(size_t game, std::string_view source, std::string_view name) override;
    bool RenamePreset(std::string_view path, std::string_view name) override;
    void MovePreset(std::string_view path, std::string_view folder) override;
    void DeletePreset(std::string_view path) override;
    bool SavePreset() override;
    bool DiscardPresetChanges() override;
    void SetEffectEnabled(size_t tile, bool on) override;
    void RemoveEffect(size_t tile) override;
    void MoveEffect(size_t from, size_t to) override;
    const EffectSettingsList* EffectSettings(size_t tile) override;
    void SetEffectSetting(size_t tile, size_t setting, const EffectSetting& row) override;
    void ResetEffectSettings(size_t tile, std::optional<size_t> setting) override;
    void SetDefinition(size_t tile, size_t definition, std::string_view value) override;
    void HoverSettings(size_t tile, std::optional<size_t> first, std::optional<size_t> second) override;
    void SetComparing(bool held) override;
    void TakeScreenshot(bool copy) override;
    void OpenScreenshotsFolder() override;
    void ReturnToGame() override;
    void Quit(bool save) override;
    void CancelQuit() override;
    void SetGameSetting(std::optional<size_t> game, int which, int value) override;
    void SaveInterfaceMask(size_t game, const std::vector<MaskRect>& areas) override;
    void StepMenuSize(int steps) override;
    void SetMenuSize(int percent) override;
    void SetMenuPosition(float x, float y) override;
    void SetMenuButtons(int placement) override;
    void SetMenuOpacity(float opacity) override;
    void CaptureShortcut(int row) override;
    void ClearShortcut(size_t row) override;
    bool ResetShortcuts() override;
    void DownloadEffects() override;
    void ReloadEffects() override;
    void InstallAddon(size_t official) override;
    void CancelAddonInstall(size_t official) override;
    void AnswerAddonTrust(size_t addon, bool load) override;
    void SetAddonEnabled(size_t addon, bool load) override;
    void SetAddonActive(size_t addon, bool off) override;
    void SetAddonSetting(size_t addon, size_t setting, const EffectSetting& row) override;
    const std::vector<EffectSetting>* AddonSettings(size_t addon) override;
    void SetAddonControl(size_t addon, size_t control, const EffectSetting& row) override;
    void OpenAddonsFolder() override;
    void ShowingAddons() override;

private:
    App* app_;
};

// Games.
bool IsCurrentGame(App& app, size_t game);
// Whether the index names a listed game, or the running game that is not listed.
bool IsListedGame(const App& app, size_t game);
bool IsUnlistedRunningGame(const App& app, size_t game);
// The rename's error text; empty on success or when nothing had to change.
std::string RenameGameRecord(App& app, size_t game, std::string name);
void ForgetRemovedGame(App& app);
void CollectBrowsedGame(App& app);
// Writes the game's picture as "logo.png" in its presets folder, never over an existing one.
void StoreGamePicture(App& app, const std::string& gameName, const std::string& pictureSource);

// Presets.
std::filesystem::path GameFolder(App& app, const std::string& key);
std::filesystem::path PresetsFolder(App& app, size_t game);
bool CheckNewPresetName(std::string_view name, std::string& trimmed, std::string& error);
void ChoosePresetForGame(App& app, size_t game, const std::filesystem::path& path);
void UpdatePresetReferences(App& app, const std::filesystem::path& from, const std::filesystem::path& to);
// Whether the path lies inside the presets root, its folders followed on disk.
bool InsidePresetsRoot(const App& app, const std::filesystem::path& path);

// Shortcut capture, called by the frame functions.
void CaptureShortcutKey(App& app, GLFWwindow* window);
// The key the capture takes, after the frame's key presses were read: 0 for none.
void TakeCapturedKey(App& app, int key, int modifiers);
void OnLauncherFocusLost(App& app);
void ReleaseMenuInput(App& app);

}  // namespace launcher
