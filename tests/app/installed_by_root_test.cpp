// An install that the administrator made serves the administrator: another user may start it
// but keeps nothing in its folder. The program says so once, keeps its log in the user's own
// state folder, and neither checks for an update nor offers anything that installs there.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/desktop_program_test.hpp"
#include "support/error_box.hpp"
#include "support/local_http_server.hpp"
#include "support/other_users.hpp"
#include "support/program_run.hpp"
#include "support/running_program.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::WaitFor;

// The program started as the account, as that user's desktop starts it; ended when dropped.
class OtherUsersProgram {
public:
    OtherUsersProgram(const fs::path& program, const testing_support::Account& account,
                      std::vector<std::string> environment, const fs::path& output)
    {
        std::vector<std::string> argv = {program.string()};
        pid_ = fork();
        if (pid_ == 0) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, 1);
            dup2(file, 2);
            if (setgroups(0, nullptr) != 0 || setgid(account.group) != 0 || setuid(account.user) != 0) _exit(126);
            std::vector<char*> args, envp;
            for (std::string& text : argv) args.push_back(text.data());
            args.push_back(nullptr);
            for (std::string& text : environment) envp.push_back(text.data());
            envp.push_back(nullptr);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
    }
    ~OtherUsersProgram()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    OtherUsersProgram(const OtherUsersProgram&) = delete;
    OtherUsersProgram& operator=(const OtherUsersProgram&) = delete;

    int Stop()
    {
        kill(pid_, SIGINT);
        int status = 0;
        if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 15000)) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

class InstalledByRootTest : public DesktopProgramTest {};

TEST_F(InstalledByRootTest, AnotherUserIsToldOnceThatNothingIsKeptAndNothingIsInstalledThere)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can install for another user to start.";
    // The administrator's install, which the other user may enter and read but not change.
    LayOutDataFolder(testing_support::InvertEffect, "");
    // As the setup leaves it: no settings nor game list yet.
    fs::remove(data_ / "Corvanta.ini");
    fs::remove(data_ / "games.ini");
    fs::permissions(root_.path(), fs::perms(0755));
    const fs::path home = root_.path() / "other-home", runtime = root_.path() / "other-runtime";
    for (const fs::path& folder : {home, runtime}) {
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms(0700));
        ASSERT_TRUE(testing_support::GiveTo(folder, *other));
    }
    testing_support::LocalHttpServer online([](const std::string&) { return testing_support::Reply(204, ""); });
    std::vector<std::string> environment = testing_support::LavapipeEnvironment(home, false);
    for (const std::string& assignment :
         {"DISPLAY=" + xvfb_->Name(), "XDG_RUNTIME_DIR=" + runtime.string(), "TMPDIR=" + runtime.string(),
          "CORVANTA_ONLINE_SERVER=" + online.Url("")})
        testing_support::SetVariable(environment, assignment);

    const fs::path output = root_.path() / "output.txt", log = home / ".local" / "state" / "Corvanta" / "Corvanta.log";
    OtherUsersProgram program(program_, *other, environment, output);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).find("Waiting for a supported game...") != std::string::npos; },
                        30000))
        << ReadAll(output) << ReadAll(log);
    const std::string sentence = "You cannot change files in " + data_.string() +
                                 ", so the settings, presets and effects you add are not kept; install Corvanta "
                                 "for yourself with its setup.";
    EXPECT_EQ(program.Stop(), 0) << ReadAll(output);

    const std::string written = ReadAll(log);
    EXPECT_EQ(testing_support::Occurrences(written, sentence), 1) << written;
    EXPECT_NE(written.find("data=" + data_.string() + ", log=" + log.parent_path().string() + "."), std::string::npos)
        << written;
    // A warning enters the launcher's messages; it is the only one that names the folder.
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) {
        const bool warning = line.find(" WARNING ") != std::string::npos || line.find(" ERROR ") != std::string::npos;
        if (warning && line.find(data_.string()) != std::string::npos) {
            EXPECT_NE(line.find(sentence), std::string::npos) << line;
        }
    }
    EXPECT_EQ(testing_support::Occurrences(ReadAll(output), sentence), 1) << ReadAll(output);
    // The beacon may report the run; nothing asked for an update or for effects.
    for (const testing_support::HttpRequestSeen& request : online.Requests())
        EXPECT_EQ(request.path.rfind("/t/v1/beacon", 0), 0u) << request.path;
    EXPECT_EQ(std::distance(fs::directory_iterator(data_), {}), 3) << "something was written into the install";
}

}  // namespace
