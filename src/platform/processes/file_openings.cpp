#include "platform/processes/file_openings.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "platform/crash_handler.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

namespace platform {

namespace {

using FileKey = std::pair<uint64_t, uint64_t>;

// Ended runs kept for each file: a player starts a game a few times at most in one sitting.
constexpr size_t KeptEndedRuns = 16;
// Processes whose end is waited for in the poll set; the others' ends are seen at the next look.
constexpr size_t MostPolled = 1024;
// Past this many ids given out since the last look, listing the process folder costs less than
// asking for each id.
constexpr uint32_t MostProbedIds = 256;
// Far past any real chain of launchers and shells.
constexpr size_t MostLineage = 64;
// Ended processes kept for the sessions and groups they may have left.
constexpr size_t KeptEnded = 4096;
constexpr uint32_t FileEvents = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t FolderEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;

std::string WatchProblem(const std::string& path, int error)
{
    if (error == ENOSPC)
        return Sentence(
            "Corvanta cannot watch %s, so it may not find the game that file starts: the system's limit of watched "
            "files (fs.inotify.max_user_watches) is used up. It tries again later.",
            Name(path));
    if (error == EMFILE)
        return Sentence(
            "Corvanta cannot watch %s, so it may not find the game that file starts: the system's limit of file "
            "watchers (fs.inotify.max_user_instances) is used up. It tries again later.",
            Name(path));
    return Sentence("Corvanta cannot watch %s, so it may not find the game that file starts: %s.", Name(path),
                    Said(std::strerror(error)));
}

std::string WatcherProblem(int error)
{
    const std::string cause = error == EMFILE ? "the system's limit of file watchers (fs.inotify.max_user_instances) "
                                                "is used up. It tries again later."
                                              : std::string(std::strerror(error)) + ".";
    return "Corvanta cannot watch the listed games' files, so it may not find the games they start: " + cause;
}

constexpr const char* NoLastIdProblem =
    "The process file system here does not tell which processes are new (it has no loadavg, as when /proc is "
    "mounted with subset=pid), so Corvanta looks at every process each time a listed file is opened.";

uint32_t LargestProcessId()
{
    static const uint32_t largest = [] {
        std::string text;
        FILE* file = std::fopen("/proc/sys/kernel/pid_max", "re");
        unsigned long value = 0;
        if (file != nullptr) {
            if (std::fscanf(file, "%lu", &value) != 1) value = 0;
            std::fclose(file);
        }
        return value > 0 ? static_cast<uint32_t>(value) : 4194304u;
    }();
    return largest;
}

// How many ids the kernel gave out after since, up to last, as it gives them: in turn, wrapping
// past the largest to the smallest free one above 300.
uint32_t IdsAfter(uint32_t since, uint32_t last)
{
    return last >= since ? last - since : LargestProcessId() - since + last;
}

bool GivenAfter(uint32_t id, uint32_t since, uint32_t last)
{
    return last >= since ? (id > since && id <= last) : (id > since || id <= last);
}

int OpenProcess(uint32_t processId)
{
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
}

std::vector<unsigned char> HandleOf(int descriptor)
{
    std::vector<unsigned char> bytes(sizeof(file_handle) + MAX_HANDLE_SZ);
    auto* handle = reinterpret_cast<file_handle*>(bytes.data());
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    if (name_to_handle_at(descriptor, "", handle, &mount, AT_EMPTY_PATH) != 0) return {};
    bytes.resize(sizeof(file_handle) + handle->handle_bytes);
    return bytes;
}

}  // namespace

FileOpenings::FileOpenings()
{
    lastId_ = startId_ = LastProcessId();
}

FileOpenings::~FileOpenings()
{
    Stop();
}

void FileOpenings::Start()
{
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    // Unprivileged users may mark files they can read since Linux 5.13, with file ids for names.
    fanotify_ = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_FID | FAN_NONBLOCK | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    stop_ = eventfd(0, EFD_CLOEXEC);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    try {
        if (stop_ >= 0 && wake_ >= 0) thread_ = std::thread([this] { Wait(); });
    } catch (...) {
    }
    if (thread_.joinable()) return;
    // Without the thread no run would ever be told.
    for (int* descriptor : {&stop_, &wake_, &fanotify_, &inotify_}) {
        if (*descriptor >= 0) close(*descriptor);
        *descriptor = -1;
    }
    errno = EAGAIN;
}

void FileOpenings::Stop()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stop_, &one, sizeof one);
        thread_.join();
    }
    for (auto& [key, file] : files_)
        if (file.pathDescriptor >= 0) close(file.pathDescriptor);
    files_.clear();
    for (auto& [key, end] : ends_)
        if (end.pathDescriptor >= 0) close(end.pathDescriptor);
    ends_.clear();
    for (auto& [id, member] : members_)
        if (member.descriptor >= 0) close(member.descriptor);
    members_.clear();
    for (int* descriptor : {&stop_, &wake_, &fanotify_, &inotify_}) {
        if (*descriptor >= 0) close(*descriptor);
        *descriptor = -1;
    }
}

