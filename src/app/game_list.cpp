#include "app/game_list.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <system_error>

#include "app/desktop.hpp"
#include "app/script_starts.hpp"
#include "core/atomic_file.hpp"
#include "core/ini_document.hpp"
#include "core/text_helpers.hpp"
#include "platform/escaped_text.hpp"

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           EqualsIgnoringAsciiCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

// A file's name without its last extension; a name that is only an extension keeps it.
std::string NameWithoutExtension(const std::string& path)
{
    std::string name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    return name;
}

std::string GameSection(size_t index)
{
    return "Game" + std::to_string(index);
}

// One or more decimal digits, nothing else, within 64 bits.
bool ParseCount(const std::string& text, uint64_t& count)
{
    if (text.empty()) return false;
    count = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (count > (UINT64_MAX - digit) / 10) return false;
        count = count * 10 + digit;
    }
    return true;
}

int32_t MatchingEntry(std::span<const GameEntry> games, std::span<const std::string> paths, bool enabledOnly)
{
    for (size_t i = 0; i < games.size(); ++i)
        if ((games[i].Enabled || !enabledOnly) && GameMatches(games[i], paths)) return static_cast<int32_t>(i);
    return -1;
}

// Whether the process runs the script's command: it goes by the command's program, its arguments
// begin with the command's, and it works in the folder the command needs.
bool RunsCommand(const platform::ProcessEntry& process, std::span<const std::string> names,
                 const LauncherScript& script, const std::vector<std::string>& command)
{
    if (!GameMatches(GameEntry{command.front(), "", true}, names) || process.arguments.size() < command.size())
        return false;
    if (!script.workingFolder.empty() && process.workingFolder != script.workingFolder) return false;
    return std::equal(command.begin() + 1, command.end(), process.arguments.begin() + 1);
}

// Whether the process is a shell running one of the script's files.
bool RunsScript(const platform::ProcessEntry& process, const LauncherScript& script)
{
    return std::any_of(process.openFiles.begin(), process.openFiles.end(), [&](const auto& file) {
        return std::find(script.files.begin(), script.files.end(), file) != script.files.end();
    });
}

// Whether the process is the game the script names, started before its runs were followed: the
// script's own process, which an exec keeps, or one that the running script started.
bool StartedAsNamed(const platform::ProcessEntry& process, std::span<const std::string> names, const ListedFile& file,
                    std::span<const platform::ProcessEntry> parents)
{
    const LauncherScript& script = file.script;
    for (size_t i = 0; i < script.commands.size(); ++i) {
        const GameStart start = i < script.starts.size() ? script.starts[i] : GameStart::Exec;
        if (!RunsCommand(process, names, script, script.commands[i])) continue;
        if (start == GameStart::Exec) return true;
        if (start == GameStart::Beside &&
            std::any_of(parents.begin(), parents.end(), [&](const auto& parent) { return RunsScript(parent, script); }))
            return true;
    }
    return false;
}

bool IsRoot(const ListedRun& run, const platform::ProcessEntry& process)
{
    return process.processId == run.root && process.startTime == run.rootStart;
}

// How sure it is that the process is the game of the listed file (GamePathsOf's ranks).
int RankIn(const ListedFile& file, const platform::ProcessEntry& process, std::span<const std::string> names,
           std::span<const platform::ProcessEntry> parents)
{
    const LauncherScript& script = file.script;
    if (process.startTime < file.since) return StartedAsNamed(process, names, file, parents) ? 2 : 0;
    const ListedRun* run = RunOf(file, process, parents);
    if (run == nullptr || !script.isScript) return 0;
    if (script.gameKnown) {
        const bool named = std::any_of(script.commands.begin(), script.commands.end(), [&](const auto& command) {
            return RunsCommand(process, names, script, command);
        });
        return named ? 3 : 0;
    }
    return IsRoot(*run, process) ? 2 : 1;
}

}  // namespace

std::string FileNameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool GameMatches(const GameEntry& game, const std::string& path)
{
    const std::string& executable = game.Executable;
    if (!executable.empty() && IsSeparator(executable.back()))
        return path.size() > executable.size() && StartsWithIgnoringCase(path, executable);
    if (executable.find_first_of("/\\") != std::string::npos) return EqualsIgnoringAsciiCase(path, executable);
    return EqualsIgnoringAsciiCase(FileNameOf(path), executable);
}

bool GameMatches(const GameEntry& game, std::span<const std::string> paths)
{
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return GameMatches(game, path); });
}

