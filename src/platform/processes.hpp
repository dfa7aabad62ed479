#pragma once

// Running processes and their executables, read from the process file system.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    uint32_t processId = 0;
    std::string executable;  // the full path, or the bare file name when the path cannot be read
    std::string detail;      // stays empty here
};

std::vector<ProcessEntry> ListProcesses();
// The full path of the process's executable; empty when it cannot be read.
std::string ProcessImagePath(uint32_t processId);
// Waits up to the time for a process of any parent to end; true when it has ended (or never
// was). Without process descriptors in the kernel, it looks every 20 ms.
bool WaitUntilProcessEnds(uint32_t processId, int milliseconds);

// The same over another process file system (tests script one in a folder).
std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& processRoot);
std::string ProcessImagePath(const std::filesystem::path& processRoot, uint32_t processId);

}  // namespace platform
