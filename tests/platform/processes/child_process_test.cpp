#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "core/temp_folder.hpp"
#include "platform/processes/child_process.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

// As the shell looks a command up: the first file of the name that may be run, passing over
// files that may not and folders; a relative folder before it depends on the working folder.
TEST(ProgramSearch, FindsTheFirstFileThatMayRunAsTheShellDoes)
{
    const TempFolder root;
    const std::string folder = root.path().string();
    testing_support::WriteFile(root.path() / "plain/tool", "");
    fs::permissions(root.path() / "plain/tool", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(root.path() / "folder/tool");
    for (const char* runnable : {"first/tool", "second/tool"}) {
        testing_support::WriteFile(root.path() / runnable, "");
        fs::permissions(root.path() / runnable, fs::perms::owner_all);
    }
    const std::string first = folder + "/first/tool";
    const struct {
        std::string name, searchPath, found;
    } cases[] = {
        {"tool", folder + "/plain:" + folder + "/folder:" + folder + "/first:" + folder + "/second", first},
        {"tool", folder + "/missing:" + folder + "//first/:relative", first},
        {"tool", folder + "/plain:relative:" + folder + "/first", ""},
        {"tool", folder + "/plain::" + folder + "/first", ""},
        {"tool", "", ""},
        {"first/tool", folder, ""},
        {"", folder + "/first", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::FindProgram(c.name, c.searchPath), c.found) << c.searchPath;
}

// The program ignores SIGPIPE for itself, so that a display that goes away is reported rather than
// ending it; a program it starts gets the default, or a pipeline of that program's would not end.
TEST(StartProgram, AProgramStartedGetsSigpipeBackWhileThisOneIgnoresIt)
{
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::string status;
    const int exitCode = platform::RunProgram({"/bin/sh", "-c", "grep '^SigIgn:' /proc/self/status"}, &status);
    std::signal(SIGPIPE, previous);
    ASSERT_EQ(exitCode, 0) << status;
    const unsigned long long ignored = std::stoull(status.substr(status.find(':') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << status;
}

}  // namespace