std::vector<ListedFile> ReadListedFiles(std::span<const GameEntry> games, ScriptStarts* starts)
{
    std::vector<ListedFile> files(games.size());
    for (size_t i = 0; i < games.size(); ++i) {
        const std::string& executable = games[i].Executable;
        // Only a full path names one file that can be read.
        if (executable.empty() || executable.front() != '/' || executable.back() == '/') continue;
        files[i].linkedFile = platform::FileBehindLinks(executable);
        if (starts == nullptr) {
            files[i].script = ReadLauncherScript(executable);
            continue;
        }
        files[i].script = starts->ScriptOf(executable);
        files[i].runs = starts->RunsOf(executable);
        files[i].since = starts->Since();
    }
    return files;
}

std::vector<std::string> GamePathsOf(std::span<const GameEntry> games, std::span<const ListedFile> files,
                                     const platform::ProcessEntry& process,
                                     std::span<const platform::ProcessEntry> parents, int* rank)
{
    std::vector<std::string> paths = platform::ProcessNames(process);
    const std::vector<std::string> names = paths;
    int best = std::any_of(games.begin(), games.end(), [&](const GameEntry& game) { return GameMatches(game, names); })
                   ? 2
                   : 0;
    for (size_t i = 0; i < games.size() && i < files.size(); ++i) {
        const std::string& linked = files[i].linkedFile;
        const bool byLink = !linked.empty() && GameMatches(GameEntry{linked, "", true}, names);
        const int found = byLink ? 2 : RankIn(files[i], process, names, parents);
        if (found == 0) continue;
        paths.push_back(games[i].Executable);
        best = std::max(best, found);
    }
    if (rank != nullptr) *rank = best;
    return paths;
}

std::vector<platform::ProcessEntry> ParentsOf(Desktop& desktop, const platform::ProcessEntry& process)
{
    // Far past any real chain of shells, terminals and launchers.
    constexpr size_t MostParents = 64;
    std::vector<platform::ProcessEntry> parents;
    for (uint32_t id = process.parentId; id > 1 && parents.size() < MostParents;) {
        std::optional<platform::ProcessEntry> parent = desktop.ReadProcess(id);
        if (!parent) break;
        id = parent->parentId;
        parents.push_back(std::move(*parent));
    }
    return parents;
}

int32_t FindGame(std::span<const GameEntry> games, std::span<const std::string> paths)
{
    return MatchingEntry(games, paths, true);
}

std::optional<platform::Window> FindGameWindow(Desktop& desktop, const std::optional<platform::Window>& chosen,
                                               std::span<const GameEntry> games,
                                               std::optional<platform::WindowHandle> preferred,
                                               std::vector<GameProcess>*, ScriptStarts* starts, JudgedWindows* judged,
                                               int* rank)
{
    if (chosen) return desktop.IsWindowOfProcess(*chosen) ? chosen : std::nullopt;
    bool anyEnabled = false;
    for (const GameEntry& game : games) anyEnabled = anyEnabled || game.Enabled;
    if (!anyEnabled) return std::nullopt;

    std::optional<std::vector<ListedFile>> files;
    JudgedWindows own;
    JudgedWindows& known = judged != nullptr ? *judged : own;
    std::optional<platform::Window> best;
    JudgedWindow bestJudged;
    std::vector<platform::WindowHandle> seen;
    for (platform::Window window : desktop.ListWindows()) {
        seen.push_back(window.handle);
        auto found = known.find(window.handle);
        if (found == known.end() || found->second.processId != window.processId) {
            JudgedWindow verdict{window.processId};
            if (const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(window.processId)) {
                if (!files) files = ReadListedFiles(games, starts);
                verdict.game =
                    FindGame(games, GamePathsOf(games, *files, *process, ParentsOf(desktop, *process), &verdict.rank));
                verdict.startTime = process->startTime;
            }
            found = known.insert_or_assign(window.handle, verdict).first;
        }
        const JudgedWindow& verdict = found->second;
        if (verdict.game < 0) continue;
        const bool better =
            !best || verdict.rank > bestJudged.rank ||
            (verdict.rank == bestJudged.rank &&
             ((preferred && window.handle == *preferred) ||
              (!(preferred && best->handle == *preferred) && verdict.startTime > bestJudged.startTime)));
        if (!better) continue;
        window.title = games[static_cast<size_t>(verdict.game)].Name;
        best = std::move(window);
        bestJudged = verdict;
    }
    // Windows that closed are forgotten: their ids come back for other windows.
    std::erase_if(known,
                  [&](const auto& entry) { return std::find(seen.begin(), seen.end(), entry.first) == seen.end(); });
    if (rank != nullptr) *rank = best ? bestJudged.rank : 0;
    return best;
}

