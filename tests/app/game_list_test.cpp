#include "app/game_list.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/fake_desktop.hpp"
#include "app/script_starts.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "support/scoped_variable.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

std::string ParseError(const std::string& text)
{
    try {
        ParseGamesIni(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(GamesIni, FormatsTheListExactly)
{
    EXPECT_EQ(FormatGamesIni({}), "[Games]\r\nCount=0\r\n");
    const GameList games = {{"C:\\Games\\X\\", "X", true}, {"game.exe", "Game", false}};
    const std::string text = FormatGamesIni(games);
    EXPECT_EQ(text,
              "[Games]\r\nCount=2\r\n"
              "\r\n[Game0]\r\nExecutable=C:\\Games\\X\\\r\nName=X\r\nEnabled=1\r\n"
              "\r\n[Game1]\r\nExecutable=game.exe\r\nName=Game\r\nEnabled=0\r\n");
    EXPECT_EQ(ParseGamesIni(text), games);
    EXPECT_TRUE(ParseGamesIni("[Games]\r\nCount=0\r\n").empty());
}

TEST(GamesIni, ReadsEditedFilesAndRejectsBrokenOnes)
{
    const std::string entry0 = "[Game0]\nExecutable=a.exe\nName=  A  \nEnabled= 1\n";
    const std::string noCount = "The saved game list has no game count";
    const std::string badCount = "The saved game count is invalid";
    const std::string badEntry = "A saved game entry is invalid";
    const struct {
        std::string text;
        std::string error;
        size_t count;
    } cases[] = {
        {"\xEF\xBB\xBF[games]\ncount = 1 \n" + entry0, "", 1},
        {entry0 + "[Games]\nCount=1\n[Game1]\nExecutable=b\nName=b\nEnabled=1\n", "", 1},  // order and extras
        {"", noCount, 0},
        {"[Games]\n", noCount, 0},
        {"[Games]\nCount=+1\n" + entry0, badCount, 0},
        {"[Games]\nCount=-1\n", badCount, 0},
        {"[Games]\nCount=1x\n" + entry0, badCount, 0},
        {"[Games]\nCount=\n", badCount, 0},
        {"[Games]\nCount=1 2\n", badCount, 0},
        {"[Games]\nCount=18446744073709551616\n", badCount, 0},
        {"[Games]\nCount=2\n" + entry0, badEntry, 0},
        {"[Games]\nCount=1\n[Game0]\nExecutable=a\nName=a\nEnabled=true\n", badEntry, 0},
        {"[Games]\nCount=1\n[Game0]\nExecutable=a\nName=a\nEnabled=\n", badEntry, 0},
        {"[Games]\nCount=1\n[Game0]\nExecutable=\nName=a\nEnabled=1\n", badEntry, 0},
        {"[Games]\nCount=1\n[Game0]\nExecutable=a\nEnabled=1\n", badEntry, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseError(c.text), c.error) << c.text;
        if (c.error.empty()) {
            const GameList games = ParseGamesIni(c.text);
            ASSERT_EQ(games.size(), c.count);
            EXPECT_EQ(games[0], (GameEntry{"a.exe", "A", true}));
        }
    }
}

TEST(GamesIni, ADamagedFileIsKeptBesideAndNeverReplacedByNothing)
{
    TempFolder folder;
    const fs::path path = folder.path() / "games.ini";
    EXPECT_TRUE(LoadGames(path).empty());

    ASSERT_TRUE(WriteFileAtomically(path, "[Games]\nCount=x\n"));
    try {
        LoadGames(path);
        FAIL() << "a damaged list loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The saved game count is invalid. The old list was kept as " + path.string() + ".damaged.");
    }
    EXPECT_EQ(ReadFileText(path.string() + ".damaged"), "[Games]\nCount=x\n");
    EXPECT_EQ(ReadFileText(path), "[Games]\nCount=x\n");

    // An empty games.ini leaves the earlier copy as it was.
    ASSERT_TRUE(WriteFileAtomically(path, ""));
    EXPECT_THROW(LoadGames(path), std::runtime_error);
    EXPECT_EQ(ReadFileText(path.string() + ".damaged"), "[Games]\nCount=x\n");

    // A games.ini that cannot be read is left alone, and nothing is copied.
    fs::remove(path);
    fs::remove(path.string() + ".damaged");
    fs::create_directory(path);
    EXPECT_THROW(LoadGames(path), std::runtime_error);
    EXPECT_FALSE(fs::exists(path.string() + ".damaged"));
    EXPECT_TRUE(fs::is_directory(path));

    // The user's own link at its name is read where it leads, only while nobody else can change
    // the list there.
    fs::remove(path);
    const fs::path open = folder.path() / "open", elsewhere = open / "games.ini";
    const GameList theirs = {{"/opt/other/", "Other", true}};
    fs::create_directory(open);
    ASSERT_TRUE(SaveGamesFile(elsewhere, theirs));
    fs::create_symlink(elsewhere, path);
    EXPECT_EQ(LoadGames(path), theirs);
    fs::permissions(open, fs::perms(0777));
    EXPECT_THROW(LoadGames(path), GamesFileUnreadable);
    EXPECT_FALSE(fs::exists(path.string() + ".damaged"));

    fs::remove(path);
    const GameList games = {{"/opt/game/", "Game", true}};
    ASSERT_TRUE(SaveGamesFile(path, games));
    EXPECT_EQ(LoadGames(path), games);
}

// The copy is no easier to read than the list it copies.
TEST(GamesIni, ADamagedCopyKeepsTheListsPermissions)
{
    TempFolder folder;
    const fs::path path = folder.path() / "games.ini";
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640)}) {
        fs::remove(path.string() + ".damaged");
        ASSERT_TRUE(WriteFileAtomically(path, "[Games]\nCount=x\n"));
        fs::permissions(path, mode);
        EXPECT_THROW(LoadGames(path), std::runtime_error);
        EXPECT_EQ(fs::status(path.string() + ".damaged").permissions(), mode);
    }
}

