#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/temp_folder.hpp"
#include "platform/processes/child_process.hpp"
#include "platform/processes/file_openings.hpp"
#include "platform/processes/processes.hpp"
#include "support/other_users.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* Path = "/usr/local/bin:/usr/bin:/bin";

// A process started with its input from a pipe, so that a script that reads a line waits; ended
// and reaped when it goes. Given a control group's folder, it starts in that group.
class Started {
public:
    Started(const std::vector<std::string>& command, const fs::path& folder, const fs::path& group = {})
    {
        int input[2];
        if (pipe2(input, O_CLOEXEC) != 0) return;
        // Made before the fork: the child of a process with threads must not allocate.
        std::string program = command.at(0);
        if (program.find('/') == std::string::npos)
            for (const char* folderOnPath : {"/usr/local/bin/", "/usr/bin/", "/bin/"})
                if (access((folderOnPath + command[0]).c_str(), X_OK) == 0) {
                    program = folderOnPath + command[0];
                    break;
                }
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment{std::string("PATH=") + Path};
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string_view(*entry).substr(0, 5) != "PATH=") environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string groupProcesses = group.empty() ? "" : (group / "cgroup.procs").string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], 0);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            if (chdir(folder.c_str()) != 0) _exit(126);
            if (!groupProcesses.empty()) {
                const int procs = open(groupProcesses.c_str(), O_WRONLY | O_CLOEXEC);
                if (procs < 0 || write(procs, "0", 1) != 1) _exit(125);
            }
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(input[0]);
        input_ = input[1];
    }
    ~Started()
    {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    uint32_t Id() const { return static_cast<uint32_t>(pid_); }
    int Fd() const { return input_; }
    // Ends its input: a script waiting for a line goes on.
    void Release()
    {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }
    int Wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// The follower's runs once the condition holds of them (or the wait ran out).
std::vector<platform::FollowedRun> RunsWhen(const platform::FileOpenings& openings,
                                            const std::function<bool(const std::vector<platform::FollowedRun>&)>& is)
{
    std::vector<platform::FollowedRun> runs;
    testing_support::WaitFor(
        [&] {
            runs = openings.Runs();
            return is(runs);
        },
        20000);
    return runs;
}

bool HasMember(const platform::FollowedRun& run, uint32_t processId)
{
    return std::any_of(run.members.begin(), run.members.end(),
                       [&](const platform::RunMember& member) { return member.processId == processId; });
}

fs::path Script(const fs::path& folder, const std::string& name, const std::string& text)
{
    const fs::path path = folder / name;
    testing_support::WriteFile(path, text);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Programs that read the listed script, its folder or a copy of it start no run; the script run
// afterwards starts exactly one, of its own process.
TEST(FileOpenings, ReadersMakeNoRun)
{
    const TempFolder folder, elsewhere;
    const fs::path script = Script(folder.path(), "start.sh", "#!/bin/sh\nread -r line\n");
    platform::FileOpenings openings;
    openings.Watch({script.string()});
    ASSERT_EQ(openings.WatchCount(), 1u);
    const std::vector<std::vector<std::string>> readers = {
        {"cat", "start.sh"},
        {"less", "start.sh"},
        {"grep", "-r", "read", "."},
        {"cp", "-r", ".", (elsewhere.path() / "copy").string()},
        {"sha256sum", "start.sh"},
        {"head", "-c", "1", "start.sh"},
        {"sh", "-c", "cat start.sh; read -r line < start.sh"},
        {"sh", "-c", "while read -r line; do :; done < start.sh"},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.front() + " " + reader[1]);
        const uint64_t looks = openings.Looks();
        Started started(reader, folder.path());
        started.Release();
        EXPECT_EQ(started.Wait(), 0);
        // Each opening was looked at before the next.
        EXPECT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > looks; }, 20000));
    }
    EXPECT_TRUE(openings.Runs().empty());
    Started run({script.string()}, folder.path());
    const auto runs = RunsWhen(openings, [](const auto& runs) { return !runs.empty(); });
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].root, run.Id());
    EXPECT_EQ(runs[0].paths, std::vector<std::string>{script.string()});
}

