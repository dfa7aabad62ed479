#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "app/launcher_script.hpp"
#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;

class LauncherScriptTest : public ::testing::Test {
protected:
    std::string Script(const std::string& name, const std::string& text)
    {
        const fs::path path = folder.path() / name;
        testing_support::WriteFile(path, text);
        return path.string();
    }

    const TempFolder folder;
};

// What a launcher always ends in, read as the shell would run it: only a command written out in
// full that every run reaches counts.
TEST_F(LauncherScriptTest, TheGameIsTheProgramTheScriptAlwaysEndsIn)
{
    const struct {
        const char* text;
        std::vector<std::string> command;
    } cases[] = {
        // Debian's /usr/games/pingus.
        {"#!/bin/sh\nexec /usr/lib/games/pingus/pingus --datadir /usr/share/games/pingus/data $@\n",
         {"/usr/lib/games/pingus/pingus", "--datadir", "/usr/share/games/pingus/data"}},
        {"#!/bin/sh\n# exec /not/this\ncd /opt/x || exit 1\nexport LANG=C\n"
         "exec '/opt/x/My Game' --mode \"full screen\" 2>/dev/null >> /tmp/x.log \\\n  \"$@\"\n",
         {"/opt/x/My Game", "--mode", "full screen"}},
        // A conditional exec is passed over; the other runs go on to the game.
        {"#!/bin/sh\nif [ -z \"$DISPLAY\" ]; then exec /usr/bin/xterm; fi\nexec /opt/bgame/game.x86_64 \"$@\"\n",
         {"/opt/bgame/game.x86_64"}},
        {"#!/bin/sh\n[ -n \"$1\" ] && exec /usr/bin/other\nexec /a/game \"$@\" || exit 1\nexec /b/never\n",
         {"/a/game"}},
        {"#!/bin/sh\nexec /usr/bin/env SDL_VIDEODRIVER=x11 /a/game \"$@\"\n", {"/a/game"}},
        {"#!/bin/sh\nexec env A=1 B=\"2 3\" /a/game -x \"$@\"\n", {"/a/game", "-x"}},
        // Redirections alone do not end the script.
        {"#!/bin/sh\nexec 3<&0 >/tmp/log 2>&1\n/opt/helper <&3 &\nexec /a/game\n", {"/a/game"}},
        // Blocks, functions, command output and here-documents before it are no part of it.
        {"#!/bin/bash\nfor f in a b; do exec /x/loop; done\ncase \"$1\" in\n  -h) exec /x/case ;;\n  (*) ;;\nesac\n"
         "while false; do :; done; until true; do :; done\nhelper() {\n  exec /x/function\n}\n"
         "function other { exec /x/other; }\nHERE=$(cd \"$(dirname \"$0\")\"; exec /x/sub; pwd)\nV=`exec /x/quoted`\n"
         "cat <<EOF >&2\nexec /x/document\nEOF\ncat <<-'END' | cat <<E2\n\texec /x/dash\n\tEND\nexec /x/second\nE2\n"
         "( exec /x/subshell )\ntrue && { exec /x/group; }\nexec /a/game\n",
         {"/a/game"}},
        // A runner given a program of its own runs that one.
        {"#!/bin/sh\nexec /usr/bin/python3 /opt/game/main.py \"$@\"\n", {"/usr/bin/python3", "/opt/game/main.py"}},
    };
    for (const auto& c : cases) {
        const LauncherScript script = ReadLauncherScript(Script("launcher", c.text));
        EXPECT_TRUE(script.isScript) << c.text;
        EXPECT_TRUE(script.gameKnown) << c.text;
        EXPECT_EQ(script.commands, Commands{c.command}) << c.text;
    }
}

