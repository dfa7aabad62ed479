#include <gtest/gtest.h>

#include "platform/message_window.hpp"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform_session.hpp"
#include "support/test_window.hpp"

namespace {

class MessageWindowTest : public testing_support::PlatformSession {};

TEST_F(MessageWindowTest, ACloseRequestFromAnotherProgramWakesTheLoopAndRunsQuit)
{
    int quits = 0;
    platform::TrayCallbacks callbacks;
    callbacks.quit = [&] { ++quits; };
    platform::SetTrayCallbacks(std::move(callbacks));

    testing_support::TestWindow other;
    ASSERT_TRUE(other.Start("Setup", 32, 32));
    other.Send("close CorvantaMessages");
    ASSERT_EQ(other.WaitLine("closed ", 10000), "closed 1");

    // The request arrived on the platform's own connection; the wait on GLFW's ends for it.
    const auto start = std::chrono::steady_clock::now();
    platform::WaitForEvents(30.0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    platform::PollHotkeys();
    EXPECT_EQ(quits, 1);

    // The window stays for the next request.
    other.Send("close CorvantaMessages");
    ASSERT_EQ(other.WaitLine("closed ", 10000), "closed 1");
    EXPECT_TRUE(LoopUntil([&] { return quits == 2; }));
}

TEST_F(MessageWindowTest, ShuttingDownTwiceAndStartingAgainWork)
{
    platform::ShutdownPlatform();
    platform::ShutdownPlatform();
    std::string error;
    EXPECT_TRUE(platform::StartPlatform(error)) << error;
    EXPECT_EQ(error, "");
}

// Runs the main loop's platform steps until the condition holds; false after 10 s.
bool PollUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::WaitForEvents(0.1);
        platform::PollHotkeys();
    }
    return true;
}

// The session ends in a process of its own: the test's process would end with it. The session
// sends both signals at once; the callback runs once, on the main loop, and the program goes
// on to end in order. A request repeated later ends the program at once.
void EndTheSessionWith(int first, int second)
{
    std::string error;
    if (!platform::StartPlatform(error)) std::exit(2);
    static int sessionEnds = 0;
    platform::SetSessionEndCallback([] { std::fprintf(stderr, "presets saved %d\n", ++sessionEnds); });
    kill(getpid(), first);
    kill(getpid(), second);
    if (!PollUntil([] { return sessionEnds > 0; })) std::exit(3);
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    PollUntil([&] { return std::chrono::steady_clock::now() > later; });
    std::fprintf(stderr, "still running after %d\n", sessionEnds);
    kill(getpid(), second);
    PollUntil([] { return false; });
    std::exit(4);  // the repeated request did not end it
}

TEST_F(MessageWindowTest, SigtermAndSighupRunTheSessionEndOnceOnTheMainLoop)
{
    platform::ShutdownPlatform();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheSessionWith(SIGTERM, SIGHUP), testing::KilledBySignal(SIGHUP),
                "presets saved 1\nstill running after 1\n");
    EXPECT_EXIT(EndTheSessionWith(SIGHUP, SIGTERM), testing::KilledBySignal(SIGTERM),
                "presets saved 1\nstill running after 1\n");
}

TEST(MessageWindowWithoutDisplayTest, StartingWithoutAnXServerFailsWithASentence)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    platform::x11::CloseMainDisplay();
    unsetenv("DISPLAY");
    std::string error;
    EXPECT_FALSE(platform::StartPlatform(error));
    EXPECT_EQ(error, "Could not create a window for shortcuts.");
    EXPECT_FALSE(platform::TrayIconShown());
    uint8_t keys[256] = {1}, mouse[5] = {1};
    platform::ReadKeyboardState(keys, mouse);
    EXPECT_EQ(keys[0] + mouse[0], 0);
    platform::PollHotkeys();
    platform::ShutdownPlatform();
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
