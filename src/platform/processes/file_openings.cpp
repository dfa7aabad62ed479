#include "platform/processes/file_openings.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/crash_handler.hpp"
#include "platform/escaped_text.hpp"

namespace platform {

namespace {

// How long a new process stays in view for the openings (in clock ticks of 10 ms): a run's
// process starts (forks) a moment before it opens the file, and on a busy machine that moment
// may last.
constexpr uint64_t RecentTicks = 500;
// Processes started before an opening that may have run the file, the latest kept: a busy
// machine (a build) starts dozens in a moment.
constexpr size_t MostStarted = 64;
// An opening is looked at this many times, this far apart, before it counts as running nothing.
constexpr int LooksAtOpening = 4;
// A run's second opening (its interpreter's, after the kernel's) comes within this span.
constexpr uint64_t SameRunTicks = 100;
// A run forks its subshells this soon after it starts, and they fork theirs.
constexpr uint64_t ForkTicks = 200;
constexpr int MostForkLevels = 4;
constexpr int LookAgainMilliseconds = 15;
constexpr uint32_t WatchedEvents = IN_OPEN | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

// What a failed watch means for the player, by its error.
std::string WatchProblem(const std::string& path, int error)
{
    const std::string name = EscapedText(path);
    if (error == ENOSPC)
        return "Corvanta cannot watch " + name +
               ", so it may not find the game that file starts: the system's limit of watched files "
               "(fs.inotify.max_user_watches) is used up. It tries again later.";
    if (error == EMFILE)
        return "Corvanta cannot watch " + name +
               ", so it may not find the game that file starts: the system's limit of file watchers "
               "(fs.inotify.max_user_instances) is used up. It tries again later.";
    return "Corvanta cannot watch " + name + ", so it may not find the game that file starts: " + std::strerror(error) +
           ".";
}

std::string WatcherProblem(int error)
{
    const std::string cause = error == EMFILE ? "the system's limit of file watchers (fs.inotify.max_user_instances) "
                                                "is used up. It tries again later."
                                              : std::string(std::strerror(error)) + ".";
    return "Corvanta cannot watch the listed games' files, so it may not find the games they start: " + cause;
}

}  // namespace

FileOpenings::FileOpenings()
{
    lastLook_ = ProcessClockNow();
    lastStarted_ = LastProcessId();
}

FileOpenings::~FileOpenings()
{
    Stop();
}

void FileOpenings::Start()
{
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) return;
    stop_ = eventfd(0, EFD_CLOEXEC);
    try {
        if (stop_ >= 0) thread_ = std::thread([this] { Wait(); });
    } catch (...) {
    }
    if (thread_.joinable()) return;
    // Without the thread no opening would ever be told.
    if (stop_ >= 0) close(stop_);
    close(descriptor_);
    stop_ = descriptor_ = -1;
    errno = EAGAIN;
}

void FileOpenings::Stop()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stop_, &one, sizeof one);
        thread_.join();
    }
    if (stop_ >= 0) close(stop_);
    if (descriptor_ >= 0) close(descriptor_);
    stop_ = descriptor_ = -1;
}