// The list is the program's own: written closed to others whatever the umask, and one that others
// can change is named once, neither read nor written over.
TEST(GamesIni, AListOthersCanChangeIsLeftOutAndKept)
{
    TempFolder folder;
    const fs::path path = folder.path() / "games.ini";
    const GameList games = {{"/opt/game/", "Game", true}};
    const mode_t previous = umask(0);
    const bool saved = SaveGamesFile(path, games);
    umask(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));

    ClearRecentMessages();
    fs::permissions(path, fs::perms(0666));
    for (int load = 0; load < 2; ++load) EXPECT_THROW(LoadGames(path), GamesFileUnreadable);
    EXPECT_EQ(testing_support::ReadAll(path), FormatGamesIni(games));
    std::vector<std::string> warnings;
    for (const LogEntry& entry : RecentMessages())
        if (entry.level == LogWarning) warnings.push_back(entry.text);
    EXPECT_EQ(warnings, std::vector<std::string>{path.string() + " can be changed by other users, so Corvanta leaves "
                                                                 "it out and does not write over it. Take their write "
                                                                 "access away, for example with chmod go-w " +
                                                 path.string() + "."});
}

TEST(GameList, MatchesFoldersPathsAndFileNames)
{
    const GameEntry folder{"C:\\Games\\X\\", "X", true};
    const GameEntry slashFolder{"/opt/Games/X/", "X", true};
    const GameEntry full{"C:\\Games\\X\\x.exe", "X", true};
    const GameEntry bare{"Game.EXE", "G", true};
    const struct {
        const GameEntry* game;
        const char* path;
        bool matches;
    } cases[] = {
        {&folder, "c:\\games\\x\\bin\\X.exe", true},
        {&folder, "C:\\Games\\X\\", false},        // the folder itself
        {&folder, "C:\\Games\\X2\\x.exe", false},  // a sibling that begins alike
        {&folder, "C:/Games/X/x.exe", false},      // separators are not made alike
        {&slashFolder, "/opt/games/x/bin/x", true},
        {&full, "c:\\GAMES\\x\\X.EXE", true},
        {&full, "C:\\Games\\X\\y.exe", false},
        {&bare, "/any/where/game.exe", true},
        {&bare, "D:\\other\\GAME.exe", true},
        {&bare, "game.exe", true},
        {&bare, "/any/game.exe2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameMatches(*c.game, c.path), c.matches) << c.game->Executable << " " << c.path;

    const GameList games = {{"game.exe", "Off", false}, {"game.exe", "On", true}};
    EXPECT_EQ(FindGame(games, std::vector<std::string>{"/x/other.exe", "/x/game.exe"}), 1);
    EXPECT_EQ(FindGame(games, std::vector<std::string>{"/x/other.exe"}), -1);
    EXPECT_EQ(FileNameOf("a/b\\c"), "c");
    EXPECT_EQ(FileNameOf("plain"), "plain");
}

// A process is known by its program (ProcessProgram): under Wine the Windows program as a file,
// or as its command line wrote it where that could not be resolved; never Wine itself.
TEST(GameList, MatchesARunningProcessByItsProgramNeverByWine)
{
    const GameEntry bare{"HollowPeak.exe", "Hollow Peak", true};
    const GameEntry steamFolder{"/home/u/.steam/steam/steamapps/common/Hollow Peak/", "Hollow Peak", true};
    const GameEntry unixPath{"/home/u/.wine/drive_c/Games/Hollow Peak/HollowPeak.exe", "Hollow Peak", true};
    const std::string wine = "/usr/lib/wine/wine64";
    const GameEntry wineEntry{wine, "wine64", true};
    const struct {
        const GameEntry* game;
        std::string program;
        bool matches;
    } cases[] = {
        {&bare, "/home/u/.wine/drive_c/Games/Hollow Peak/HOLLOWPEAK.EXE", true},
        {&bare, "C:\\Games\\Hollow Peak\\HollowPeak.exe", true},  // a prefix that could not be read
        {&bare, "/home/u/.wine/drive_c/Games/Other.exe", false},
        {&steamFolder, "/home/u/.steam/steam/steamapps/common/Hollow Peak/bin/HollowPeak.exe", true},
        {&unixPath, "/home/u/.wine/drive_c/games/hollow peak/hollowpeak.exe", true},
        {&unixPath, "/home/u/other/drive_c/Games/Hollow Peak/HollowPeak.exe", false},
        {&unixPath, "C:\\Games\\Hollow Peak\\HollowPeak.exe", false},
        {&wineEntry, "/home/u/.wine/drive_c/Games/Other.exe", false},
        {&bare, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameMatches(*c.game, c.program), c.matches) << c.game->Executable << " " << c.program;

    // An entry saved as Wine by an older version takes no Windows program for its game.
    FakeDesktop desktop;
    desktop.processes = {{1, wine, "", "/home/u/.wine/drive_c/Games/Other.exe"},
                         {2, wine, "", "/home/u/.wine/drive_c/Games/Hollow Peak/HollowPeak.exe"}};
    desktop.windows = {{100, "Other", 1}, {200, "HollowPeak", 2}};
    EXPECT_FALSE(FindGameWindow(desktop, std::nullopt, GameList{wineEntry}, 100, nullptr));
    EXPECT_EQ(FindGameWindow(desktop, std::nullopt, GameList{wineEntry, unixPath}, 100, nullptr)->handle, 200u);

    // Added from its window, the game is its Windows program.
    GameList games;
    EXPECT_TRUE(AddGameFromWindow(desktop, games, {200, "Hollow Peak", 2}));
    EXPECT_EQ(games, (GameList{unixPath}));
}

// One game however it was started or listed: through a link (known by the link and by its file),
// or by a listed launcher script that always ends by exec-ing it with the arguments it always
// gives. An unrelated program is never taken for it.
TEST(GameList, AProcessIsKnownByItsLinkItsFileAndTheListedScriptThatExecsIt)
{
    const TempFolder folder;
    const fs::path opt = folder.path() / "opt" / "mygame", bin = folder.path() / "bin", shared = folder.path() / "shared";
    const std::string file = (opt / "mygame.x86_64").string(), link = (bin / "mygame").string();
    fs::create_directories(opt);
    fs::create_directories(bin);
    fs::create_directories(shared);
    WriteFileAtomically(file, "\x7f" "ELF\x02\x01");
    fs::create_symlink(file, link);
    // A link where others may put their own in its place.
    fs::create_symlink(file, shared / "mygame");
    fs::permissions(shared, fs::perms::all);
    const auto script = [&](const std::string& name, const std::string& text) {
        WriteFileAtomically(folder.path() / name, "#!/bin/sh\n" + text);
        return (folder.path() / name).string();
    };
    const std::string launcher = script("mygame", "exec " + file + " --data /opt/mygame \"$@\"\n");
    const std::string conditional =
        script("start.sh", "if [ -z \"$DISPLAY\" ]; then exec /usr/bin/xterm; fi\nexec " + file + " \"$@\"\n");
    const std::string python = script("python.sh", "exec /usr/bin/python3 \"$@\"\n");

    const platform::ProcessEntry byLink{1, file, "", link, {"mygame"}};
    const platform::ProcessEntry byScript{2, file, "", file, {file, "--data", "/opt/mygame", "-w"}};
    const platform::ProcessEntry byItself{3, file, "", file, {file}};
    const platform::ProcessEntry xterm{4, "/usr/bin/xterm", "", "/usr/bin/xterm", {"xterm", "--data", "/opt/mygame"}};
    const platform::ProcessEntry tool{5, "/usr/bin/python3.11", "", "/usr/bin/python3", {"python3", "/home/u/tool.py"}};
    const platform::ProcessEntry* processes[] = {&byLink, &byScript, &byItself, &xterm, &tool};
    const struct {
        std::string executable;
        bool matches[5];  // byLink, byScript, byItself, xterm, tool
    } cases[] = {
        {file, {true, true, true, false, false}},
        {"MyGame.x86_64", {true, true, true, false, false}},
        {(opt / "").string(), {true, true, true, false, false}},
        {link, {true, true, true, false, false}},
        {"mygame", {true, false, false, false, false}},
        {(shared / "mygame").string(), {false, false, false, false, false}},
        {launcher, {false, true, false, false, false}},
        {conditional, {false, false, false, false, false}},  // none known to have started as the script
        {python, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        const GameList games = {{c.executable, "My Game", true}};
        const std::vector<ListedFile> files = ReadListedFiles(games);
        for (size_t i = 0; i < std::size(processes); ++i)
            EXPECT_EQ(FindGame(games, GamePathsOf(games, files, *processes[i])), c.matches[i] ? 0 : -1)
                << c.executable << " and process " << processes[i]->processId;
    }

    // Picked by its window, the listed game is enabled again rather than listed twice.
    FakeDesktop desktop;
    desktop.processes = {byLink, byScript};
    GameList games = {{file, "My Game", false}};
    EXPECT_TRUE(AddGameFromWindow(desktop, games, {10, "mygame", 1}));
    EXPECT_EQ(games, (GameList{{file, "My Game", true}}));
    games = {{launcher, "Launcher", false}};
    EXPECT_TRUE(AddGameFromWindow(desktop, games, {20, "mygame", 2}));
    EXPECT_EQ(games, (GameList{{launcher, "Launcher", true}}));

    // An interpreter named without a path is the one on this program's PATH, as the shell finds
    // it: the same program file running the same game file matches, another interpreter does not.
    const std::string interpreter = (bin / "python3").string();
    WriteFileAtomically(interpreter, "\x7f" "ELF\x02\x01");
    fs::permissions(interpreter, fs::perms::owner_all);
    const testing_support::ScopedVariable searchPath("PATH", bin.string());
    games = {{script("tool.sh", "exec python3 /home/u/tool.py \"$@\"\n"), "Tool", true}};
    const platform::ProcessEntry standIn{6, interpreter, "", interpreter, {"python3", "/home/u/tool.py", "-v"}};
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), standIn)), 0);
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), tool)), -1);

    // A module of the game's folder is the game only where it runs in that folder: the same
    // command elsewhere runs another module of that name.
    fs::create_directories(opt / "game");
    games = {{script("module.sh", "cd " + opt.string() + " || exit\nexec python3 -m game \"$@\"\n"), "Module", true}};
    const std::vector<std::string> module = {"python3", "-m", "game", "-v"};
    const platform::ProcessEntry inFolder{7, interpreter, "", interpreter, module, fs::canonical(opt).string()};
    const platform::ProcessEntry elsewhere{8, interpreter, "", interpreter, module, folder.path().string()};
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), inFolder)), 0);
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), elsewhere)), -1);

    // A game the script runs beside it is the script's only as a child of its running shell,
    // which holds the script open; the same program started from a terminal is not.
    const std::string beside = script("beside.sh", file + " \"$@\"\n");
    struct stat facts {};
    ASSERT_EQ(stat(beside.c_str(), &facts), 0);
    platform::ProcessEntry shell{9, "/usr/bin/dash", "", "/usr/bin/dash", {"/bin/sh", beside}};
    shell.openFiles = {{facts.st_dev, facts.st_ino}};
    const platform::ProcessEntry terminal{10, "/usr/bin/bash", "", "/usr/bin/bash", {"bash"}};
    games = {{beside, "Beside", true}};
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), byItself,
                                          std::vector<platform::ProcessEntry>{shell, terminal})),
              0);
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), byItself,
                                          std::vector<platform::ProcessEntry>{terminal})),
              -1);

    // After an exec of another program on some runs, the game is only the process of a run of
    // the script, which it became.
    games = {{conditional, "Conditional", true}};
    std::vector<ListedFile> files = ReadListedFiles(games);
    files[0].since = 0;
    files[0].runs = {ListedRun{3, 105}};
    platform::ProcessEntry became = byItself, apart = byItself;
    became.startTime = 105;
    apart.startTime = 111;
    EXPECT_EQ(FindGame(games, GamePathsOf(games, files, became)), 0);
    EXPECT_EQ(FindGame(games, GamePathsOf(games, files, apart)), -1);
}