// Each way of running a listed file makes it a run of the process that runs it: by its path, a
// shell or an interpreter given it (through env too), the program itself, and an old shell that
// becomes it by exec.
TEST(FileOpenings, EachWayOfRunningItIsARun)
{
    const TempFolder folder;
    const fs::path script = Script(folder.path(), "start.sh", "#!/bin/sh\nread -r line\n");
    const fs::path dashed = Script(folder.path(), "dashed.sh", "#!/usr/bin/env -S sh -e\nread -r line\n");
    const fs::path python = Script(folder.path(), "game.py", "import sys\nsys.stdin.readline()\n");
    const fs::path program = folder.path() / "game";
    fs::copy_file(platform::FindProgram("cat", Path), program);
    const std::string pythonProgram = platform::FindProgram("python3", Path);
    struct Case {
        const char* how;
        std::vector<std::string> command;
        fs::path file;
    };
    std::vector<Case> cases = {
        {"by its path", {script.string()}, script},
        {"sh start.sh in its folder", {"sh", "start.sh"}, script},
        {"bash with options", {"bash", "-e", "-o", "pipefail", "./start.sh"}, script},
        {"through env", {"env", "GAME=1", "sh", "start.sh"}, script},
        {"through env -S in its first line", {dashed.string()}, dashed},
        {"the program itself", {"./game"}, program},
        {"an old shell that execs it", {"sh", "-c", "read -r line; exec ./start.sh"}, script},
    };
    if (!pythonProgram.empty()) cases.push_back({"python given it", {pythonProgram, "-u", "game.py"}, python});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        platform::FileOpenings openings;
        // The old shell is there before the file is watched.
        Started started(c.command, folder.path());
        openings.Watch({c.file.string()});
        // Its first look, at every process, is done: nothing runs the file yet.
        ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > 0; }, 20000));
        if (c.command.front() == "sh" && c.command[1] == "-c") {
            EXPECT_TRUE(openings.Runs().empty());
            // A line for the shell; the script then waits for the next.
            ASSERT_EQ(write(started.Fd(), "\n", 1), 1);
        }
        const auto runs = RunsWhen(openings, [](const auto& runs) { return !runs.empty(); });
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].root, started.Id());
        started.Release();
        started.Wait();
        const auto ended = RunsWhen(openings, [](const auto& runs) { return !runs.empty() && runs[0].ended != 0; });
        EXPECT_NE(ended[0].ended, 0u);
    }
}

// A script that becomes its program at once may be gone from the file before the follower looks:
// the kernel's opening of that program to execute after the script's, and the one process new
// since then that runs it, tell the run. A copy of the program started before is never it.
TEST(FileOpenings, AScriptThatBecomesItsProgramAtOnceIsTheRunOfTheProcessRunningIt)
{
    const TempFolder folder;
    const fs::path program = folder.path() / "game";
    fs::copy_file(platform::FindProgram("cat", Path), program);
    const fs::path script = Script(folder.path(), "start.sh", "#!/bin/sh\nexec ./game\n");
    const fs::path throughEnv =
        Script(folder.path(), "env.sh", "#!/bin/sh\nexec env GAME=1 \"$(dirname \"$0\")/game\"\n");
    // A copy of the script's shell left waiting beside the game still shows the script.
    const fs::path withCopy = Script(folder.path(), "copy.sh", "#!/bin/sh\n(read -r line) &\nexec ./game\n");
    const Started before({"./game"}, folder.path());
    platform::FileOpenings openings;
    std::map<std::string, std::vector<std::string>> ends;
    for (const fs::path& file : {script, throughEnv, withCopy}) ends[file.string()] = {program.string()};
    openings.Watch({script.string(), throughEnv.string(), withCopy.string()}, ends);
    ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > 0; }, 20000));
    for (int i = 0; i < 6; ++i) {
        const fs::path& file = i % 3 == 0 ? script : i % 3 == 1 ? throughEnv : withCopy;
        SCOPED_TRACE(file.filename().string());
        Started run({file.string()}, folder.path());
        // As the game search does: a run seen still becoming its program is looked for again.
        const auto runs = RunsWhen(openings, [&](const auto& runs) {
            if (!openings.Unidentified().empty()) openings.LookAtNewProcesses();
            return std::any_of(runs.begin(), runs.end(), [&](const auto& one) { return one.root == run.Id(); });
        });
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().root, run.Id());
        for (const auto& one : runs) EXPECT_FALSE(HasMember(one, before.Id()));
        EXPECT_TRUE(openings.Unidentified().empty());
        run.Release();
        run.Wait();
    }
}

