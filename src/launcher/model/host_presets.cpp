// Host operations on presets: choosing, creating, copying, renaming, moving, deleting, saving
// and reloading them, with the games' starting-preset entries kept in step.

#include "app/app.hpp"
#include "app/names.hpp"
#include "app/preset_folders.hpp"
#include "core/game_settings.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "effects/package_unpacking.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/launcher_state.hpp"
#include "platform/files/new_files.hpp"

namespace launcher {

namespace {

// Carries out the interface's preset requests on the files under the presets root, then brings the
// running game and the stored starting presets in line. Paths arrive as text, so each operation
// checks that they lie inside the presets root; choosing and duplicating also accept a preset the
// program already holds. Creating and renaming check the name first and leave their error in the
// launcher state's shared preset_error. A preset made for a game that is not running is then
// chosen for it, while renaming, moving and deleting end by rewriting the starting entries that
// named the old path.
constexpr const char* NameTaken = "A preset with that name already exists.";
constexpr const char* NotWritten = "Could not write the preset.";

// Looks at the entry itself, so a link whose target is gone still counts as taken. An error other
// than a missing file, such as denied access, also answers true, which keeps callers from treating
// an unreadable place as free.
bool ExistsOrUnknown(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    return error ? error != std::errc::no_such_file_or_directory : std::filesystem::exists(status);
}

// With three listed games, 0 to 2 are accepted, and 3 only while an unlisted game is running.
bool KnownGame(const App& app, size_t game)
{
    return IsListedGame(app, game) || IsUnlistedRunningGame(app, game);
}

// The folder's place with its links followed, the name itself taken as it is: a preset may be a
// link, but never lie in a folder that leads out of the presets.
std::filesystem::path ResolvedFolder(const std::filesystem::path& path)
{
    std::error_code error;
    // weakly_canonical resolves the part that exists and only normalizes the rest, so a folder
    // that is not made yet still gets a usable path. An empty result means failure, and
    // InsidePresetsRoot counts it as outside.
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? std::filesystem::path() : folder;
}

// A preset the program already holds as a game's or the running one, wherever it lies.
bool KnownPreset(const App& app, size_t game, const std::filesystem::path& path)
{
    // Tested before the list, because the running game may be unlisted and then has no stored
    // entry to compare with.
    if (SamePath(path, app.runtime.preset_path)) return true;
    if (!IsListedGame(app, game)) return false;
    const std::string key = GameFolderName(app.games[game].Name);
    return !key.empty() && SamePath(path, ReadGamePreset(key, app.folders.settings));
}

// True means refused, and the warning is already logged. Callers therefore test KnownPreset first,
// so that no warning appears for a path that is accepted.
bool RefuseOutside(const App& app, const std::filesystem::path& path)
{
    if (InsidePresetsRoot(app, path)) return false;
    LogToMessages(LogWarning, "%s is not in Corvanta's presets folder, so it was left alone.",
                  platform::Name(fx::PathUtf8(path)));
    return true;
}

std::string FileStem(const std::filesystem::path& path)
{
    return path.stem().string();
}

}  // namespace

bool InsidePresetsRoot(const App& app, const std::filesystem::path& path)
{
    if (path.empty() || !path.has_filename()) return false;
    const std::filesystem::path root = ResolvedFolder(app.folders.presetsRoot);
    // Both sides are compared in resolved form, since the root may itself be reached through a
    // link. A path such as presets/../other/a.ini resolves to the folder other and is turned down.
    const std::filesystem::path folder = ResolvedFolder(path.parent_path());
    return !root.empty() && !folder.empty() && IsInsideFolder(folder, root);
}

std::filesystem::path GameFolder(App& app, const std::string& key)
{
    // An existing folder that differs only in ASCII case is reused: the key Racer finds racer
    // instead of leading to a second folder where file names are case-sensitive. Nothing is
    // created here, so the returned folder may not exist.
    for (const std::filesystem::path& folder : SubfoldersOf(app.folders.presetsRoot))
        if (EqualsIgnoringAsciiCase(folder.filename().string(), key)) return folder;
    return app.folders.presetsRoot / key;
}

std::filesystem::path PresetsFolder(App& app, size_t game)
{
    if (IsListedGame(app, game)) return GameFolder(app, GameFolderName(app.games[game].Name));
    // Any index that is not listed ends here, a meaningless one included, so callers check
    // KnownGame first.
    return app.folders.presetsRoot;
}

bool CheckNewPresetName(std::string_view name, std::string& trimmed, std::string& error)
{
    const size_t first = name.find_first_not_of(' ');
    // Only spaces are trimmed, not tabs. For two spaces, Night and two spaces, first is 2 and the
    // last letter is at 6, so 5 characters are kept. A blank name becomes empty and is still
    // passed to CheckPresetName.
    trimmed =
        first == std::string_view::npos ? "" : std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
    // Assigned on success too, which clears the text of an earlier failure.
    error = CheckPresetName(trimmed);
    return error.empty();
}

namespace {

// The new preset's path in the game's folder, which is made; empty when the name is taken.
std::filesystem::path NewPresetPath(App& app, size_t game, const std::string& name)
{
    const std::filesystem::path folder = PresetsFolder(app, game);
    const std::filesystem::path path = folder / (name + ".ini");
    if (ExistsOrUnknown(path)) {
        TheLauncherState().preset_error = NameTaken;
        return {};
    }
    // A true result means the folder could not be made. The name is checked before this, so a
    // taken name does not leave a new folder behind.
    if (app.MakePresetFolder(folder)) {
        TheLauncherState().preset_error = NotWritten;
        return {};
    }
    return path;
}

// Reports the outcome of an exclusive write into the preset error text.
bool Created(const std::error_code& error)
{
    if (!error) return true;
    // file_exists can still come up after NewPresetPath found the name free, when the file
    // appeared in between. The exclusive write decides, not the earlier check.
    TheLauncherState().preset_error = error == std::errc::file_exists ? NameTaken : NotWritten;
    return false;
}

}  // namespace

void ChoosePresetForGame(App& app, size_t game, const std::filesystem::path& path)
{
    RefreshLauncherCaches();
    if (!IsCurrentGame(app, game)) {
        // A listed game that is not running only gets its starting entry changed; nothing is
        // loaded.
        if (IsListedGame(app, game)) WriteGamePreset(GameFolderName(app.games[game].Name), path, app.folders.settings);
        return;
    }
    if (!app.LoadPreset(path, app.settings.AutoSavePresets, false))
        LogToMessages(LogWarning, "Save or discard the changes to %s to switch to %s.",
                      platform::Name(FileStem(app.runtime.preset_path)), platform::Name(FileStem(path)));
}

void UpdatePresetReferences(App& app, const std::filesystem::path& from, const std::filesystem::path& to)
{
    for (const ::GameEntry& game : app.games) {
        // Every game is visited, since several may start with the same preset.
        const std::string key = SanitizeName(game.Name);
        if (!key.empty() && SamePath(ReadGamePreset(key, app.folders.settings), from))
            WriteGamePreset(key, to, app.folders.settings);
    }
    RefreshLauncherCaches();
}

void AppHost::UsePreset(size_t game, std::string_view path)
{
    const std::filesystem::path preset{std::string(path)};
    if (!KnownGame(*app_, game)) return;
    // A preset already held by this game may lie outside the presets folder; any other path must
    // be inside it.
    if (!KnownPreset(*app_, game, preset) && RefuseOutside(*app_, preset)) return;
    ChoosePresetForGame(*app_, game, preset);
}

void AppHost::OpenPresetsFolder(size_t game)
{
    if (!KnownGame(*app_, game)) return;
    const std::filesystem::path folder = PresetsFolder(*app_, game);
    app_->MakePresetFolder(folder);
    TheLauncherState().open(fx::PathUtf8(folder));
    RefreshLauncherCaches();
}

bool AppHost::NewPreset(size_t game, std::string_view name)
{
    App& app = *app_;
    if (!KnownGame(app, game)) return false;
    std::string trimmed;
    std::string& error = TheLauncherState().preset_error;
    if (!CheckNewPresetName(name, trimmed, error)) return false;
    RefreshLauncherCaches();
    // The running game's preset is made by the app itself, with false for a new one where
    // DuplicatePreset passes true for a copy.
    if (IsCurrentGame(app, game)) return app.CreatePreset(trimmed, false, error);
    const std::filesystem::path path = NewPresetPath(app, game, trimmed);
    if (path.empty() || !Created(platform::CreateFileExclusively(path, NewPresetText))) return false;
    ChoosePresetForGame(app, game, path);
    return true;
}

bool AppHost::DuplicatePreset(size_t game, std::string_view source, std::string_view name)
{
    App& app = *app_;
    if (!KnownGame(app, game)) return false;
    const std::filesystem::path from{std::string(source)};
    std::string trimmed;
    std::string& error = TheLauncherState().preset_error;
    if (!CheckNewPresetName(name, trimmed, error)) return false;
    RefreshLauncherCaches();
    // The loaded preset can hold changes its file does not have yet, so this case goes to the app
    // instead of copying the file.
    if (IsCurrentGame(app, game) && SamePath(from, app.runtime.preset_path))
        return app.CreatePreset(trimmed, true, error);
    if (!KnownPreset(app, game, from) && RefuseOutside(app, from)) return false;
    const std::filesystem::path path = NewPresetPath(app, game, trimmed);
    if (path.empty() || !Created(platform::CopyFileExclusively(from, path))) return false;
    ChoosePresetForGame(app, game, path);
    return true;
}

bool AppHost::RenamePreset(std::string_view path, std::string_view name)
{
    App& app = *app_;
    const std::filesystem::path from{std::string(path)};
    std::string trimmed;
    std::string& error = TheLauncherState().preset_error;
    if (!CheckNewPresetName(name, trimmed, error)) return false;
    if (RefuseOutside(app, from)) return false;
    // The extension is appended, not replaced, so the name Night 1.2 becomes Night 1.2.ini. The
    // preset stays in its folder.
    const std::filesystem::path to = from.parent_path() / (trimmed + ".ini");
    if (SamePath(from, to)) return true;
    // Where file names ignore case, renaming night.ini to Night.ini would find the file itself and
    // report the name as taken, so the check is skipped for such a change.
    const bool caseOnly = EqualsIgnoringAsciiCase(from.filename().string(), to.filename().string());
    if (!caseOnly && ExistsOrUnknown(to)) {
        error = NameTaken;
        return false;
    }
    // The new name may have been taken since the check; the rename then fails instead of replacing.
    const std::error_code renamed = platform::RenameWithoutReplacing(from, to);
    if (renamed) {
        error = renamed == std::errc::file_exists ? NameTaken : "Could not rename the preset.";
        return false;
    }
    UpdatePresetReferences(app, from, to);
    return true;
}

void AppHost::MovePreset(std::string_view path, std::string_view folder)
{
    App& app = *app_;
    const std::filesystem::path from{std::string(path)};
    const std::filesystem::path into{std::string(folder)};
    // The check looks at the parent of a path, so the file name is added to the target to have the
    // target folder itself checked.
    if (RefuseOutside(app, from) || RefuseOutside(app, into / from.filename())) return;
    std::string error;
    if (!app.MovePreset(from, into, error)) {
        LogToMessages(LogWarning, "%s", platform::Said(error));
        return;
    }
    UpdatePresetReferences(app, from, into / from.filename());
}

void AppHost::DeletePreset(std::string_view path)
{
    App& app = *app_;
    const std::filesystem::path preset{std::string(path)};
    // Stricter than UsePreset: a preset outside the folder is refused here even when a game uses
    // it.
    if (RefuseOutside(app, preset)) return;
    if (!TheLauncherState().trash(fx::PathUtf8(preset))) {
        LogToMessages(LogWarning, "Could not delete %s.", platform::Name(FileStem(preset)));
        return;
    }
    // Runs only once the file is gone. Games that started with it get an empty path as their
    // entry.
    UpdatePresetReferences(app, preset, {});
}

bool AppHost::SavePreset()
{
    return app_->runtime.SavePreset(SaveAsked::Now);
}

bool AppHost::DiscardPresetChanges()
{
    // Reloads the same file with auto-save passed as false, whatever the setting says, since
    // saving first would keep the very changes to be dropped.
    return app_->LoadPreset(app_->runtime.preset_path, false, true);
}

}  // namespace launcher