// Without such a command the game cannot be told; what the system runs for the script is then
// the script itself under its interpreter (a game written in Python is one). An unrelated program
// is never taken for the game: a script that may end otherwise, or that ends in a shell, an
// interpreter or a terminal with nothing of its own to run, names none.
TEST_F(LauncherScriptTest, AScriptThatMayEndOtherwiseOrEndsInWhatRunsAnythingNamesNoGame)
{
    const std::string terminal = Script("xterm", "\x7f" "ELF\x02\x01");
    std::filesystem::create_symlink(terminal, folder.path() / "term");
    const std::string term = (folder.path() / "term").string();
    const struct {
        std::string text;
        std::vector<std::string> command;  // before the script's path
    } cases[] = {
        {"#!/bin/sh\ncd \"$(dirname \"$0\")\"\nexec ./game.x86_64 \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec \"$HERE/game\" \"$@\"\nexec /a/never\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/mono \"$HERE/Game.exe\" \"$@\"\n", {"/bin/sh"}},  // which program mono runs
        {"#!/bin/bash\nexec -a game /opt/game/bin\n", {"/bin/bash"}},
        {"#!/bin/sh\nexec /usr/bin/env -i /a/game\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec env python3 \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/wine 'C:\\Games\\Game.exe'\n", {"/bin/sh"}},  // Wine runs some program
        {"#!/bin/sh\n/opt/game/helper &\n/opt/game/game\n", {"/bin/sh"}},
        {"#! /usr/bin/env python3\nimport game\n", {"python3"}},
        {"#!/usr/bin/python3 -u\nimport game\n", {"/usr/bin/python3", "-u"}},
        // Execs that only some runs reach, or that run beside the script.
        {"#!/bin/bash\nif [ -x /a/gl ]; then exec /a/gl \"$@\"; else\n  SDL=1 exec /a/sdl ${1+\"$@\"}\nfi\n",
         {"/bin/bash"}},
        {"#!/bin/sh\n[ -n \"$1\" ] && exec /a/game -x 2>&1 \"$@\"\necho exec /b/other\n", {"/bin/sh"}},
        {"#!/bin/sh\ncase \"$1\" in *) exec /a/game ;; esac\n", {"/bin/sh"}},
        {"#!/bin/sh\nwhile true; do exec /a/game; done\n", {"/bin/sh"}},
        {"#!/bin/sh\nmain() {\n  exec /a/game \"$@\"\n}\nmain \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\n( exec /a/game )\ntrue || { exec /a/game; }\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /a/game | tee /tmp/log\nexec /a/game &\n", {"/bin/sh"}},
        {"#!/bin/sh\nexit 0\nexec /a/game\n", {"/bin/sh"}},
        {"#!/bin/sh\nfi\nexec /a/game\n", {"/bin/sh"}},  // not understood
        {"#!/bin/sh\ncat <<EOF\nexec /a/game\n", {"/bin/sh"}},
        {"#!/bin/sh\ncat <<\nexec /a/game\n", {"/bin/sh"}},
        // Runners with nothing of their own to run: any program of the user's would match.
        {"#!/bin/sh\nexec /usr/bin/python3 \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/python3.11 -u -X dev \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/xterm\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/x-terminal-emulator -e \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec env LANG=C /bin/bash -e \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec " + term + " -fa Mono\n", {"/bin/sh"}},  // a link to a terminal
    };
    for (const auto& c : cases) {
        const std::string path = Script("launcher", c.text);
        const LauncherScript script = ReadLauncherScript(path);
        EXPECT_TRUE(script.isScript) << c.text;
        EXPECT_FALSE(script.gameKnown) << c.text;
        std::vector<std::string> command = c.command;
        command.push_back(path);
        EXPECT_EQ(script.commands, Commands{command}) << c.text;
    }
}

TEST_F(LauncherScriptTest, ScriptsThatExecScriptsAreFollowedAndOtherFilesAreNoScripts)
{
    const std::string inner = Script("inner", "#!/bin/sh\nexec /opt/game/game --data /opt/game \"$@\"\n");
    const std::string outer = Script("outer", "#!/bin/sh\nexec " + inner + " --fast \"$@\"\n");
    EXPECT_EQ(ReadLauncherScript(outer).commands, (Commands{{"/opt/game/game", "--data", "/opt/game"}}));
    // A script that execs itself ends.
    const std::string loop = folder.path() / "loop";
    Script("loop", "#!/bin/sh\nexec " + loop + "\n");
    EXPECT_TRUE(ReadLauncherScript(loop).isScript);

    // Cut short or empty where a command should be: nothing known, nothing read past the end.
    for (const char* text : {"#!", "#!/bin/sh\nexec", "#!/bin/sh\nexec ''", "#!/bin/sh\nexec \"/opt/x",
                             "#!/bin/sh\nexec /usr/bin/env ''", "#!/bin/sh\nexec /opt/x 2>"}) {
        const LauncherScript script = ReadLauncherScript(Script("short", text));
        EXPECT_TRUE(script.isScript) << text;
        EXPECT_EQ(script.gameKnown, std::string(text).back() == '>') << text;
    }

    const std::string pipe = folder.path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // would never answer a read
    for (const std::string& path : {Script("program", "\x7f" "ELF\x02\x01"), Script("text", "exec /x\n"),
                                    (folder.path() / "missing").string(), folder.path().string(), pipe})
        EXPECT_FALSE(ReadLauncherScript(path).isScript) << path;
}

}  // namespace
