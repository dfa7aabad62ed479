#pragma once

// What the online services' tests share: the log as it is written, waiting for a state that a
// thread of the services reaches, and the folders the test program's environment names.

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.hpp"

namespace online_test {

// Polls until the condition holds; false after the time limit.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Sends standard error, where every log line goes, into a file while it lives, so that lines
// written by other threads can be waited for.
class LogCapture {
public:
    LogCapture()
    {
        path_ = std::filesystem::temp_directory_path() /
                ("corvanta-online-log-" + std::to_string(getpid()) + "-" + std::to_string(counter_++) + ".txt");
        std::fflush(stderr);
        saved_ = dup(2);
        int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
    }
    ~LogCapture()
    {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::filesystem::remove(path_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of the lines logged so far, without their time, level and thread.
    std::vector<std::string> Lines() const
    {
        std::fflush(stderr);
        std::vector<std::string> lines;
        std::string text = testing_support::ReadAll(path_);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                break;
            std::string line = text.substr(start, end - start);
            size_t mark = line.find("ms] ");
            lines.push_back(mark == std::string::npos ? line : line.substr(mark + 4));
            start = end + 1;
        }
        return lines;
    }

    bool Has(const std::string& line) const
    {
        for (const std::string& seen : Lines())
            if (seen == line)
                return true;
        return false;
    }

    bool WaitFor(const std::string& line) const
    {
        return WaitUntil([&] { return Has(line); });
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
    int saved_ = -1;
};

// glibc's threads take their stack size from the default attributes; a stack larger than the
// address space makes every thread start fail while this lives, as when the system has none left.
class ThreadStartsFail {
public:
    ThreadStartsFail()
    {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t(1) << 48);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadStartsFail()
    {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }
    ThreadStartsFail(const ThreadStartsFail&) = delete;
    ThreadStartsFail& operator=(const ThreadStartsFail&) = delete;

private:
    pthread_attr_t saved_;
};

// The folders that the test program's environment names, each emptied by the test that
// needs it: the cache (downloads of the self-update), the runtime folder (Discord's socket) and
// the user's data folder.
std::filesystem::path CacheFolder();
std::filesystem::path RuntimeFolder();
std::filesystem::path DataHomeFolder();

// A fresh empty folder below the test program's own.
std::filesystem::path FreshFolder(const std::string& name);

}  // namespace online_test
