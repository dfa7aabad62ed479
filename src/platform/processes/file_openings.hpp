#pragma once

// Opens of chosen files by any process, as the kernel reports them, with the processes that
// opened them to run them. A thread waits for the kernel's word and looks at once, while the
// process still runs the file (a shell reading its script, an interpreter given it): a moment
// later it may have become another program by exec, and nothing then tells that it ran the file.
// Only processes started since the last look are looked at, never every process's files.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/processes/processes.hpp"

namespace platform {

// A watched file opened: by a run of it, or by anything else that read it.
struct FileOpening {
    std::string path;   // as it is watched
    int count = 0;      // openings of it in one look
    uint64_t time = 0;  // ProcessClockNow of the look
    // The processes found running it (new ones only, the topmost of each run).
    std::vector<ProcessFamily> runners;
    // Without runners: the processes started just before the look, one of which may have run it
    // and become another program since.
    std::vector<ProcessFamily> started;
};

class FileOpenings {
public:
    FileOpenings();
    ~FileOpenings();
    FileOpenings(const FileOpenings&) = delete;
    FileOpenings& operator=(const FileOpenings&) = delete;

    // Watches these files (links followed) and no others. A path whose file was replaced is
    // watched anew and its old file's watch removed. A watch that cannot be made is a problem
    // (Problems) and is tried again at the next call.
    void Watch(const std::vector<std::string>& paths);
    // The openings since the last call, oldest first.
    std::vector<FileOpening> Collect();
    // Whether a watched file was replaced, moved or removed since the last Watch, or a watch is
    // missing: the next Watch has work to do.
    bool NeedsWatch() const { return needsWatch_.load() || !missing_.empty(); }
    // What keeps files from being watched now, by path: a sentence for each file whose watch
    // failed, or one for all of them under "" when there is no watcher.
    std::map<std::string, std::string> Problems() const;
    size_t WatchCount() const;

private:
    void Start();
    void Stop();
    void Wait();
    void Look(const std::map<int, int>& opened, uint64_t now);

    int descriptor_ = -1;
    int stop_ = -1;
    std::thread thread_;
    std::atomic<bool> needsWatch_{false};
    mutable std::mutex mutex_;                            // guards what both threads touch below
    std::map<std::string, int> watches_;                  // path and its watch
    std::map<int, std::pair<uint64_t, uint64_t>> files_;  // watch and its file
    std::vector<FileOpening> openings_;
    // The thread's own: the last process id given out and the time of its last look, the processes
    // started a moment before it, and the openings whose runners it looks for again.
    struct Pending {
        FileOpening opening;
        std::pair<uint64_t, uint64_t> file;
        int looks = 0;
    };
    struct SeenRunner {
        std::pair<uint64_t, uint64_t> file;
        ProcessFamily runner;
        uint64_t time = 0;
    };
    ProcessFamily RunThatForked(ProcessFamily runner) const;
    bool Descends(const ProcessFamily& process, const ProcessFamily& ancestor) const;
    std::vector<SeenRunner> seen_;  // runners found a moment ago, for their run's later openings
    uint32_t lastStarted_ = 0;
    uint64_t lastLook_ = 0;
    std::vector<ProcessFamily> recent_;
    std::vector<Pending> pending_;
    // The main thread's own: paths whose watch failed, with why.
    std::map<std::string, int> missing_;
    int watcherError_ = 0;  // why the kernel gave no watcher
};

// Now as process start times count: clock ticks since the system started.
uint64_t ProcessClockNow();

}  // namespace platform
