#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/launcher_script.hpp"
#include "core/temp_folder.hpp"
#include "support/calling_script.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;

// A start script's text past what the reader takes, ending in a game it would name.
std::string Padded(const std::string& firstLine, size_t size)
{
    std::string text = firstLine + "\n";
    while (text.size() < size) text += "# " + std::string(76, '-') + "\n";
    return text + "exec /opt/game/game\n";
}

// The functions of testing_support::CallingFunctions, called once before the game.
std::string Calling(int calls, int depth, const std::string& step)
{
    return testing_support::CallingFunctions(calls, depth, step) + "cd /opt/game\nlevel1\nexec ./game \"$@\"\n";
}

class ScriptReadingTest : public ::testing::Test {
protected:
    ScriptReadingTest()
    {
        // Programs named like the words of other languages: ImageMagick's import, say.
        for (const char* program : {"import", "game"}) {
            const fs::path path = bin / program;
            testing_support::WriteFile(path, "\x7f" "ELF\x02\x01");
            fs::permissions(path, fs::perms::owner_all);
        }
    }

    std::string Script(const std::string& name, const std::string& text) const
    {
        const fs::path path = folder.path() / name;
        testing_support::WriteFile(path, text);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    LauncherScript Read(const std::string& path) const { return ReadLauncherScript(path, bin.string()); }

    const TempFolder folder;
    const fs::path bin = fs::canonical(folder.path()) / "bin";
};

// Only a shell's script is read as commands, by the interpreter its "#!" line names, also
// through env and busybox. Another language's script is its interpreter running it: no word of
// it is a program, whatever program on PATH shares its name.
TEST_F(ScriptReadingTest, OnlyAShellsScriptIsReadAsCommands)
{
    const struct {
        const char* line;
        std::vector<std::string> interpreter;  // the command that runs the script, before its path
    } others[] = {
        {"#!/usr/bin/env python3", {"python3"}},
        {"#! /usr/bin/env python3", {"python3"}},
        {"#!/usr/bin/python3 -u", {"/usr/bin/python3", "-u"}},
        // env -S runs the words it splits.
        {"#!/usr/bin/env -S python3 -u", {"python3", "-u"}},
        {"#!/usr/bin/env -S PYTHONPATH=lib python3", {"python3"}},
        {"#!/usr/bin/env -Spython3", {"python3"}},
        {"#!/usr/bin/perl -w", {"/usr/bin/perl", "-w"}},
        {"#!/usr/bin/env lua5.4", {"lua5.4"}},
        {"#!/usr/bin/ruby", {"/usr/bin/ruby"}},
        {"#!/usr/bin/env node", {"node"}},
        {"#!/usr/bin/fish", {"/usr/bin/fish"}},
        {"#!/bin/busybox awk -f", {"/bin/busybox", "awk -f"}},
    };
    for (const auto& other : others) {
        const std::string path = Script("start", std::string(other.line) + "\nimport game\n");
        const LauncherScript script = Read(path);
        EXPECT_TRUE(script.isScript) << other.line;
        EXPECT_FALSE(script.gameKnown) << other.line;
        EXPECT_FALSE(script.tooLarge) << other.line;
        std::vector<std::string> command = other.interpreter;
        command.push_back(path);
        EXPECT_EQ(script.commands, Commands{command}) << other.line;
    }

    // The same text in a shell's script runs the program.
    const std::string import = (bin / "import").string();
    for (const char* line : {"#!/bin/sh", "#!/bin/sh -e", "#!/bin/bash", "#!/usr/bin/env bash", "#!/usr/bin/env -S bash -e",
                             "#!/bin/dash", "#!/bin/busybox sh", "#!/bin/busybox ash -e", "#!/bin/mksh", "#!/usr/bin/ksh", "#!/usr/bin/zsh",
                             "#!/usr/bin/env -S LANG=C sh", "#!"}) {
        const LauncherScript script = Read(Script("start", std::string(line) + "\nimport game\n"));
        EXPECT_TRUE(script.gameKnown) << line;
        EXPECT_EQ(script.commands, (Commands{{import, "game"}})) << line;
        EXPECT_EQ(script.starts, std::vector<GameStart>{GameStart::Beside}) << line;
    }
}

// A text past the size the reader takes, or whose functions call each other in more states than
// its size allows a walk for, is too large or too deep to read: no game, said as such. A program
// of that size is no script at all.
TEST_F(ScriptReadingTest, AScriptPastTheReadersBoundIsTooLargeOrTooDeep)
{
    const std::string large = Padded("#!/bin/sh", 300 * 1024);
    const ScriptEnd end = ReadScriptEnd(large, false);
    EXPECT_TRUE(end.tooLarge);
    EXPECT_TRUE(end.commands.empty());

    const std::string path = Script("large.sh", large);
    LauncherScript script = Read(path);
    EXPECT_TRUE(script.isScript);
    EXPECT_TRUE(script.tooLarge);
    EXPECT_FALSE(script.gameKnown);
    EXPECT_EQ(script.commands, (Commands{{"/bin/sh", path}}));
    // The script that runs it cannot tell its game either, for that reason.
    script = Read(Script("start.sh", "#!/bin/sh\nexec " + path + " \"$@\"\n"));
    EXPECT_TRUE(script.tooLarge);
    EXPECT_FALSE(script.gameKnown);

    script = Read(Script("program", "\x7f" "ELF" + large));
    EXPECT_FALSE(script.isScript);
    EXPECT_FALSE(script.tooLarge);

    // Each call goes one folder deeper: no call finds the script in a state it was called in before.
    const std::string deep = Calling(60, 6, "cd sub");
    EXPECT_TRUE(ReadScriptEnd(deep, false).tooLarge);
    script = Read(Script("deep.sh", deep));
    EXPECT_TRUE(script.isScript);
    EXPECT_TRUE(script.tooLarge);
    EXPECT_EQ(script.commands, (Commands{{"/bin/sh", folder.path() / "deep.sh"}}));
    // Within the bound the same shape is read: level6 is called 3 to the 5th times.
    const ScriptEnd shallow = ReadScriptEnd(Calling(3, 6, "cd sub"), false);
    EXPECT_FALSE(shallow.tooLarge);
    std::string folderPath = "/opt/game";
    for (int call = 0; call < 3 * 3 * 3 * 3 * 3; ++call) folderPath += "/sub";
    ASSERT_EQ(shallow.commands.size(), 1u);
    EXPECT_EQ(shallow.commands.front().folder.path, folderPath);
}

// What the walk of a function leaves is taken again where it is called in the same state, and
// walked again in another: each call still ends where the shell would.
TEST(ScriptReading, AFunctionCalledAgainEndsAsItsWalkDid)
{
    struct Expected {
        std::vector<std::string> command;
        std::string folder;  // a full path, or empty for the folder the script was started in
        bool everyRun;
    };
    const struct {
        std::string text;
        std::vector<Expected> commands;
    } cases[] = {
        // In two folders: the exec that some runs reach in each, once.
        {"maybe() {\n  [ -n \"$SAFE\" ] && exec ./safe\n}\ncd /opt/a\nmaybe\nmaybe\ncd /opt/b\nmaybe\nexec ./game\n",
         {{{"./safe"}, "/opt/a", false}, {{"./safe"}, "/opt/b", false}, {{"./game"}, "/opt/b", true}}},
        // A call that changes the state is walked again.
        {"enter() { cd bin; }\ncd /opt/game\nenter\nenter\nexec ./game\n", {{{"./game"}, "/opt/game/bin/bin", true}}},
        {"setup() {\n  run() { exec /opt/game/game --fast; }\n}\nsetup\nrun\n", {{{"/opt/game/game", "--fast"}, "", true}}},
        {"start() { /opt/game/game; }\nstart\nhelp() { /usr/bin/man game; }\nhelp\nstart\n",
         {{{"/opt/game/game"}, "", true}}},
        // The calls of 60 times 6 deep, each in the same state.
        {Calling(60, 6, ":"), {{{"./game"}, "/opt/game", true}}},
        // Functions picked at run time each from where the script stands, none seeing another's changes.
        {"a() { cd /x; exec ./one; }\nb() { exec ./two; }\nc() { b; }\ncmd=$1\n\"$cmd\"\n",
         {{{"./one"}, "/x", false}, {{"./two"}, "", false}}},
        {"enter() { cd /opt/game/bin; }\na() { enter; exec ./one; }\nb() { enter; exec ./two; }\ncmd=$1\n\"$cmd\"\n",
         {{{"./one"}, "/opt/game/bin", false}, {{"./two"}, "/opt/game/bin", false}}},
        // A call not understood leaves every function that calls it not understood.
        {"enter() {\n  fi\n}\na() { enter; exec ./one; }\nb() { enter; exec ./two; }\ncmd=$1\n\"$cmd\"\n", {}},
    };
    for (const auto& c : cases) {
        for (bool bash : {false, true}) {
            const ScriptEnd end = ReadScriptEnd(c.text, bash);
            EXPECT_FALSE(end.tooLarge) << c.text;
            ASSERT_EQ(end.commands.size(), c.commands.size()) << c.text;
            for (size_t i = 0; i < c.commands.size(); ++i) {
                const ScriptCommand& command = end.commands[i];
                EXPECT_EQ(command.command, c.commands[i].command) << c.text;
                EXPECT_EQ(command.folder.path, c.commands[i].folder) << c.text;
                EXPECT_EQ(command.everyRun, c.commands[i].everyRun) << c.text;
            }
        }
    }

    // The fuzz corpus's script of 3,000 functions and one dispatch: each function's program, once.
    std::string text = "#!/bin/sh\n";
    for (int i = 0; i < 3000; ++i)
        text += "action_" + std::to_string(i) + "() {\n  exec ./game --level " + std::to_string(i % 1500) + "\n}\n";
    const ScriptEnd end = ReadScriptEnd(text + "cmd=action_$1\n\"$cmd\" \"$@\"\n", false);
    EXPECT_FALSE(end.tooLarge);
    ASSERT_EQ(end.commands.size(), 1500u);
    for (const ScriptCommand& command : end.commands) {
        EXPECT_TRUE(command.offered);
        EXPECT_EQ(command.command.size(), 3u);
    }
}

}  // namespace