void FileOpenings::Watch(const std::vector<std::string>& paths,
                         const std::map<std::string, std::vector<std::string>>& ends)
{
    {
        std::lock_guard lock(mutex_);
        paths_ = paths;
        endPaths_ = ends;
        for (auto known = missing_.begin(); known != missing_.end();)
            known = std::find(paths.begin(), paths.end(), known->first) == paths.end() ? missing_.erase(known)
                                                                                       : std::next(known);
        if (paths.empty()) watcherError_ = 0;
    }
    // Nothing to watch needs no watcher, nor its thread.
    if (inotify_ < 0 && paths.empty()) return;
    if (inotify_ < 0) Start();
    if (inotify_ < 0) {
        // No path can be watched then: one sentence says so (Problems).
        std::lock_guard lock(mutex_);
        watcherError_ = errno;
        for (const std::string& path : paths) missing_[path] = watcherError_;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        watcherError_ = 0;
    }
    Rewatch();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

void FileOpenings::Unwatch(File& file)
{
    if (file.marked) fanotify_mark(fanotify_, FAN_MARK_REMOVE, FAN_OPEN | FAN_OPEN_EXEC, file.pathDescriptor, nullptr);
    if (file.watch >= 0) inotify_rm_watch(inotify_, file.watch);
    if (file.pathDescriptor >= 0) close(file.pathDescriptor);
    file.pathDescriptor = file.watch = -1;
    file.marked = false;
}

void FileOpenings::Rewatch()
{
    std::lock_guard lock(mutex_);
    std::map<FileKey, File> wanted;
    std::set<std::string> folders;
    for (const std::string& path : paths_) {
        const std::filesystem::path listed = std::filesystem::path(path).lexically_normal();
        // The path's folder tells of a file written anew in its place or a link pointed elsewhere.
        folders.insert(listed.parent_path().string());
        const std::optional<WatchedFile> file = WatchedFileOf(path);
        if (!file) {
            missing_[path] = errno;
            continue;
        }
        folders.insert(std::filesystem::path(file->paths.back()).parent_path().string());
        File& entry = wanted[{file->mount, file->inode}];
        entry.file = *file;
        entry.paths.push_back(path);
    }
    for (auto known = files_.begin(); known != files_.end();) {
        if (wanted.count(known->first) != 0) {
            ++known;
            continue;
        }
        Unwatch(known->second);
        known = files_.erase(known);
    }
    for (auto& [key, entry] : wanted) {
        auto known = files_.find(key);
        if (known == files_.end()) {
            File file = entry;
            // A process started since following began may open it to run it only now, however it
            // looked at an earlier look: the first opening to read looks among all of them.
            file.cursor = startId_;
            // A file new behind its path may have been run already: it is looked for among every process.
            if (!firstLook_) fresh_.insert(key);
            // Opened to read (marks take no O_PATH descriptor), never read: it names the file for
            // its marks while the path may lead elsewhere.
            file.pathDescriptor = open(file.paths.front().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (file.pathDescriptor >= 0 && fanotify_ >= 0 &&
                fanotify_mark(fanotify_, FAN_MARK_ADD, FAN_OPEN | FAN_OPEN_EXEC, file.pathDescriptor, nullptr) == 0) {
                file.marked = true;
                file.handle = HandleOf(file.pathDescriptor);
            }
            file.watch = inotify_add_watch(inotify_, file.paths.front().c_str(),
                                           FileEvents | (file.marked ? 0u : static_cast<uint32_t>(IN_OPEN)));
            const int error = errno;
            if (file.watch < 0 || file.pathDescriptor < 0) {
                Unwatch(file);
                for (const std::string& path : entry.paths) missing_[path] = error;
                continue;
            }
            known = files_.emplace(key, std::move(file)).first;
        }
        known->second.paths = entry.paths;
        known->second.file = entry.file;
        for (const std::string& path : entry.paths) missing_.erase(path);
    }
    std::set<FileKey> listed;
    for (const auto& [key, file] : files_) listed.insert(key);
    RewatchEnds(listed);
    for (auto folder = folders_.begin(); folder != folders_.end();) {
        if (folders.count(folder->second) != 0) {
            ++folder;
            continue;
        }
        inotify_rm_watch(inotify_, folder->first);
        folder = folders_.erase(folder);
    }
    for (const std::string& folder : folders) {
        const int watch = inotify_add_watch(inotify_, folder.c_str(), FolderEvents);
        if (watch >= 0) folders_[watch] = folder;
    }
}

void FileOpenings::RewatchEnds(const std::set<FileKey>& listedKeys)
{
    // Only the kernel's openings to execute tell a program's start from a look at its file.
    std::map<FileKey, End> wanted;
    if (fanotify_ >= 0)
        for (const auto& [path, programs] : endPaths_) {
            const std::optional<WatchedFile> listed = WatchedFileOf(path);
            if (!listed || listedKeys.count({listed->mount, listed->inode}) == 0) continue;
            for (const std::string& program : programs) {
                const std::optional<WatchedFile> file = WatchedFileOf(program);
                // A listed program is followed as such.
                if (!file || listedKeys.count({file->mount, file->inode}) != 0) continue;
                End& end = wanted[{file->mount, file->inode}];
                end.file = *file;
                end.listed.insert({listed->mount, listed->inode});
            }
        }
    for (auto known = ends_.begin(); known != ends_.end();) {
        if (wanted.count(known->first) != 0) {
            known->second.listed = wanted[known->first].listed;
            known->second.file = wanted[known->first].file;
            ++known;
            continue;
        }
        fanotify_mark(fanotify_, FAN_MARK_REMOVE, FAN_OPEN_EXEC, known->second.pathDescriptor, nullptr);
        close(known->second.pathDescriptor);
        known = ends_.erase(known);
    }
    for (auto& [key, end] : wanted) {
        if (ends_.count(key) != 0) continue;
        end.pathDescriptor = open(end.file.paths.front().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (end.pathDescriptor < 0) continue;
        if (fanotify_mark(fanotify_, FAN_MARK_ADD, FAN_OPEN_EXEC, end.pathDescriptor, nullptr) != 0) {
            close(end.pathDescriptor);
            continue;
        }
        end.handle = HandleOf(end.pathDescriptor);
        ends_.emplace(key, std::move(end));
    }
}

std::map<std::string, uint64_t> FileOpenings::Unidentified() const
{
    std::lock_guard lock(mutex_);
    return publishedUnidentified_;
}

std::vector<FollowedRun> FileOpenings::Runs() const
{
    std::lock_guard lock(mutex_);
    return published_;
}

void FileOpenings::LookAtNewProcesses()
{
    if (wake_ < 0) return;
    lookAsked_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

void FileOpenings::TellShown(uint32_t processId)
{
    const std::optional<ProcessFamily> process = ReadProcessFamily(processId);
    if (!process) return;
    std::vector<std::pair<FileKey, WatchedFile>> watched;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, file] : files_) watched.emplace_back(key, file.file);
    }
    Shown shown{*process, {}};
    for (const auto& [key, file] : watched)
        if (ProcessRunsFile(processId, file)) shown.files.push_back(key);
    // Still the same process: its id was not given to another since it was read.
    const std::optional<ProcessFamily> still = ReadProcessFamily(processId);
    if (shown.files.empty() || !still || still->startTime != process->startTime) return;
    std::lock_guard lock(mutex_);
    shown_.push_back(std::move(shown));
}

bool FileOpenings::NeedsWatch() const
{
    std::lock_guard lock(mutex_);
    return !missing_.empty();
}

std::map<std::string, std::string> FileOpenings::Problems() const
{
    std::lock_guard lock(mutex_);
    if (watcherError_ != 0) return {{"", WatcherProblem(watcherError_)}};
    std::map<std::string, std::string> problems;
    // A file that is not there is no fault of the watch: it is watched once it is there.
    for (const auto& [path, error] : missing_)
        if (error != ENOENT) problems.emplace(path, WatchProblem(path, error));
    if (noLastId_) problems.emplace("/proc", NoLastIdProblem);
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
    // Asked at every event: held open, read with one call.
    loadLine_ = OpenLoadLine();
    self_ = static_cast<uint32_t>(getpid());
    for (;;) {
        std::vector<pollfd> sources = {
            {stop_, POLLIN, 0}, {wake_, POLLIN, 0}, {fanotify_, POLLIN, 0}, {inotify_, POLLIN, 0}};
        std::vector<uint32_t> polled;
        for (const auto& [id, member] : members_) {
            if (member.ended || member.descriptor < 0 || polled.size() >= MostPolled) continue;
            sources.push_back({member.descriptor, POLLIN, 0});
            polled.push_back(id);
        }
        const int ready = poll(sources.data(), sources.size(), -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || sources[0].revents != 0) {
            if (loadLine_ >= 0) close(loadLine_);
            loadLine_ = -1;
            return;
        }
        uint64_t count = 0;
        if (sources[1].revents != 0) [[maybe_unused]]
            const ssize_t drained = read(wake_, &count, sizeof count);
        std::set<FileKey> executed, read, endsExecuted;
        bool overflow = false, rewatch = false, ended = false;
        if (sources[2].revents != 0) ReadFanotify(executed, read, endsExecuted, overflow);
        if (sources[3].revents != 0) ReadInotify(read, overflow, rewatch);
        for (size_t i = 0; i < polled.size(); ++i)
            if (sources[4 + i].revents != 0) {
                NoteEnded(polled[i]);
                ended = true;
            }
        if (rewatch) Rewatch();
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            first = std::exchange(firstLook_, false);
            executed.merge(fresh_);
            fresh_.clear();
        }
        const bool asked = lookAsked_.exchange(false);
        if (first || overflow || ended || asked || !executed.empty() || !read.empty() || !endsExecuted.empty())
            Look(executed, read, endsExecuted, first || overflow, first, asked);
    }
}