TEST(GameList, AddingByFileOrWindow)
{
    GameList games;
    EXPECT_EQ(AddGameByExecutable(games, "/games/My.Game.exe"), "My.Game");
    EXPECT_EQ(AddGameByExecutable(games, "/games/.exe"), ".exe");
    games[0].Enabled = false;
    EXPECT_EQ(AddGameByExecutable(games, "/GAMES/my.game.exe"), "My.Game");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_TRUE(games[0].Enabled);

    FakeDesktop desktop;
    desktop.processes = {{10, "/games/My.Game.exe", "", "/games/My.Game.exe"},
                         {11, "/games/run.bin", "", "/games/run.bin"},
                         {12, "/games/blank.x86", "", "/games/blank.x86"}};
    games[0].Enabled = false;
    EXPECT_TRUE(AddGameFromWindow(desktop, games, {1, "whatever", 10}));
    EXPECT_TRUE(games[0].Enabled);
    EXPECT_EQ(games.size(), 2u);
    EXPECT_TRUE(AddGameFromWindow(desktop, games, {2, "Two\r\nLines", 11}));
    EXPECT_EQ(games.back(), (GameEntry{"/games/run.bin", "Two  Lines", true}));
    EXPECT_TRUE(AddGameFromWindow(desktop, games, {3, " \t ", 12}));
    EXPECT_EQ(games.back().Name, "blank");
    EXPECT_FALSE(AddGameFromWindow(desktop, games, {4, "Gone", 99}));
    EXPECT_EQ(games.size(), 4u);
}

