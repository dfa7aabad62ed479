#pragma once

// Another account's process that races the program under test for the names of a folder (see
// support/racer.cpp): started here as that account, it swaps names until it is stopped, its
// owner goes or its time is up, and then tells how often it did. Only the administrator can start
// it, as only the administrator can plant files for others (CanPlantForOthers).

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/other_users.hpp"

// Set for the test programs; the benchmarks that share these helpers are never sanitized.
#ifndef CORVANTA_TEST_WAIT_SCALE
#define CORVANTA_TEST_WAIT_SCALE 1
#endif

namespace testing_support {

// What a racer did: the rounds of its loop, the names it swapped, and the new names of its prefix
// that it saw.
struct RaceCount {
    long rounds = -1;  // -1: it did not tell
    long swaps = -1;
    long seen = -1;
};

// How many times a test that races another user tries: its usual count, or the count that
// CORVANTA_RACE_TRIES sets for the whole run (fewer under a sanitizer, which finds nothing more in
// a later try, and more in a long run, where a rarer interleaving may show).
inline int RaceTries(int usual)
{
    const char* value = std::getenv("CORVANTA_RACE_TRIES");
    if (value == nullptr || *value == '\0') return usual;
    const long asked = std::strtol(value, nullptr, 10);
    return asked > 0 && asked <= 100000 ? static_cast<int>(asked) : usual;
}

class Racer {
public:
    // Starts the racer as the account, with its arguments after its time in seconds, such as
    // {"exchange", a, b}; Racing() tells when it has begun.
    Racer(const Account& account, std::vector<std::string> arguments, int seconds = 120)
    {
        arguments.insert(arguments.begin(), {"corvanta_test_racer", std::to_string(seconds)});
        std::vector<char*> argv;
        for (std::string& text : arguments) argv.push_back(text.data());
        argv.push_back(nullptr);
        char* const environment[] = {nullptr};
        // Opened here, as the administrator: the account may not be able to reach the build folder,
        // but it may run the program once the program is open.
        const int program = open(CORVANTA_BINARY_DIR "/corvanta_test_racer", O_RDONLY | O_CLOEXEC);
        int output[2];
        if (program < 0 || pipe2(output, O_CLOEXEC) != 0) {
            if (program >= 0) close(program);
            return;
        }
        // Only calls that are safe between fork and exec in a program with threads.
        pid_ = fork();
        if (pid_ == 0) {
            dup2(output[1], 1);
            if (chdir("/") != 0 || setgroups(0, nullptr) != 0 || setgid(account.group) != 0 ||
                setuid(account.user) != 0)
                _exit(126);
            fexecve(program, argv.data(), environment);
            _exit(127);
        }
        close(program);
        close(output[1]);
        output_ = output[0];
    }
    ~Racer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) close(output_);
    }
    Racer(const Racer&) = delete;
    Racer& operator=(const Racer&) = delete;

    // Waits until the racer has begun; false when it did not within a while.
    bool Racing()
    {
        return ReadUntil([](const std::string& text) { return text.find("racing\n") != std::string::npos; }, 30000);
    }

    // Stops the racer and reads what it did.
    RaceCount Stop()
    {
        RaceCount count;
        if (pid_ <= 0) return count;
        kill(pid_, SIGTERM);
        ReadUntil(
            [](const std::string& text) { return text.find("seen=") != std::string::npos && text.back() == '\n'; },
            30000);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        const size_t at = read_.find("rounds=");
        if (at != std::string::npos)
            std::sscanf(read_.c_str() + at, "rounds=%ld swaps=%ld seen=%ld", &count.rounds, &count.swaps, &count.seen);
        return count;
    }

private:
    // Reads what the racer prints until what it printed so far is done, its output ends or the
    // time in milliseconds (which a sanitized build multiplies) has passed; whether it is done.
    bool ReadUntil(const std::function<bool(const std::string&)>& done, int milliseconds)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds) * CORVANTA_TEST_WAIT_SCALE;
        while (output_ >= 0 && !done(read_) && std::chrono::steady_clock::now() < end) {
            pollfd ready{output_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t count = read(output_, buffer, sizeof buffer);
            if (count <= 0) break;
            read_.append(buffer, static_cast<size_t>(count));
        }
        return done(read_);
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string read_;  // what the racer printed so far
};

}  // namespace testing_support