void FileOpenings::ReadFanotify(std::set<FileKey>& executed, std::set<FileKey>& read, std::set<FileKey>& endsExecuted,
                                bool& overflow)
{
    unsigned char buffer[8192];
    for (;;) {
        const ssize_t size = ::read(fanotify_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR) continue;
        if (size <= 0) return;
        std::lock_guard lock(mutex_);
        // An event's length need not keep the next one aligned: each part is copied out.
        const auto total = static_cast<size_t>(size);
        for (size_t start = 0; start + sizeof(fanotify_event_metadata) <= total;) {
            fanotify_event_metadata event{};
            std::memcpy(&event, buffer + start, sizeof event);
            if (event.event_len < sizeof event || start + event.event_len > total) break;
            const unsigned char* bytes = buffer + start;
            start += event.event_len;
            if ((event.mask & FAN_Q_OVERFLOW) != 0) {
                overflow = true;
                continue;
            }
            // The file's id follows the event: its file system's id, then its handle.
            for (uint32_t at = event.metadata_len; at + sizeof(fanotify_event_info_header) <= event.event_len;) {
                fanotify_event_info_header header{};
                std::memcpy(&header, bytes + at, sizeof header);
                if (header.len == 0 || at + header.len > event.event_len) break;
                const size_t handleAt = at + offsetof(fanotify_event_info_fid, handle);
                if (header.info_type == FAN_EVENT_INFO_TYPE_FID && handleAt + sizeof(file_handle) <= at + header.len) {
                    uint32_t handleBytes = 0;
                    std::memcpy(&handleBytes, bytes + handleAt + offsetof(file_handle, handle_bytes),
                                sizeof handleBytes);
                    const size_t length = sizeof(file_handle) + handleBytes;
                    const unsigned char* handle = bytes + handleAt;
                    if (handleAt + length > at + header.len) break;
                    for (auto& [key, file] : files_)
                        if (file.handle.size() == length && std::memcmp(file.handle.data(), handle, length) == 0) {
                            if ((event.mask & FAN_OPEN_EXEC) != 0)
                                executed.insert(key);
                            else
                                read.insert(key);
                        }
                    for (const auto& [key, end] : ends_)
                        if (end.handle.size() == length && std::memcmp(end.handle.data(), handle, length) == 0)
                            endsExecuted.insert(key);
                }
                at += header.len;
            }
        }
    }
}

