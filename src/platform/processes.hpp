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
    std::string program;     // the program its command line names (ProcessProgram); may be empty
};

std::vector<ProcessEntry> ListProcesses();
// The full path of the process's executable; empty when it cannot be read.
std::string ProcessImagePath(uint32_t processId);
// The program that the process's command line names: its argv[0], which Wine sets to the Windows
// path of the program it runs ("Z:\Games\Game.exe"); for a program started through the dynamic
// loader ("/lib64/ld-linux-x86-64.so.2 ./game"), the program the loader runs, under the name its
// --argv0 gives, a relative path taken from the process's working folder. Empty when the command
// line cannot be read.
std::string ProcessProgram(uint32_t processId);
// Waits up to the time for a process of any parent to end; true when it has ended (or never
// was). Without process descriptors in the kernel, it looks every 20 ms.
bool WaitUntilProcessEnds(uint32_t processId, int milliseconds);

// The same over another process file system (tests script one in a folder).
std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& processRoot);
std::string ProcessImagePath(const std::filesystem::path& processRoot, uint32_t processId);
std::string ProcessProgram(const std::filesystem::path& processRoot, uint32_t processId);

}  // namespace platform