// The id a process of the test's scripts wrote to a file, once it is there.
uint32_t WrittenId(const fs::path& file)
{
    uint32_t id = 0;
    testing_support::WaitFor(
        [&] {
            const std::string text = testing_support::ReadAll(file);
            id = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
            return !text.empty() && text.back() == '\n';
        },
        20000);
    return id;
}

void Tell(const fs::path& fifo)
{
    const int end = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(end, 0);
    EXPECT_EQ(write(end, "\n", 1), 1);
    close(end);
}

// A run keeps the processes it started once they were seen, however their parents end: one that
// made a session of its own after its parent ended, and a daemon's second fork, seen first after
// the middle process that made the session ended. Its run ends with the last of them.
TEST(FileOpenings, ARunKeepsEveryProcessItStarted)
{
    const TempFolder folder;
    const fs::path go = folder.path() / "go";
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    Script(folder.path(), "game.sh", "#!/bin/sh\necho $$ > game.pid\nexec sleep 1000\n");
    const struct {
        const char* how;
        std::string text;
        bool middle;
    } cases[] = {
        {"setsid, its parent ended", "#!/bin/sh\nsetsid ./game.sh &\nread -r line\n", false},
        {"a daemon's second fork", "#!/bin/sh\n./daemon.sh &\nread -r line\n", true},
    };
    // The middle process makes a session once it was seen, starts the game in it and ends.
    Script(folder.path(), "daemon.sh", "#!/bin/sh\necho $$ > middle.pid\nread -r line < go\nexec setsid ./fork.sh\n");
    Script(folder.path(), "fork.sh", "#!/bin/sh\n./game.sh &\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        for (const char* name : {"game.pid", "middle.pid"}) fs::remove(folder.path() / name);
        const fs::path script = Script(folder.path(), "start.sh", c.text);
        platform::FileOpenings openings;
        openings.Watch({script.string()});
        Started run({script.string()}, folder.path());
        uint32_t game = 0;
        if (c.middle) {
            const uint32_t middle = WrittenId(folder.path() / "middle.pid");
            openings.LookAtNewProcesses();
            const auto seen =
                RunsWhen(openings, [&](const auto& runs) { return !runs.empty() && HasMember(runs[0], middle); });
            ASSERT_FALSE(seen.empty());
            Tell(go);
            game = WrittenId(folder.path() / "game.pid");
            EXPECT_TRUE(platform::WaitUntilProcessEnds(middle, 20000));
        } else {
            game = WrittenId(folder.path() / "game.pid");
        }
        // What the game tracking asks when the game's window shows.
        openings.LookAtNewProcesses();
        auto runs = RunsWhen(openings, [&](const auto& runs) { return !runs.empty() && HasMember(runs[0], game); });
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].root, run.Id());
        run.Release();
        run.Wait();
        openings.LookAtNewProcesses();
        runs = RunsWhen(openings, [&](const auto& runs) { return runs.size() == 1 && runs[0].members.size() == 2; });
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(HasMember(runs[0], game));
        EXPECT_EQ(runs[0].ended, 0u);
        kill(static_cast<pid_t>(game), SIGKILL);
        runs = RunsWhen(openings, [&](const auto& runs) { return runs.size() == 1 && runs[0].ended != 0; });
        EXPECT_NE(runs[0].ended, 0u);
    }
}