void FileOpenings::ReadInotify(std::set<FileKey>& read, bool& overflow, bool& rewatch)
{
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t size = ::read(inotify_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR) continue;
        if (size <= 0) return;
        std::lock_guard lock(mutex_);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Lost events may have told of a file written anew too.
                overflow = rewatch = true;
                continue;
            }
            const auto folder = folders_.find(event->wd);
            if (folder != folders_.end()) {
                // Only a change to a listed name, or to a name a listed link goes through, matters.
                const std::string name = event->len > 0 ? std::string(event->name) : std::string();
                for (const auto& [key, file] : files_)
                    for (const std::string& path : file.file.paths)
                        if (std::filesystem::path(path).filename() == name) rewatch = true;
                for (const std::string& path : paths_)
                    if (std::filesystem::path(path).filename() == name) rewatch = true;
                continue;
            }
            for (auto file = files_.begin(); file != files_.end(); ++file) {
                if (file->second.watch != event->wd) continue;
                if ((event->mask & IN_OPEN) != 0) read.insert(file->first);
                if ((event->mask & (IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0) rewatch = true;
                if ((event->mask & (IN_DELETE_SELF | IN_IGNORED)) == 0) break;
                // Gone with its marks: a new file given its inode's number is watched anew.
                if ((event->mask & IN_IGNORED) != 0) file->second.watch = -1;
                Unwatch(file->second);
                files_.erase(file);
                break;
            }
        }
    }
}

