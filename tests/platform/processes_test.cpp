/*
 * Checks the process listing twice: against a made-up process file system planted in a temporary
 * folder, and against the running system. The first test writes numbered folders in several
 * shapes, hands their root to the platform calls and compares what comes back as tuples of id,
 * executable and program. The second looks for the test program itself, so it reads the real
 * /proc.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "platform/processes.hpp"
#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Processes, ListsPathsOrBareNamesAndTheProgramsFromAProcessFileSystem)
{
    const TempFolder root;
    using testing_support::WriteFile;
    // Each argument ends in a zero byte, the last one too, as in /proc, so an argument with spaces
    // stays whole.
    const auto commandLine = [&](uint32_t id, const std::vector<std::string>& arguments) {
        std::string text;
        for (const std::string& argument : arguments) text += argument + '\0';
        WriteFile(root.path() / std::to_string(id) / "cmdline", text);
    };
    const std::string loader = "/lib64/ld-linux-x86-64.so.2";
    fs::create_directories(root.path() / "100");
    fs::create_symlink("/usr/games/game", root.path() / "100" / "exe");
    fs::create_directories(root.path() / "101");
    fs::create_symlink("/opt/game/run (deleted)", root.path() / "101" / "exe");  // replaced while it runs
    // Without an exe link the executable is only the last part of the first argument, after a
    // backslash or a slash, while the program keeps the whole argument.
    commandLine(102, {"C:\\Games\\Zone\\zone.exe", "-windowed"});
    commandLine(103, {"/usr/lib/firefox/firefox"});
    // An empty command line leaves the name in comm, which is listed without its line feed.
    WriteFile(root.path() / "104" / "cmdline", "");
    WriteFile(root.path() / "104" / "comm", "kworker/0:1\n");
    fs::create_directories(root.path() / "105");  // ended between the listing and the reads
    WriteFile(root.path() / "self" / "comm", "not a process\n");
    // Started through the dynamic loader: by a relative path, under another name, after "--".
    commandLine(106, {loader, "./bin/game", "-x"});
    // A relative program is resolved against this link: "./bin/game" becomes
    // /home/u/Games/bin/game.
    fs::create_symlink("/home/u/Games", root.path() / "106" / "cwd");
    // The value of --argv0 is reported in place of the program that follows the loader's options.
    commandLine(107, {loader, "--library-path", "/opt/lib", "--inhibit-cache", "--argv0",
                      "Z:\\Games\\Hollow Peak\\HollowPeak.exe", "corvanta_test_window"});
    commandLine(108, {"ld.so", "--", "/opt/game/run"});
    fs::create_symlink("/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2", root.path() / "108" / "exe");
    commandLine(109, {loader, "--help"});

    std::vector<platform::ProcessEntry> processes = platform::ListProcesses(root.path());
    std::sort(processes.begin(), processes.end(),
              [](const auto& a, const auto& b) { return a.processId < b.processId; });
    std::vector<std::tuple<uint32_t, std::string, std::string>> listed;
    for (const platform::ProcessEntry& process : processes)
        listed.emplace_back(process.processId, process.executable, process.program);
    // Folder 105 has nothing to read and "self" is no number, so neither is listed.
    EXPECT_EQ(listed, (std::vector<std::tuple<uint32_t, std::string, std::string>>{
                          {100, "/usr/games/game", ""},
                          {101, "/opt/game/run", ""},
                          {102, "zone.exe", "C:\\Games\\Zone\\zone.exe"},
                          {103, "firefox", "/usr/lib/firefox/firefox"},
                          {104, "kworker/0:1", ""},
                          {106, "ld-linux-x86-64.so.2", "/home/u/Games/bin/game"},
                          {107, "ld-linux-x86-64.so.2", "Z:\\Games\\Hollow Peak\\HollowPeak.exe"},
                          {108, "/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2", "/opt/game/run"},
                          {109, "ld-linux-x86-64.so.2", ""},
                      }));
    // The image path comes from the exe link alone; the bare name that the list gives for 102 is
    // no path.
    EXPECT_EQ(platform::ProcessImagePath(root.path(), 102), "");
    EXPECT_EQ(platform::ProcessProgram(root.path(), 107), "Z:\\Games\\Hollow Peak\\HollowPeak.exe");
}

TEST(Processes, FindsThisProgramInTheSystemsList)
{
    const auto self = static_cast<uint32_t>(getpid());
    const std::string path = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(platform::ProcessImagePath(self), path);
    const std::vector<platform::ProcessEntry> processes = platform::ListProcesses();
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](const platform::ProcessEntry& process) {
        return process.processId == self && process.executable == path;
    }));
}

}  // namespace