TEST(GameList, FindsTheWindowOfARunningGame)
{
    FakeDesktop desktop;
    desktop.processes = {{1, "/bin/editor", "", "/bin/editor"},
                         {2, "/games/a/a.bin", "", "/games/a/a.bin"},
                         {3, "/games/b/b.bin", "", "/games/b/b.bin"},
                         {4, "/games/c/c.bin", "", "/games/c/c.bin"}};
    desktop.windows = {{100, "Editor", 1}, {200, "a window", 2}, {201, "a second", 2}, {300, "b window", 3}};
    const GameList games = {
        {"/games/a/", "Game A", true}, {"b.bin", "Game B", true}, {"c.bin", "Game C", true}, {"editor", "Off", false}};

    std::vector<GameProcess> windowless;
    std::vector<int32_t> untold;
    std::optional<platform::Window> found = FindGameWindow(desktop, std::nullopt, games, 300, &windowless);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, 300u);
    EXPECT_EQ(found->title, "Game B");
    EXPECT_TRUE(windowless.empty());  // a preferred window returns before the report

    // Two windows of A's one process: nothing but the player tells them apart, even in front.
    for (const std::optional<platform::WindowHandle> preferred : {std::optional<platform::WindowHandle>(), {201}}) {
        found = FindGameWindow(desktop, std::nullopt, games, preferred, &windowless, nullptr, nullptr, nullptr, &untold);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->handle, 300u);
        EXPECT_EQ(untold, std::vector<int32_t>{0});
    }

    // The windows are looked at, never every process: a game without one is not looked for.
    desktop.windows.erase(desktop.windows.begin() + 2);
    found = FindGameWindow(desktop, std::nullopt, games, std::nullopt, &windowless, nullptr, nullptr, nullptr, &untold);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, 200u);
    EXPECT_EQ(found->title, "Game A");
    EXPECT_TRUE(windowless.empty());
    EXPECT_TRUE(untold.empty());

    // A chosen window is taken as it is while it lives.
    const platform::Window chosen{100, "Editor", 1};
    EXPECT_EQ(FindGameWindow(desktop, chosen, games, std::nullopt, nullptr)->title, "Editor");
    EXPECT_FALSE(FindGameWindow(desktop, platform::Window{100, "Editor", 7}, games, std::nullopt, nullptr));

    const GameList disabled = {{"a.bin", "A", false}};
    EXPECT_FALSE(FindGameWindow(desktop, std::nullopt, disabled, std::nullopt, nullptr));
}