void FileOpenings::Watch(const std::vector<std::string>& paths)
{
    needsWatch_ = false;
    const auto failed = [&](const std::string& path, int error) { missing_[path] = error; };
    for (auto known = missing_.begin(); known != missing_.end();)
        known = std::find(paths.begin(), paths.end(), known->first) == paths.end() ? missing_.erase(known)
                                                                                   : std::next(known);
    // Nothing to watch needs no watcher, nor its thread.
    if (paths.empty()) watcherError_ = 0;
    if (descriptor_ < 0 && paths.empty()) return;
    if (descriptor_ < 0) Start();
    if (descriptor_ < 0) {
        // No path can be watched then: one sentence says so (Problems).
        watcherError_ = errno;
        for (const std::string& path : paths) missing_[path] = watcherError_;
        return;
    }
    watcherError_ = 0;
    std::lock_guard lock(mutex_);
    // Forgets the path's watch; the watch goes too unless another path shares it.
    const auto forget = [&](const std::string& path) {
        const auto watch = watches_.find(path);
        if (watch == watches_.end()) return;
        const int descriptor = watch->second;
        watches_.erase(watch);
        const bool shared = std::any_of(watches_.begin(), watches_.end(),
                                        [&](const auto& other) { return other.second == descriptor; });
        if (shared) return;
        inotify_rm_watch(descriptor_, descriptor);
        files_.erase(descriptor);
    };
    for (auto watch = watches_.begin(); watch != watches_.end();) {
        const std::string path = watch->first;
        ++watch;
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) forget(path);
    }
    for (const std::string& path : paths) {
        // Adding a watch again for the same file gives the same one; a new file behind the path, a new one.
        const int watch = inotify_add_watch(descriptor_, path.c_str(), WatchedEvents);
        if (watch < 0) {
            failed(path, errno);
            forget(path);
            continue;
        }
        missing_.erase(path);
        const auto old = watches_.find(path);
        if (old != watches_.end() && old->second != watch) forget(path);
        watches_[path] = watch;
        files_[watch] = FileIdentityOf(path);
    }
}

std::vector<FileOpening> FileOpenings::Collect()
{
    std::lock_guard lock(mutex_);
    return std::exchange(openings_, {});
}

std::map<std::string, std::string> FileOpenings::Problems() const
{
    if (watcherError_ != 0) return {{"", WatcherProblem(watcherError_)}};
    std::map<std::string, std::string> problems;
    // A file that is not there is no fault of the watch: it is looked for again quietly.
    for (const auto& [path, error] : missing_)
        if (error != ENOENT) problems.emplace(path, WatchProblem(path, error));
    return problems;
}

size_t FileOpenings::WatchCount() const
{
    std::lock_guard lock(mutex_);
    return files_.size();
}

void FileOpenings::Wait()
{
    ThreadSignalStack stack;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd sources[2] = {{stop_, POLLIN, 0}, {descriptor_, POLLIN, 0}};
        const int ready = poll(sources, 2, pending_.empty() ? -1 : LookAgainMilliseconds);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (sources[0].revents != 0) return;
        std::map<int, int> opened;
        for (;;) {
            const ssize_t size = read(descriptor_, buffer, sizeof buffer);
            if (size < 0 && errno == EINTR) continue;
            if (size <= 0) break;
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if ((event->mask & IN_OPEN) != 0) ++opened[event->wd];
                if ((event->mask & (IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0) needsWatch_ = true;
            }
        }
        if (!opened.empty() || !pending_.empty()) Look(opened, ProcessClockNow());
    }
}

