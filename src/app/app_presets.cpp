/*
 * Finds, lists, steps through, loads, creates and moves preset files, which are kept in one folder
 * per game under the presets root, and tells whether an effect file is installed. ListPresets
 * gathers the folders, StepPreset joins those that FolderInCycle admits into one ring, and
 * LoadPreset switches to the file chosen there. A completed switch goes through SetPresetPath,
 * which keeps the choice in the settings and, when a game is known, for that game. The loaded
 * preset's path in the runtime is the shared state that listing, stepping, loading and moving
 * compare against.
 */
#include "app/app.hpp"

#include <algorithm>
#include <system_error>

#include "app/names.hpp"
#include "app/preset_folders.hpp"
#include "core/game_settings.hpp"
#include "core/text_helpers.hpp"
#include "effects/judged_folders.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/regular_files.hpp"

namespace {

// In seconds on the clock of Now(), counted from the last scan whatever it found.
constexpr double EffectsScanInterval = 5.0;

bool Contains(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& path)
{
    return std::any_of(paths.begin(), paths.end(), [&](const std::filesystem::path& p) { return SamePath(p, path); });
}

// Whether something (anything) stands at the path; a state that cannot be read counts as nothing.
bool Exists(const std::filesystem::path& path)
{
    // The status is that of a link itself, so a link whose target is gone still takes the name.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

// The folder for the current game's presets, which need not exist yet; CreatePreset makes it when
// needed. Without a game it is the root.
std::filesystem::path App::PresetsFolder() const
{
    if (gameKey.empty()) return folders.presetsRoot;
    // A folder that differs from the key only in ASCII case is used as it stands: with the key
    // "MyGame" and a folder "mygame", a case-sensitive file system would otherwise get a second
    // folder beside the first.
    for (const std::filesystem::path& folder : SubfoldersOf(folders.presetsRoot))
        if (EqualsIgnoringAsciiCase(folder.filename().string(), gameKey)) return folder;
    return folders.presetsRoot / gameKey;
}

std::error_code App::MakePresetFolder(const std::filesystem::path& folder) const
{
    // The root may be the user's own link; below it no folder is made through one.
    platform::FolderProblem problem;
    // The given folder must be the root or lie beneath it, because only its path relative to the
    // root is made: root/MyGame gives "MyGame", created from the held root.
    const platform::HeldFolder root = platform::HeldFolder::Make(folders.presetsRoot, 0777, problem);
    if (!root) return problem.error;
    return platform::MakeFoldersBeneath(root, folder.lexically_relative(folders.presetsRoot));
}

// The order is the current game's folder, then the root, then the other folders by title.
// StepPreset walks the presets in this same order.
std::vector<PresetFolder> App::ListPresets() const
{
    // The current game is listed even when its folder does not exist or holds nothing; the loop
    // below replaces the path and title with those found on disk.
    PresetFolder current{folders.presetsRoot / gameKey, gameKey, false, true, true, {}};
    PresetFolder everyGame{folders.presetsRoot, "All games", true, false, false, PresetFilesIn(folders.presetsRoot)};
    std::vector<PresetFolder> others;
    for (const std::filesystem::path& folder : SubfoldersOf(folders.presetsRoot)) {
        const std::string name = folder.filename().string();
        if (!gameKey.empty() && EqualsIgnoringAsciiCase(name, gameKey)) {
            current.folder = folder;
            current.title = name;
            current.presets = PresetFilesIn(folder);
            continue;
        }
        std::vector<std::filesystem::path> presets = PresetFilesIn(folder);
        if (presets.empty()) continue;
        // Game names are turned into folder names before the comparison, since the folder was
        // named by the same rule and not by the game's plain name.
        const bool listed = std::any_of(games.begin(), games.end(), [&](const GameEntry& game) {
            return EqualsIgnoringAsciiCase(GameFolderName(game.Name), name);
        });
        others.push_back({folder, name, false, listed, false, std::move(presets)});
    }
    std::sort(others.begin(), others.end(),
              [](const PresetFolder& a, const PresetFolder& b) { return NameLessIgnoringCase(a.title, b.title); });

    std::vector<PresetFolder> list;
    if (!gameKey.empty()) list.push_back(std::move(current));
    list.push_back(std::move(everyGame));
    for (PresetFolder& folder : others) list.push_back(std::move(folder));

    // A preset loaded from elsewhere is still listed, so that stepping starts from it.
    const std::filesystem::path& preset = runtime.preset_path;
    if (preset.empty()) return list;
    for (const PresetFolder& folder : list)
        if (Contains(folder.presets, preset)) return list;
    // The loaded preset goes to the folder it lies in, if that one is listed, otherwise to the
    // root's entry, which is always in the list, so home is valid afterwards. It is appended after
    // the sorted-out files, not put in order.
    auto home = std::find_if(list.begin(), list.end(),
                             [&](const PresetFolder& folder) { return SamePath(folder.folder, preset.parent_path()); });
    if (home == list.end())
        home = std::find_if(list.begin(), list.end(), [](const PresetFolder& folder) { return folder.everyGame; });
    home->presets.push_back(preset);
    return list;
}

// Folders of other listed games are left out of stepping, unless the loaded preset is in one; then
// that folder joins so that the step has a place to start from. Folders that belong to no listed
// game take part for every game.
bool App::FolderInCycle(const PresetFolder& folder) const
{
    if (folder.everyGame || !folder.listedGame || folder.currentGame) return true;
    return Contains(folder.presets, runtime.preset_path);
}

void App::StepPreset(int step)
{
    std::vector<std::filesystem::path> cycle;
    for (const PresetFolder& folder : ListPresets())
        if (FolderInCycle(folder)) cycle.insert(cycle.end(), folder.presets.begin(), folder.presets.end());
    if (cycle.empty()) return;
    // Without automatic saving a step would have to save or drop the changes unasked, as
    // LoadPreset is called below with saveFirst set.
    if (runtime.preset_changed && !settings.AutoSavePresets) {
        ShowToast("Save or discard the preset's changes first", ToastSeconds, "");
        return;
    }
    const int32_t count = static_cast<int32_t>(cycle.size());
    // With no loaded preset in the cycle, the start lies just outside it: a step of 1 goes from -1
    // to the first preset, a step of -1 from count to the last.
    int32_t index = step > 0 ? -1 : count;
    for (int32_t i = 0; i < count; ++i) {
        if (SamePath(cycle[static_cast<size_t>(i)], runtime.preset_path)) {
            index = i;
            break;
        }
    }
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. With 3 presets, index 0 and step -1: -1 % 3 is -1, 3 - 1 is 2, the last one.
    const int32_t next = (count + (index + step) % count) % count;
    LoadPreset(cycle[static_cast<size_t>(next)], true, false);
}

bool App::LoadPreset(const std::filesystem::path& path, bool saveFirst, bool force)
{
    // A forced load of the same preset reads it again and skips the saving below, which would
    // write the changes into the file first.
    const bool same = SamePath(path, runtime.preset_path);
    if (same && !force) return true;
    // Unsaved changes stop a switch unless the caller has them saved or forces the load; this is
    // the one case that returns false, and the current preset then stays.
    if (runtime.preset_changed && !same) {
        if (saveFirst)
            runtime.SavePreset();
        else if (!force)
            return false;
    }
    runtime.LoadPreset(path);
    SetPresetPath(path);
    ShowToast("Preset: " + path.stem().string(), ToastSeconds, "");
    return true;
}

void App::SetPresetPath(const std::filesystem::path& path)
{
    settings.PresetPath = path;
    SaveSettings(settings, folders.settings);
    if (!gameKey.empty()) WriteGamePreset(gameKey, path, folders.settings);
}

bool App::CreatePreset(const std::string& name, bool saveCurrent, std::string& message)
{
    message = CheckPresetName(name);
    if (!message.empty()) return false;
    const std::filesystem::path folder = PresetsFolder();
    const std::filesystem::path target = folder / (name + ".ini");
    if (Exists(target)) {
        message = "A preset with that name already exists.";
        return false;
    }
    if (!saveCurrent && runtime.preset_changed && !settings.AutoSavePresets) {
        message = "Save or discard the current preset's changes first.";
        return false;
    }
    // The empty preset claims the name, so that a file that appeared meanwhile is never replaced.
    std::error_code error = MakePresetFolder(folder);
    if (!error) error = platform::CreateFileExclusively(target, NewPresetText);
    if (error) {
        message =
            error == std::errc::file_exists ? "A preset with that name already exists." : "Could not write the preset.";
        return false;
    }
    // Changes still unsaved here mean that AutoSavePresets is on, as the check above turned the
    // other case away, so LoadPreset may save them.
    if (!saveCurrent) return LoadPreset(target, true, false);
    if (!runtime.SavePresetAs(target)) {
        // The claimed file goes again, so that the name is free for another try.
        platform::RemovePath(target);
        message = "Could not write the preset.";
        return false;
    }
    SetPresetPath(target);
    return true;
}

bool App::MovePreset(const std::filesystem::path& preset, const std::filesystem::path& folder, std::string& message)
{
    const std::filesystem::path target = folder / preset.filename();
    // Moving a preset into the folder it is already in ends here too, because it finds itself.
    if (Exists(target)) {
        message = "There is already a preset named " + preset.stem().string() + " there.";
        return false;
    }
    std::error_code error = MakePresetFolder(folder);
    if (!error) error = platform::RenameWithoutReplacing(preset, target);
    // A rename cannot cross file systems; that one error goes on to the copy below, and the others
    // end the move.
    if (error && error != std::errc::cross_device_link) {
        message = "Could not move " + preset.stem().string() + ".";
        return false;
    }
    if (error) {
        // Across file systems: a copy, then the original goes.
        error.clear();
        error = platform::CopyFileExclusively(preset, target);
        if (!error) error = platform::RemovePath(preset);
        if (error) {
            message = "Could not move " + preset.stem().string() + ".";
            return false;
        }
    }
    // The current preset follows its file, so that the next save does not bring it back.
    if (SamePath(preset, runtime.preset_path)) {
        runtime.preset_path = target;
        SetPresetPath(target);
    }
    return true;
}

bool App::EffectsInstalled()
{
    const double now = Now();
    // Callers may ask often without the folders being read each time; a change on disk can take up
    // to the interval to show.
    if (now - effectsInstalledTime < EffectsScanInterval) return effectsInstalled;
    effectsInstalledTime = now;
    effectsInstalled = false;
    const fx::JudgedFolders judged = fx::JudgeFolders(settings.EffectSearchPaths);
    for (const fx::JudgedFolder& folder : judged.Folders()) {
        std::vector<platform::FolderEntry> entries;
        platform::ListEntries(folder.held, entries);
        effectsInstalled = std::any_of(entries.begin(), entries.end(), [](const platform::FolderEntry& entry) {
            return entry.counts && HasExtension(std::filesystem::path(entry.name), ".fx");
        });
        if (effectsInstalled) break;
    }
    return effectsInstalled;
}
