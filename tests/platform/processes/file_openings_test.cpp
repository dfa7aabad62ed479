#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/temp_folder.hpp"
#include "platform/processes/file_openings.hpp"
#include "platform/processes/processes.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

void Open(const fs::path& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    close(file);
}

// The openings told so far, as path and count, once the thread has told the wanted number.
std::map<std::string, int> Openings(platform::FileOpenings& openings, size_t paths,
                                    std::vector<platform::FileOpening>* all = nullptr)
{
    std::map<std::string, int> counts;
    testing_support::WaitFor(
        [&] {
            for (const platform::FileOpening& opening : openings.Collect()) {
                counts[opening.path] += opening.count;
                if (all != nullptr) all->push_back(opening);
            }
            return counts.size() >= paths;
        },
        10000);
    return counts;
}

// An open of a watched file is told, by each path it is watched under; a look at its facts is
// none, and a file put in the place of a watched one is watched once asked again.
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
    EXPECT_EQ(openings.WatchCount(), 1u);  // both names of the one file
    struct stat facts {};
    ASSERT_EQ(stat(script.c_str(), &facts), 0);
    Open(other);
    Open(script);
    Open(link);
    // The opening of the other file came first: had it been told, it would be here.
    std::vector<platform::FileOpening> all;
    const std::map<std::string, int> opened = Openings(openings, 2, &all);
    // The kernel may tell openings that come close together as one.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened.count(script.string()) && opened.count(link.string()));
    for (const platform::FileOpening& opening : all) EXPECT_TRUE(opening.runners.empty());

    EXPECT_FALSE(openings.NeedsWatch());
    fs::rename(other, script);
    EXPECT_TRUE(testing_support::WaitFor([&] { return openings.NeedsWatch(); }, 10000));
    openings.Watch({script.string()});
    EXPECT_EQ(openings.WatchCount(), 1u);  // the old file's watch went with it
    Open(script);
    EXPECT_EQ(Openings(openings, 1), (std::map<std::string, int>{{script.string(), 1}}));
}

// The process that opened a watched file to run it is told with the opening: a shell reading its
// script, an interpreter given it from its folder, the program itself; the topmost of each run,
// also when it became another program at once and only its subshell holds the file.
TEST(FileOpenings, TellsTheProcessThatRunsTheFile)
{
    const TempFolder folder;
    const fs::path script = folder.path() / "start.sh";
    // Holds on until its input ends, in a subshell of its own too.
    testing_support::WriteFile(script, "#!/bin/sh\n(read -r line)\nread -r line\n");
    // Leaves a subshell holding the script and becomes another program at once.
    const fs::path becomes = folder.path() / "becomes.sh";
    testing_support::WriteFile(becomes, "#!/bin/sh\nexec 3<&0\n(read -r line <&3; :) &\nexec cat >/dev/null\n");
    for (const fs::path& file : {script, becomes}) fs::permissions(file, fs::perms::owner_all);
    const struct {
        const char* how;
        std::vector<std::string> command;
        fs::path file;
    } starts[] = {{"by its path", {script.string()}, script},
                  {"sh start.sh in its folder", {"/bin/sh", "start.sh"}, script},
                  {"becoming another program, its subshell left holding the file", {becomes.string()}, becomes}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        // A watcher of its own, so that no late opening of the run before counts here.
        platform::FileOpenings openings;
        openings.Watch({start.file.string()});
        int input[2];
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        // Made before the fork: the child of a process with threads must not allocate.
        std::vector<char*> argv;
        for (const std::string& word : start.command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            dup2(input[0], 0);
            if (chdir(folder.path().c_str()) != 0) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        std::vector<platform::FileOpening> all;
        Openings(openings, 1, &all);
        std::vector<uint32_t> runners;
        for (const platform::FileOpening& opening : all)
            for (const platform::ProcessFamily& runner : opening.runners) runners.push_back(runner.processId);
        std::sort(runners.begin(), runners.end());
        runners.erase(std::unique(runners.begin(), runners.end()), runners.end());
        EXPECT_EQ(runners, std::vector<uint32_t>{static_cast<uint32_t>(child)});
        close(input[1]);
        waitpid(child, nullptr, 0);
    }
}

// A listed script edited with a backup kept (the old file renamed, a new one written in its
// place) keeps one watch: twenty scripts edited twenty times hold twenty.
TEST(FileOpenings, AFileReplacedWhileItsOldFileSurvivesKeepsOneWatch)
{
    const TempFolder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back((folder.path() / ("start" + std::to_string(i) + ".sh")).string());
        testing_support::WriteFile(paths.back(), "#!/bin/sh\n");
    }
    platform::FileOpenings openings;
    openings.Watch(paths);
    EXPECT_EQ(openings.WatchCount(), 20u);
    for (int edit = 0; edit < 20; ++edit) {
        for (const std::string& path : paths) {
            fs::rename(path, path + "~" + std::to_string(edit));
            testing_support::WriteFile(path, "#!/bin/sh\n# edit " + std::to_string(edit) + "\n");
        }
        ASSERT_TRUE(testing_support::WaitFor([&] { return openings.NeedsWatch(); }, 10000));
        openings.Watch(paths);
    }
    EXPECT_EQ(openings.WatchCount(), 20u);
    // As the kernel counts them.
    size_t kernel = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fdinfo")) {
        const std::string text = testing_support::ReadAll(entry.path());
        for (size_t at = text.find("inotify wd:"); at != std::string::npos; at = text.find("inotify wd:", at + 1))
            ++kernel;
    }
    EXPECT_EQ(kernel, 20u);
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