// A control group beside the test's own, removed with what is left in it; empty where none can
// be made (an unprivileged user without a delegated group).
class ControlGroup {
public:
    explicit ControlGroup(const std::string& name)
    {
        const std::string own = platform::ReadControlGroup(getpid());
        const fs::path ownFolder = platform::ControlGroupFolder(own);
        std::error_code error;
        if (ownFolder.empty() || !fs::create_directory(ownFolder / name, error)) return;
        folder_ = ownFolder / name;
        name_ = (own == "/" ? "" : own) + "/" + name;
    }
    ~ControlGroup()
    {
        if (folder_.empty()) return;
        for (uint32_t id : platform::ControlGroupProcesses(name_)) kill(static_cast<pid_t>(id), SIGKILL);
        testing_support::WaitFor([&] { return rmdir(folder_.c_str()) == 0 || errno != EBUSY; }, 5000);
    }
    const fs::path& Folder() const { return folder_; }

private:
    fs::path folder_;
    std::string name_;
};

// Asks for looks until one has begun and ended since the call.
void LookSinceNow(platform::FileOpenings& openings)
{
    for (int i = 0; i < 2; ++i) {
        const uint64_t looks = openings.Looks();
        openings.LookAtNewProcesses();
        testing_support::WaitFor([&] { return openings.Looks() > looks; }, 20000);
    }
}

// Desktops start each program they launch in a control group of its own, or move it into one
// once it runs. Such a group keeps what the run started after its parents ended unseen (a double
// fork into a session of its own); a group that also holds an older process, as a terminal's
// holds its shell, does not.
TEST(FileOpenings, ARunInAControlGroupOfItsOwnKeepsWhatItStartedAfterItsParentsEnded)
{
    const TempFolder folder;
    Script(folder.path(), "game.sh", "#!/bin/sh\necho $$ > game.pid\nexec sleep 1000\n");
    const fs::path script = Script(folder.path(), "start.sh", "#!/bin/sh\nread -r line\n(setsid ./game.sh &)\n");
    enum class Group { Own, MovedInOnceRunning, Shared };
    const struct {
        const char* how;
        Group group;
    } cases[] = {
        {"started in a group of its own", Group::Own},
        {"moved into a group of its own once it ran", Group::MovedInOnceRunning},
        {"started in a group that also holds an older process", Group::Shared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const ControlGroup group("corvanta-test-" + std::to_string(getpid()) + "-" +
                                 std::to_string(static_cast<int>(c.group)));
        if (group.Folder().empty()) GTEST_SKIP() << "No control group can be made here.";
        fs::remove(folder.path() / "game.pid");
        std::optional<Started> older;
        if (c.group == Group::Shared)
            older.emplace(std::vector<std::string>{"sleep", "1000"}, folder.path(), group.Folder());
        platform::FileOpenings openings;
        openings.Watch({script.string()});
        Started run({script.string()}, folder.path(),
                    c.group == Group::MovedInOnceRunning ? fs::path() : group.Folder());
        ASSERT_FALSE(RunsWhen(openings, [&](const auto& runs) { return !runs.empty(); }).empty());
        const uint32_t script = run.Id();
        if (c.group == Group::MovedInOnceRunning) {
            testing_support::WriteFile(group.Folder() / "cgroup.procs", std::to_string(script));
            LookSinceNow(openings);
        }
        run.Release();
        const uint32_t game = WrittenId(folder.path() / "game.pid");
        run.Wait();
        // What the game tracking asks when the game's window shows.
        LookSinceNow(openings);
        const auto runs = openings.Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].root, script);
        EXPECT_EQ(HasMember(runs[0], game), c.group != Group::Shared);
        kill(static_cast<pid_t>(game), SIGKILL);
    }
}

// Set in the follower that AnotherUsersRunOfASharedFileIsNoneOfOursAndNotSaid starts as another
// user: the shared script, and the pipes it tells on and is told on.
constexpr const char* FollowerVariable = "CORVANTA_TEST_FOLLOWER";

