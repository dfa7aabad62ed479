#include "setup/setup_log.hpp"

#include "support/test_files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

namespace {

namespace fs = std::filesystem;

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
        folder_ = fs::temp_directory_path() / ("corvanta-setup-log-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        setup::SetLogClock(FixedTime);
    }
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
    const fs::path log = folder_ / "Corvanta-Setup.log";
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
    const std::string a(300, 'a');
    const std::string b(300, 'b');
    std::thread first([&] {
        for (int i = 0; i < 200; ++i) setup::SetupLog(a);
    });
    for (int i = 0; i < 200; ++i) setup::SetupLog(b);
    first.join();
    const std::string text = testing_support::ReadAll(log);
    const std::string stamp = "2025-03-07 09:05:03  ";
    size_t lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        EXPECT_TRUE(line == stamp + a || line == stamp + b) << line.substr(0, 40);
        at = end + 2;
    }
    EXPECT_EQ(lines, 400u);
}

TEST_F(SetupLogTest, ALinkAtTheLogsNameIsNotFollowed)
{
    const fs::path target = folder_ / "someone-elses-file";
    testing_support::WriteFile(target, "kept");
    fs::create_symlink(target, folder_ / "Corvanta-Setup.log");
    setup::OpenSetupLog(folder_ / "Corvanta-Setup.log");
    setup::SetupLog("dropped");
    EXPECT_EQ(testing_support::ReadAll(target), "kept");
}

}  // namespace