void FileOpenings::Look(const std::set<FileKey>& executed, const std::set<FileKey>& read,
                        const std::set<FileKey>& endsExecuted, bool everyProcess, bool first, bool asked)
{
    const uint32_t last = LastProcessId(loadLine_);
    const uint32_t self = self_;
    // What to look for: the runs of each file opened, among every process for an opening to
    // execute (an old process may have become the file's by exec), among those started since the
    // file's last look for an opening to read.
    struct Target {
        FileKey key;
        WatchedFile file;
        uint32_t since = 0;
        bool all = false;
        bool found = false;
        uint32_t pendingSince = 0;
        bool pending = false;
        bool unidentified = false;  // an earlier opening to execute of it is still untold
        uint32_t until = 0;         // the last id it is looked for among; 0: the last given out
    };
    std::vector<Target> targets;
    std::vector<Shown> shown;
    {
        std::lock_guard lock(mutex_);
        shown.swap(shown_);
        noLastId_ = last == 0;
        for (const auto& [key, file] : files_) {
            // The interpreter's opening after an opening to execute whose process was still
            // becoming the file's looks among every process again.
            const bool all = everyProcess || executed.count(key) != 0 || (read.count(key) != 0 && file.runPending);
            if (!all && read.count(key) == 0) {
                // The process of an opening to execute seen still becoming the file's program:
                // looked for again among every process when the game search asks, as a new
                // window comes.
                if (file.unidentified != 0 && asked)
                    targets.push_back({key, file.file, file.unidentifiedSince, true, false, lastId_, false, true,
                                       std::max(file.unidentifiedUntil, 1u)});
                continue;
            }
            targets.push_back({key, file.file, file.cursor, all || last == 0, false,
                               file.runPending ? file.pendingSince : lastId_, file.runPending, file.unidentified != 0,
                               0});
        }
    }
    // The ids given out between two ids: asked for one by one when they are few, else listed.
    std::vector<uint32_t> listing;
    bool listed = false;
    const auto between = [&](uint32_t since, uint32_t until) {
        std::vector<uint32_t> ids;
        if (IdsAfter(since, until) <= MostProbedIds) {
            for (uint32_t id = since; id != until;) {
                id = id >= LargestProcessId() ? 1 : id + 1;
                ids.push_back(id);
            }
            return ids;
        }
        if (!std::exchange(listed, true)) listing = ProcessIds();
        for (uint32_t id : listing)
            if (GivenAfter(id, since, until)) ids.push_back(id);
        return ids;
    };
    const auto everyId = [&] {
        if (!std::exchange(listed, true)) listing = ProcessIds();
        return listing;
    };
    // The processes new since the last look, parents before the children they started: at the
    // first look every process, so that the runs that run now are found with their processes.
    std::vector<uint32_t> ids = first || last == 0 ? everyId() : between(lastId_, last);
    if (last == 0 && !first) std::erase_if(ids, [&](uint32_t id) { return listed_.count(id) != 0; });
    std::vector<ProcessFamily> fresh;
    for (uint32_t id : ids)
        if (id != self)
            if (std::optional<ProcessFamily> family = ReadProcessFamily(id)) fresh.push_back(*family);
    std::sort(fresh.begin(), fresh.end(), [](const ProcessFamily& a, const ProcessFamily& b) {
        return a.startTime != b.startTime ? a.startTime < b.startTime : a.processId < b.processId;
    });
    std::set<uint32_t> freshIds;
    for (const ProcessFamily& family : fresh) freshIds.insert(family.processId);
    const auto isFresh = [&](uint32_t id) { return freshIds.count(id) != 0; };
    const auto inRunOf = [&](uint32_t id, const FileKey& key) {
        const auto member = members_.find(id);
        if (member == members_.end()) return false;
        return std::any_of(member->second.runs.begin(), member->second.runs.end(), [&](uint64_t run) {
            const auto found = runs_.find(run);
            return found != runs_.end() && found->second.file == key;
        });
    };
    const auto wanted = [&](const Target& target, uint32_t id) {
        return target.all || GivenAfter(id, target.since, target.until != 0 ? target.until : last);
    };
    bool began = false;
    for (const ProcessFamily& process : fresh) {
        std::vector<uint64_t> runs;
        MemberOf(process, runs);
        Join(process, runs);
        for (Target& target : targets) {
            if (!wanted(target, process.processId) || !ProcessRunsFile(process.processId, target.file)) continue;
            target.found = true;
            if (inRunOf(process.processId, target.key)) continue;
            began = BeginRunOf(process, target.key) || began;
        }
    }
    // Then the older processes: one that runs a file now became its run by exec. Where a new one
    // ran the file it opened to execute, that was the opening's run.
    for (Target& target : targets) {
        if (target.all && target.found && !first) continue;
        // The process an earlier opening to execute was looked for first: it is still quickly
        // becoming what it runs, and must be seen before it does.
        std::vector<uint32_t> older = target.all ? between(target.pendingSince, lastId_)
                                                 : between(target.since, target.until != 0 ? target.until : lastId_);
        const size_t soonest = older.size();
        if (target.all) {
            const std::vector<uint32_t> rest = everyId();
            older.insert(older.end(), rest.begin(), rest.end());
        }
        for (size_t i = 0; i < older.size(); ++i) {
            if (i == soonest && target.found) break;
            const uint32_t id = older[i];
            if (id == self || isFresh(id) || !wanted(target, id) || !ProcessRunsFile(id, target.file)) continue;
            target.found = true;
            if (inRunOf(id, target.key)) continue;
            if (std::optional<ProcessFamily> family = ReadProcessFamily(id))
                began = BeginRunOf(*family, target.key) || began;
        }
    }
    // A process whose window was taken as a game's, noted while it ran a file, is the run of
    // that file's opening to execute, which found no process: it was in the middle of its exec
    // then, and may have ended since. One already known as a run of the file was not that.
    for (const Shown& entry : shown)
        for (Target& target : targets) {
            const bool untold = executed.count(target.key) != 0 || target.pending || target.unidentified;
            if (target.found || !untold || inRunOf(entry.process.processId, target.key) ||
                std::find(entry.files.begin(), entry.files.end(), target.key) == entry.files.end())
                continue;
            target.found = true;
            began = BeginRunOf(entry.process, target.key) || began;
        }
    // What the new run's process started since the last look is its.
    if (began)
        for (const ProcessFamily& process : fresh) {
            std::vector<uint64_t> runs;
            MemberOf(process, runs);
            Join(process, runs);
        }
    // Processes whose end is not polled.
    std::vector<uint32_t> gone;
    for (const auto& [id, member] : members_) {
        if (member.ended || member.descriptor >= 0) continue;
        const std::optional<ProcessFamily> family = ReadProcessFamily(id);
        if (!family || family->startTime != member.startTime) gone.push_back(id);
    }
    for (uint32_t id : gone) NoteEnded(id);
    // An opening to execute that no process of this user's made, made by another user's process
    // that executed the file (or a program it ends in) since: that user's run is none of ours,
    // and no sentence tells of it. Caught still becoming the file's, the process bears its new
    // name at a later look.
    std::set<FileKey> othersRan;
    for (const Target& target : targets) {
        if (target.found || (executed.count(target.key) == 0 && !target.pending && !target.unidentified)) continue;
        const std::set<std::string> names = ShortNames(target.key);
        const bool asked = target.until != 0;
        for (uint32_t id : between(asked ? target.since : target.pendingSince, asked ? target.until : last)) {
            const std::optional<ProcessLabel> label = ReadProcessLabel(id);
            if (label && label->owner != geteuid() && names.count(label->name) != 0) {
                othersRan.insert(target.key);
                break;
            }
        }
    }
    lastId_ = last;
    if (last == 0) {
        const std::vector<uint32_t> now = everyId();
        listed_ = std::set<uint32_t>(now.begin(), now.end());
    }
    {
        std::lock_guard lock(mutex_);
        for (const Target& target : targets) {
            const auto file = files_.find(target.key);
            if (file == files_.end()) continue;
            // Only an opening to read moves it: the process an opening to execute was looked for
            // may have become the file's interpreter only since.
            if (read.count(target.key) != 0 && target.until == 0) file->second.cursor = last;
            // An opening to execute whose process is not found now is a run that cannot be told,
            // unless the interpreter's opening that follows finds it.
            if (executed.count(target.key) != 0 && !target.found && othersRan.count(target.key) == 0) {
                if (file->second.unidentified++ == 0) file->second.unidentifiedSince = target.pendingSince;
                file->second.unidentifiedUntil = last;
            } else if ((target.pending || target.unidentified) && (target.found || othersRan.count(target.key) != 0) &&
                       file->second.unidentified > 0) {
                --file->second.unidentified;
            }
            if (target.until != 0) continue;
            file->second.runPending = executed.count(target.key) != 0 && !target.found;
            if (file->second.runPending) file->second.pendingSince = target.pendingSince;
        }
    }
    if (TellEnds(endsExecuted, last))
        for (const ProcessFamily& process : fresh) {
            std::vector<uint64_t> runs;
            MemberOf(process, runs);
            Join(process, runs);
        }
    JudgeControlGroups();
    Publish();
    // Counted once done: what a look asked for before it shows in what it published.
    ++looks_;
}

