#pragma once

// A listed program file that is a script (#!) is a launcher: it starts the game rather than
// being it. Debian's /usr/games wrappers, start.sh of native games and the like end by
// exec-ing the game, which keeps the script's process but not its name.

#include <string>
#include <string_view>
#include <vector>

struct LauncherScript {
    bool isScript = false;
    // The commands that run the game, each a program and the arguments it always gets first: the
    // command the script always ends in by exec, its program by its full path (through the scripts
    // that one execs in turn, the command a terminal runs and the tools that exec theirs), or,
    // when it ends in none that names a game, its interpreter running it, as the system starts a
    // script.
    std::vector<std::vector<std::string>> commands;
    bool gameKnown = false;  // it ends in a program that can be told
    // The folder the game's command runs in where only that tells it: an interpreter given a file
    // or module of the folder the script changed to (python3 -m game). Else empty.
    std::string workingFolder;
};

// Empty (not a script) for anything but a readable regular file that begins with "#!". A program
// named without "/" is looked up on the search path as the shell does; by default on this
// program's (platform::ProgramSearchPath), which games started from the same desktop get too.
LauncherScript ReadLauncherScript(const std::string& path);
LauncherScript ReadLauncherScript(const std::string& path, const std::string& searchPath);

// The folder a script stands in at its final exec, as its text tells it: the one it was started
// in, a folder named in full, the folder of the path it was started by ($0) or of the file that
// path leads to, each with a relative path below it; or one that cannot be told.
struct ScriptFolder {
    enum class From { Start, Root, Script, ScriptFile, Unknown };
    From from = From::Start;
    std::string path;  // below where it is from; a full path from Root
};

// The command that a script's text always ends in by exec, as written: the first exec at its top
// level that every run reaches (a cd before it with "&&" aside), unless an exit or an exec that
// only some runs reach comes first, and whose whole line the shell reads. Its words are those the
// shell leaves as they are, then at most the script's own arguments; empty when there is none or
// a word is known only at run time.
struct FinalExec {
    std::vector<std::string> command;
    bool searchPathChanged = false;  // the script may set PATH before it
    ScriptFolder folder;             // where cd took the script before it
};
FinalExec ReadFinalExec(std::string_view text, bool bash);
