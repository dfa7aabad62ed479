#pragma once

// A listed program file that is a script (#!) is a launcher: it starts the game rather than
// being it. Debian's /usr/games wrappers, start.sh of native games and the like end by
// exec-ing the game, which keeps the script's process but not its name, or by running it and
// waiting for it, its parent while it runs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How a process comes to run a command the script names.
enum class GameStart {
    Exec,     // the script's process becomes it on every run that reaches it
    OwnExec,  // the same, but some runs become another program first: a process that runs it
              // counts only where it is known to have been the script
    Beside,   // the script starts it and waits for it: only a process the script started counts
};

struct LauncherScript {
    bool isScript = false;
    // The commands that run the game, each a program and the arguments it always gets first: the
    // command the script ends in (by exec, or run while the script waits), or each of those its
    // branches end in where every one names a program of its package; its program by its full
    // path (through the scripts that one runs in turn, the command a terminal runs and the tools
    // that exec theirs), or, when it ends in none that names a game, its interpreter running it,
    // as the system starts a script.
    std::vector<std::vector<std::string>> commands;
    std::vector<GameStart> starts;  // one for each command the script names; empty otherwise
    bool gameKnown = false;         // it ends in a program that can be told
    // The folder the game's command runs in where only that tells it: an interpreter given a file
    // or module of the folder the script changed to (python3 -m game). Else empty.
    std::string workingFolder;
    // The script files (the listed one and those it runs in turn) as device and inode: a shell
    // that holds one open is running the script.
    std::vector<std::pair<uint64_t, uint64_t>> files;
    // The script (or one it runs in turn) is too large or too deep to read: larger than the
    // reader takes, or its functions call each other in more ways than it walks for its size.
    // Its game is then not known, for that reason alone ("NAME is too large or too deep for
    // Corvanta to read; ..."); commands holds its interpreter running it as for any script.
    bool tooLarge = false;
    // It may start a program in the background (helper &) that stays beside the game: a window
    // of a program below the game's process may then be the script's helper, not one the game
    // started.
    bool startsBeside = false;
};

// Empty (not a script) for anything but a readable regular file that begins with "#!". Only a
// shell's script is read as commands (sh, bash, dash, ksh, zsh ..., also through env or
// busybox); another interpreter's (Python's, Perl's ...) is that interpreter running it. A program
// named without "/" is looked up on the search path as the shell does; by default on this
// program's (platform::ProgramSearchPath), which games started from the same desktop get too.
LauncherScript ReadLauncherScript(const std::string& path);
LauncherScript ReadLauncherScript(const std::string& path, const std::string& searchPath);

// The folder a script stands in, as its text tells it: the one it was started in, a folder named
// in full, the folder of the path it was started by ($0) or of the file that path leads to, each
// with a path below it as written (".." taken by the text, as cd does); or one that cannot be told.
struct ScriptFolder {
    enum class From { Start, Root, Script, ScriptFile, Unknown };
    From from = From::Start;
    std::string path;  // below where it is from; a full path from Root
    // Named by a variable outside quotes ($HERE/game): the shell splits and globs the folder's
    // path, so it names the folder only where that path has no blank or pattern.
    bool unquoted = false;
};

// A command the script's text runs, as written: its words the shell leaves as they are, up to
// the first known only at run time or the script's own arguments. Its program is the first word,
// or, where set, a path below a folder the script names ("$HERE/game").
struct ScriptCommand {
    std::vector<std::string> command;
    std::optional<ScriptFolder> program;
    ScriptFolder folder;   // where cd took the script before it
    bool exec = true;      // the script becomes it; else it starts it and waits
    bool everyRun = true;  // else only some runs reach it (in if or case, after || ...)
    // What one of the script's functions ends in, where the script picks which to call only when
    // it runs (by a command named in a variable): only a process of the running script runs it.
    bool offered = false;
};

// What a script's text ends in: the execs that only some runs reach before its end, then the
// command that every run ends in (an exec at its top level, or else its last program run there
// before an exit or the end; a function's body read where it is called, a program started in the
// background counting where it is waited for next), or without one the programs that only some
// runs run; where it ends by calling a function named only at run time, what each of its own
// functions ends in, offered; empty where the text is not understood.
// The work is bounded by the text's size: each function is walked once for each state of the
// script it is called in, and a text past a size, or past a number of steps in proportion to
// its size, is too large or too deep to read: then commands is empty and tooLarge set.
struct ScriptEnd {
    std::vector<ScriptCommand> commands;
    bool searchPathChanged = false;  // the script may set PATH
    bool tooLarge = false;
    bool startsBeside = false;  // it may leave a program running in the background
};
// The text of a file the script sources (. or source), given where it lies; none where it is not
// to be read, and the script's folder and search path are then no longer known after it.
using SourcedFile = std::function<std::optional<std::string>(const ScriptFolder& file)>;
// cdPathSet: CDPATH may steer a relative cd, whose folder then cannot be told.
ScriptEnd ReadScriptEnd(std::string_view text, bool bash, bool cdPathSet = false, const SourcedFile& sourced = {});

// Whether the word is one of the blank-separated words of the list.
bool InWordList(std::string_view list, std::string_view word);