bool FileOpenings::TellEnds(const std::set<FileKey>& endsExecuted, uint32_t last)
{
    struct Waiting {
        FileKey key;
        WatchedFile file;
        std::vector<FileKey> ends;
    };
    std::vector<Waiting> waiting;
    std::set<FileKey> unclaimed;  // started while no run waited for them, or never looked at
    std::map<FileKey, std::pair<WatchedFile, std::set<std::pair<uint32_t, uint64_t>>>> ends;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, file] : files_) {
            if (file.unidentified == 0) continue;
            // The programs it ends in started since its untold opening, which the kernel told after it.
            Waiting entry{key, file.file, {}};
            for (const FileKey& executedEnd : endsExecuted) {
                const auto end = ends_.find(executedEnd);
                if (end != ends_.end() && end->second.listed.count(key) != 0) entry.ends.push_back(executedEnd);
            }
            if (!entry.ends.empty()) waiting.push_back(std::move(entry));
        }
        for (const auto& [key, end] : ends_) {
            const FileKey endKey = key;
            const bool claimed = std::any_of(waiting.begin(), waiting.end(), [&](const Waiting& entry) {
                return std::find(entry.ends.begin(), entry.ends.end(), endKey) != entry.ends.end();
            });
            if (!end.scanned || (endsExecuted.count(key) != 0 && !claimed)) unclaimed.insert(key);
            ends[key] = {end.file, end.copies};
        }
    }
    if (waiting.empty() && unclaimed.empty()) return false;
    // Every process that runs one of them now, its own program and not a copy forked from one.
    std::map<FileKey, std::vector<ProcessFamily>> running;
    for (uint32_t id : ProcessIds()) {
        if (id == self_) continue;
        for (const auto& [key, end] : ends)
            if (ProcessRunsFile(id, end.first)) {
                if (std::optional<ProcessFamily> family = ReadProcessFamily(id); family && !family->forkedOnly)
                    running[key].push_back(*family);
                break;
            }
    }
    bool began = false;
    for (const Waiting& entry : waiting) {
        // A process still running the file itself, on its way to that program, is the run.
        std::optional<ProcessFamily> runner;
        for (uint32_t id : ProcessIds())
            if (id != self_ && members_.count(id) == 0 && ProcessRunsFile(id, entry.file))
                if ((runner = ReadProcessFamily(id))) break;
        if (runner) {
            began = BeginRunOf(*runner, entry.key) || began;
        } else {
            // One that ran the program before the file's opening (a copy the player started on
            // its own) is none.
            std::vector<ProcessFamily> found;
            for (const FileKey& end : entry.ends)
                for (const ProcessFamily& process : running[end])
                    if (ends[end].second.count({process.processId, process.startTime}) == 0 &&
                        members_.count(process.processId) == 0)
                        found.push_back(process);
            std::erase_if(found, [&](const ProcessFamily& process) {
                return std::any_of(found.begin(), found.end(),
                                   [&](const ProcessFamily& other) { return other.processId == process.parentId; });
            });
            if (found.size() != 1) continue;
            BeginRun(found.front(), entry.key);
            began = true;
        }
        std::lock_guard lock(mutex_);
        const auto file = files_.find(entry.key);
        if (file != files_.end() && file->second.unidentified > 0) --file->second.unidentified;
    }
    // What runs the others now ran before any opening that a later one may be the run of; a
    // process given its id since this look began may have run a listed file first.
    const uint32_t now = last != 0 ? LastProcessId(loadLine_) : 0;
    std::lock_guard lock(mutex_);
    for (const FileKey& key : unclaimed) {
        const auto end = ends_.find(key);
        if (end == ends_.end()) continue;
        end->second.scanned = true;
        for (const ProcessFamily& process : running[key])
            if (now == 0 || !GivenAfter(process.processId, last, now))
                end->second.copies.insert({process.processId, process.startTime});
    }
    return began;
}

bool FileOpenings::MemberOf(const ProcessFamily& process, std::vector<uint64_t>& runs) const
{
    const auto take = [&](const Member& member) {
        for (uint64_t run : member.runs)
            if (runs_.count(run) != 0 && std::find(runs.begin(), runs.end(), run) == runs.end()) runs.push_back(run);
    };
    const auto parent = members_.find(process.parentId);
    if (parent != members_.end() && !parent->second.ended && parent->second.startTime <= process.startTime)
        take(parent->second);
    // A session's or a process group's id is its leader's process id, which no other process is
    // given while the session or the group lasts.
    for (uint32_t leader : {process.session, process.group}) {
        if (leader == process.processId || leader == process.parentId) continue;
        const auto found = members_.find(leader);
        if (found == members_.end() || found->second.startTime > process.startTime) continue;
        if (found->second.ended) {
            const std::optional<ProcessFamily> now = ReadProcessFamily(leader);
            if (now && now->startTime != found->second.startTime) continue;
        }
        take(found->second);
    }
    if (!runs.empty()) return true;
    std::string group;
    for (const auto& [id, run] : runs_) {
        if (run.group.empty() || process.startTime < run.run.rootStart) continue;
        if (group.empty()) group = ReadControlGroup(process.processId);
        if (group == run.group) runs.push_back(id);
    }
    return !runs.empty();
}

