#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/temp_folder.hpp"
#include "platform/processes/file_openings.hpp"
#include "platform/processes/processes.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

void Open(const fs::path& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    close(file);
}

// An open of a watched file is told once per look, by the path it is watched under; a look at
// its facts is none, and a file put in the place of a watched one is watched once asked again.
TEST(FileOpenings, TellsWhichWatchedFilesWereOpened)
{
    const TempFolder folder;
    const fs::path script = folder.path() / "start.sh", other = folder.path() / "other.sh";
    const fs::path link = folder.path() / "link";
    testing_support::WriteFile(script, "#!/bin/sh\n");
    testing_support::WriteFile(other, "#!/bin/sh\n");
    fs::create_symlink(script, link);

    platform::FileOpenings openings;
    openings.Watch({script.string(), link.string()});
    EXPECT_EQ(openings.Collect(), Paths{});
    struct stat facts {};
    ASSERT_EQ(stat(script.c_str(), &facts), 0);
    Open(other);
    EXPECT_EQ(openings.Collect(), Paths{});
    Open(script);
    Open(link);
    const Paths opened = openings.Collect();
    EXPECT_EQ(opened.size(), 2u);  // both names of the one file
    EXPECT_EQ(openings.Collect(), Paths{});

    openings.Watch({script.string()});
    fs::rename(other, script);
    Open(script);
    EXPECT_EQ(openings.Collect(), Paths{});  // not the file watched before
    openings.Watch({script.string()});
    Open(script);
    EXPECT_EQ(openings.Collect(), Paths{script.string()});

}

// The clock counts as the kernel counts processes' start times: a process started between two
// readings of it started between them.
TEST(FileOpenings, TheClockIsTheOneOfProcessStartTimes)
{
    const uint64_t before = platform::ProcessClockNow();
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    const std::optional<platform::ProcessEntry> process = platform::ReadProcess(static_cast<uint32_t>(child));
    const uint64_t after = platform::ProcessClockNow();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(process);
    // A tick either way for the rounding of each.
    EXPECT_GE(process->startTime + 1, before);
    EXPECT_LE(process->startTime, after + 1);
}

}  // namespace
