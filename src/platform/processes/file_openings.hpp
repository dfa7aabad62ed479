#pragma once

// The runs of chosen files, followed on a thread of their own. A run is a process that executes
// a file: the file's own program, or a shell or interpreter running it as its script; a program
// that only reads the file starts none. Where the kernel tells an opening to execute from one to
// read (fanotify, to an unprivileged user since Linux 5.13), an opening to execute is looked for
// among every process and an opening to read among the processes started since; inotify tells
// openings alone, and then only new processes are looked at. A run keeps every process it starts,
// however their parents end: a process belongs to a run when, the first time it is seen, its
// parent, the leader of its session or the leader of its process group is one of the run's, or it
// is in the control group the run began in, where a desktop started the run in one of its own.
// Nothing is guessed from time, and no other process's file is ever touched: only what the
// process file system says of each process.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/processes/processes.hpp"

namespace platform {

// A process a run started (or the run's own), as it was first seen.
struct RunMember {
    uint32_t processId = 0;
    uint64_t startTime = 0;
    uint32_t parentId = 0;  // the parent it was first seen with
    // Its parents as first seen, through those that have ended, up to the run's own process: a
    // program the run's launcher started stays the launcher's after its parents end.
    std::vector<std::pair<uint32_t, uint64_t>> lineage = {};
    bool operator==(const RunMember&) const = default;
};

// One run of a watched file.
struct FollowedRun {
    uint64_t id = 0;                 // unique for the follower's life
    std::vector<std::string> paths;  // the watched paths that lead to the file it ran
    uint32_t root = 0;               // the process that ran the file
    uint64_t rootStart = 0;
    uint64_t began = 0;  // ProcessClockNow when it was found
    uint64_t ended = 0;  // when its last process was found gone; 0 while one lives
    // Its processes that live, the root first (also once it has ended).
    std::vector<RunMember> members;
    bool operator==(const FollowedRun&) const = default;
};

class FileOpenings {
public:
    FileOpenings();
    ~FileOpenings();
    FileOpenings(const FileOpenings&) = delete;
    FileOpenings& operator=(const FileOpenings&) = delete;

    // Watches these files (links followed) and no others, and what their paths lead to from then
    // on: a file written anew in a path's place, or a link pointed elsewhere, is watched at once.
    // A watch that cannot be made is a problem (Problems) and is made as soon as the path's
    // folder changes, or at the next call. The first call looks once at every process for the
    // runs of the files that run now.
    // ends: for a listed path, the programs its text runs in its place at its end (exec). A process
    // that executes the file and at once becomes one of them may be gone from the file before it
    // is seen; the kernel tells the opening of that program to execute after the file's, and the
    // one process started since then that runs it, none of whose parents does, is the run's.
    void Watch(const std::vector<std::string>& paths, const std::map<std::string, std::vector<std::string>>& ends = {});
    // The runs found, living ones and the latest ended ones of each file, oldest first; and a
    // count that grows with every change to them.
    std::vector<FollowedRun> Runs() const;
    // By watched path, how many openings to execute the file no process was found for: a run that
    // happened and cannot be told.
    std::map<std::string, uint64_t> Unidentified() const;
    uint64_t Changes() const { return changes_.load(); }
    // Asks the thread to look at the processes started since its last look (a window's process it
    // may not have seen yet); Changes tells when that changed a run.
    void LookAtNewProcesses();
    // Notes the process whose window was taken as a game's, as it is now: where it runs a watched
    // file whose opening to execute the thread could not tell yet (seen still in the middle of its
    // exec), it is that opening's run, even when it has ended by the thread's next look. Looked at
    // by that look, which LookAtNewProcesses asks for.
    void TellShown(uint32_t processId);
    // Whether a watch is missing: the next Watch has work to do.
    bool NeedsWatch() const;
    // What keeps files from being watched or runs from being told now, by path: a sentence for
    // each file whose watch failed, or one for all of them under "" when there is no watcher, and
    // one under "/proc" when the process file system does not tell which processes are new.
    std::map<std::string, std::string> Problems() const;
    size_t WatchCount() const;
    // Whether the kernel tells an opening to execute from one to read.
    bool TellsRunsFromReads() const { return fanotify_ >= 0; }
    // How many times the thread looked at processes: for tests of what openings cost.
    uint64_t Looks() const { return looks_.load(); }

private:
    struct File {
        WatchedFile file;
        std::vector<std::string> paths;
        int pathDescriptor = -1;  // held to take its mark away when it is no longer listed
        int watch = -1;           // inotify
        bool marked = false;      // fanotify
        std::vector<unsigned char> handle;
        uint32_t cursor = 0;             // the last process id looked at for a run of it by an opening to read
        bool runPending = false;         // an opening to execute whose process was not found yet
        uint32_t pendingSince = 0;       // the last id given out before that opening's look
        uint64_t unidentified = 0;       // openings to execute whose process was not found
        uint32_t unidentifiedSince = 0;  // the last id given out before the first of them
        uint32_t unidentifiedUntil = 0;  // the last id given out at the latest one's look
    };
    // A program a listed file's text ends in, marked for its openings to execute alone.
    struct End {
        WatchedFile file;
        int pathDescriptor = -1;
        std::vector<unsigned char> handle;
        std::set<std::pair<uint64_t, uint64_t>> listed;  // the files that end in it
        // The processes that ran it before any untold opening (id and start time), and whether
        // every process was looked at for them since it was marked.
        std::set<std::pair<uint32_t, uint64_t>> copies;
        bool scanned = false;
    };
    // A process noted by TellShown, with the files it ran.
    struct Shown {
        ProcessFamily process;
        std::vector<std::pair<uint64_t, uint64_t>> files;
    };
    struct Member {
        uint64_t startTime = 0;
        uint32_t parentId = 0;
        bool ended = false;
        int descriptor = -1;  // pidfd, polled for its end
        std::vector<uint64_t> runs;
    };
    struct Run {
        FollowedRun run;
        std::pair<uint64_t, uint64_t> file;
        size_t living = 0;
        // The control group the run was started in, where it held no older process: whatever is
        // in it is the run's, however its parents ended.
        std::string group;
        // The group its process was in when that was last judged: a desktop may move what it
        // started into a group of its own only once it runs.
        std::string judgedGroup;
        // The group its process was in when the run began, and that process's parent: judged
        // from them once the process has ended, which a script that starts its game in the
        // background and exits does at once.
        std::string firstGroup;
        uint32_t rootParent = 0;
    };

