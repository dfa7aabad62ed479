#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>

#include "app/script_starts.hpp"
#include "core/temp_folder.hpp"
#include "platform/processes/child_process.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* InsideVariable = "CORVANTA_TEST_IN_USER_NAMESPACE";

void SetLimit(const char* name, int value)
{
    std::ofstream(std::string("/proc/sys/user/") + name) << value;
}

// The user's watchers and watches used up by other programs and then freed: the listed files'
// watch says so once and is made once there is room again; a run of a file that could not be
// watched before is then found. The limits are the kernel's for this user namespace alone, which
// the test makes for itself.
TEST(ScriptStarts, WatchesThatCannotBeMadeAreToldOnceAndMadeWhenThereIsRoom)
{
    if (std::getenv(InsideVariable) == nullptr) {
        const std::string unshare = platform::FindProgram("unshare", "/usr/bin:/bin");
        if (unshare.empty()) GTEST_SKIP() << "This system has no unshare (util-linux).";
        const TempFolder folder;
        const fs::path output = folder.path() / "output.txt";
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        // Made before the fork: the child of a process with threads must not allocate.
        const std::string filter = "--gtest_filter=ScriptStarts.WatchesThatCannotBeMadeAreToldOnceAndMadeWhenThereIsRoom";
        std::vector<std::string> variables = {std::string(InsideVariable) + "=1"};
        for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const char* const argv[] = {unshare.c_str(), "--user", "--map-root-user", self.c_str(), filter.c_str(), nullptr};
        const pid_t child = fork();
        if (child == 0) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(file, 1);
            dup2(file, 2);
            execve(unshare.c_str(), const_cast<char* const*>(argv), envp.data());
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string text = testing_support::ReadAll(output);
        if (text.find("unshare failed") != std::string::npos ||
            text.find("Operation not permitted") != std::string::npos)
            GTEST_SKIP() << "User namespaces are not allowed here: " << text;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
        return;
    }

    const TempFolder folder;
    GameList games;
    for (const char* name : {"a.sh", "b.sh", "c.sh"}) {
        const fs::path script = folder.path() / name;
        testing_support::WriteFile(script, "#!/bin/sh\nread -r line\n");
        fs::permissions(script, fs::perms::owner_all);
        games.push_back({script.string(), name, true});
    }

    // Every watcher taken: one sentence for all the files while it lasts, and the watch once freed.
    SetLimit("max_inotify_instances", 1);
    int taken = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(taken, 0);
    {
        ScriptStarts starts;
        starts.Update(games, 0);
        const std::map<std::string, std::string> noWatcher = {
            {"watch:", "Corvanta cannot watch the listed games' files, so it may not find the games they start: the "
                       "system's limit of file watchers (fs.inotify.max_user_instances) is used up. It tries again "
                       "later."}};
        EXPECT_EQ(starts.Problems(), noWatcher);
        starts.Update(games, 10);
        EXPECT_EQ(starts.Problems(), noWatcher);
        EXPECT_EQ(starts.WatchCount(), 0u);
        close(taken);
        starts.Update(games, 20);
        EXPECT_TRUE(starts.Problems().empty());
        EXPECT_EQ(starts.WatchCount(), 3u);
    }

    // Room for two watches: the third file is named while it cannot be watched, watched once there
    // is room, and its run is then followed.
    SetLimit("max_inotify_instances", 8);
    SetLimit("max_inotify_watches", 2);
    ScriptStarts starts;
    starts.Update(games, 0);
    const std::map<std::string, std::string> third = {
        {"watch:" + games[2].Executable,
         "Corvanta cannot watch " + games[2].Executable +
             ", so it may not find the game that file starts: the system's limit of watched files "
             "(fs.inotify.max_user_watches) is used up. It tries again later."}};
    EXPECT_EQ(starts.Problems(), third);
    EXPECT_EQ(starts.WatchCount(), 2u);
    starts.Update(games, 10);
    EXPECT_EQ(starts.Problems(), third);
    SetLimit("max_inotify_watches", 100);
    starts.Update(games, 20);
    EXPECT_EQ(starts.WatchCount(), 3u);
    EXPECT_TRUE(starts.Problems().empty());

    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const pid_t run = fork();
    if (run == 0) {
        dup2(input[0], 0);
        execl(games[2].Executable.c_str(), games[2].Executable.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    EXPECT_TRUE(testing_support::WaitFor(
        [&] {
            starts.Update(games, 30);
            const std::vector<ListedRun>& runs = starts.RunsOf(games[2].Executable);
            return !runs.empty() && runs.back().root == static_cast<uint32_t>(run) && runs.back().certain;
        },
        10000));
    close(input[1]);
    waitpid(run, nullptr, 0);
}

// A listed script past what the reader reads is named, with what to do instead, until it is
// made readable or leaves the list; one it reads is not named.
TEST(ScriptStarts, AScriptTooLargeToReadIsNamedWhileItIs)
{
    const TempFolder folder;
    const fs::path large = folder.path() / "start\\n.sh", small = folder.path() / "small.sh";
    std::string text = "#!/bin/sh\n";
    while (text.size() < 1024 * 1024) text += "echo padding padding padding padding padding padding padding\n";
    testing_support::WriteFile(large, text + "exec ./game\n");
    testing_support::WriteFile(small, "#!/bin/sh\nexec ./game\n");
    const GameList games = {{large.string(), "Large", true}, {small.string(), "Small", true}};
    ScriptStarts starts;
    starts.Update(games, 0);
    EXPECT_TRUE(starts.ScriptOf(large.string()).tooLarge);
    EXPECT_FALSE(starts.ScriptOf(small.string()).tooLarge);
    const std::map<std::string, std::string> named = {
        {"read:" + large.string(),
         folder.path().string() +
             "/start\\\\n.sh is too large or too deep for Corvanta to read, so it cannot tell which program it starts. "
             "Choose the game's window with Pick a window, or list the game's own program instead."}};
    EXPECT_EQ(starts.Problems(), named);
    testing_support::WriteFile(large, "#!/bin/sh\nexec ./other\n");
    EXPECT_FALSE(starts.ScriptOf(large.string()).tooLarge);
    EXPECT_TRUE(starts.Problems().empty());
    testing_support::WriteFile(large, text + "exec ./other\n");
    starts.ScriptOf(large.string());
    EXPECT_EQ(starts.Problems(), named);
    starts.Update({games.begin() + 1, games.end()}, 1);
    EXPECT_TRUE(starts.Problems().empty());
}

}  // namespace
