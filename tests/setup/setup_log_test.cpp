/*
 * Checks the setup's log on real files in a temporary folder: the form of its lines, writing from
 * two threads, what happens to whatever already has the log's name, reading back, and a log that
 * cannot be made. The log belongs to the whole process, not to an object, so OpenSetupLog decides
 * where later SetupLog calls write and what SetupLogPath, SetupLogFailure and ReadSetupLog report.
 * A fixed clock makes each stamp the same, which lets the tests compare whole files.
 */
#include "setup/setup_log.hpp"

#include "support/test_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Gives 2025-03-07 09:05:03, as tm_year counts from 1900 and tm_mon from 0, so 2 is March. The
// one-digit month, day, hour, minute and second show that the stamp pads with zeros.
std::tm FixedTime()
{
    std::tm time{};
    time.tm_year = 2025 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 7;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 3;
    return time;
}

class SetupLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("corvanta-setup-log-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        setup::SetLogClock(FixedTime);
    }
    // Clock and log outlive the fixture, so both are handed back here. Opening another log first
    // moves the process off the test's own one before the folder goes.
    void TearDown() override
    {
        setup::SetLogClock({});
        setup::OpenSetupLog(folder_ / "closing.log");
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

TEST_F(SetupLogTest, LinesCarryTheTimeAndEndInCrLf)
{
    EXPECT_EQ(setup::FormatLogLine(FixedTime(), "Installing to /opt/Corvanta"),
              "2025-03-07 09:05:03  Installing to /opt/Corvanta\r\n");
    // A name from a file list on the disk makes no line of its own.
    EXPECT_EQ(setup::FormatLogLine(FixedTime(), "Could not delete /opt/C/a\r\n2025-03-07 09:05:03  Uninstalled.\x1b[2J"),
              "2025-03-07 09:05:03  Could not delete /opt/C/a\\r\\n2025-03-07 09:05:03  Uninstalled.\\x1b[2J\r\n");
    const fs::path log = folder_ / "Corvanta-Setup.log";
    // The old text must be gone afterwards: opening starts a new log and does not append to the
    // last run's.
    testing_support::WriteFile(log, "the previous run\n");
    setup::OpenSetupLog(log);
    EXPECT_EQ(setup::SetupLogPath(), log);
    setup::SetupLog("First");
    setup::SetupLog("Second");
    EXPECT_EQ(testing_support::ReadAll(log), "2025-03-07 09:05:03  First\r\n2025-03-07 09:05:03  Second\r\n");
}

TEST_F(SetupLogTest, LinesOfTwoThreadsNeverMix)
{
    const fs::path log = folder_ / "threads.log";
    setup::OpenSetupLog(log);
    // Each thread repeats one letter, so a line holding both letters, or one cut short, matches
    // neither expected line.
    const std::string a(300, 'a');
    const std::string b(300, 'b');
    std::thread first([&] {
        for (int i = 0; i < 200; ++i) setup::SetupLog("%s", platform::Said(a));
    });
    for (int i = 0; i < 200; ++i) setup::SetupLog("%s", platform::Said(b));
    // Joined before the file is read, so all lines are in it, and before the first ASSERT, which
    // may leave the test: destroying a thread not yet joined ends the program.
    first.join();
    const std::string text = testing_support::ReadAll(log);
    const std::string stamp = "2025-03-07 09:05:03  ";
    size_t lines = 0;
    // Steps from line to line by the CR LF that ends each one. Two threads of 200 lines must give
    // 400, so a lost line shows as well as a mixed one.
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        EXPECT_TRUE(line == stamp + a || line == stamp + b) << line.substr(0, 40);
        at = end + 2;
    }
    EXPECT_EQ(lines, 400u);
}

// The log takes its name over from whatever stands there, and never opens or writes that.
TEST_F(SetupLogTest, WhatStandsAtTheLogsNameIsReplacedNeverWrittenThrough)
{
    const fs::path kept = folder_ / "someone-elses-file";
    testing_support::WriteFile(kept, "kept");
    const fs::path log = folder_ / "Corvanta-Setup.log";
    const std::function<void()> plants[] = {
        [&] { fs::create_symlink(kept, log); }, [&] { fs::create_hard_link(kept, log); },
        [&] { ASSERT_EQ(mkfifo(log.c_str(), 0666), 0); },  // opening it would wait for a reader forever
    };
    for (const std::function<void()>& plant : plants) {
        // The name must be free, or planting the next file there would fail.
        fs::remove(log);
        plant();
        setup::OpenSetupLog(log);
        setup::SetupLog("line");
        // symlink_status looks at the name itself; status would follow a link left there and
        // report the file behind it.
        EXPECT_EQ(fs::symlink_status(log).type(), fs::file_type::regular);
        EXPECT_EQ(testing_support::ReadAll(log), "2025-03-07 09:05:03  line\r\n");
        EXPECT_EQ(testing_support::ReadAll(kept), "kept");
        EXPECT_EQ(fs::status(log).permissions(), fs::perms(0600));
    }
}

// The log is read back through the file this run made, whatever has its name by now: a pipe
// there would never answer, and a link another user put there leads to their choice of file.
TEST_F(SetupLogTest, IsReadBackFromTheFileItWroteNotFromItsName)
{
    const fs::path log = folder_ / "Corvanta-Setup.log", secret = folder_ / "secret";
    testing_support::WriteFile(secret, "secret");
    const std::function<void()> swaps[] = {
        [&] { ASSERT_EQ(mkfifo(log.c_str(), 0666), 0); },
        [&] { fs::create_symlink(secret, log); },
        [] {},  // removed only
    };
    for (const std::function<void()>& swap : swaps) {
        setup::OpenSetupLog(log);
        setup::SetupLog("line");
        // Only the name goes; the text already written must still be readable after the swap.
        fs::remove(log);
        swap();
        std::string text;
        ASSERT_TRUE(setup::ReadSetupLog(text));
        EXPECT_EQ(text, "2025-03-07 09:05:03  line\r\n");
        fs::remove(log);
    }
}

// A log that could not be made says why, and leaves no path behind for anyone to open.
TEST_F(SetupLogTest, ALogThatCouldNotBeMadeSaysWhyAndKeepsNoPath)
{
    const fs::path missing = folder_ / "missing" / "Corvanta-Setup.log";
    // An earlier log that worked gives the failed opening a path to drop: SetupLogPath must then
    // be empty, not still earlier.log.
    setup::OpenSetupLog(folder_ / "earlier.log");
    setup::OpenSetupLog(missing);
    EXPECT_EQ(setup::SetupLogPath(), fs::path());
    EXPECT_EQ(setup::SetupLogFailure(), "Setup could not make its log " + missing.string() + ": " +
                                            (folder_ / "missing").string() +
                                            ": No such file or directory. It goes on without a log.");
    std::string text;
    EXPECT_FALSE(setup::ReadSetupLog(text));
    // Logging without a log does nothing, and above all does not create the missing folder.
    setup::SetupLog("dropped");
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    // A later opening that works clears the failure and sets the path again.
    setup::OpenSetupLog(folder_ / "fine.log");
    EXPECT_EQ(setup::SetupLogFailure(), "");
    EXPECT_EQ(setup::SetupLogPath(), folder_ / "fine.log");
}

}  // namespace
