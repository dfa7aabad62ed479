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

// What a launcher runs, read as the shell would run it: only commands written out in full.
TEST_F(LauncherScriptTest, TheGameIsWhatTheScriptExecsWrittenOutInFull)
{
    const struct {
        const char* text;
        Commands commands;
    } cases[] = {
        // Debian's /usr/games/pingus.
        {"#!/bin/sh\nexec /usr/lib/games/pingus/pingus --datadir /usr/share/games/pingus/data $@\n",
         {{"/usr/lib/games/pingus/pingus", "--datadir", "/usr/share/games/pingus/data"}}},
        {"#!/bin/sh\n# exec /not/this\ncd /opt/x || exit 1\nexport LANG=C\n"
         "exec '/opt/x/My Game' --mode \"full screen\" 2>/dev/null >> /tmp/x.log \\\n  \"$@\"\n",
         {{"/opt/x/My Game", "--mode", "full screen"}}},
        {"#!/bin/bash\nif [ -x /a/gl ]; then exec /a/gl \"$@\"; else\n  SDL=1 exec /a/sdl ${1+\"$@\"}\nfi\n",
         {{"/a/gl"}, {"/a/sdl"}}},
        {"#!/bin/sh\n[ -n \"$1\" ] && exec /a/game -x 2>&1 \"$@\"\necho exec /b/other\n", {{"/a/game", "-x"}}},
        {"#!/bin/sh\nexec /usr/bin/env SDL_VIDEODRIVER=x11 /a/game \"$@\"\n", {{"/a/game"}}},
    };
    for (const auto& c : cases) {
        const LauncherScript script = ReadLauncherScript(Script("launcher", c.text));
        EXPECT_TRUE(script.isScript) << c.text;
        EXPECT_TRUE(script.gameKnown) << c.text;
        EXPECT_EQ(script.commands, c.commands) << c.text;
    }
}

// Without such a command the game cannot be told; what the system runs for the script is then
// the script itself under its interpreter (a game written in Python is one).
TEST_F(LauncherScriptTest, WithoutAnExecWrittenOutInFullOnlyTheScriptRunningIsKnown)
{
    const struct {
        const char* text;
        std::vector<std::string> command;  // before the script's path
    } cases[] = {
        {"#!/bin/sh\ncd \"$(dirname \"$0\")\"\nexec ./game.x86_64 \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec \"$HERE/game\" \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/mono \"$HERE/Game.exe\" \"$@\"\n", {"/bin/sh"}},  // which program mono runs
        {"#!/bin/bash\nexec -a game /opt/game/bin\n", {"/bin/bash"}},
        {"#!/bin/sh\nexec /usr/bin/env -i /a/game\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/wine 'C:\\Games\\Game.exe'\n", {"/bin/sh"}},  // Wine runs some program
        {"#!/bin/sh\n/opt/game/helper &\n/opt/game/game\n", {"/bin/sh"}},
        {"#! /usr/bin/env python3\nimport game\n", {"python3"}},
        {"#!/usr/bin/python3 -u\nimport game\n", {"/usr/bin/python3", "-u"}},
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