std::string AddGameByExecutable(GameList& games, const std::string& path)
{
    const int32_t existing = MatchingEntry(games, std::span(&path, 1), false);
    if (existing >= 0) {
        games[static_cast<size_t>(existing)].Enabled = true;
        return games[static_cast<size_t>(existing)].Name;
    }
    games.push_back({path, NameWithoutExtension(path), true});
    return games.back().Name;
}

bool AddGameFromWindow(Desktop& desktop, GameList& games, const platform::Window& window, ScriptStarts* starts)
{
    const std::string executable = desktop.ProcessProgram(window.processId);
    const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(window.processId);
    if (executable.empty() || !process) return false;
    const int32_t existing = MatchingEntry(
        games, GamePathsOf(games, ReadListedFiles(games, starts), *process, ParentsOf(desktop, *process)), false);
    if (existing >= 0) {
        games[static_cast<size_t>(existing)].Enabled = true;
        return true;
    }
    std::string name = window.title;
    for (char& c : name)
        if (c == '\r' || c == '\n') c = ' ';
    // A name of blanks would give the game an empty key, which stands for every game.
    if (TrimBlanks(name).empty()) name = NameWithoutExtension(executable);
    games.push_back({executable, name, true});
    return true;
}

std::string FormatGamesIni(std::span<const GameEntry> games)
{
    IniDocument document;
    document.Set("Games", "Count", std::to_string(games.size()));
    for (size_t i = 0; i < games.size(); ++i) {
        document.Set(GameSection(i), "Executable", games[i].Executable);
        document.Set(GameSection(i), "Name", games[i].Name);
        document.Set(GameSection(i), "Enabled", games[i].Enabled ? "1" : "0");
    }
    return document.Serialize();
}

GameList ParseGamesIni(const std::string& text)
{
    const IniDocument document = IniDocument::Parse(text);
    std::string value;
    if (!document.Get("Games", "Count", value)) throw std::runtime_error("The saved game list has no game count");
    uint64_t count = 0;
    if (!ParseCount(value, count)) throw std::runtime_error("The saved game count is invalid");
    GameList games;
    for (uint64_t i = 0; i < count; ++i) {
        const std::string section = GameSection(i);
        GameEntry game;
        std::string enabled;
        if (!document.Get(section, "Executable", game.Executable) || game.Executable.empty() ||
            !document.Get(section, "Name", game.Name) || game.Name.empty() ||
            !document.Get(section, "Enabled", enabled) || (enabled != "0" && enabled != "1"))
            throw std::runtime_error("A saved game entry is invalid");
        game.Enabled = enabled == "1";
        games.push_back(std::move(game));
    }
    return games;
}

GameList LoadGames(const std::filesystem::path& path)
{
    std::string text;
    switch (ReadIniFile(path, text)) {
    case FileState::Missing: return {};
    case FileState::Unreadable:
        // Kept as it is: a list that cannot be read now may well be readable at the next start.
        throw GamesFileUnreadable("It cannot be read, so it was left as it is");
    case FileState::Refused:
        // Named by the reader already.
        throw GamesFileUnreadable("");
    case FileState::Read: break;
    }
    try {
        return ParseGamesIni(text);
    } catch (const std::exception& error) {
        std::filesystem::path copy = path;
        copy += ".damaged";
        std::error_code code;
        // Readable by no one who could not read the list itself, where the user's link led.
        std::error_code unknown;
        const std::filesystem::perms permissions = std::filesystem::status(path, unknown).permissions();
        // An empty file says nothing worth keeping over an earlier copy.
        const bool kept = (text.empty() && std::filesystem::exists(copy, code)) ||
                          (!unknown && WriteFileAtomically(copy, text, permissions & kNewFilePermissions));
        throw std::runtime_error(std::string(error.what()) +
                                 (kept ? ". The old list was kept as " : ". The old list could not be kept as ") +
                                 platform::EscapedText(copy.string()) + ".");
    }
}

bool SaveGamesFile(const std::filesystem::path& path, std::span<const GameEntry> games)
{
    const GameList copy(games.begin(), games.end());
    return WriteFileAtomically(path, FormatGamesIni(copy));
}
