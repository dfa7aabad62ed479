#include "platform/processes/file_openings.hpp"

#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

FileOpenings::FileOpenings() : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileOpenings::~FileOpenings()
{
    if (descriptor_ >= 0) close(descriptor_);
}

void FileOpenings::Watch(const std::vector<std::string>& paths)
{
    if (descriptor_ < 0) return;
    for (auto watch = watches_.begin(); watch != watches_.end();) {
        if (std::find(paths.begin(), paths.end(), watch->first) != paths.end()) {
            ++watch;
            continue;
        }
        // Another path may share the watch of the same file.
        const bool shared = std::any_of(watches_.begin(), watches_.end(), [&](const auto& other) {
            return other.first != watch->first && other.second == watch->second;
        });
        if (!shared) inotify_rm_watch(descriptor_, watch->second);
        watch = watches_.erase(watch);
    }
    for (const std::string& path : paths) {
        // Adding a watch again for the same file gives the same one; a new file behind the path, a new one.
        const int watch = inotify_add_watch(descriptor_, path.c_str(), IN_OPEN | IN_DELETE_SELF | IN_MOVE_SELF);
        if (watch >= 0)
            watches_[path] = watch;
        else
            watches_.erase(path);
    }
}

std::vector<std::string> FileOpenings::Collect()
{
    std::vector<std::string> opened;
    if (descriptor_ < 0) return opened;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t size = read(descriptor_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR) continue;
        if (size <= 0) break;
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_OPEN) == 0) continue;
            for (const auto& [path, watch] : watches_)
                if (watch == event->wd && std::find(opened.begin(), opened.end(), path) == opened.end())
                    opened.push_back(path);
        }
    }
    return opened;
}

uint64_t ProcessClockNow()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ticks = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
    return static_cast<uint64_t>(now.tv_sec) * ticks + static_cast<uint64_t>(now.tv_nsec) / (1000000000 / ticks);
}

}  // namespace platform
