#pragma once

// Counts the entries made in a folder, by the kernel's notices: how often a writer tried a save
// shows in the temporary files it made.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

class CreatedNames {
public:
    explicit CreatedNames(const std::filesystem::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    }
    ~CreatedNames()
    {
        if (fd_ >= 0) close(fd_);
    }
    CreatedNames(const CreatedNames&) = delete;
    CreatedNames& operator=(const CreatedNames&) = delete;

    bool Watching() const { return fd_ >= 0; }

    // How many entries of the name were made since the last call; the notices of a call are
    // queued before it returns, so nothing needs waiting for.
    int Made(const std::string& name)
    {
        int count = 0;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t size; (size = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name == event->name) ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int fd_;
};

}  // namespace testing_support
