#pragma once

// A copy of the program started in its data folder on the current DISPLAY, left running while a
// test drives it, and a wait for a condition.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.hpp"

// Set for the test programs; the benchmarks that share these helpers are never sanitized.
#ifndef CORVANTA_TEST_WAIT_SCALE
#define CORVANTA_TEST_WAIT_SCALE 1
#endif

namespace testing_support {

// Waits until the condition holds, checking every 50 ms; false after the time in milliseconds,
// which a sanitized build multiplies.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds) * CORVANTA_TEST_WAIT_SCALE;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class RunningProgram {
public:
    // Lavapipe as the only driver, with the validation layer when asked; what the program prints
    // goes to the output file.
    RunningProgram(const std::filesystem::path& program, const std::filesystem::path& home,
                   const std::vector<std::string>& arguments, const std::filesystem::path& output,
                   const std::vector<std::string>& extraEnvironment, bool validation = false)
    {
        std::vector<std::string> texts = {program.string()};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = LavapipeEnvironment(home, validation);
        environment.push_back(std::string("DISPLAY=") + std::getenv("DISPLAY"));
        for (const std::string& assignment : extraEnvironment) SetVariable(environment, assignment);
        // Made before the fork: the child of a process with threads must not allocate.
        std::vector<char*> argv, envp;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, 1);
            dup2(file, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~RunningProgram()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Once the program ended its pid is gone: kill(-1) would signal every process of the user.
    void Signal(int signal) const
    {
        if (pid_ > 0) kill(pid_, signal);
    }
    pid_t Pid() const { return pid_; }
    // The exit code, or -1 when it did not end by itself within the time.
    int Wait(int milliseconds)
    {
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, milliseconds);
        if (!ended) {
            ending_ = "It was still running after " + std::to_string(milliseconds) + " ms.";
            return -1;
        }
        pid_ = -1;
        if (WIFSIGNALED(status))
            ending_ =
                "It ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ").";
        else
            ending_ = "It ended with exit code " + std::to_string(WEXITSTATUS(status)) + ".";
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // How the last wait found the program, for a failure's message.
    const std::string& Ending() const { return ending_; }

private:
    pid_t pid_ = -1;
    std::string ending_;
};

}  // namespace testing_support