// Among a run's windows the processes tell the game: a launcher's window gives way to the
// program it started; a program the text names without a window leaves the choice to the run's
// others; the text tells apart only what the processes leave, and two windows that nothing tells
// apart give none. A window's id that comes back for another process is judged anew.
TEST(GameList, TheGameAmongARunsWindowsIsToldByItsProcesses)
{
    const TempFolder folder;
    const fs::path root = fs::canonical(folder.path());
    const std::string launcher = (root / "launcher").string(), engine = (root / "engine").string(),
                      chat = (root / "chat").string();
    for (const std::string& program : {launcher, engine, chat}) {
        testing_support::WriteFile(program, "\x7f" "ELF\x02\x01");
        fs::permissions(program, fs::perms::owner_all);
    }
    const auto script = [&](const std::string& name, const std::string& text) {
        testing_support::WriteFile(root / name, "#!/bin/sh\n" + text);
        return (root / name).string();
    };
    const std::string namesLauncher = script("start.sh", "exec " + launcher + " \"$@\"\n");
    const std::string withHelper = script("chat.sh", chat + " &\nexec " + launcher + " \"$@\"\n");
    const std::string namesNothing = script("any.sh", "exec \"$GAME\"\n");

    const uint64_t later = platform::ProcessClockNow() + 1000;
    // The run's process became the launcher (as the script exec'd it) and started the engine;
    // the chat program it started while it was still the script.
    const platform::ProcessEntry shell{9, "/usr/bin/dash", "", "/usr/bin/dash", {}, "", 1, 9, later};
    const platform::ProcessEntry started{10, launcher, "", launcher, {launcher}, "", 9, 9, later};
    const platform::ProcessEntry child{11, engine, "", engine, {engine}, "", 10, 9, later + 50};
    const platform::ProcessEntry helper{12, chat, "", chat, {chat}, "", 10, 9, later + 1};
    const platform::ProcessEntry stranger{13, engine, "", engine, {engine}, "", 1, 13, later + 60};
    const struct {
        const char* what;
        std::string file;
        std::vector<platform::Window> windows;
        std::optional<platform::WindowHandle> found;  // none: untold
    } cases[] = {
        {"the launcher's window alone", namesLauncher, {{100, "Launcher", 10}}, 100},
        {"the launcher and the engine it started", namesLauncher, {{100, "Launcher", 10}, {110, "Engine", 11}}, 110},
        {"a windowless launcher's engine", namesLauncher, {{110, "Engine", 11}}, 110},
        {"two windows of the engine", namesLauncher, {{100, "Launcher", 10}, {110, "Engine", 11}, {111, "News", 11}},
         std::nullopt},
        {"a program of no run", namesLauncher, {{130, "Engine", 13}}, std::nullopt},
        {"a helper the script started before it became the game", withHelper,
         {{120, "Chat", 12}, {100, "Launcher", 10}}, 100},
        {"a helper and the engine, the text naming neither", namesLauncher, {{120, "Chat", 12}, {110, "Engine", 11}},
         std::nullopt},
        {"programs of a run whose text names none", namesNothing, {{120, "Chat", 12}, {110, "Engine", 11}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const GameList games = {{c.file, "Scripted", true}};
        ScriptStarts starts;
        starts.Runs()[c.file].push_back(ListedRun{10, later, 9});
        FakeDesktop desktop;
        desktop.processes = {shell, started, child, helper, stranger};
        desktop.windows = c.windows;
        std::vector<int32_t> untold;
        int rank = 0;
        const std::optional<platform::Window> found =
            FindGameWindow(desktop, std::nullopt, games, std::nullopt, nullptr, &starts, nullptr, &rank, &untold);
        EXPECT_EQ(found ? std::optional(found->handle) : std::nullopt, c.found) << c.what;
        if (found) {
            EXPECT_EQ(found->title, "Scripted") << c.what;
            EXPECT_EQ(rank, 1) << c.what << ": a run's game may give way to its later windows";
        }
        const bool runs = c.windows.front().processId != 13;
        EXPECT_EQ(untold, !c.found && runs ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << c.what;
    }

    // Picked with Add game, the engine is listed by its own program, which then tells it alone.
    ScriptStarts starts;
    starts.Runs()[namesLauncher].push_back(ListedRun{10, later, 9});
    FakeDesktop desktop;
    desktop.processes = {shell, started, child};
    desktop.windows = {{110, "Engine", 11}, {111, "News", 11}, {100, "Launcher", 10}};
    GameList games = {{namesLauncher, "Scripted", true}};
    ASSERT_TRUE(AddGameFromWindow(desktop, games, {110, "Engine", 11}, &starts));
    EXPECT_EQ(games, (GameList{{namesLauncher, "Scripted", true}, {engine, "Engine", true}}));
    desktop.windows.erase(desktop.windows.begin() + 1);  // the news window closed
    JudgedWindows judged;
    int rank = 0;
    std::optional<platform::Window> found =
        FindGameWindow(desktop, std::nullopt, games, std::nullopt, nullptr, &starts, &judged, &rank);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, 110u);
    EXPECT_EQ(rank, 2);

    // The engine's window id comes back for a later process of its id, another program that no
    // run started.
    platform::ProcessEntry later11 = stranger;
    later11.processId = 11;
    later11.executable = later11.program = chat;
    desktop.processes = {shell, started, later11};
    desktop.windows = {{110, "Chat", 11}};
    found = FindGameWindow(desktop, std::nullopt, games, std::nullopt, nullptr, &starts, &judged);
    EXPECT_FALSE(found) << "judged as the window of the process it had before";
}

// A listed interpreter is no game of every program it runs: a process is known by the program
// file it runs, and adding its window lists that file.
TEST(GameList, AnInterpreterRunningAProgramFileGoesByThatFile)
{
    const platform::ProcessEntry game{1, "/usr/bin/python3.11", "", "/usr/bin/python3.11",
                                      {"python3", "-X", "dev", "game/main.py", "--full"}, "/opt/tunnel"};
    const platform::ProcessEntry other{2, "/usr/bin/python3.11", "", "/usr/bin/python3.11",
                                       {"/usr/bin/python3", "/usr/share/tool/tool.py"}, "/home/u"};
    const platform::ProcessEntry code{3, "/usr/bin/python3.11", "", "/usr/bin/python3.11",
                                      {"python3", "-c", "import x"}, "/home/u"};
    const platform::ProcessEntry jar{4, "/usr/lib/jvm/bin/java", "", "/usr/lib/jvm/bin/java",
                                     {"java", "-Xmx2g", "-jar", "Game.jar"}, "/opt/block"};
    EXPECT_EQ(InterpretedFile(game), "/opt/tunnel/game/main.py");
    EXPECT_EQ(InterpretedFile(other), "/usr/share/tool/tool.py");
    EXPECT_EQ(InterpretedFile(code), "");
    EXPECT_EQ(InterpretedFile(jar), "/opt/block/Game.jar");
    const platform::ProcessEntry editor{5, "/usr/bin/vim", "", "/usr/bin/vim", {"vim", "notes.txt"}, "/home/u"};
    EXPECT_EQ(InterpretedFile(editor), "");
    platform::ProcessEntry blank = code;
    blank.arguments = {"python3", ""};
    EXPECT_EQ(InterpretedFile(blank), "");

    const GameList interpreter = {{"/usr/bin/python3.11", "Tunnel Runner", true}};
    for (const platform::ProcessEntry* process : {&game, &other})
        EXPECT_EQ(FindGame(interpreter, GamePathsOf(interpreter, ReadListedFiles(interpreter), *process)), -1)
            << process->processId;
    EXPECT_EQ(FindGame(interpreter, GamePathsOf(interpreter, ReadListedFiles(interpreter), code)), 0);

    FakeDesktop desktop;
    desktop.processes = {game, other};
    GameList games;
    ASSERT_TRUE(AddGameFromWindow(desktop, games, {1, "Tunnel Runner", 1}));
    EXPECT_EQ(games, (GameList{{"/opt/tunnel/game/main.py", "Tunnel Runner", true}}));
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), game)), 0);
    EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games), other)), -1);
}

}  // namespace