void FileOpenings::Look(const std::map<int, int>& opened, uint64_t now)
{
    // Processes started since the last look: the kernel gives out ids in turn, from the last
    // one it gave, and wraps around. Those started a moment ago stay in view for the openings
    // that wait for their runners.
    // The last id first: a process started while the ids are listed is new at the next look.
    const uint32_t last = LastProcessId();
    const std::vector<uint32_t> ids = ProcessIds();
    const bool wrapped = last < lastStarted_;
    const auto isNew = [&](uint32_t id) {
        return wrapped ? (id > lastStarted_ || id <= last) : (id > lastStarted_ && id <= last);
    };
    const uint32_t self = static_cast<uint32_t>(getpid());
    const uint64_t since = lastLook_ > RecentTicks ? lastLook_ - RecentTicks : 0;
    std::erase_if(recent_, [&](const ProcessFamily& family) { return family.startTime + RecentTicks < now; });
    std::erase_if(seen_, [&](const SeenRunner& seen) { return seen.time + SameRunTicks < now; });
    for (uint32_t id : ids) {
        if (!isNew(id) || id == self) continue;
        const std::optional<ProcessFamily> family = ReadProcessFamily(id);
        if (family && family->startTime >= since) recent_.push_back(*family);
    }
    lastStarted_ = last;
    lastLook_ = now;

    {
        std::lock_guard lock(mutex_);
        for (const auto& [path, watch] : watches_) {
            const auto count = opened.find(watch);
            if (count == opened.end()) continue;
            Pending pending;
            pending.opening.path = path;
            pending.opening.count = count->second;
            pending.opening.time = now;
            pending.file = files_[watch];
            pending_.push_back(std::move(pending));
        }
    }
    std::vector<FileOpening> found;
    for (auto pending = pending_.begin(); pending != pending_.end();) {
        FileOpening& opening = pending->opening;
        opening.runners.clear();
        for (const ProcessFamily& family : recent_)
            if (family.startTime <= opening.time + 1 && ProcessRunsFile(family.processId, pending->file))
                opening.runners.push_back(RunThatForked(family));
        // The interpreter opens the file again after the kernel did: a run seen a moment ago that
        // became its program since is the same run, when no process started after it could be
        // another run.
        if (opening.runners.empty())
            for (const SeenRunner& seen : seen_)
                if (seen.file == pending->file && seen.time + SameRunTicks >= opening.time &&
                    std::find(recent_.begin(), recent_.end(), seen.runner) != recent_.end() &&
                    std::all_of(recent_.begin(), recent_.end(), [&](const ProcessFamily& family) {
                        return family.startTime <= seen.runner.startTime || family.startTime > opening.time + 1 ||
                               Descends(family, seen.runner);
                    }))
                    opening.runners.push_back(seen.runner);
        // A shell's subshells hold its script too: the run is the topmost.
        std::sort(opening.runners.begin(), opening.runners.end(),
                  [](const ProcessFamily& a, const ProcessFamily& b) { return a.processId < b.processId; });
        opening.runners.erase(std::unique(opening.runners.begin(), opening.runners.end()), opening.runners.end());
        std::erase_if(opening.runners, [&](const ProcessFamily& runner) {
            return std::any_of(opening.runners.begin(), opening.runners.end(),
                               [&](const ProcessFamily& other) { return other.processId == runner.parentId; });
        });
        for (const ProcessFamily& runner : opening.runners) seen_.push_back({pending->file, runner, opening.time});
        // The kernel tells of the opening as a run starts, before its interpreter runs or holds
        // the file: it is looked at again a few times before it counts as running nothing.
        if (opening.runners.empty() && ++pending->looks < LooksAtOpening) {
            ++pending;
            continue;
        }
        if (opening.runners.empty()) {
            // Started before the opening: a run opens its file after it starts.
            for (const ProcessFamily& family : recent_)
                if (family.startTime <= opening.time + 1) opening.started.push_back(family);
            std::sort(opening.started.begin(), opening.started.end(),
                      [](const ProcessFamily& a, const ProcessFamily& b) { return a.startTime > b.startTime; });
            if (opening.started.size() > MostStarted) opening.started.resize(MostStarted);
        }
        found.push_back(std::move(opening));
        pending = pending_.erase(pending);
    }
    std::lock_guard lock(mutex_);
    openings_.insert(openings_.end(), found.begin(), found.end());
}

bool FileOpenings::Descends(const ProcessFamily& process, const ProcessFamily& ancestor) const
{
    ProcessFamily at = process;
    for (size_t level = 0; level <= recent_.size(); ++level) {
        if (at.parentId == ancestor.processId) return true;
        const auto parent = std::find_if(recent_.begin(), recent_.end(),
                                         [&](const ProcessFamily& family) { return family.processId == at.parentId; });
        if (parent == recent_.end()) return false;
        at = *parent;
    }
    return false;
}

ProcessFamily FileOpenings::RunThatForked(ProcessFamily runner) const
{
    // A subshell holds the script it was forked from; its parent, new a moment before it and no
    // longer holding the file, ran it and became its program by exec.
    for (int level = 0; level < MostForkLevels; ++level) {
        const auto parent = std::find_if(recent_.begin(), recent_.end(), [&](const ProcessFamily& family) {
            return family.processId == runner.parentId;
        });
        if (parent == recent_.end() || parent->startTime > runner.startTime ||
            parent->startTime + ForkTicks < runner.startTime)
            break;
        runner = *parent;
    }
    return runner;
}

uint64_t ProcessClockNow()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ticks = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
    return static_cast<uint64_t>(now.tv_sec) * ticks + static_cast<uint64_t>(now.tv_nsec) / (1000000000 / ticks);
}

}  // namespace platform
