#include "platform/processes.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

namespace platform {

namespace {

const std::filesystem::path kProcessRoot = "/proc";

// The name the process was started under: argv[0]'s last part (after the last slash, or backslash
// for programs run by Wine), or the kernel's short name (cut to 15 bytes) without arguments.
std::string BareName(const std::filesystem::path& folder)
{
    std::ifstream arguments(folder / "cmdline", std::ios::binary);
    std::string first;
    std::getline(arguments, first, '\0');
    if (!first.empty()) return first.substr(first.find_last_of("/\\") + 1);
    std::ifstream shortName(folder / "comm");
    std::string name;
    std::getline(shortName, name);
    return name;
}

bool ParseProcessId(const std::string& name, uint32_t& processId)
{
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return false;
    processId = static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10));
    return true;
}

}  // namespace

std::string ProcessImagePath(const std::filesystem::path& processRoot, uint32_t processId)
{
    std::error_code error;
    std::string path = std::filesystem::read_symlink(processRoot / std::to_string(processId) / "exe", error);
    if (error) return {};
    // A program replaced while it runs (an update) still names the file it started from.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& processRoot)
{
    std::vector<ProcessEntry> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(processRoot, error)) {
        ProcessEntry process;
        if (!ParseProcessId(entry.path().filename().string(), process.processId)) continue;
        process.executable = ProcessImagePath(processRoot, process.processId);
        if (process.executable.empty()) process.executable = BareName(entry.path());
        // A process that ended between the listing and the reads leaves nothing to show.
        if (!process.executable.empty()) processes.push_back(std::move(process));
    }
    return processes;
}

std::vector<ProcessEntry> ListProcesses() { return ListProcesses(kProcessRoot); }

bool WaitUntilProcessEnds(uint32_t processId, int milliseconds)
{
    const int process = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
    if (process >= 0) {
        pollfd ended{process, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&ended, 1, milliseconds)) < 0 && errno == EINTR) {
        }
        close(process);
        return ready > 0;
    }
    if (errno == ESRCH) return true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
std::string ProcessImagePath(uint32_t processId) { return ProcessImagePath(kProcessRoot, processId); }

}  // namespace platform
