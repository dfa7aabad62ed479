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
#include "platform/sentence.hpp"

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

// Left to the system by a run: adopted by the first process or a user's session manager.
bool Adopted(std::span<const platform::ProcessEntry> parents)
{
    return parents.empty() || parents.front().processId == 1 || FileNameOf(parents.front().executable) == "systemd";
}

}  // namespace

const ListedRun* RunOf(const ListedFile& file, const platform::ProcessEntry& process,
                       std::span<const platform::ProcessEntry> parents)
{
    for (const ListedRun& run : file.runs) {
        if (IsRoot(run, process)) return &run;
        if (std::any_of(parents.begin(), parents.end(), [&](const auto& parent) { return IsRoot(run, parent); }))
            return &run;
    }
    // A program started in the background that the run left behind when it ended (nohup ... &).
    if (!Adopted(parents)) return nullptr;
    for (const ListedRun& run : file.runs)
        if (run.certain && run.group != 0 && process.group == run.group && process.startTime >= run.rootStart &&
            (run.ended == 0 || process.startTime <= run.ended))
            return &run;
    return nullptr;
}

namespace {

// Where the process stands for the listed file: its run, and whether the text names it; or,
// started before the runs were followed, known by the text alone.
struct FilePlace {
    const ListedRun* run = nullptr;
    bool named = false;
    bool sure = false;
};

FilePlace PlaceIn(const ListedFile& file, const platform::ProcessEntry& process, std::span<const std::string> names,
                  std::span<const platform::ProcessEntry> parents)
{
    const LauncherScript& script = file.script;
    if (process.startTime < file.since) return {nullptr, false, StartedAsNamed(process, names, file, parents)};
    const ListedRun* run = RunOf(file, process, parents);
    if (run == nullptr || !script.isScript) return {};
    if (!script.gameKnown) return {run, false, false};
    const auto runsNamed = [&](const platform::ProcessEntry& member, std::span<const std::string> own) {
        return std::any_of(script.commands.begin(), script.commands.end(),
                           [&](const auto& command) { return RunsCommand(member, own, script, command); });
    };
    if (runsNamed(process, names)) return {run, true, false};
    // Where the text names the game, another of the run's programs is its only as one the named
    // program started; where the script also leaves programs running beside it, such a program
    // may be the script's helper, started before it became the game.
    if (script.startsBeside) return {};
    for (const platform::ProcessEntry& parent : parents) {
        if (runsNamed(parent, platform::ProcessNames(parent))) return {run, false, false};
        if (IsRoot(*run, parent)) break;
    }
    return {};
}

std::string LowerFileName(const std::string& path)
{
    std::string name = FileNameOf(path);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

// Interpreters whose first argument that is no option is the program file they run; a version
// may follow the name (python3.11, lua5.4). Each with the options that take the next word as a
// value, and those after which the code or module is no file.
struct Interpreter {
    std::string_view name;
    std::string_view valued;
    std::string_view noFile;
};
constexpr Interpreter Interpreters[] = {
    {"python", "-W -X --check-hash-based-pycs", "-c -m"},
    {"pypy", "-W -X", "-c -m"},
    {"perl", "", "-e -E"},
    {"ruby", "", "-e"},
    {"node", "-r --require --import --loader", "-e -p --eval --print"},
    {"nodejs", "-r --require", "-e -p --eval --print"},
    {"lua", "-l", "-e"},
    {"luajit", "-l -j", "-e"},
    {"php", "-c -d -z", "-r"},
    {"love", "", ""},
    {"mono", "", ""},
    {"java", "", "-cp -classpath --class-path -m --module"},
    {"gjs", "", "-c"},
};

const Interpreter* InterpreterOf(const std::string& path)
{
    const std::string name = LowerFileName(path);
    for (const Interpreter& interpreter : Interpreters) {
        if (name.compare(0, interpreter.name.size(), interpreter.name) != 0) continue;
        if (name.find_first_not_of("0123456789.-", interpreter.name.size()) == std::string::npos) return &interpreter;
    }
    return nullptr;
}

// The names a process goes by itself: an interpreter's by the file it runs.
std::vector<std::string> OwnNamesOf(const platform::ProcessEntry& process)
{
    const std::string file = InterpretedFile(process);
    return file.empty() ? platform::ProcessNames(process) : std::vector<std::string>{file};
}

}  // namespace

std::string InterpretedFile(const platform::ProcessEntry& process)
{
    const Interpreter* interpreter = InterpreterOf(process.program.empty() ? process.executable : process.program);
    if (interpreter == nullptr) return {};
    const std::vector<std::string>& arguments = process.arguments;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-jar" && interpreter->name == "java") {
            if (i + 1 >= arguments.size()) return {};
            const std::string& jar = arguments[i + 1];
            if (jar.empty() || (jar.front() != '/' && process.workingFolder.empty())) return {};
            return jar.front() == '/'
                       ? jar
                       : (std::filesystem::path(process.workingFolder) / jar).lexically_normal().string();
        }
        if (argument.empty()) return {};
        if (argument == "--") continue;
        if (argument.front() == '-') {
            const std::string option = argument.substr(0, argument.find('='));
            if (InWordList(interpreter->noFile, option) ||
                (option.size() > 2 && option[1] != '-' && InWordList(interpreter->noFile, option.substr(0, 2))))
                return {};
            if (InWordList(interpreter->valued, argument)) ++i;
            continue;
        }
        if (argument.front() == '/') return std::filesystem::path(argument).lexically_normal().string();
        if (process.workingFolder.empty()) return {};
        return (std::filesystem::path(process.workingFolder) / argument).lexically_normal().string();
    }
    return {};
}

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
    std::vector<std::string> paths = OwnNamesOf(process);
    const std::vector<std::string> own = paths;
    // A script's text names the interpreter where it runs a file with it.
    const std::vector<std::string> names = platform::ProcessNames(process);
    int best = std::any_of(games.begin(), games.end(), [&](const GameEntry& game) { return GameMatches(game, paths); })
                   ? 2
                   : 0;
    for (size_t i = 0; i < games.size() && i < files.size(); ++i) {
        const std::string& linked = files[i].linkedFile;
        const bool byLink = !linked.empty() && GameMatches(GameEntry{linked, "", true}, own);
        const FilePlace place = byLink ? FilePlace{} : PlaceIn(files[i], process, names, parents);
        const int found = byLink || place.sure ? 2 : place.run != nullptr ? 1 : 0;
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

namespace {

using ProcessKey = std::pair<uint32_t, uint64_t>;

struct SeenWindow {
    platform::Window window;
    const JudgedWindow* judged = nullptr;
    ProcessKey Process() const { return {judged->processId, judged->startTime}; }
};

bool Started(const JudgedWindow& launcher, const JudgedWindow& other)
{
    return launcher.program != other.program &&
           std::find(other.parents.begin(), other.parents.end(), ProcessKey{launcher.processId, launcher.startTime}) !=
               other.parents.end();
}

// Of one game's (or one run's) windows, the game's: none where that cannot be told. A process
// that started another program with a window is a launcher, unless the text names it and the
// script may have started that program beside it. Of a run's programs left, the one the text
// names; of copies of a game, the one in front, else the latest. Two windows of the process
// chosen are alike to everything but the player.
std::optional<SeenWindow> GameAmong(const std::vector<SeenWindow>& windows, bool byRun, bool startsBeside,
                                    std::optional<platform::WindowHandle> preferred)
{
    std::vector<const SeenWindow*> kept;
    for (const SeenWindow& window : windows) {
        const JudgedWindow& judged = *window.judged;
        const bool launcher = std::any_of(windows.begin(), windows.end(), [&](const SeenWindow& other) {
            return Started(judged, *other.judged) && !(byRun && judged.named && startsBeside && !other.judged->named);
        });
        if (!launcher) kept.push_back(&window);
    }
    std::vector<ProcessKey> processes;
    for (const SeenWindow* window : kept)
        if (std::find(processes.begin(), processes.end(), window->Process()) == processes.end())
            processes.push_back(window->Process());
    std::optional<ProcessKey> game;
    if (processes.size() == 1) {
        game = processes.front();
    } else if (byRun) {
        for (const SeenWindow* window : kept) {
            if (!window->judged->named || (game && *game == window->Process())) continue;
            if (game) return std::nullopt;  // the text names more than one
            game = window->Process();
        }
    } else {
        for (const SeenWindow* window : kept) {
            const bool inFront = preferred && window->window.handle == *preferred;
            if (inFront || (!game || window->judged->startTime > game->second)) game = window->Process();
            if (inFront) break;
        }
    }
    if (!game) return std::nullopt;
    std::optional<SeenWindow> found;
    for (const SeenWindow* window : kept) {
        if (window->Process() != *game) continue;
        if (found) return std::nullopt;
        found = *window;
    }
    return found;
}

}  // namespace

std::optional<platform::Window> FindGameWindow(Desktop& desktop, const std::optional<platform::Window>& chosen,
                                               std::span<const GameEntry> games,
                                               std::optional<platform::WindowHandle> preferred,
                                               std::vector<GameProcess>*, ScriptStarts* starts, JudgedWindows* judged,
                                               int* rank, std::vector<int32_t>* untold)
{
    if (chosen) return desktop.IsWindowOfProcess(*chosen) ? chosen : std::nullopt;
    bool anyEnabled = false;
    for (const GameEntry& game : games) anyEnabled = anyEnabled || game.Enabled;
    if (!anyEnabled) return std::nullopt;

    std::optional<std::vector<ListedFile>> files;
    JudgedWindows own;
    JudgedWindows& known = judged != nullptr ? *judged : own;
    std::vector<SeenWindow> seen;
    std::vector<platform::WindowHandle> open;
    for (const platform::Window& window : desktop.ListWindows()) {
        open.push_back(window.handle);
        auto found = known.find(window.handle);
        // A window id comes back for a window of another process, or of a later one of its id.
        if (found != known.end() &&
            (found->second.processId != window.processId ||
             desktop.ProcessStartTime(window.processId) != std::optional<uint64_t>(found->second.startTime)))
            found = known.end();
        if (found == known.end()) {
            JudgedWindow verdict;
            verdict.processId = window.processId;
            if (const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(window.processId)) {
                if (!files) files = ReadListedFiles(games, starts);
                const std::vector<platform::ProcessEntry> parents = ParentsOf(desktop, *process);
                verdict.game = FindGame(games, GamePathsOf(games, *files, *process, parents, &verdict.rank));
                verdict.startTime = process->startTime;
                verdict.program = process->program.empty() ? process->executable : process->program;
                for (const platform::ProcessEntry& parent : parents)
                    verdict.parents.emplace_back(parent.processId, parent.startTime);
                if (verdict.game >= 0 && verdict.rank < 2) {
                    const size_t game = static_cast<size_t>(verdict.game);
                    const ListedFile& file = (*files)[game];
                    const FilePlace place = PlaceIn(file, *process, platform::ProcessNames(*process), parents);
                    if (place.run != nullptr) {
                        verdict.runRoot = place.run->root;
                        verdict.runRootStart = place.run->rootStart;
                        verdict.named = place.named;
                    }
                }
            }
            found = known.insert_or_assign(window.handle, verdict).first;
        }
        if (found->second.game >= 0) seen.push_back({window, &found->second});
    }

    // Windows known by their own program come first; each game's apart, then each run's.
    std::map<std::tuple<int, int32_t, uint32_t, uint64_t>, std::vector<SeenWindow>> groups;
    bool anySure = false;
    for (const SeenWindow& window : seen) anySure = anySure || window.judged->rank >= 2;
    for (const SeenWindow& window : seen) {
        const JudgedWindow& verdict = *window.judged;
        if (anySure && verdict.rank < 2) continue;
        groups[{verdict.rank, verdict.game, verdict.runRoot, verdict.runRootStart}].push_back(window);
    }
    std::optional<SeenWindow> best;
    std::vector<int32_t> notTold;
    for (const auto& [key, windows] : groups) {
        const int32_t game = std::get<1>(key);
        const bool byRun = std::get<0>(key) < 2;
        const ListedFile* file = files && byRun ? &(*files)[static_cast<size_t>(game)] : nullptr;
        const std::optional<SeenWindow> told =
            GameAmong(windows, byRun, file != nullptr && file->script.startsBeside, preferred);
        if (!told) {
            if (std::find(notTold.begin(), notTold.end(), game) == notTold.end()) notTold.push_back(game);
            continue;
        }
        const bool better =
            !best || (preferred && told->window.handle == *preferred) ||
            (!(preferred && best->window.handle == *preferred) && told->judged->startTime > best->judged->startTime);
        if (better) best = told;
    }
    if (untold != nullptr) *untold = notTold;
    std::optional<platform::Window> result;
    if (best) {
        result = best->window;
        result->title = games[static_cast<size_t>(best->judged->game)].Name;
    }
    if (rank != nullptr) *rank = best ? best->judged->rank : 0;
    // Windows that closed are forgotten: their ids come back for other windows.
    std::erase_if(known,
                  [&](const auto& entry) { return std::find(open.begin(), open.end(), entry.first) == open.end(); });
    return result;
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

std::string ProgramToList(Desktop& desktop, uint32_t processId)
{
    const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(processId);
    if (!process) return {};
    const std::string interpreted = InterpretedFile(*process);
    return interpreted.empty() ? desktop.ProcessProgram(processId) : interpreted;
}

bool AddGameFromWindow(Desktop& desktop, GameList& games, const platform::Window& window, ScriptStarts* starts)
{
    const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(window.processId);
    const std::string executable = ProgramToList(desktop, window.processId);
    if (!process || executable.empty()) return false;
    // Only an entry that knows the process by itself settles which window is the game: one that
    // knows it as a run's process leaves it to be told among the run's windows again.
    int rank = 0;
    const std::vector<std::string> paths =
        GamePathsOf(games, ReadListedFiles(games, starts), *process, ParentsOf(desktop, *process), &rank);
    int32_t existing = MatchingEntry(games, OwnNamesOf(*process), false);
    if (existing < 0 && rank >= 2) existing = MatchingEntry(games, paths, false);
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
        throw std::runtime_error(platform::ErrorSaid(error).Text() +
                                 (kept ? ". The old list was kept as " : ". The old list could not be kept as ") +
                                 platform::EscapedText(copy.string()) + ".");
    }
}

bool SaveGamesFile(const std::filesystem::path& path, std::span<const GameEntry> games)
{
    const GameList copy(games.begin(), games.end());
    return WriteFileAtomically(path, FormatGamesIni(copy));
}
