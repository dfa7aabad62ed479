// Host operations on the game list: the window picker, found and browsed games, enabling,
// renaming, removing and restoring games, and the games' pictures.

#include <algorithm>
#include <atomic>
#include <mutex>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/app.hpp"
#include "app/names.hpp"
#include "app/preset_folders.hpp"
#include "core/game_settings.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/launcher_state.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "platform/desktop_services.hpp"
#include "platform/files/new_files.hpp"
#include "platform/pictures.hpp"
#include "platform/escaped_text.hpp"

namespace launcher {

namespace {

// The file dialog's answer, handed from its thread to the main thread. Process-wide: the
// dialog's thread may answer after any record of ours is gone, and only one dialog is open.
struct BrowseSlot {
    // True from the opening of the dialog until the main thread has collected the answer, not
    // merely until the dialog closes. This keeps a second dialog from overwriting an answer still
    // waiting.
    std::atomic<bool> busy{false};
    // Guards answer, which the dialog's thread writes and the main thread takes.
    std::mutex lock;
    std::optional<platform::DialogAnswer> answer;
};

BrowseSlot& Browse()
{
    // A function's static is built once even if two threads arrive together, and it lasts until
    // the program ends.
    static BrowseSlot slot;
    return slot;
}

// Errs towards true: if the path can't be examined, for instance for lack of permission, it counts
// as taken and callers leave it alone. Links are not followed, so a link to nothing counts as
// existing.
bool ExistsOrUnknown(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    return error ? error != std::errc::no_such_file_or_directory : std::filesystem::exists(status);
}

std::string TrimSpaces(std::string_view name)
{
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    // For "  Doom " the first letter is at 2 and the last at 5, which gives a length of 4.
    return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

// Returns the message to show, or an empty string for a usable name. The rules are those of file
// names, because the name also becomes the name of the presets folder.
std::string CheckGameName(const App& app, size_t game, const std::string& name)
{
    if (name.empty()) return "Type a name.";
    for (char c : name) {
        // Bytes of a UTF-8 letter are 0x80 and above. In a signed char they would be negative and
        // would pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) return "A name can't contain control characters.";
        if (IsForbiddenNameChar(byte)) return "A name can't contain \\ / : * ? \" < > | = ; [ or ].";
    }
    if (name.back() == '.' || name.back() == ' ') return "A name can't end with a dot or a space.";
    if (IsReservedDeviceName(name)) return ReservedDeviceNameMessage(name);
    for (size_t i = 0; i < app.games.size(); ++i)
        if (i != game && EqualsIgnoringAsciiCase(GameFolderName(app.games[i].Name), name))
            return "Another game has this name.";
    return "";
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    // Looks at the path itself, so a link to a folder is not a folder here and is not moved by a
    // rename. An error gives false.
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

}  // namespace

// Takes row numbers as DescribeGames lays them out. A listed game is matched by its folder name,
// and a number outside the list can only be the unlisted running game.
bool IsCurrentGame(App& app, size_t game)
{
    if (IsListedGame(app, game))
        return !app.gameKey.empty() && EqualsIgnoringAsciiCase(app.gameKey, GameFolderName(app.games[game].Name));
    return IsUnlistedRunningGame(app, game);
}

void AppHost::StartPicking(bool adding)
{
    App& app = *app_;
    LauncherState& state = TheLauncherState();
    state.picker_adding = adding;
    // The window picked in place of one that closed is for the same game; one picked where
    // Corvanta asked for the window of a listed file whose game it could not tell, for that file.
    const bool replacing = !adding && app.chosenWindow && !app.desktop.IsWindowOfProcess(*app.chosenWindow);
    state.picker_game = replacing ? app.chosenFor : "";
    // With a single such file the choice is clear. With several, the window is picked for none of
    // them.
    if (!adding && state.picker_game.empty() && app.untoldFiles.size() == 1)
        state.picker_game = app.untoldFiles.begin()->first;
    state.picker_open = true;
    state.browse_error.clear();
    // Handles can be used again for other windows, so programs remembered from the last opening
    // are dropped.
    state.window_paths.clear();
    state.found_games = adding ? DiscoverInstalledGames(app.folders.discovery) : std::vector<FoundGame>();
    // Takes out what is listed already. Executable or name alone is enough, so a game added by
    // another path under the same name is not offered twice.
    std::erase_if(state.found_games, [&](const FoundGame& found) {
        return std::any_of(app.games.begin(), app.games.end(), [&](const ::GameEntry& game) {
            return EqualsIgnoringAsciiCase(found.Executable, game.Executable) ||
                   EqualsIgnoringAsciiCase(found.Name, game.Name);
        });
    });
}

// Does one of two things with the chosen window: attaches to it, or adds its program to the game
// list, depending on how the picker was opened.
void AppHost::PickWindow(size_t window)
{
    App& app = *app_;
    LauncherState& state = TheLauncherState();
    const std::vector<platform::Window>& windows = app.OpenWindows();
    // The number comes from an earlier drawing, and windows may have closed since.
    if (!state.picker_open || window >= windows.size()) return;
    state.picker_open = false;
    // A copy, because the title may be changed below and the list belongs to the App.
    platform::Window picked = windows[window];
    if (!state.picker_adding) {
        // A window picked for a listed game is named as the game, as the game's found windows are.
        const auto game = std::ranges::find(app.games, state.picker_game, &::GameEntry::Executable);
        // An empty picker_game must not match a record whose executable is empty. If the game was
        // removed meanwhile, the window is picked for no game.
        const bool forGame = !state.picker_game.empty() && game != app.games.end();
        if (forGame) picked.title = game->Name;
        app.ChooseWindow(picked, forGame ? game->Executable : "");
        app.desktop.ActivateWindow(picked);
        return;
    }
    if (!AddGameFromWindow(app.desktop, app.games, picked, &app.scriptStarts)) {
        // Tells the two failures apart: the window is still there but its program can't be read,
        // or it is gone.
        if (app.desktop.IsWindowOfProcess(picked))
            LogToMessages(LogWarning,
                          "Corvanta could not read which program shows %s, so it was not added. Add the game with "
                          "Choose a file instead.",
                          platform::Name(picked.title));
        else
            LogToMessages(LogWarning, "%s has closed.", platform::Name(picked.title));
        return;
    }
    // Drops an earlier hand-picked window, so that the added game is found by detection like the
    // others.
    app.ChooseWindow(std::nullopt);
    app.SaveGames();
    RefreshLauncherCaches();
    app.desktop.ActivateWindow(picked);
}

void AppHost::PickWindowFor(size_t game)
{
    if (!IsListedGame(*app_, game)) return;
    StartPicking(false);
    // Set after StartPicking, which chooses a game by its own rules and would overwrite this one.
    TheLauncherState().picker_game = app_->games[game].Executable;
}

void AppHost::ClosePicker()
{
    TheLauncherState().picker_open = false;
}

void AppHost::DetectAutomatically()
{
    app_->ChooseWindow(std::nullopt);
}

void AppHost::AddFoundGame(size_t found)
{
    App& app = *app_;
    std::vector<FoundGame>& games = TheLauncherState().found_games;
    if (found >= games.size()) return;
    // Copied, because the erase below shifts the list under a reference.
    const FoundGame game = games[found];
    app.games.push_back(game);
    StoreGamePicture(app, game.Name, game.Picture);
    games.erase(games.begin() + static_cast<std::ptrdiff_t>(found));
    app.SaveGames();
    RefreshLauncherCaches();
}

// The numbers refer to app.foundGames, so that list is left untouched until the loop ends. It is
// then emptied, which also drops the games that were not chosen.
void AppHost::AddDiscoveredGames(const std::vector<size_t>& chosen)
{
    App& app = *app_;
    for (size_t index : chosen) {
        if (index >= app.foundGames.size()) continue;
        const FoundGame& game = app.foundGames[index];
        app.games.push_back(game);
        StoreGamePicture(app, game.Name, game.Picture);
    }
    app.foundGames.clear();
    app.SaveGames();
    TheLauncherState().rows_stale = true;
}

void AppHost::BrowseForGame()
{
    BrowseSlot& slot = Browse();
    // The exchange tests and sets the flag in one step, so a second call while a dialog is open
    // does nothing.
    if (slot.busy.exchange(true)) return;
    LauncherState& state = TheLauncherState();
    state.browse_error.clear();
    // The callback holds nothing but the slot, which outlives any window or App.
    state.browse([&slot](const platform::DialogAnswer& answer) {
        {
            std::lock_guard<std::mutex> hold(slot.lock);
            slot.answer = answer;
        }
        // GLFW allows this call from any thread. It wakes a main loop that waits for events, so
        // the answer is collected without the user moving the mouse.
        glfwPostEmptyEvent();
    });
}

void CollectBrowsedGame(App& app)
{
    BrowseSlot& slot = Browse();
    std::optional<platform::DialogAnswer> answer;
    {
        std::lock_guard<std::mutex> hold(slot.lock);
        // Swapping with an empty optional takes the answer and leaves none, so it is handled once.
        answer.swap(slot.answer);
    }
    if (!answer) return;
    // Freed only after the answer is taken, so a new dialog can't mix with the old one.
    slot.busy = false;
    TheLauncherState().browse_error = answer->problem;
    // Without a path the picker stays open, showing the problem if there was one.
    if (answer->path.empty()) return;
    const std::string& path = answer->path;
    const std::string name = AddGameByExecutable(app.games, path);
    if (EndsInExe(path)) StoreGamePicture(app, name, path);
    TheLauncherState().picker_open = false;
    app.SaveGames();
    RefreshLauncherCaches();
}

void AppHost::SetGameEnabled(size_t game, bool enabled)
{
    if (!IsListedGame(*app_, game)) return;
    // No cache is refreshed here, as RowsValid notices the changed flag by itself.
    app_->games[game].Enabled = enabled;
    app_->SaveGames();
}

// Returns true whenever there is no error, also if the name stays the same or the game is not
// listed.
bool AppHost::RenameGame(size_t game, std::string_view name)
{
    std::string& error = TheLauncherState().rename_error;
    error = RenameGameRecord(*app_, game, std::string(name));
    return error.empty();
}

// Renames a game along with what hangs on its name: presets folder, starting preset, settings and
// the current game key. Returns a message for the user, or an empty string. All checks, and the
// folder move that can fail, come before the record changes, so a failure leaves the game under
// its old name.
std::string RenameGameRecord(App& app, size_t game, std::string name)
{
    if (!IsListedGame(app, game)) return "";
    name = TrimSpaces(name);
    ::GameEntry& record = app.games[game];
    if (name == record.Name) return "";
    std::string error = CheckGameName(app, game, name);
    if (!error.empty()) return error;

    const std::string oldKey = GameFolderName(record.Name);
    const std::string newKey = GameFolderName(name);
    const std::filesystem::path oldFolder = GameFolder(app, oldKey);
    const std::filesystem::path newFolder = app.folders.presetsRoot / name;
    // Worked out now, with the old key, because the record's name and the App's key change further
    // down.
    const bool current = !app.gameKey.empty() && EqualsIgnoringAsciiCase(app.gameKey, oldKey);
    fx::Runtime& runtime = app.runtime;
    const bool presetInFolder = !runtime.preset_path.empty() && SamePath(runtime.preset_path.parent_path(), oldFolder);

    bool folderMoved = false;
    // The folder stays put if the new name differs from the old folder name in case alone, if
    // there is none to move, or if the target is taken.
    if (!EqualsIgnoringAsciiCase(oldKey, name) && IsFolder(oldFolder) && !ExistsOrUnknown(newFolder)) {
        // The preset is loaded again from the new place afterwards, so with automatic saving its
        // changes must reach the file before the move.
        if (presetInFolder && runtime.preset_changed && app.settings.AutoSavePresets) runtime.SavePreset();
        if (platform::RenameWithoutReplacing(oldFolder, newFolder)) return "Could not rename its presets folder.";
        folderMoved = true;
    }

    // Read under the old key before MoveGameSettings carries the settings over.
    const std::filesystem::path start = ReadGamePreset(oldKey, app.folders.settings);
    record.Name = name;
    app.SaveGames();
    if (!start.empty()) {
        // A start of Old/Night.ini becomes New/Night.ini when the folder moved. A preset from
        // another folder keeps its path.
        const bool moves = folderMoved && SamePath(start.parent_path(), oldFolder);
        // The old entry is cleared before the new one is written. If the two keys lead to the same
        // settings, the reverse order would wipe the new value.
        WriteGamePreset(oldKey, {}, app.folders.settings);
        WriteGamePreset(newKey, moves ? newFolder / start.filename() : start, app.folders.settings);
    }
    MoveGameSettings(oldKey, newKey, app.folders.settings);
    if (current) {
        app.gameKey = newKey;
        app.LoadInterfaceMask();
    }
    if (folderMoved && presetInFolder) {
        // The text is made before LoadPreset, while the runtime still knows the old preset and
        // whether it had changes.
        const std::string dropped = runtime.preset_changed
                                        ? "Unsaved changes to " +
                                              platform::EscapedText(runtime.preset_path.stem().string()) +
                                              " were dropped, since its game was renamed"
                                        : "";
        app.LoadPreset(newFolder / runtime.preset_path.filename(), false, true);
        // After the load, whose own toast would hide it.
        if (!dropped.empty() && current)
            app.ShowToast(dropped, 3.0, "");
        else if (!dropped.empty())
            LogToMessages(LogWarning, "%s.", platform::Said(dropped));
    }
    RefreshLauncherCaches();
    Log(LogInfo, "Renamed %s to %s.", platform::Name(oldKey), platform::Name(name));
    return "";
}

void AppHost::RemoveGame(size_t game)
{
    App& app = *app_;
    if (!IsListedGame(app, game)) return;
    // There is room for one removed game. The earlier one is settled first, or its settings would
    // never be cleared.
    ForgetRemovedGame(app);
    LauncherState& state = TheLauncherState();
    // The settings stay on disk until ForgetRemovedGame runs, so an undo brings the game back with
    // them.
    state.removed_game = app.games[game];
    state.removed_index = game;
    state.removed_time = app.Now();
    app.games.erase(app.games.begin() + static_cast<std::ptrdiff_t>(game));
    app.SaveGames();
    RefreshLauncherCaches();
}

void AppHost::UndoRemoveGame()
{
    App& app = *app_;
    LauncherState& state = TheLauncherState();
    if (!state.removed_game) return;
    const ::GameEntry game = *state.removed_game;
    state.removed_game.reset();
    // The same program may have been added again since the removal, and restoring it would list it
    // twice.
    const bool listed = std::any_of(app.games.begin(), app.games.end(), [&](const ::GameEntry& other) {
        return EqualsIgnoringAsciiCase(other.Executable, game.Executable);
    });
    if (listed) return;
    // The list may have shrunk: with index 5 and three games left, the game goes to the end.
    const size_t at = std::min(state.removed_index, app.games.size());
    app.games.insert(app.games.begin() + static_cast<std::ptrdiff_t>(at), game);
    app.SaveGames();
    RefreshLauncherCaches();
}

void ForgetRemovedGame(App& app)
{
    LauncherState& state = TheLauncherState();
    if (!state.removed_game) return;
    const std::string key = GameFolderName(state.removed_game->Name);
    // A game listed now may use the same folder name, through being added again or renamed. The
    // settings are then its own and must stay.
    const bool stillListed = std::any_of(app.games.begin(), app.games.end(), [&](const ::GameEntry& game) {
        return EqualsIgnoringAsciiCase(GameFolderName(game.Name), key);
    });
    if (!stillListed) ClearGameSettings(key, app.folders.settings);
    state.removed_game.reset();
}

// Saves a game's picture as the logo of its presets folder. It does nothing if there is no source,
// no folder name or no readable picture, and it reports none of this, as a game works without a
// picture.
void StoreGamePicture(App& app, const std::string& gameName, const std::string& pictureSource)
{
    const std::string key = GameFolderName(gameName);
    if (pictureSource.empty() || key.empty()) return;
    const std::filesystem::path target = GameFolder(app, key) / "logo.png";
    // A picture already there is kept, whether the user put it there or it was saved earlier. This
    // also spares loading the source.
    if (ExistsOrUnknown(target)) return;
    int width = 0, height = 0;
    const std::vector<unsigned char> pixels = LoadGamePicture(pictureSource, width, height);
    if (pixels.empty()) return;
    const std::vector<uint8_t> png = platform::PngFromRgba(pixels.data(), width, height, false);
    if (png.empty()) return;
    // Never over a picture that appeared meanwhile.
    if (!app.MakePresetFolder(target.parent_path()))
        platform::CreateFileExclusively(target,
                                        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace launcher
