#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/launcher_script.hpp"
#include "platform/processes/processes.hpp"
#include "platform/windows/window.hpp"

class Desktop;
class ScriptStarts;

// One listed game. Executable is a folder (ending in "\" or "/": every program inside it), a
// full program path, or a bare file name (that file in any folder).
struct GameEntry {
    std::string Executable;
    std::string Name;
    bool Enabled = true;
    bool operator==(const GameEntry&) const = default;
};

// A running process of an enabled listed game that has no capturable window.
struct GameProcess {
    uint32_t processId = 0;
    int64_t gameIndex = 0;
    bool operator==(const GameProcess&) const = default;
};

using GameList = std::vector<GameEntry>;

// The part after the last "/" or "\".
std::string FileNameOf(const std::string& path);
// Whether a program at the path (or a bare file name) is the entry's game; ASCII case ignored.
bool GameMatches(const GameEntry& game, const std::string& path);
// Whether one of the paths (GamePathsOf) is the entry's game.
bool GameMatches(const GameEntry& game, std::span<const std::string> paths);

// One run of a listed file (ScriptStarts): the process that opened it to run it, which may have
// become another program by exec since, and whatever it starts.
struct ListedRun {
    uint32_t root = 0;
    uint64_t rootStart = 0;  // its start time, which tells it from a later process of its id
    uint32_t group = 0;      // its process group, which programs it leaves running keep
    uint64_t began = 0;      // when it was found, as process start times count
    uint64_t ended = 0;      // when its process was found gone; 0 while it runs
    // False where none of the processes started then was seen running the file: one of them
    // may have run it, so only the program its text names counts.
    bool certain = true;
    // The game tracking's own: a window of it was attached; the player was told none could be.
    bool attached = false;
    bool told = false;
};

// What a search learns of a listed entry's file.
struct ListedFile {
    LauncherScript script;   // a launcher script's commands, else empty
    std::string linkedFile;  // the file a listed link leads to (platform::FileBehindLinks), else empty
    std::vector<ListedRun> runs;
    // A process started before this (when following began) is known by the file's text alone:
    // its run was not seen. Without following, every process is.
    uint64_t since = UINT64_MAX;
};
// One per entry; empty for entries that name no one file. With the runs of listed files and
// their texts as read once per change, when the following is given.
std::vector<ListedFile> ReadListedFiles(std::span<const GameEntry> games, ScriptStarts* starts = nullptr);
// The run of the file that the process is part of (GamePathsOf), or none.
const ListedRun* RunOf(const ListedFile& file, const platform::ProcessEntry& process,
                       std::span<const platform::ProcessEntry> parents);
// Every path the listed games may know the process by: its own names (platform::ProcessNames;
// for an interpreter running a program file of its own, that file in place of the interpreter,
// so that a listed interpreter takes no other program's window), each listed link that leads to
// its file, and each listed file whose game it may be: a process of one of the file's runs (the
// one that ran it, which it may have become by exec, one that it started, or one it left to the
// system in its process group while it ran); or, started before the runs were followed, the
// program the script becomes by exec, or one that a running script started (among the process's
// parents, nearest first).
// rank, when given, tells how sure that is, best of the files: 2 by the process's own program, a
// listed link to it, or the program the text names, started before the runs were followed; 1 as
// a process of a run, which is the game only where the run's windows tell it; 0 none.
std::vector<std::string> GamePathsOf(std::span<const GameEntry> games, std::span<const ListedFile> files,
                                     const platform::ProcessEntry& process,
                                     std::span<const platform::ProcessEntry> parents = {}, int* rank = nullptr);
// The program file an interpreter (Python, Perl, Lua, Java ...) runs as the process, as a full
// path; empty for any other process, and for one given code or a module rather than a file.
std::string InterpretedFile(const platform::ProcessEntry& process);
// The process's parents, nearest first, as far as they can be read.
std::vector<platform::ProcessEntry> ParentsOf(Desktop& desktop, const platform::ProcessEntry& process);
// The first enabled entry that matches one of a process's paths, or -1.
int32_t FindGame(std::span<const GameEntry> games, std::span<const std::string> paths);
// What a search found of a window's process, kept while the list and the runs stay the same.
struct JudgedWindow {
    uint32_t processId = 0;
    int32_t game = -1;  // the enabled entry it is a window of, or -1
    int rank = 0;       // as GamePathsOf ranks it
    uint64_t startTime = 0;
    // Of a window known only as a run's (rank 1): the run, and whether the file's text names the
    // process's command.
    uint32_t runRoot = 0;
    uint64_t runRootStart = 0;
    bool named = false;
    std::string program;
    std::vector<std::pair<uint32_t, uint64_t>> parents;  // id and start time, nearest first
};
using JudgedWindows = std::map<platform::WindowHandle, JudgedWindow>;

// The window to attach to: the chosen window while it lives, else a window of a running enabled
// game. A window of a process known by its own program comes first; else a run's: among a run's
// windows, one of a program that started another program with a window is a launcher's and gives
// way to that one, and where the run's windows are still of several programs, the one the file's
// text names is the game. Of games that are told, the preferred window's, else the latest
// process's; titled with the game's Name unless chosen. Two windows of one process (or programs
// of one run) that nothing tells apart give none: their entry goes to untold, when given.
// The windows are looked at, never every process: only each window's process and its parents,
// once for each window (and process) where judged is given. windowless is left as it is: a game
// without a window is not looked for.
std::optional<platform::Window> FindGameWindow(Desktop& desktop, const std::optional<platform::Window>& chosen,
                                               std::span<const GameEntry> games,
                                               std::optional<platform::WindowHandle> preferred,
                                               std::vector<GameProcess>* windowless, ScriptStarts* starts = nullptr,
                                               JudgedWindows* judged = nullptr, int* rank = nullptr,
                                               std::vector<int32_t>* untold = nullptr);

// The program a window of the process is listed as: under Wine the Windows program, for an
// interpreter the file it runs, else its program; empty when it cannot be read.
std::string ProgramToList(Desktop& desktop, uint32_t processId);

// Adds the program, or enables the entry that already matches it; returns the game's Name.
std::string AddGameByExecutable(GameList& games, const std::string& path);
// The same for the program of a picked window's process (under Wine the Windows program, never
// Wine itself; for an interpreter the file it runs), or enables the entry that already knows the
// process by its own program; false when it cannot be read. A process known only as a run's is
// listed by its own program, which then tells it from the run's other windows.
bool AddGameFromWindow(Desktop& desktop, GameList& games, const platform::Window& window,
                       ScriptStarts* starts = nullptr);

// games.ini: section Games with Count, then Game0 .. Game<Count-1> with Executable, Name and
// Enabled; CR LF line ends, no byte-order mark.
std::string FormatGamesIni(std::span<const GameEntry> games);
// Throws std::runtime_error with the reason when the text holds no valid list.
GameList ParseGamesIni(const std::string& text);
// games.ini exists but cannot be read; it must then not be written over.
struct GamesFileUnreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An empty list when the file does not exist. Throws std::runtime_error when it holds no valid
// list (after keeping its text beside it as games.ini.damaged), GamesFileUnreadable when it
// cannot be read (nothing is copied then).
GameList LoadGames(const std::filesystem::path& path);
bool SaveGamesFile(const std::filesystem::path& path, std::span<const GameEntry> games);
