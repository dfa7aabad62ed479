/*
 * Owns the launcher's one process-wide record and moves data in and out of it. Folder lookups are
 * filled on a miss and kept until RefreshLauncherCaches empties them, while ReturnModelCaches
 * takes a drawn Model's rows back for later use. The reason a link did not open arrives through a
 * locked slot, and CollectOpenProblem moves it into the record on the interface's thread.
 */
#include "launcher/model/launcher_state.hpp"

#include "app/app.hpp"
#include "app/preset_folders.hpp"
#include "launcher/model/addon_install.hpp"
#include "launcher/model/app_host.hpp"
#include "online/discord_presence.hpp"
#include "online/update_state.hpp"
#include "platform/desktop_services.hpp"
#include "platform/start_with_system.hpp"

#include <mutex>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace launcher {

namespace {

std::string FolderKey(const std::filesystem::path& folder)
{
    return fx::PathUtf8(folder);
}

// The opener's answer, handed from its thread to the interface's.
struct OpenProblemSlot {
    std::mutex lock;
    std::optional<std::string> problem;
};

OpenProblemSlot& OpenProblem()
{
    static OpenProblemSlot slot;
    return slot;
}

void OpenForUser(const std::string& pathOrAddress)
{
    TheLauncherState().open_error.clear();
    TheLauncherState().open_target = pathOrAddress;
    platform::OpenWithShell(pathOrAddress, [](const std::string& problem) {
        {
            std::lock_guard<std::mutex> hold(OpenProblem().lock);
            OpenProblem().problem = problem;
        }
        // Wakes an interface loop that sleeps waiting for events, so the problem can be collected
        // without the user moving the mouse. GLFW lets any thread make this call.
        glfwPostEmptyEvent();
    });
}

}  // namespace

void CollectOpenProblem()
{
    OpenProblemSlot& slot = OpenProblem();
    std::lock_guard<std::mutex> hold(slot.lock);
    if (!slot.problem) return;
    TheLauncherState().open_error = std::move(*slot.problem);
    // Moving the text out leaves the optional engaged, so without the reset the next call would
    // overwrite open_error with the moved-from string.
    slot.problem.reset();
}

LauncherState::LauncherState()
    : update(&TheUpdateState()),
      presence(&ThePresenceState()),
      open(OpenForUser),
      trash(platform::MoveToRecycleBin),
      browse(platform::BrowseForExecutable)
{
}

// Defined here and not in the header, which only declares AddonInstall: destroying the unique_ptr
// elements of installs needs the complete type.
LauncherState::~LauncherState() = default;
LauncherState& LauncherState::operator=(LauncherState&&) = default;

LauncherState& TheLauncherState()
{
    // Process-wide: both windows' Models borrow from its caches, and the installs and the picker
    // are the program's, not a window's.
    static LauncherState state;
    return state;
}

void ResetLauncherState()
{
    TheLauncherState() = LauncherState();
}

void ReturnModelCaches(Model& model)
{
    LauncherState& state = TheLauncherState();
    // The unlisted game's row is made afresh each frame and never cached.
    if (!model.games.empty() && model.games.back().unlisted) model.games.pop_back();
    state.game_rows = std::move(model.games);
    // A moved-from vector has no promised content, so the clear makes the Model's list definitely
    // empty.
    model.games.clear();
    if (model.effects) {
        state.tiles = std::move(model.effects->tiles);
        state.problems = std::move(model.effects->problems);
        model.effects->tiles.clear();
        model.effects->problems.clear();
    }
}

void RefreshLauncherCaches()
{
    LauncherState& state = TheLauncherState();
    state.preset_files.clear();
    state.game_folders.clear();
    state.official_complete.clear();
    state.rows_stale = true;
    state.starts_with_windows = platform::StartsWithWindows();
}

const std::vector<std::filesystem::path>& CachedPresetFiles(const std::filesystem::path& folder)
{
    auto& files = TheLauncherState().preset_files;
    const std::string key = FolderKey(folder);
    auto found = files.find(key);
    // An empty result is stored too, so a folder without presets is not searched again. Map nodes
    // stay in place, so the returned reference survives later insertions but not
    // RefreshLauncherCaches.
    if (found == files.end()) found = files.emplace(key, PresetFilesIn(folder)).first;
    return found->second;
}

const std::filesystem::path& CachedGameFolder(App& app, const std::string& key)
{
    auto& folders = TheLauncherState().game_folders;
    auto found = folders.find(key);
    if (found == folders.end()) found = folders.emplace(key, GameFolder(app, key)).first;
    return found->second;
}

}  // namespace launcher
