/*
 * Tests how process facts are derived: the executable, the program really run, the names it is
 * known by, its parent and its open files. The scripted tests write a small imitation of /proc
 * into a temporary folder and pass that root to the platform functions, so each case fixes exactly
 * what can be read. A process is written first, then read back by its id, singly or in a listing.
 * The last two tests use the real system list instead, with this process and a shell it forks as
 * the known subjects.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "platform/processes/processes.hpp"
#include "core/temp_folder.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so every test starts with an empty root
// and may choose ids without regard to the others.
class ScriptedProcesses : public ::testing::Test {
protected:
    void Process(uint32_t id, const std::string& exe, const std::vector<std::string>& arguments,
                 const std::string& workingFolder = "", const std::string& environment = "")
    {
        const fs::path folder = root.path() / std::to_string(id);
        fs::create_directories(folder);
        // The link's target need not exist: only its text is stored. An empty exe leaves the link
        // out. Creating a link that is already there throws, so an id can be written only once per
        // test.
        if (!exe.empty()) fs::create_symlink(exe, folder / "exe");
        std::string text;
        // Every argument ends in a NUL, the last one too, as in a real cmdline. Adding the
        // character rather than a "\0" literal matters, since the literal would add nothing. An
        // empty argument survives as a lone NUL.
        for (const std::string& argument : arguments) text += argument + '\0';
        testing_support::WriteFile(folder / "cmdline", text);
        if (!workingFolder.empty()) fs::create_symlink(workingFolder, folder / "cwd");
        // The text is written as given, so a caller with several variables has to put the NUL
        // between them itself.
        testing_support::WriteFile(folder / "environ", environment);
    }
    std::vector<std::tuple<uint32_t, std::string, std::string>> Listed() const
    {
        std::vector<platform::ProcessEntry> processes = platform::ListProcesses(root.path());
        // Folder iteration has no fixed order, so the list is sorted by id before it is compared
        // with a literal one.
        std::sort(processes.begin(), processes.end(),
                  [](const auto& a, const auto& b) { return a.processId < b.processId; });
        std::vector<std::tuple<uint32_t, std::string, std::string>> listed;
        for (const platform::ProcessEntry& process : processes)
            listed.emplace_back(process.processId, process.executable, process.program);
        return listed;
    }

    const TempFolder root;
};

TEST_F(ScriptedProcesses, ListsPathsOrBareNamesAndWhatTheLoaderRuns)
{
    const std::string loader = "/lib64/ld-linux-x86-64.so.2";
    Process(100, "/usr/games/game", {"game"});
    // The kernel appends " (deleted)" to the link text once the file is gone; the expected path
    // comes without it.
    Process(101, "/opt/game/run (deleted)", {"run"});  // replaced while it runs
    // With no exe link, only the last part of the first argument is kept, whether its separators
    // are backslashes, as here, or slashes, as for 103.
    Process(102, "", {"C:\\Games\\Zone\\zone.exe", "-windowed"});
    Process(103, "", {"/usr/lib/firefox/firefox"});
    Process(104, "", {});
    // With an empty command line the name comes from comm, less its newline.
    testing_support::WriteFile(root.path() / "104" / "comm", "kworker/0:1\n");
    fs::create_directories(root.path() / "105");  // ended between the listing and the reads
    // Only folders named by a number count as processes, so this one must not show up in the list.
    testing_support::WriteFile(root.path() / "self" / "comm", "not a process\n");
    // Started through the dynamic loader: by a relative path, under another name, after "--".
    Process(106, loader, {loader, "./bin/game", "-x"}, "/home/u/Games");
    // The loader's options have to be stepped over to reach the program: --library-path and
    // --argv0 each take a value, --inhibit-cache takes none. The first word left is
    // corvanta_test_window, which joined to the working folder /w gives /w/corvanta_test_window.
    // The --argv0 value is only a name shown to the program and must not be taken for it.
    Process(107, loader,
            {loader, "--library-path", "/opt/lib", "--inhibit-cache", "--argv0",
             "Z:\\Games\\Hollow Peak\\HollowPeak.exe", "corvanta_test_window"},
            "/w");
    // The first argument says only "ld.so", so the loader has to be recognised by its exe link.
    Process(108, "/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2", {"ld.so", "--", "/opt/game/run"});
    // No program follows the option, so the program is empty rather than the loader itself.
    Process(109, loader, {loader, "--help"});

    EXPECT_EQ(Listed(), (std::vector<std::tuple<uint32_t, std::string, std::string>>{
                            {100, "/usr/games/game", "/usr/games/game"},
                            {101, "/opt/game/run", "/opt/game/run"},
                            {102, "zone.exe", "zone.exe"},
                            {103, "firefox", "firefox"},
                            {104, "kworker/0:1", "kworker/0:1"},
                            {106, loader, "/home/u/Games/bin/game"},
                            {107, loader, "/w/corvanta_test_window"},
                            {108, "/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2", "/opt/game/run"},
                            {109, loader, ""},
                        }));
    // The bare name zone.exe appears only in the listing; asked for a path, both functions give an
    // empty string when there is no exe link.
    EXPECT_EQ(platform::ProcessImagePath(root.path(), 102), "");
    EXPECT_EQ(platform::ProcessProgram(root.path(), 102), "");
}

// Started by a link to its file (as /usr/bin/glxgears is), a program is known by the link, and
// still by its file.
TEST_F(ScriptedProcesses, AProgramStartedByALinkToItIsKnownByTheLink)
{
    const TempFolder binFolder;
    const fs::path bin = binFolder.path();
    testing_support::WriteFile(bin / "gears.x86_64-linux-gnu", "");
    testing_support::WriteFile(bin / "other", "");
    // A relative target counts from the link's own folder, so this leads to the file beside it.
    fs::create_symlink("gears.x86_64-linux-gnu", bin / "gears");
    const std::string file = (bin / "gears.x86_64-linux-gnu").string(), link = (bin / "gears").string();
    const std::string path = "PATH=/nowhere:" + bin.string();
    // The link is reported only if the first argument leads to the file that exe names. "gears" is
    // looked up along PATH, passing /nowhere and found in bin; "./gears" is taken from the working
    // folder. "other" is found too but is a different file, so the exe path stands. It also stands
    // when PATH lacks the name, and for "-gears", whose dash is not dropped.
    const struct {
        std::string argv0, workingFolder, environment, program;
    } cases[] = {
        {"gears", "/", path, link},
        {"./gears", bin.string(), "", link},
        {link, "/", "", link},
        {"gears.x86_64-linux-gnu", "/", path, file},
        {"other", "/", path, file},  // a name that is another file
        {"gears", "/", "PATH=/nowhere", file},
        {"-gears", "/", path, file},
    };
    uint32_t id = 300;
    for (const auto& c : cases) {
        Process(id, file, {c.argv0}, c.workingFolder, c.environment);
        EXPECT_EQ(platform::ProcessProgram(root.path(), id), c.program) << c.argv0;
        const std::optional<platform::ProcessEntry> process = platform::ReadProcess(root.path(), id);
        ASSERT_TRUE(process);
        EXPECT_EQ(process->arguments, std::vector<std::string>{c.argv0});
        // The link comes first and the file second; when both are the same path it is listed once.
        const std::vector<std::string> names =
            c.program == link ? std::vector<std::string>{link, file} : std::vector<std::string>{file};
        EXPECT_EQ(platform::ProcessNames(*process), names) << c.argv0;
        ++id;
    }
}

// A listed link is also known by the file it leads to, unless another user could change a
// folder or link on the way and so make it lead to any program.
TEST(Processes, AListedLinkLeadsToItsFileOnlyWhereOnlyThisUserCanChangeTheWay)
{
    const TempFolder folder;
    // The temporary folder may itself be reached through a link, while the expected results are
    // fully resolved paths.
    const fs::path base = fs::canonical(folder.path());
    const fs::path file = base / "real" / "game";
    testing_support::WriteFile(file, "");
    fs::create_directories(base / "bin");
    fs::create_symlink("../real/game", base / "bin" / "one");
    fs::create_symlink(base / "bin" / "one", base / "bin" / "two");
    fs::create_symlink(base / "real", base / "linked");
    fs::create_symlink("loop", base / "bin" / "loop");
    fs::create_symlink("missing", base / "bin" / "dangling");
    // Both folders hold the same link, so only the modes set below can make their results differ.
    for (const char* name : {"shared", "sticky"}) {
        fs::create_directories(base / name);
        fs::create_symlink(file, base / name / "game");
    }
    fs::permissions(base / "shared", fs::perms::all);
    // In a sticky folder only the owner of an entry, the owner of the folder or root may rename or
    // remove it, so write access for everyone does not let others swap this link.
    fs::permissions(base / "sticky", fs::perms::all | fs::perms::sticky_bit);
    // An empty result means there is no other file to report: the path holds no link, ends at a
    // folder, loops, dangles, is relative, or passes a folder where others could replace the link.
    // In linked/game the link is a folder midway and the last part a plain file, which still
    // counts.
    const struct {
        fs::path path;
        std::string file;
    } cases[] = {
        {base / "bin" / "one", file.string()},
        {base / "bin" / "two", file.string()},
        {base / "linked" / "game", file.string()},
        {base / "sticky" / "game", file.string()},  // this user's link where others cannot replace it
        {file, ""},
        {base / "linked", ""},  // a folder
        {base / "bin" / "loop", ""},
        {base / "bin" / "dangling", ""},
        {base / "shared" / "game", ""},
        {"bin/one", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::FileBehindLinks(c.path.string()), c.file) << c.path;

    // Another user's link in a folder where anyone may make one.
    if (geteuid() != 0) return;
    fs::create_symlink(file, base / "sticky" / "theirs");
    // lchown changes the owner of the link itself, where chown would follow it to the game. Giving
    // it away needs root, hence the return above for other users.
    ASSERT_EQ(lchown((base / "sticky" / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(platform::FileBehindLinks((base / "sticky" / "theirs").string()), "");
}

// Wine writes the Windows command line over its own once it runs (before that it still shows
// Wine's); the program is found through the process's prefix and drive links, or its working
// folder, as Wine found it.
TEST_F(ScriptedProcesses, AWindowsProgramUnderWineIsTheFileWineRuns)
{
    const TempFolder homeFolder;
    const fs::path home = homeFolder.path(), prefix = home / "prefix", devices = prefix / "dosdevices";
    fs::create_directories(devices);
    // Drive letters are links in dosdevices; this one leads from there to prefix/drive_c.
    fs::create_symlink("../drive_c", devices / "c:");
    fs::create_symlink("/", devices / "z:");
    fs::create_directories(home / ".wine" / "dosdevices");
    fs::create_symlink("/mnt/games", home / ".wine" / "dosdevices" / "d:");
    // Neither drive_c nor the game is created, so the results rest on joining paths, not on
    // finding files. That is why a command line with "games" in lower case keeps that spelling.
    const std::string game = (prefix / "drive_c" / "Games" / "Ardent Vale" / "ArdentVale.exe").string();
    // The NUL is built as a one-character string because a "\0" literal would add nothing. HOME
    // points nowhere useful, so a right answer must come from WINEPREFIX.
    const std::string inPrefix = "WINEPREFIX=" + prefix.string() + std::string(1, '\0') + "HOME=/nowhere";
    const std::string wine = "/usr/lib/wine/wine64", proton = "/steam/proton/files/bin/wine64-preloader";
    // D:\Arc\arc.exe shows the whole way: with no WINEPREFIX, HOME gives .wine, its d: link leads
    // to /mnt/games, and the rest is added with slashes, giving /mnt/games/Arc/arc.exe. E: has no
    // link, C: without an environment has no prefix, and a bare Game.exe without a working folder
    // has no base, so these stay as written.
    const struct {
        std::string exe;
        std::vector<std::string> arguments;
        std::string workingFolder, environment, program;
    } cases[] = {
        {wine, {"C:\\Games\\Ardent Vale\\ArdentVale.exe", "", ""}, "/tmp", inPrefix, game},
        {wine,
         {"c:/games/Ardent Vale/ArdentVale.exe"},
         "/tmp",
         inPrefix,
         prefix.string() + "/drive_c/games/Ardent Vale/ArdentVale.exe"},
        {wine, {"ArdentVale.exe", "extra"}, prefix.string() + "/drive_c/Games/Ardent Vale", inPrefix, game},
        {wine, {"..\\Ardent Vale\\ArdentVale.exe"}, prefix.string() + "/drive_c/Games/Other", inPrefix, game},
        {wine, {game}, "/tmp", inPrefix, game},
        {wine, {wine, "C:\\Games\\Ardent Vale\\ArdentVale.exe"}, "/tmp", inPrefix, game},  // just started
        {proton, {proton, "wine64", "Z:\\srv\\Game\\Game.exe"}, "/tmp", inPrefix, "/srv/Game/Game.exe"},
        // Without WINEPREFIX the prefix is ~/.wine of the process's HOME.
        {wine, {"D:\\Arc\\arc.exe"}, "/tmp", "HOME=" + home.string(), "/mnt/games/Arc/arc.exe"},
        // What cannot be resolved stays as written: its file name still tells the program.
        {wine, {"E:\\Game.exe"}, "/tmp", inPrefix, "E:\\Game.exe"},
        {wine, {"C:\\Game.exe"}, "/tmp", "", "C:\\Game.exe"},
        {wine, {"\\\\server\\share\\Game.exe"}, "/tmp", inPrefix, "\\\\server\\share\\Game.exe"},
        {wine, {"Game.exe"}, "", inPrefix, "Game.exe"},
        // Never Wine itself.
        {wine, {}, "/tmp", inPrefix, ""},
        {wine, {wine}, "/tmp", inPrefix, ""},
    };
    uint32_t id = 200;
    for (const auto& c : cases) {
        Process(id, c.exe, c.arguments, c.workingFolder, c.environment);
        EXPECT_EQ(platform::ProcessProgram(root.path(), id), c.program)
            << (c.arguments.empty() ? "" : c.arguments.back());
        // A game may know it by its program alone: Wine's file is every Windows program's.
        EXPECT_EQ(platform::ProcessNames(*platform::ReadProcess(root.path(), id)),
                  c.program.empty() ? std::vector<std::string>() : std::vector<std::string>{c.program});
        ++id;
    }
}

TEST(Processes, FindsThisProgramInTheSystemsList)
{
    const auto self = static_cast<uint32_t>(getpid());
    // The kernel's own link gives the expected path, so the test does not depend on where it was
    // built.
    const std::string path = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(platform::ProcessImagePath(self), path);
    const std::vector<platform::ProcessEntry> processes = platform::ListProcesses();
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](const platform::ProcessEntry& process) {
        return process.processId == self && process.executable == path;
    }));
    // With the folder it works in, links resolved.
    EXPECT_EQ(platform::ReadProcess(self)->workingFolder, fs::canonical(fs::current_path()).string());
}

// A shell running a script holds the script open while the program it started runs, and that
// program names the shell as its parent: what tells a script's own processes from others.
TEST(Processes, AScriptsShellHoldsItOpenAndIsItsProgramsParent)
{
    const TempFolder folder;
    const fs::path script = folder.path() / "start.sh";
    // cat waits on its input, which keeps both processes alive while they are examined. The echo
    // after it gives the shell more to do, so it has no reason to replace itself with cat.
    testing_support::WriteFile(script, "#!/bin/sh\ncat\necho done\n");
    fs::permissions(script, fs::perms::owner_all);
    struct stat facts {};
    ASSERT_EQ(stat(script.c_str(), &facts), 0);
    // Device and inode identify the script whatever path it was opened by, and openFiles holds
    // such pairs.
    const std::pair<uint64_t, uint64_t> file = {facts.st_dev, facts.st_ino};
    int input[2] = {-1, -1};
    ASSERT_EQ(pipe(input), 0);
    const pid_t shell = fork();
    if (shell == 0) {
        dup2(input[0], 0);
        // Without this the shell and cat would inherit the write end, and cat would never see the
        // end of its input.
        close(input[1]);
        execl(script.c_str(), script.c_str(), nullptr);
        // Reached only if execl fails; _exit keeps the copy from running the test program's exit
        // handlers.
        _exit(127);
    }
    close(input[0]);
    std::optional<platform::ProcessEntry> child;
    // fork returns before the shell has started cat, so the list is read again until a process
    // with the shell as parent appears.
    EXPECT_TRUE(testing_support::WaitFor(
        [&] {
            for (const platform::ProcessEntry& process : platform::ListProcesses())
                if (process.parentId == static_cast<uint32_t>(shell)) child = process;
            return child.has_value();
        },
        30000));
    const std::optional<platform::ProcessEntry> running = platform::ReadProcess(static_cast<uint32_t>(shell));
    ASSERT_TRUE(running);
    EXPECT_EQ(running->parentId, static_cast<uint32_t>(getpid()));
    EXPECT_NE(running->startTime, 0u);
    EXPECT_NE(std::find(running->openFiles.begin(), running->openFiles.end(), file), running->openFiles.end());
    if (child) {
        EXPECT_EQ(fs::path(child->executable).filename(), "cat");
        EXPECT_TRUE(child->openFiles.empty());  // not a shell
        // Equal times are allowed, since both may start within one tick of the clock.
        EXPECT_GE(child->startTime, running->startTime);
    }
    // This is the last write end, so closing it ends cat, and then the shell. It has to come
    // before waitpid, which would otherwise wait forever.
    close(input[1]);
    int status = 0;
    EXPECT_EQ(waitpid(shell, &status, 0), shell);
}

}  // namespace
