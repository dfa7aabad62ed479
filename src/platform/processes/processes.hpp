#pragma once

// Running processes and their executables, read from the process file system.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ProcessEntry {
    uint32_t processId = 0;
    std::string executable;  // the full path, or the bare file name when the path cannot be read
    std::string detail;      // stays empty here
    std::string program;     // the program it runs (ProcessProgram), else its executable; empty under Wine
                             // or the loader when the program is not known
    std::vector<std::string> arguments = {};  // its command line, as the program now shows it
    std::string workingFolder = {};           // its links resolved; empty when it cannot be read
    uint32_t parentId = 0;                    // 0 when it cannot be read
    uint32_t group = 0;                       // its process group; 0 when it cannot be read
    uint64_t startTime = 0;                   // in clock ticks since the system started
    // For a shell: the files it holds open (device, inode), among them the script it runs.
    std::vector<std::pair<uint64_t, uint64_t>> openFiles = {};
};

std::vector<ProcessEntry> ListProcesses();

// What the kernel's status line tells of a process's place among the others: one small read.
struct ProcessFamily {
    uint32_t processId = 0;
    uint32_t parentId = 0;
    uint32_t group = 0;
    uint32_t session = 0;
    uint64_t startTime = 0;  // in clock ticks since the system started
    // Forked and not executed anything since: a copy of its parent, which ran what it runs.
    bool forkedOnly = false;
    bool operator==(const ProcessFamily&) const = default;
};
std::optional<ProcessFamily> ReadProcessFamily(uint32_t processId);
// What any user may read of a process: its real user, and the name the kernel gave it at its
// last exec, the file name it executed cut to 15 bytes.
struct ProcessLabel {
    uint32_t owner = 0;
    std::string name;
};
std::optional<ProcessLabel> ReadProcessLabel(uint32_t processId);
// The process's control group in the unified hierarchy, as its "0::" line names it (a desktop
// starts each program it launches in a group of its own); empty when it cannot be read.
std::string ReadControlGroup(uint32_t processId);
// The folder of that control group under the hierarchy's mount; empty when there is none.
std::filesystem::path ControlGroupFolder(const std::string& group);
// The processes in that control group; empty when it cannot be read.
std::vector<uint32_t> ControlGroupProcesses(const std::string& group);
// The ids of the running processes, from the folder's names alone.
std::vector<uint32_t> ProcessIds();
// The id the kernel gave the process started last; 0 when it cannot be read (a process file
// system mounted with only the processes' folders has no load line).
uint32_t LastProcessId();
// The same from the load line held open (OpenLoadLine), as a watcher asks it at every event: one
// read. -1 when there is none.
int OpenLoadLine();
uint32_t LastProcessId(int loadLine);
// A file as the process file system names it in every process's view: its mount's id and inode
// (as fdinfo tells them), its device (as maps tell it) and the paths it goes by (as listed and
// with its links resolved). Taken once from our own path, so that no other process's file is
// ever looked at.
struct WatchedFile {
    uint64_t mount = 0;
    uint64_t inode = 0;
    uint32_t deviceMajor = 0, deviceMinor = 0;
    std::vector<std::string> paths;
    bool Same(const WatchedFile& other) const { return mount == other.mount && inode == other.inode; }
};
// The file at the path, links followed; empty with errno set when it cannot be read.
std::optional<WatchedFile> WatchedFileOf(const std::string& path);
// Whether the process runs the file: it is its program, or a shell or an interpreter runs it as
// its script (names it as the script among its arguments, or, a shell, holds it open where
// shells keep their script). A process that only reads the file (a pager, a copy, grep) does not.
// Reads the process's own entries of the process file system only, never a file through them: a
// stalled file system cannot hold it.
bool ProcessRunsFile(uint32_t processId, const WatchedFile& file);
// The one process; empty when it has ended.
std::optional<ProcessEntry> ReadProcess(uint32_t processId);
// Every path a listed game may name the process by: its program and, unless Wine or the loader
// runs it, its own file. A program started through a link goes by both.
std::vector<std::string> ProcessNames(const ProcessEntry& process);
// The file a program path leads to through links, under the path its processes show, when the
// path is one; empty otherwise, and when any folder or link on the way is one that another user
// could change: such a link could make any program of the user's a game.
std::string FileBehindLinks(const std::string& path);
// The file at the path (links followed) as device and inode, as ProcessEntry::openFiles holds
// files; zeros when it cannot be read.
std::pair<uint64_t, uint64_t> FileIdentityOf(const std::string& path);
// Wine, Proton's Wine or the dynamic loader, which run other programs (told by the file's name).
bool RunsOtherPrograms(const std::string& path);
// The full path of the process's executable; empty when it cannot be read.
std::string ProcessImagePath(uint32_t processId);
// The program the process runs, as its player knows it: under Wine, Proton's Wine or the dynamic
// loader, the program their command line names, found as Wine finds it (a drive path through the
// process's WINEPREFIX, else ~/.wine, and the drive links in its dosdevices folder; a relative
// path from the process's working folder), or as written when that cannot be done, so that its
// file name still tells it; for any other process its executable, under the name it was started
// by where that is a link to it. Never Wine or the loader itself: empty when the program is not
// known.
std::string ProcessProgram(uint32_t processId);
// Waits up to the time for a process of any parent to end; true when it has ended (or never
// was). Without process descriptors in the kernel, it looks every 20 ms.
bool WaitUntilProcessEnds(uint32_t processId, int milliseconds);

// The same over another process file system (tests script one in a folder).
std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& processRoot);
std::optional<ProcessEntry> ReadProcess(const std::filesystem::path& processRoot, uint32_t processId);
std::string ProcessImagePath(const std::filesystem::path& processRoot, uint32_t processId);
std::string ProcessProgram(const std::filesystem::path& processRoot, uint32_t processId);

}  // namespace platform
