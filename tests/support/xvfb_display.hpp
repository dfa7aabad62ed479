#pragma once

// A private X display for window tests: Xvfb takes a display number that no other server has
// and tells it through a pipe once it is ready, so parallel test programs never collide.

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { Stop(); }

    // Starts the server and sets DISPLAY to it; on false the error says why. The display's number
    // is picked at random among thousands, not the lowest free one: a client meant for a server
    // that just ended (a window manager still starting when another test stopped its display)
    // would otherwise find the next test's server under the same number and manage its windows.
    // Xvfb refuses a number in use, and then another one is tried.
    bool Start(std::string& error, const char* screen = "1280x800x24")
    {
        std::random_device random;
        std::string number;
        for (int attempt = 0; attempt < 20 && number.empty(); ++attempt)
            number = StartAt(":" + std::to_string(100 + random() % 30000), screen);
        if (number.empty()) {
            error = "Xvfb did not start";
            return false;
        }
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
        return true;
    }

    void Stop(int signal = SIGTERM)
    {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& Name() const { return name_; }

private:
    // Starts the server on the display and gives its number once it is ready; empty when it did
    // not start (the number was taken, or the server failed).
    std::string StartAt(const std::string& display, const char* screen)
    {
        int fds[2];
        if (pipe(fds) != 0) return "";
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test program
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return "";
        }
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) Stop();
        return number;
    }

    pid_t pid_ = -1;
    std::string name_;
};
