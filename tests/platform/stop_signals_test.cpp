#include <gtest/gtest.h>

#include "platform/stop_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Which handler took each signal, in the order they came.
class Taken {
public:
    platform::StopSignalHandler Handler(const std::string& name)
    {
        return [this, name](int signal) {
            std::lock_guard lock(mutex_);
            text_ += name + ":" + std::to_string(signal) + " ";
            changed_.notify_all();
        };
    }
    // Sends the signal to the process and waits until a handler took it.
    std::string Send(int signal)
    {
        std::unique_lock lock(mutex_);
        text_.clear();
        kill(getpid(), signal);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !text_.empty(); });
        return text_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
};

TEST(StopSignalsTest, TheSessionTakesTerminationAndHangUpWhileItWantsThemAndTheConsoleTheRest)
{
    Taken taken;
    platform::SetConsoleStopHandler(taken.Handler("console"));
    EXPECT_EQ(taken.Send(SIGINT), "console:2 ");
    EXPECT_EQ(taken.Send(SIGTERM), "console:15 ");

    platform::SetSessionStopHandler(taken.Handler("session"));
    EXPECT_EQ(taken.Send(SIGINT), "console:2 ");
    EXPECT_EQ(taken.Send(SIGTERM), "session:15 ");
    EXPECT_EQ(taken.Send(SIGHUP), "session:1 ");

    platform::SetSessionStopHandler({});
    EXPECT_EQ(taken.Send(SIGHUP), "console:1 ");
    platform::SetConsoleStopHandler({});
}

void TerminateAndWait()
{
    kill(getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    std::exit(0);
}

TEST(StopSignalsTest, ASignalThatNoHandlerTakesEndsTheProcessAsByDefault)
{
    platform::SetConsoleStopHandler([](int) {});
    platform::SetConsoleStopHandler({});
    // In a process of its own, where the signal thread finds no handler.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetConsoleStopHandler([](int) {});
            platform::SetConsoleStopHandler({});
            TerminateAndWait();
        },
        testing::KilledBySignal(SIGTERM), "");
    // In a child forked from this process, which has no signal thread at all.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(TerminateAndWait(), testing::KilledBySignal(SIGTERM), "");
}

// A program started by a parent that had the stop signals blocked inherits them blocked, in
// every thread it starts; a request would stay pending for ever.
void StopWithTheSignalsBlockedAtStart()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    Taken taken;
    platform::SetSessionStopHandler(taken.Handler("session"));
    const std::string first = taken.Send(SIGTERM);
    const std::string second = taken.Send(SIGHUP);
    std::exit(first == "session:15 " && second == "session:1 " ? 0 : 3);
}

TEST(StopSignalsTest, ARequestIsTakenAlsoWhenTheProgramStartedWithTheSignalsBlocked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StopWithTheSignalsBlockedAtStart(), testing::ExitedWithCode(0), "");
}

}  // namespace
