#pragma once

// A listed program file that is a script (#!) is a launcher: it starts the game rather than
// being it. Debian's /usr/games wrappers, start.sh of native games and the like end by
// exec-ing the game, which keeps the script's process but not its name.

#include <string>
#include <vector>

struct LauncherScript {
    bool isScript = false;
    // The commands that run the game, each a program and the arguments it always gets first: the
    // command the script always ends in by exec, written out in full (through the scripts that one
    // execs in turn), or, when it ends in none that names a game, its interpreter running it, as
    // the system starts a script.
    std::vector<std::vector<std::string>> commands;
    bool gameKnown = false;  // it ends in a program written out in full
};

// Empty (not a script) for anything but a readable regular file that begins with "#!".
LauncherScript ReadLauncherScript(const std::string& path);