void FileOpenings::JudgeControlGroups()
{
    for (auto& [id, run] : runs_) {
        // An ended run's group keeps what the run left running unseen until that ends too.
        if (!run.group.empty() && run.living == 0 && ControlGroupProcesses(run.group).empty()) run.group.clear();
        if (!run.group.empty()) continue;
        const std::optional<ProcessFamily> root = ReadProcessFamily(run.run.root);
        const bool lives = root && root->startTime == run.run.rootStart;
        const std::string group = lives ? ReadControlGroup(run.run.root) : run.firstGroup;
        if (group == run.judgedGroup) continue;
        run.judgedGroup = group;
        if (group.empty() || group == "/") continue;
        // A group that also holds a process started before the run's (what started it, or a
        // terminal's shell) holds more than the run.
        const std::vector<uint32_t> members = ControlGroupProcesses(group);
        std::vector<ProcessFamily> inside;
        // Where the group's list cannot be read, nothing is known of it.
        bool own =
            !members.empty() && (!lives || std::find(members.begin(), members.end(), run.run.root) != members.end());
        for (size_t i = 0; own && i < members.size(); ++i) {
            const uint32_t processId = members[i];
            if (processId == run.run.root) continue;
            const std::optional<ProcessFamily> process = ReadProcessFamily(processId);
            if (!process) continue;
            // Within one tick of the clock, ids are given out in the order processes start.
            const bool older = process->startTime < run.run.rootStart ||
                               (process->startTime == run.run.rootStart && processId < run.run.root);
            own = !older && processId != run.rootParent;
            inside.push_back(*process);
        }
        if (!own || (lives && ReadControlGroup(run.run.root) != group)) continue;
        run.group = group;
        // What the run started before this, whose parents ended unseen.
        std::sort(inside.begin(), inside.end(),
                  [](const ProcessFamily& a, const ProcessFamily& b) { return a.startTime < b.startTime; });
        for (const ProcessFamily& process : inside) Join(process, {id});
    }
}

void FileOpenings::Join(const ProcessFamily& process, const std::vector<uint64_t>& runs)
{
    if (runs.empty()) return;
    auto known = members_.find(process.processId);
    if (known != members_.end() && known->second.startTime != process.startTime) {
        // An earlier process of the id, ended unseen.
        NoteEnded(process.processId);
        members_.erase(process.processId);
        known = members_.end();
    }
    if (known == members_.end()) {
        const int descriptor = OpenProcess(process.processId);
        // A thread is no process of its own; a process gone before it was held has nothing to join.
        if (descriptor < 0 && (errno == EINVAL || errno == ESRCH)) return;
        const std::optional<ProcessFamily> now = ReadProcessFamily(process.processId);
        if (!now || now->startTime != process.startTime) {
            if (descriptor >= 0) close(descriptor);
            return;
        }
        Member member;
        member.startTime = process.startTime;
        member.parentId = process.parentId;
        member.descriptor = descriptor;
        known = members_.emplace(process.processId, std::move(member)).first;
    }
    for (uint64_t id : runs) {
        if (std::find(known->second.runs.begin(), known->second.runs.end(), id) != known->second.runs.end()) continue;
        known->second.runs.push_back(id);
        const auto run = runs_.find(id);
        if (run == runs_.end()) continue;
        ++run->second.living;
        run->second.run.ended = 0;
    }
}

bool FileOpenings::ForkedFrom(const ProcessFamily& copy, const ProcessFamily& parent, FileKey key) const
{
    // A copy runs the program its parent ran when it forked: the parent still runs it, or it ran
    // the file and became what the file runs. Any other parent adopted the copy once the one it
    // was forked from ended (a reaper, or the process that started the run's own).
    const std::string program = ProcessImagePath(copy.processId);
    if (!program.empty() && program == ProcessImagePath(parent.processId)) return true;
    const auto known = members_.find(parent.processId);
    if (known != members_.end() && known->second.startTime == parent.startTime &&
        std::any_of(known->second.runs.begin(), known->second.runs.end(), [&](uint64_t id) {
            const auto run = runs_.find(id);
            return run != runs_.end() && run->second.file == key;
        }))
        return true;
    std::vector<WatchedFile> programs;
    {
        std::lock_guard lock(mutex_);
        const auto file = files_.find(key);
        if (file != files_.end()) programs.push_back(file->second.file);
        for (const auto& [endKey, end] : ends_)
            if (end.listed.count(key) != 0) programs.push_back(end.file);
    }
    return std::any_of(programs.begin(), programs.end(),
                       [&](const WatchedFile& file) { return ProcessRunsFile(parent.processId, file); });
}

std::set<std::string> FileOpenings::ShortNames(FileKey key) const
{
    std::vector<std::string> paths;
    {
        std::lock_guard lock(mutex_);
        const auto file = files_.find(key);
        if (file != files_.end()) paths = file->second.file.paths;
        for (const auto& [endKey, end] : ends_)
            if (end.listed.count(key) != 0) paths.insert(paths.end(), end.file.paths.begin(), end.file.paths.end());
    }
    // The kernel keeps 15 bytes of the name.
    std::set<std::string> names;
    for (const std::string& path : paths) names.insert(std::filesystem::path(path).filename().string().substr(0, 15));
    return names;
}

bool FileOpenings::BeginRunOf(const ProcessFamily& process, FileKey key)
{
    // A copy forked from a process that ran the file, not yet anything of its own (a subshell, a
    // shell's command before its exec), is that process's: the run is the one of the nearest
    // parent that executed something, whatever it runs now.
    std::vector<ProcessFamily> line = {process};
    while (line.back().forkedOnly && line.size() < MostLineage) {
        const std::optional<ProcessFamily> parent = ReadProcessFamily(line.back().parentId);
        if (!parent || parent->processId <= 1 || parent->startTime > line.back().startTime ||
            parent->processId == self_ || !ForkedFrom(line.back(), *parent, key))
            break;
        line.push_back(*parent);
    }
    const auto known = members_.find(line.back().processId);
    const bool member = known != members_.end() && known->second.startTime == line.back().startTime &&
                        std::any_of(known->second.runs.begin(), known->second.runs.end(), [&](uint64_t id) {
                            const auto run = runs_.find(id);
                            return run != runs_.end() && run->second.file == key;
                        });
    if (!member) BeginRun(line.back(), key);
    for (auto next = line.rbegin() + 1; next < line.rend(); ++next) {
        std::vector<uint64_t> runs;
        MemberOf(*next, runs);
        Join(*next, runs);
    }
    return !member;
}