// A script in a shared folder that another user runs is not this user's run: the follower, which
// cannot read that user's processes, neither counts it as a run it could not tell nor says so.
TEST(FileOpenings, AnotherUsersRunOfASharedFileIsNoneOfOursAndNotSaid)
{
    if (const char* inside = std::getenv(FollowerVariable)) {
        std::istringstream words(inside);
        std::string script;
        int ready = -1, go = -1;
        words >> script >> ready >> go;
        platform::FileOpenings openings;
        openings.Watch({script});
        if (!openings.TellsRunsFromReads()) GTEST_SKIP() << "The kernel does not tell runs from reads here.";
        // Its first look, over every process, is made before the other user starts the script.
        ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > 0; }, 20000));
        char byte = 'r';
        ASSERT_EQ(write(ready, &byte, 1), 1);
        ASSERT_EQ(read(go, &byte, 1), 1);
        LookSinceNow(openings);
        EXPECT_TRUE(openings.Unidentified().empty());
        EXPECT_TRUE(openings.Runs().empty());
        return;
    }
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other) GTEST_SKIP() << "Only the administrator can be another user.";
    const TempFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    const fs::path script = Script(folder.path(), "start.sh", "#!/bin/sh\nread -r line\n");
    fs::permissions(script,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    // Made before the fork: the child of a process with threads must not allocate.
    const fs::path output = folder.path() / "follower.txt";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=FileOpenings.AnotherUsersRunOfASharedFileIsNoneOfOursAndNotSaid";
    std::vector<std::string> variables = {std::string(FollowerVariable) + "=" + script.string() + " " +
                                          std::to_string(ready[1]) + " " + std::to_string(go[0])};
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* const argv[] = {self.c_str(), filter.c_str(), nullptr};
    const pid_t follower = fork();
    if (follower == 0) {
        const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(file, 1);
        dup2(file, 2);
        if (setgroups(0, nullptr) != 0 || setgid(other->group) != 0 || setuid(other->user) != 0) _exit(126);
        execve(self.c_str(), const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    const bool watching = read(ready[0], &byte, 1) == 1;
    std::optional<Started> run;
    if (watching) {
        run.emplace(std::vector<std::string>{script.string()}, folder.path());
        // Its shell has executed the file by the time it reads its line.
        testing_support::WaitFor(
            [&] {
                const std::optional<platform::ProcessLabel> label = platform::ReadProcessLabel(run->Id());
                return label && label->name == "start.sh";
            },
            20000);
        byte = 'g';
        EXPECT_EQ(write(go[1], &byte, 1), 1);
    }
    close(ready[0]);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(follower, &status, 0), follower);
    const std::string text = testing_support::ReadAll(output);
    if (text.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << text;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "The other user cannot run this test program.";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
}

// A copy a script's shell forked is handed, once the shell ends, to the nearest reaper: an
// exec'd one (as game clients start games under) or a copy of the program that started the
// script. The copy, which still runs the script, is the run; the reaper that adopted it, and the
// processes it starts later, are not.
TEST(FileOpenings, AnOrphanedCopyOfTheScriptIsTheRunNotTheReaperThatAdoptedIt)
{
    const TempFolder folder;
    // The copy waits for the test's pipe to close, as it does when the test ends however it ends.
    const fs::path script =
        Script(folder.path(), "start.sh", "#!/bin/sh\nexec 3<&0\n(read -r line <&3) &\necho $$ > shell.pid\nexit 0\n");
    // A copy of the test's program as the reaper, as a launcher that forks and waits is.
    struct ForkedReaper {
        pid_t pid = -1;
        int input = -1;
        ~ForkedReaper()
        {
            if (pid <= 0) return;
            close(input);
            waitpid(pid, nullptr, 0);
        }
    };
    for (const bool execd : {true, false}) {
        SCOPED_TRACE(execd ? "a reaper program" : "a copy of the starting program as the reaper");
        fs::remove(folder.path() / "shell.pid");
        std::optional<Started> program;
        ForkedReaper forked;
        pid_t reaper = -1;
        if (execd) {
            program.emplace(
                std::vector<std::string>{CORVANTA_BINARY_DIR "/corvanta_test_tree_process", "reaper", "sh", "start.sh"},
                folder.path());
            reaper = static_cast<pid_t>(program->Id());
        } else {
            int input[2];
            ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
            const std::string folderText = folder.path().string();
            reaper = forked.pid = fork();
            if (reaper == 0) {
                close(input[1]);
                dup2(input[0], 0);
                prctl(PR_SET_CHILD_SUBREAPER, 1);
                if (fork() == 0) {
                    if (chdir(folderText.c_str()) != 0) _exit(126);
                    execl("/bin/sh", "sh", "start.sh", static_cast<char*>(nullptr));
                    _exit(127);
                }
                while (wait(nullptr) > 0 || errno == EINTR) {}
                _exit(0);
            }
            close(input[0]);
            forked.input = input[1];
        }
        const uint32_t shell = WrittenId(folder.path() / "shell.pid");
        ASSERT_TRUE(platform::WaitUntilProcessEnds(shell, 20000));
        // Followed from now: the first look finds the copy, whose shell is gone.
        platform::FileOpenings openings;
        openings.Watch({script.string()});
        const auto runs = RunsWhen(openings, [](const auto& runs) { return !runs.empty(); });
        ASSERT_EQ(runs.size(), 1u);
        const std::optional<platform::ProcessFamily> root = platform::ReadProcessFamily(runs[0].root);
        ASSERT_TRUE(root.has_value());
        EXPECT_NE(runs[0].root, static_cast<uint32_t>(reaper));
        EXPECT_EQ(root->parentId, static_cast<uint32_t>(reaper));
        EXPECT_TRUE(root->forkedOnly);
    }
}

// A listed file deleted and written anew, and a listed link pointed elsewhere, are followed where
// they lead at once: a run started right after the change was followed is a run.
TEST(FileOpenings, AFileWrittenAnewOrALinkPointedElsewhereIsFollowedAtOnce)
{
    const TempFolder folder;
    const fs::path script = Script(folder.path(), "start.sh", "#!/bin/sh\nread -r line\n");
    const fs::path first = Script(folder.path(), "first.sh", "#!/bin/sh\nread -r line\n");
    const fs::path second = Script(folder.path(), "second.sh", "#!/bin/sh\nread -r line\n");
    const fs::path link = folder.path() / "game";
    fs::create_symlink("first.sh", link);
    platform::FileOpenings openings;
    openings.Watch({script.string(), link.string()});
    ASSERT_EQ(openings.WatchCount(), 2u);
    ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > 0; }, 20000));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each change followed: the follower looks for a run of what the path leads to now.
        uint64_t looks = openings.Looks();
        fs::remove(script);
        Script(folder.path(), "start.sh", "#!/bin/sh\n# written anew\nread -r line\n");
        EXPECT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > looks; }, 20000));
        looks = openings.Looks();
        const fs::path turned = folder.path() / "turned";
        fs::create_symlink(round % 2 == 0 ? "second.sh" : "first.sh", turned);
        fs::rename(turned, link);
        EXPECT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > looks; }, 20000));
        Started rewritten({script.string()}, folder.path());
        Started linked({link.string()}, folder.path());
        const auto runs = RunsWhen(openings, [&](const auto& runs) {
            return std::count_if(runs.begin(), runs.end(),
                                 [](const platform::FollowedRun& run) { return run.ended == 0; }) == 2;
        });
        std::map<std::string, uint32_t> living;
        for (const platform::FollowedRun& run : runs)
            if (run.ended == 0 && run.paths.size() == 1) living[run.paths.front()] = run.root;
        EXPECT_EQ(living,
                  (std::map<std::string, uint32_t>{{script.string(), rewritten.Id()}, {link.string(), linked.Id()}}));
        rewritten.Release();
        linked.Release();
        rewritten.Wait();
        linked.Wait();
        RunsWhen(openings, [](const auto& runs) {
            return std::all_of(runs.begin(), runs.end(),
                               [](const platform::FollowedRun& run) { return run.ended != 0; });
        });
    }
    EXPECT_EQ(openings.WatchCount(), 2u);
}

