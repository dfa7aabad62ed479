#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "platform/processes.hpp"
#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Processes, ListsPathsOrBareNamesFromAProcessFileSystem)
{
    const TempFolder root;
    using testing_support::WriteFile;
    fs::create_directories(root.path() / "100");
    fs::create_symlink("/usr/games/game", root.path() / "100" / "exe");
    fs::create_directories(root.path() / "101");
    fs::create_symlink("/opt/game/run (deleted)", root.path() / "101" / "exe");  // replaced while it runs
    WriteFile(root.path() / "102" / "cmdline", std::string("C:\\Games\\Zone\\zone.exe\0-windowed\0", 34));
    WriteFile(root.path() / "103" / "cmdline", std::string("/usr/lib/firefox/firefox\0", 25));
    WriteFile(root.path() / "104" / "cmdline", "");
    WriteFile(root.path() / "104" / "comm", "kworker/0:1\n");
    fs::create_directories(root.path() / "105");  // ended between the listing and the reads
    WriteFile(root.path() / "self" / "comm", "not a process\n");

    std::vector<platform::ProcessEntry> processes = platform::ListProcesses(root.path());
    std::sort(processes.begin(), processes.end(),
              [](const auto& a, const auto& b) { return a.processId < b.processId; });
    std::vector<std::pair<uint32_t, std::string>> listed;
    for (const platform::ProcessEntry& process : processes) listed.emplace_back(process.processId, process.executable);
    EXPECT_EQ(listed, (std::vector<std::pair<uint32_t, std::string>>{
                          {100, "/usr/games/game"},
                          {101, "/opt/game/run"},
                          {102, "zone.exe"},
                          {103, "firefox"},
                          {104, "kworker/0:1"},
                      }));
    EXPECT_EQ(platform::ProcessImagePath(root.path(), 102), "");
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