void FileOpenings::BeginRun(const ProcessFamily& process, FileKey key)
{
    Run run;
    run.file = key;
    run.run.id = nextRun_++;
    run.run.root = process.processId;
    run.run.rootStart = process.startTime;
    run.run.began = ProcessClockNow();
    run.firstGroup = ReadControlGroup(process.processId);
    run.rootParent = process.parentId;
    {
        std::lock_guard lock(mutex_);
        const auto file = files_.find(key);
        if (file != files_.end()) run.run.paths = file->second.paths;
    }
    const uint64_t id = run.run.id;
    runs_.emplace(id, std::move(run));
    Join(process, {id});
    if (runs_[id].living == 0) {
        runs_.erase(id);
        return;
    }
    // The oldest ended runs of the file give way.
    size_t ended = 0;
    for (auto other = runs_.rbegin(); other != runs_.rend(); ++other)
        if (other->second.file == key && other->second.run.ended != 0) ++ended;
    for (auto other = runs_.begin(); ended > KeptEndedRuns && other != runs_.end();) {
        if (other->second.file != key || other->second.run.ended == 0) {
            ++other;
            continue;
        }
        const uint64_t gone = other->first;
        other = runs_.erase(other);
        --ended;
        for (auto member = members_.begin(); member != members_.end();) {
            std::erase(member->second.runs, gone);
            if (!member->second.runs.empty()) {
                ++member;
                continue;
            }
            if (member->second.descriptor >= 0) close(member->second.descriptor);
            member = members_.erase(member);
        }
    }
}

void FileOpenings::NoteEnded(uint32_t processId)
{
    const auto member = members_.find(processId);
    if (member == members_.end() || member->second.ended) return;
    member->second.ended = true;
    if (member->second.descriptor >= 0) close(member->second.descriptor);
    member->second.descriptor = -1;
    const uint64_t now = ProcessClockNow();
    bool root = false;
    for (uint64_t id : member->second.runs) {
        const auto run = runs_.find(id);
        if (run == runs_.end() || run->second.living == 0) continue;
        root = root || run->second.run.root == processId;
        if (--run->second.living == 0) run->second.run.ended = now;
    }
    // An ended process's id still names the session or group it may have made for the processes
    // it leaves; it goes with its runs.
    if (!root) ended_.push_back(processId);
    const auto living = [&](const Member& ended) {
        return std::any_of(ended.runs.begin(), ended.runs.end(), [&](uint64_t id) {
            const auto run = runs_.find(id);
            return run != runs_.end() && run->second.living > 0;
        });
    };
    // The oldest go first where a long run leaves many.
    while (ended_.size() > KeptEnded || (!ended_.empty() && !living(EndedOrNone(ended_.front())))) {
        const auto gone = members_.find(ended_.front());
        if (gone != members_.end() && gone->second.ended) members_.erase(gone);
        ended_.pop_front();
    }
}

const FileOpenings::Member& FileOpenings::EndedOrNone(uint32_t processId) const
{
    static const Member none;
    const auto found = members_.find(processId);
    return found != members_.end() && found->second.ended ? found->second : none;
}

void FileOpenings::Publish()
{
    std::vector<FollowedRun> runs;
    for (const auto& [id, run] : runs_) {
        FollowedRun followed = run.run;
        followed.members.push_back({run.run.root, run.run.rootStart, 0});
        for (const auto& [processId, member] : members_) {
            if (std::find(member.runs.begin(), member.runs.end(), id) == member.runs.end()) continue;
            if (processId == run.run.root && member.startTime == run.run.rootStart) {
                followed.members.front().parentId = member.parentId;
                continue;
            }
            if (member.ended) continue;
            RunMember entry{processId, member.startTime, member.parentId};
            uint32_t parentId = member.parentId;
            uint64_t childStart = member.startTime;
            while (processId != run.run.root && entry.lineage.size() < MostLineage) {
                const auto parent = members_.find(parentId);
                if (parent == members_.end() || parent->second.startTime > childStart ||
                    std::find(parent->second.runs.begin(), parent->second.runs.end(), id) == parent->second.runs.end())
                    break;
                entry.lineage.emplace_back(parentId, parent->second.startTime);
                if (parentId == run.run.root) break;
                childStart = parent->second.startTime;
                parentId = parent->second.parentId;
            }
            followed.members.push_back(std::move(entry));
        }
        std::sort(followed.members.begin() + 1, followed.members.end(),
                  [](const RunMember& a, const RunMember& b) { return a.startTime < b.startTime; });
        runs.push_back(std::move(followed));
    }
    std::lock_guard lock(mutex_);
    std::map<std::string, uint64_t> unidentified;
    for (const auto& [key, file] : files_)
        if (file.unidentified != 0)
            for (const std::string& path : file.paths) unidentified[path] += file.unidentified;
    if (runs == published_ && unidentified == publishedUnidentified_) return;
    published_ = std::move(runs);
    publishedUnidentified_ = std::move(unidentified);
    ++changes_;
}

uint64_t ProcessClockNow()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ticks = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
    return static_cast<uint64_t>(now.tv_sec) * ticks + static_cast<uint64_t>(now.tv_nsec) / (1000000000 / ticks);
}

}  // namespace platform
