#pragma once

// Starts the test window program (a stand-in for a game) on the current DISPLAY and talks to it
// through its standard input and output.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class TestWindow {
public:
    TestWindow() = default;
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow() { Stop(); }

    // Starts it (or a copy of it at program), through a command that runs it when one is given
    // (the dynamic loader with its options), and waits until it has painted; false when it did
    // not come up within 10 s.
    bool Start(const std::string& title, int width, int height, const std::string& className = "corvanta-test-game",
               const std::string& program = CORVANTA_BINARY_DIR "/corvanta_test_window",
               const std::vector<std::string>& through = {})
    {
        // A copy runs under its own name, as a program started by its path does.
        std::vector<std::string> arguments = through;
        arguments.push_back(through.empty() ? program.substr(program.find_last_of('/') + 1) : program);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        arguments.insert(arguments.end(), {"--title", title, "--size", size, "--class", className});
        arguments.insert(arguments.end(), options_.begin(), options_.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const std::string file = through.empty() ? program : through[0];
        int input[2], output[2];
        if (pipe(input) != 0) return false;
        if (pipe(output) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            close(input[1]);
            close(output[0]);
            execv(file.c_str(), argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toWindow_ = input[1];
        fromWindow_ = output[0];
        const std::string ready = WaitLine("ready ", 30000);
        if (ready.empty()) return false;
        window_ = std::strtoul(ready.c_str() + 6, nullptr, 16);
        return true;
    }

    // Further options for the next Start ("--claim-pid", "2").
    void SetOptions(std::vector<std::string> options) { options_ = std::move(options); }

    // Sends one command line ("fill ff0000", "resize 800 600", "raise", "hide", "quit").
    void Send(const std::string& command)
    {
        const std::string line = command + "\n";
        [[maybe_unused]] const ssize_t written = write(toWindow_, line.data(), line.size());
    }

    // The next line that begins with the prefix, or "" after the time in milliseconds.
    std::string WaitLine(const std::string& prefix, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            for (size_t cut; (cut = pending_.find('\n')) != std::string::npos;) {
                std::string line = pending_.substr(0, cut);
                pending_.erase(0, cut + 1);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd ready{fromWindow_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return "";
            char chunk[256];
            const ssize_t count = read(fromWindow_, chunk, sizeof chunk);
            if (count <= 0) return "";
            pending_.append(chunk, static_cast<size_t>(count));
        }
    }

    void Stop()
    {
        if (pid_ <= 0) return;
        close(toWindow_);
        close(fromWindow_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    unsigned long WindowId() const { return window_; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int toWindow_ = -1;
    int fromWindow_ = -1;
    unsigned long window_ = 0;
    std::string pending_;
    std::vector<std::string> options_;
};

}  // namespace testing_support
