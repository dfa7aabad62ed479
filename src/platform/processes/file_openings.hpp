#pragma once

// Opens of chosen files by any process, as the kernel reports them: the one trace a script leaves
// that a process ran it, once that process has become another program by exec.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

class FileOpenings {
public:
    FileOpenings();
    ~FileOpenings();
    FileOpenings(const FileOpenings&) = delete;
    FileOpenings& operator=(const FileOpenings&) = delete;

    // Watches these files (links followed) and no others; a file replaced since is watched anew.
    void Watch(const std::vector<std::string>& paths);
    // The watched paths opened since the last call, each once.
    std::vector<std::string> Collect();

private:
    int descriptor_ = -1;
    std::map<std::string, int> watches_;  // path and its watch
};

// Now as process start times count: clock ticks since the system started.
uint64_t ProcessClockNow();

}  // namespace platform
