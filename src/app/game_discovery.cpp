/*
 * Finds installed games by reading the files that Steam and Epic Games leave on disk and by
 * looking for the Roblox player. DiscoverInstalledGames passes one DiscoveryState through the
 * three searches, which append to its found list, and then sorts by name. Steam and Epic finds go
 * through RecordFoundGame, which checks the folder and drops repeats. The two small text readers
 * pick out single values and do not parse the whole format. A missing place, file or field only
 * means fewer games, not an error.
 */
#include "app/game_discovery.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "app/folder_entries.hpp"
#include "app/preset_folders.hpp"
#include "core/text_helpers.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/regular_files.hpp"

namespace {

constexpr char Separator = '/';
constexpr const char* SteamToolsAppId = "228980";  // Steam's shared redistributables, no game

bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    // With the error code a failed lookup, such as a folder that may not be searched, counts as
    // absent instead of throwing.
    return std::filesystem::exists(path, error);
}

// A quoted token from the quote at position; the position moves past its closing quote.
std::string ReadQuoted(const std::string& text, size_t& position)
{
    std::string token;
    size_t i = position + 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        // The backslash is dropped and the next character kept as it is, so an escaped quote does
        // not end the token and D:\\Games is read as D:\Games. Escapes with a meaning are not
        // translated: \n gives the letter n.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        token += text[i];
    }
    // Without a closing quote the token runs to the end of the text and the position stops there,
    // which ends the callers' loops.
    position = i < text.size() ? i + 1 : i;
    return token;
}

// The game stores' own files (a Steam library may be on a disk that another account owns) are
// not judged as the user's: they only name games. Read once, never waiting on a pipe nor through
// a link at their name or another user's link in a shared folder; empty when not read.
std::string StoreFileText(const std::filesystem::path& path)
{
    std::string text;
    platform::ReadRegularFile(path, UINT64_MAX, text, platform::LinkAtName::Refuse);
    return text;
}

std::filesystem::path EnvironmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    // A path must not be built from a null pointer, so an unset variable gives an empty path, on
    // which the searches for Roblox and Epic games return at once.
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

DiscoveryPlaces SystemDiscoveryPlaces()
{
    DiscoveryPlaces places;
    // No registry here: Steam keeps its folder under the user's home.
    const std::filesystem::path home = platform::HomeFolder();
    if (!home.empty()) {
        // The first candidate that is a folder wins and the other is not looked at.
        for (const std::filesystem::path& candidate : {home / ".local/share/Steam", home / ".steam/steam"}) {
            std::error_code error;
            if (std::filesystem::is_directory(candidate, error)) {
                places.steamFolder = candidate;
                break;
            }
        }
    }
    places.localAppData = EnvironmentFolder("LOCALAPPDATA");
    places.programData = EnvironmentFolder("ProgramData");
    return places;
}

std::vector<FoundGame> DiscoverInstalledGames(const DiscoveryPlaces& places)
{
    DiscoveryState state;
    DiscoverRobloxPlayer(state, places);
    DiscoverSteamGames(state, places);
    DiscoverEpicGames(state, places);
    // Stable, so games whose names compare equal stay in the order they were found: Roblox, Steam,
    // Epic.
    std::stable_sort(state.found.begin(), state.found.end(), CompareFoundGames);
    return state.found;
}

bool CompareFoundGames(const FoundGame& a, const FoundGame& b)
{
    return NameLessIgnoringCase(a.Name, b.Name);
}

std::string WithTrailingSeparator(const std::filesystem::path& folder)
{
    std::string text = folder.string();
    std::replace(text.begin(), text.end(), '\\', Separator);
    while (!text.empty() && text.back() == Separator) text.pop_back();
    return text + Separator;
}

void RecordFoundGame(DiscoveryState& state, const std::filesystem::path& folder, const std::string& name,
                     const std::string& source, const std::filesystem::path& picture)
{
    std::error_code error;
    // A store's file can outlast the game it names, so the folder has to exist now.
    if (name.empty() || !std::filesystem::is_directory(folder, error)) return;
    const std::string executable = WithTrailingSeparator(folder);
    // The key ignores ASCII case. The first find of a folder keeps its name, source and picture;
    // later ones are dropped.
    if (!state.seenFolders.insert(AsciiLower(executable)).second) return;
    FoundGame game;
    // A folder with its trailing separator, unlike the Roblox entry, which holds a bare program
    // name.
    game.Executable = executable;
    game.Name = name;
    game.Enabled = true;
    game.Source = source;
    game.Picture = picture.string();
    state.found.push_back(std::move(game));
}

void DiscoverRobloxPlayer(DiscoveryState& state, const DiscoveryPlaces& places)
{
    if (places.localAppData.empty()) return;
    ForEachFolderEntry(places.localAppData / "Roblox" / "Versions",
                       [&](const std::filesystem::directory_entry& version) {
                           const std::filesystem::path player = version.path() / "RobloxPlayerBeta.exe";
                           if (!Exists(player)) return true;
                           FoundGame game;
                           game.Executable = "RobloxPlayerBeta.exe";
                           game.Name = "Roblox";
                           game.Enabled = true;
                           game.Picture = player.string();
                           state.found.push_back(std::move(game));
                           // Ends the walk at the first version folder that holds the player, so
                           // several installed versions still give one entry. The entry has no
                           // folder of its own to compare, which is why it bypasses
                           // RecordFoundGame.
                           return false;
                       });
}

