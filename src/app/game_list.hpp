#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/launcher_script.hpp"
#include "app/listed_runs.hpp"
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
// Every path the listed games may know the process by: its program and own file
// (platform::ProcessNames), each listed link that leads to its file, and each listed file whose
// game it is: a process of one of the file's runs (the one that ran it, which it may have become
// by exec, one that it started, or one it left to the system in its process group while it ran),
// the program the file's text names where the text names one; or, started before the runs were
// followed, the program the script becomes by exec, or one that a running script started (among
// the process's parents, nearest first).
// rank, when given, tells how sure that is, best of the files: 3 the program the text names in a
// run, 2 a program named by path, the run's own process or one known by the text, 1 another
// process of a run whose text names nothing, or the process of a run not seen running the file;
// 0 none.
std::vector<std::string> GamePathsOf(std::span<const GameEntry> games, std::span<const ListedFile> files,
                                     const platform::ProcessEntry& process,
                                     std::span<const platform::ProcessEntry> parents = {}, int* rank = nullptr);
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
};
using JudgedWindows = std::map<platform::WindowHandle, JudgedWindow>;

// The window to attach to: the chosen window while it lives, else a window of a running enabled
// game: of the surest rank, the preferred one when it is among them, else the one of the latest
// process (a run's game comes after its helpers); titled with the game's Name unless chosen.
// The windows are looked at, never every process: only each window's process and its parents,
// once for each window where judged is given. windowless is left as it is: a game without a
// window is not looked for.
std::optional<platform::Window> FindGameWindow(Desktop& desktop, const std::optional<platform::Window>& chosen,
                                               std::span<const GameEntry> games,
                                               std::optional<platform::WindowHandle> preferred,
                                               std::vector<GameProcess>* windowless, ScriptStarts* starts = nullptr,
                                               JudgedWindows* judged = nullptr, int* rank = nullptr);

// Adds the program, or enables the entry that already matches it; returns the game's Name.
std::string AddGameByExecutable(GameList& games, const std::string& path);
// The same for the program of a picked window's process (under Wine the Windows program, never
// Wine itself), or enables the entry that already knows the process; false when it cannot be read.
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