// A folder mirrored by bindfs, whose daemon can be stopped: whatever goes through the mirror then
// waits. The daemon is resumed and the mirror taken away when it goes.
class Mirror {
public:
    Mirror(const fs::path& source, const fs::path& mount) : mount_(mount)
    {
        const std::string bindfs = platform::FindProgram("bindfs", Path);
        if (access("/dev/fuse", R_OK | W_OK) != 0 || bindfs.empty()) {
            problem_ = "This system has no /dev/fuse or no bindfs (scripts/install-deps.sh installs it).";
            return;
        }
        fs::create_directories(mount);
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execl(bindfs.c_str(), bindfs.c_str(), "-f", source.c_str(), mount.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto mounted = [&] {
            return testing_support::ReadAll("/proc/self/mountinfo").find(" " + mount.string() + " ") !=
                   std::string::npos;
        };
        bool ended = false;
        testing_support::WaitFor([&] { return mounted() || (ended = waitpid(pid_, nullptr, WNOHANG) == pid_); }, 20000);
        // A daemon already reaped is no process of ours to signal any more.
        if (ended) pid_ = -1;
        if (!mounted()) problem_ = "bindfs could not mount here.";
    }
    ~Mirror()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGCONT);
        for (const char* name : {"fusermount3", "fusermount"}) {
            const std::string fusermount = platform::FindProgram(name, Path);
            if (fusermount.empty()) continue;
            const pid_t unmount = fork();
            if (unmount == 0) {
                execl(fusermount.c_str(), fusermount.c_str(), "-u", "-z", mount_.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            waitpid(unmount, nullptr, 0);
            break;
        }
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Mirror(const Mirror&) = delete;
    Mirror& operator=(const Mirror&) = delete;
    // Why the mirror could not be made; empty when it was.
    const std::string& Problem() const { return problem_; }
    void Stall() const { kill(pid_, SIGSTOP); }
    void Resume() const { kill(pid_, SIGCONT); }
    pid_t Daemon() const { return pid_; }

private:
    fs::path mount_;
    pid_t pid_ = -1;
    std::string problem_;
};

// Resumes the mirror's daemon when it goes: a process stuck in the mirror ends only once the daemon
// answers again, so this goes before it is waited for.
struct Resumed {
    const Mirror& mirror;
    ~Resumed() { mirror.Resume(); }
};

// A file system that stalls (its daemon stopped) holds neither the follower nor its stop: a
// process that names a file there, and works in it, is looked at without touching it, a run of a
// listed file beside it is found, and the follower ends while the file system still stalls.
TEST(FileOpenings, AStalledFileSystemHoldsNeitherTheFollowerNorItsStop)
{
    const TempFolder folder;
    const fs::path source = folder.path() / "source", mount = folder.path() / "mount";
    fs::create_directories(source);
    testing_support::WriteFile(source / "other.sh", "#!/bin/sh\nread -r line\n");
    const Mirror mirror(source, mount);
    if (!mirror.Problem().empty()) GTEST_SKIP() << mirror.Problem();
    const fs::path script = Script(folder.path(), "start.sh", "#!/bin/sh\nread -r line\n");
    std::optional<Started> stuck;
    const Resumed resumed{mirror};
    {
        platform::FileOpenings openings;
        openings.Watch({script.string()});
        ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > 0; }, 20000));
        // Working in the file system, then stuck in it opening the script there it is given.
        stuck.emplace(std::vector<std::string>{"sh", "-c", "cd mount && read -r line && exec sh other.sh"},
                      folder.path());
        const fs::path process = "/proc/" + std::to_string(stuck->Id());
        ASSERT_TRUE(testing_support::WaitFor([&] { return fs::read_symlink(process / "cwd") == mount; }, 20000));
        mirror.Stall();
        ASSERT_EQ(write(stuck->Fd(), "\n", 1), 1);
        ASSERT_TRUE(testing_support::WaitFor(
            [&] { return testing_support::ReadAll(process / "cmdline") == std::string("sh\0other.sh\0", 12); }, 20000));
        Started run({script.string()}, folder.path());
        const auto runs = RunsWhen(openings, [](const auto& runs) { return !runs.empty(); });
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].root, run.Id());
        openings.LookAtNewProcesses();
        // The stop, while the file system still stalls.
    }
    // Stopped still.
    EXPECT_NE(testing_support::ReadAll("/proc/" + std::to_string(mirror.Daemon()) + "/stat").find(") T "),
              std::string::npos);
}

