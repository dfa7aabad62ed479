#pragma once

// The runs of the listed program files: each time one is executed, the process that ran it (and
// became, by exec, whatever it runs in the end) is followed with every process it starts. The
// game is found among them when a window appears, whatever the file's text says; the text only
// ranks them. The files are watched by the kernel, so waiting costs nothing: no process is looked
// at until a listed file is opened or one of a run's processes ends.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/game_list.hpp"
#include "platform/processes/file_openings.hpp"

class ScriptStarts {
public:
    ScriptStarts();

    // Keeps the listed program files watched and takes what the follower found of their runs
    // since the last pass; true when a run began or its processes changed. now: seconds, for the
    // retries.
    bool Update(std::span<const GameEntry> games, double now);
    // The runs of the listed file, oldest first.
    const std::vector<ListedRun>& RunsOf(const std::string& path) const;
    // By listed path, how many times the file was executed by a process that could not be found:
    // a run happened that cannot be told.
    const std::map<std::string, uint64_t>& Unidentified() const { return unidentified_; }
    // How many times the follower looked at processes: one asked for has been made once it grows.
    uint64_t Looks() const { return openings_.Looks(); }
    std::map<std::string, std::vector<ListedRun>>& Runs() { return runs_; }
    // What the listed file's text tells, read again only when the file changed.
    const LauncherScript& ScriptOf(const std::string& path);
    // When following began: a process started before is known by the file's text alone. None is:
    // the follower's first look finds the runs that ran before it, with their processes, and a
    // process no run started is never a listed file's game.
    uint64_t Since() const { return 0; }
    // Asks the follower to look at the processes started since its last look (a new window's
    // process it may not know yet); a later Update takes what it finds.
    void LookForNewProcesses() { openings_.LookAtNewProcesses(); }
    // Tells the follower of the process whose window was attached, as it is now, and asks for a
    // look: a run of a listed file it was seen still becoming is told by it, though it ends first.
    void TellAttached(uint32_t processId)
    {
        openings_.TellShown(processId);
        openings_.LookAtNewProcesses();
    }
    // What keeps the listed files from being watched or read now, each a sentence with its names
    // escaped, by a key of its cause: what holds no longer is gone from it.
    std::map<std::string, std::string> Problems() const;
    size_t WatchCount() const { return openings_.WatchCount(); }

private:
    struct KnownScript {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0, changed = 0;  // nanoseconds
        LauncherScript script;
    };

    platform::FileOpenings openings_;
    std::map<std::string, std::vector<ListedRun>> runs_;
    std::map<std::string, KnownScript> scripts_;
    std::vector<std::string> watched_;
    std::map<std::string, std::vector<std::string>> watchedEnds_;
    std::map<std::string, uint64_t> unidentified_;
    uint64_t changes_ = 0;  // the follower's count of changes taken
    double nextRetry_ = 0;
};