void DiscoverSteamGames(DiscoveryState& state, const DiscoveryPlaces& places)
{
    const std::filesystem::path& steam = places.steamFolder;
    if (steam.empty()) return;
    std::vector<std::filesystem::path> libraries;
    for (const std::string& path : ReadVdfPairs(StoreFileText(steam / "steamapps" / "libraryfolders.vdf"), "path"))
        libraries.emplace_back(path);
    // Added last so that games are found even when the library list is missing or empty. If the
    // list names this folder too, its games come up twice and RecordFoundGame drops the repeats.
    libraries.push_back(steam);
    for (const std::filesystem::path& library : libraries) {
        ForEachFolderEntry(library / "steamapps", [&](const std::filesystem::directory_entry& item) {
            const std::filesystem::path& entry = item.path();
            const std::string name = entry.filename().string();
            // Searching backwards from position 0 can only match at the start, so this tests the
            // prefix alone.
            if (name.size() < 12 || name.rfind("appmanifest_", 0) != 0 || entry.extension() != ".acf") return true;
            const std::string text = StoreFileText(entry);
            const std::vector<std::string> names = ReadVdfPairs(text, "name");
            const std::vector<std::string> folders = ReadVdfPairs(text, "installdir");
            const std::vector<std::string> ids = ReadVdfPairs(text, "appid");
            // Returning true here only skips this manifest; the walk goes on with the next.
            if (names.empty() || folders.empty()) return true;
            if (!ids.empty() && ids.front() == SteamToolsAppId) return true;
            // Pictures come from the main Steam folder's cache, whichever library holds the game.
            // Without an id the picture stays empty and the game is still recorded.
            const std::filesystem::path picture =
                ids.empty() ? std::filesystem::path() : FindSteamPicture(steam, ids.front());
            RecordFoundGame(state, library / "steamapps" / "common" / folders.front(), names.front(), "Steam", picture);
            return true;
        });
    }
}

std::filesystem::path FindSteamPicture(const std::filesystem::path& steamFolder, const std::string& appId)
{
    std::filesystem::path picture;
    ForEachFolderEntry(steamFolder / "appcache" / "librarycache" / appId,
                       [&](const std::filesystem::directory_entry& item) {
                           const std::filesystem::path& entry = item.path();
                           // Takes the first .jpg whose name has exactly 40 characters before the
                           // extension, so a file such as header.jpg is passed over. With no match
                           // the returned path is empty.
                           if (entry.extension() != ".jpg" || entry.stem().string().size() != 40) return true;
                           picture = entry;
                           return false;
                       });
    return picture;
}

void DiscoverEpicGames(DiscoveryState& state, const DiscoveryPlaces& places)
{
    if (places.programData.empty()) return;
    const std::filesystem::path manifests = places.programData / "Epic" / "EpicGamesLauncher" / "Data" / "Manifests";
    ForEachFolderEntry(manifests, [&](const std::filesystem::directory_entry& item) {
        const std::filesystem::path& entry = item.path();
        if (entry.extension() != ".item") return true;
        const std::string text = StoreFileText(entry);
        const std::optional<std::string> name = ReadJsonString(text, "DisplayName");
        const std::optional<std::string> location = ReadJsonString(text, "InstallLocation");
        const std::optional<std::string> app = ReadJsonString(text, "AppName");
        const std::optional<std::string> mainApp = ReadJsonString(text, "MainGameAppName");
        const std::optional<std::string> launch = ReadJsonString(text, "LaunchExecutable");
        if (!name || !location) return true;
        // An item that names a different app as its main game is not listed by itself. One that
        // lacks either field, or has an empty main game, is kept.
        if (app && mainApp && !mainApp->empty() && *app != *mainApp) return true;
        // The picture is the path of the game's own program, not an image file, as for Roblox.
        const std::filesystem::path picture =
            launch && !launch->empty() ? std::filesystem::path(*location) / *launch : std::filesystem::path();
        RecordFoundGame(state, *location, *name, "Epic Games", picture);
        return true;
    });
}

// Returns the values of a key at every depth, in text order, so callers that take the front get
// the first one in the file.
std::vector<std::string> ReadVdfPairs(const std::string& text, const std::string& key)
{
    std::vector<std::string> values;
    size_t position = 0;
    for (;;) {
        position = text.find('"', position);
        if (position == std::string::npos) return values;
        const std::string token = ReadQuoted(text, position);
        // What follows a token tells what it was: a quote starts its value, a brace means it named
        // a section. In "0" { "path" "/games" } the token 0 meets the brace and is skipped, then
        // path is paired with /games.
        position = text.find_first_of("\"{}", position);
        if (position == std::string::npos) return values;
        if (text[position] != '"') continue;
        // The value is read even when the key does not match; otherwise it would be taken for the
        // next key and shift all later pairs.
        const std::string value = ReadQuoted(text, position);
        if (EqualsIgnoringAsciiCase(token, key)) values.push_back(value);
    }
}

std::optional<std::string> ReadJsonString(const std::string& text, const std::string& key)
{
    // The quotes belong to the search, so AppName does not match inside "MainGameAppName".
    const std::string needle = "\"" + key + "\"";
    const auto skipSpace = [&](size_t i) {
        while (i < text.size() && std::string_view(" \t\n\v\f\r").find(text[i]) != std::string_view::npos) ++i;
        return i;
    };
    for (size_t found = text.find(needle); found != std::string::npos; found = text.find(needle, found + 1)) {
        size_t i = skipSpace(found + needle.size());
        // A match without a colon after it is a value that happens to equal the key, so the search
        // moves on. A key whose value is not a string is passed over in the same way.
        if (i >= text.size() || text[i] != ':') continue;
        i = skipSpace(i + 1);
        if (i >= text.size() || text[i] != '"') continue;
        // The index stands on the opening quote, as ReadQuoted expects. An empty string is
        // returned as a value, distinct from the nullopt for a key that was not found.
        return ReadQuoted(text, i);
    }
    return std::nullopt;
}