// The copy of a program that loads through a dynamic loader at the path given, which must be no
// longer than the one it had; empty when the program cannot be read as such.
std::string WithLoader(const fs::path& program, const fs::path& copy, const std::string& loader)
{
    std::string bytes = testing_support::ReadAll(program);
    if (bytes.size() < sizeof(Elf64_Ehdr)) return {};
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return {};
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr part;
        const size_t at = header.e_phoff + i * header.e_phentsize;
        if (at + sizeof part > bytes.size()) return {};
        std::memcpy(&part, bytes.data() + at, sizeof part);
        if (part.p_type != PT_INTERP) continue;
        if (loader.size() + 1 > part.p_filesz || part.p_offset + part.p_filesz > bytes.size()) return {};
        const std::string old = bytes.substr(part.p_offset, part.p_filesz);
        bytes.replace(part.p_offset, part.p_filesz, loader + std::string(part.p_filesz - loader.size(), '\0'));
        testing_support::WriteFile(copy, bytes);
        fs::permissions(copy, fs::perms::owner_all);
        return old.substr(0, old.find('\0'));
    }
    return {};
}

// The listed program's opening to execute is looked at while its process is still in the middle
// of the exec, loading its dynamic loader from a stalled file system: no process runs the file
// yet. Its window is taken once it runs, and the program ends before the follower's next look:
// the process noted when its window was taken is the opening's run, not a run that cannot be told.
TEST(FileOpenings, AProgramSeenInTheMiddleOfItsExecIsToldByTheWindowTakenAfterItEnds)
{
    const TempFolder folder;
    const fs::path source = folder.path() / "source", mount = folder.path() / "mount";
    fs::create_directories(source);
    // The loader from the mirror, through a path short enough for the program's header.
    char shortFolder[] = "/tmp/cvXXXXXX";
    ASSERT_NE(mkdtemp(shortFolder), nullptr);
    struct Removed {
        fs::path folder;
        ~Removed()
        {
            std::error_code error;
            fs::remove_all(folder, error);
        }
    } removed{shortFolder};
    const fs::path shortcut = fs::path(shortFolder) / "m";
    fs::create_directory_symlink(mount, shortcut);
    const fs::path game = folder.path() / "game";
    const std::string loader = WithLoader(platform::FindProgram("sleep", Path), game, (shortcut / "ld.so").string());
    if (loader.empty()) GTEST_SKIP() << "sleep here is no 64-bit program with a dynamic loader.";
    fs::copy_file(fs::canonical(loader), source / "ld.so");
    fs::permissions(source / "ld.so", fs::perms::owner_all);
    const Mirror mirror(source, mount);
    if (!mirror.Problem().empty()) GTEST_SKIP() << mirror.Problem();

    platform::FileOpenings openings;
    openings.Watch({game.string()});
    ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > 0; }, 20000));
    mirror.Stall();
    Started run({game.string(), "600"}, folder.path());
    const Resumed resumed{mirror};
    ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Unidentified().count(game.string()) != 0; }, 20000));
    mirror.Resume();
    const fs::path process = "/proc/" + std::to_string(run.Id());
    ASSERT_TRUE(testing_support::WaitFor(
        [&] {
            std::error_code error;
            return fs::read_symlink(process / "exe", error) == game;
        },
        20000));
    openings.TellShown(run.Id());
    kill(static_cast<pid_t>(run.Id()), SIGKILL);
    run.Wait();
    const uint64_t looks = openings.Looks();
    openings.LookAtNewProcesses();
    ASSERT_TRUE(testing_support::WaitFor([&] { return openings.Looks() > looks; }, 20000));
    EXPECT_EQ(openings.Unidentified().count(game.string()), 0u);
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
        // Followed by the follower itself, and by a Watch as well.
        openings.Watch(paths);
    }
    EXPECT_EQ(openings.WatchCount(), 20u);
    // As the kernel counts them: the files' and their folder's.
    size_t kernel = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fdinfo")) {
        const std::string text = testing_support::ReadAll(entry.path());
        for (size_t at = text.find("inotify wd:"); at != std::string::npos; at = text.find("inotify wd:", at + 1))
            ++kernel;
    }
    EXPECT_EQ(kernel, 21u);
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
