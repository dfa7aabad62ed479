#pragma once

// What the launcher keeps between interface frames: the caches that the Model borrows rows from,
// the error texts of the last failed operations, the removed game, the actions behind card
// buttons and links, the window picker and the add-on installs. One record for the process,
// touched only on the main thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_discovery.hpp"
#include "app/game_list.hpp"
#include "launcher/model/launcher_model.hpp"
#include "platform/desktop_services.hpp"
#include "platform/windows/window.hpp"

class App;
struct UpdateState;
struct PresenceState;

namespace fx {
struct UniformSetting;
}

namespace launcher {

struct AddonInstall;

// The key of the cached list of the preset's missing effects and add-ons.
struct MissingKey {
    bool presetChanged = false;
    bool notReady = false;
    uint64_t effectsRevision = 0;  // the runtime's, raised by every load
    std::filesystem::path presetPath;
    bool operator==(const MissingKey&) const = default;
};

struct LauncherState {
    LauncherState();
    ~LauncherState();
    LauncherState(const LauncherState&) = delete;
    LauncherState& operator=(const LauncherState&) = delete;
    LauncherState& operator=(LauncherState&&);

    // The window picker.
    bool picker_open = false;
    bool picker_adding = true;
    std::string picker_game;  // the Executable of the listed game the picker was opened for
    std::map<platform::WindowHandle, std::string> window_paths;
    std::vector<FoundGame> found_games;

    // The last removed game, while it can be put back.
    std::optional<::GameEntry> removed_game;
    size_t removed_index = 0;
    double removed_time = 0;

    std::string rename_error;
    std::string preset_error;
    bool drawing_in_game = false;

    // Effects.
    std::vector<std::string> missing_list;
    std::vector<std::string> broken_list;
    std::optional<MissingKey> missing_key;
    std::vector<EffectEntry> tiles;
    std::vector<size_t> tile_techniques;
    int32_t tiles_revision = 0;
    std::vector<EffectProblem> problems;
    uint64_t problems_revision = std::numeric_limits<uint64_t>::max();  // the runtime's effects_revision
    EffectSettingsList settings_list;
    size_t settings_tile = std::numeric_limits<size_t>::max();
    std::vector<const fx::UniformSetting*> settings_uniforms;

    // Shortcuts.
    int32_t capturing_shortcut = -1;
    std::string shortcut_error;
    int32_t shortcut_error_row = -1;

    // The status block's check of the window chosen by hand.
    bool chosen_window_exists = true;
    double chosen_window_checked = -10;

    // Caches filled on a miss and emptied by RefreshLauncherCaches.
    std::map<std::string, std::vector<std::filesystem::path>> preset_files;
    std::map<std::string, std::filesystem::path> game_folders;
    double upkeep_time = -10;
    std::vector<GameEntry> game_rows;
    GameSettings all_games_settings;
    std::string rows_game_key;
    std::filesystem::path rows_preset_path;
    bool rows_stale = true;

    std::vector<std::vector<std::function<void()>>> card_actions;
    std::vector<std::function<void()>> link_actions;

    // Add-ons.
    std::vector<std::string> addon_row_folders;
    std::vector<std::string> addon_row_ids;
    uint64_t addons_change_count = 0;
    std::vector<std::unique_ptr<AddonInstall>> installs;
    std::map<std::string, std::string> install_errors;
    std::map<std::string, bool> official_complete;
    std::string addons_listing;
    std::vector<std::vector<EffectSetting>> addon_controls;

    bool starts_with_windows = false;

    // The online services whose state the launcher shows, and the desktop calls through which
    // it opens, trashes and browses: the program's own unless a test points elsewhere.
    UpdateState* update;
    PresenceState* presence;
    std::function<void(const std::string& pathOrAddress)> open;
    std::function<bool(const std::string& path)> trash;
    // Opens the file dialog; the answer carries the choice or why no dialog opened.
    std::function<void(std::function<void(const platform::DialogAnswer&)> answer)> browse;
    // Why the last "Choose a file" opened no dialog, shown beside it.
    std::string browse_error;
    // Why the last link or folder did not open, shown under the links, and what it was.
    std::string open_error;
    std::string open_target;
};

LauncherState& TheLauncherState();
// Puts the record back to its first state (tests; the add-on installs must have ended).
void ResetLauncherState();

// Takes the reason why the last link or folder did not open, which arrives from another thread.
void CollectOpenProblem();
// Called after the views have drawn the Model: the borrowed rows go back into the caches.
void ReturnModelCaches(Model& model);
// Empties the file-system caches and marks the game rows for rebuilding.
void RefreshLauncherCaches();
const std::vector<std::filesystem::path>& CachedPresetFiles(const std::filesystem::path& folder);
const std::filesystem::path& CachedGameFolder(App& app, const std::string& key);

}  // namespace launcher
