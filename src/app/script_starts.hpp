#pragma once

// The runs of the listed program files: each time one is opened to run, the process that ran it
// (and became, by exec, whatever it runs in the end) is followed with the processes it starts.
// The game is found among them when a window appears, whatever the file's text says; the text
// only ranks them. The files are watched by the kernel, so waiting costs nothing: no process is
// looked at until a listed file is opened.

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

    // Keeps the listed program files watched and takes their runs since the last pass, and
    // notes the runs that ended; true when a run began. now: seconds, for the retries.
    bool Update(std::span<const GameEntry> games, double now);
    // The runs of the listed file, oldest first.
    const std::vector<ListedRun>& RunsOf(const std::string& path) const;
    std::map<std::string, std::vector<ListedRun>>& Runs() { return runs_; }
    // What the listed file's text tells, read again only when the file changed.
    const LauncherScript& ScriptOf(const std::string& path);
    // When following began: a process started before is known by the file's text alone.
    uint64_t Since() const { return since_; }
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
    void Take(const platform::FileOpening& opening);

    platform::FileOpenings openings_;
    std::map<std::string, std::vector<ListedRun>> runs_;
    std::map<std::string, KnownScript> scripts_;
    // Openings of each file by this program's own reading of it, which start nothing.
    std::map<std::string, std::vector<uint64_t>> ownOpenings_;  // when each was read
    std::vector<std::string> watched_;
    uint64_t since_ = 0;
    double nextRetry_ = 0;
    double nextEndCheck_ = 0;
};