    void Start();
    void Stop();
    void Wait();
    // Watches what the paths lead to now; notes the files new behind them (fresh_).
    void Rewatch();
    void Unwatch(File& file);
    void ReadFanotify(std::set<std::pair<uint64_t, uint64_t>>& executed, std::set<std::pair<uint64_t, uint64_t>>& read,
                      std::set<std::pair<uint64_t, uint64_t>>& endsExecuted, bool& overflow);
    void ReadInotify(std::set<std::pair<uint64_t, uint64_t>>& read, bool& overflow, bool& rewatch);
    void Look(const std::set<std::pair<uint64_t, uint64_t>>& executed,
              const std::set<std::pair<uint64_t, uint64_t>>& read,
              const std::set<std::pair<uint64_t, uint64_t>>& endsExecuted, bool everyProcess, bool first, bool asked);
    // Takes the one process that runs a program a file ends in, started since the file's untold
    // opening to execute, as that opening's run; true when one was.
    bool TellEnds(const std::set<std::pair<uint64_t, uint64_t>>& endsExecuted, uint32_t last);
    void RewatchEnds(const std::set<std::pair<uint64_t, uint64_t>>& listedKeys);
    void Join(const ProcessFamily& process, const std::vector<uint64_t>& runs);
    void BeginRun(const ProcessFamily& process, std::pair<uint64_t, uint64_t> key);
    // Begins the run of the process found running the file, or of the parent it is a copy of;
    // true when a run began.
    bool BeginRunOf(const ProcessFamily& process, std::pair<uint64_t, uint64_t> key);
    // Whether the copy was forked from that parent, not adopted by it.
    bool ForkedFrom(const ProcessFamily& copy, const ProcessFamily& parent, std::pair<uint64_t, uint64_t> key) const;
    bool MemberOf(const ProcessFamily& process, std::vector<uint64_t>& runs) const;
    // The names the kernel gives a process that executes the file or a program it ends in.
    std::set<std::string> ShortNames(std::pair<uint64_t, uint64_t> key) const;
    // Judges the control group of each run's process (the one it began in, once it has ended),
    // where it changed since the last time.
    void JudgeControlGroups();
    void NoteEnded(uint32_t processId);
    void Publish();
    const Member& EndedOrNone(uint32_t processId) const;

    int fanotify_ = -1;
    int inotify_ = -1;
    int stop_ = -1;
    int wake_ = -1;
    std::thread thread_;
    std::atomic<uint64_t> changes_{0};
    std::atomic<uint64_t> looks_{0};
    std::atomic<bool> lookAsked_{false};
    std::atomic<bool> rewatchAsked_{false};
    mutable std::mutex mutex_;  // guards what both threads touch below
    std::vector<std::string> paths_;
    std::map<std::pair<uint64_t, uint64_t>, File> files_;  // by mount and inode
    std::map<std::string, std::vector<std::string>> endPaths_;
    std::map<std::pair<uint64_t, uint64_t>, End> ends_;  // by mount and inode
    std::map<int, std::string> folders_;                 // inotify watch of each listed path's folder
    std::map<std::string, int> missing_;                 // paths whose watch failed, with why
    int watcherError_ = 0;
    bool noLastId_ = false;
    bool firstLook_ = true;
    std::set<std::pair<uint64_t, uint64_t>> fresh_;  // files new behind their paths, not looked for yet
    std::vector<Shown> shown_;
    std::vector<FollowedRun> published_;
    std::map<std::string, uint64_t> publishedUnidentified_;
    // The thread's own.
    std::unordered_map<uint32_t, Member> members_;  // by process id
    std::map<uint64_t, Run> runs_;                  // by id
    std::deque<uint32_t> ended_;                    // members ended, kept while their runs live
    uint64_t nextRun_ = 1;
    uint32_t lastId_ = 0;
    uint32_t startId_ = 0;  // the last id given out when following began
    int loadLine_ = -1;     // the thread's
    uint32_t self_ = 0;
    std::set<uint32_t> listed_;  // without the load line: the processes of the last listing
};

// Now as process start times count: clock ticks since the system started.
uint64_t ProcessClockNow();

}  // namespace platform
