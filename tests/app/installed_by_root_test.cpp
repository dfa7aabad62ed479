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
        // Made before the fork: the child of a process with threads must not allocate.
        std::vector<char*> args, envp;
        for (std::string& text : argv) args.push_back(text.data());
        args.push_back(nullptr);
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, 1);
            dup2(file, 2);
            if (setgroups(0, nullptr) != 0 || setgid(account.group) != 0 || setuid(account.user) != 0) _exit(126);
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

class InstalledByRootTest : public DesktopProgramTest {
protected:
    // A home and a runtime folder of the account's own, and the environment its desktop gives
    // the program, with the online services at the local server.
    std::vector<std::string> OtherUsersEnvironment(const testing_support::Account& account,
                                                   const testing_support::LocalHttpServer& online)
    {
        for (const fs::path& folder : {Home(), root_.path() / "other-runtime"}) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(0700));
            EXPECT_TRUE(testing_support::GiveTo(folder, account));
        }
        std::vector<std::string> environment = testing_support::LavapipeEnvironment(Home(), false);
        const std::string runtime = (root_.path() / "other-runtime").string();
        for (const std::string& assignment : {"DISPLAY=" + xvfb_->Name(), "XDG_RUNTIME_DIR=" + runtime,
                                              "TMPDIR=" + runtime, "CORVANTA_ONLINE_SERVER=" + online.Url("")})
            testing_support::SetVariable(environment, assignment);
        return environment;
    }
    fs::path Home() const { return root_.path() / "other-home"; }
    fs::path LogFile() const { return Home() / ".local" / "state" / "Corvanta" / "Corvanta.log"; }
};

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
    testing_support::LocalHttpServer online([](const std::string&) { return testing_support::Reply(204, ""); });
    const std::vector<std::string> environment = OtherUsersEnvironment(*other, online);

    const fs::path output = root_.path() / "output.txt", log = LogFile();
    OtherUsersProgram program(program_, *other, environment, output);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).find("Waiting for a supported game...") != std::string::npos; },
                        30000))
        << ReadAll(output) << ReadAll(log);
    const std::string sentence = "You cannot change files in " + data_.string() +
                                 ", so the settings, presets and effects you add are not kept. Install Corvanta "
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

// A user's own install in a folder they made read-only keeps nothing either, and they are told
// to make it writable, since it is theirs; one others can write to does not start, and they are
// told to take that write access away. Both as the user themselves, not as the administrator.
TEST_F(InstalledByRootTest, AUsersOwnFolderSaysHowTheUserMendsIt)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can make a folder another user's own.";
    LayOutDataFolder(testing_support::InvertEffect, "");
    fs::permissions(root_.path(), fs::perms(0755));
    testing_support::LocalHttpServer online([](const std::string&) { return testing_support::Reply(204, ""); });
    const std::vector<std::string> environment = OtherUsersEnvironment(*other, online);
    ASSERT_TRUE(testing_support::GiveTo(data_, *other));
    const fs::path output = root_.path() / "output.txt";

    fs::permissions(data_, fs::perms(0555));
    {
        OtherUsersProgram program(program_, *other, environment, output);
        ASSERT_TRUE(WaitFor(
            [&] { return ReadAll(LogFile()).find("Waiting for a supported game...") != std::string::npos; }, 30000))
            << ReadAll(output) << ReadAll(LogFile());
        EXPECT_EQ(program.Stop(), 0) << ReadAll(output);
    }
    const std::string readOnly = "You cannot change files in " + data_.string() +
                                 ", so the settings, presets and effects you add are not kept. The folder is yours: "
                                 "make it writable, for example with chmod u+w " +
                                 data_.string() + ".";
    EXPECT_EQ(testing_support::Occurrences(ReadAll(LogFile()), readOnly), 1) << ReadAll(LogFile());

    fs::permissions(data_, fs::perms(0757));
    {
        OtherUsersProgram program(program_, *other, environment, output);
        const Window box = testing_support::WaitForShownWindow(display_, "Corvanta could not start");
        EXPECT_NE(box, 0u) << ReadAll(output);
        if (box != 0) {
            EXPECT_TRUE(testing_support::SaveWindowPicture(display_, box,
                                                           CORVANTA_BINARY_DIR "/error-box-open-own-folder.png"));
        }
    }
    const std::string openToOthers = data_.string() +
                                     " can be changed by other users, so Corvanta does not keep its files there. Take "
                                     "their write access away, for example with chmod go-w " +
                                     data_.string() + ".";
    EXPECT_EQ(testing_support::Occurrences(ReadAll(output), openToOthers), 1) << ReadAll(output);
}

}  // namespace
