/*
 * Reads what runs from the numbered folders of a process file system, and waits for a process to
 * end. ListProcesses takes each folder's executable from its exe link, falling back to the name it
 * was started under, and its program from the command line. The functions that take a processRoot
 * do the work; the shorter overloads pass /proc. Processes may end between any two reads, so a
 * failed read gives an empty value rather than an error. WaitUntilProcessEnds asks the kernel
 * directly and does not use the folder.
 */
#include "platform/processes.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>

namespace platform {

namespace {

const std::filesystem::path kProcessRoot = "/proc";

// The file holds the arguments with a null byte after each, so splitting there keeps spaces and
// empty arguments. A file that cannot be opened, or is empty, gives no arguments.
std::vector<std::string> CommandLine(const std::filesystem::path& folder)
{
    std::ifstream file(folder / "cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');) arguments.push_back(std::move(argument));
    return arguments;
}

std::string LastPart(const std::string& path)
{
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // returned. "Z:\Games\Game.exe" gives "Game.exe".
    return path.substr(path.find_last_of("/\\") + 1);
}

// The name the process was started under: argv[0]'s last part (after the last slash, or backslash
// for programs run by Wine), or the kernel's short name (cut to 15 bytes) without arguments.
std::string BareName(const std::filesystem::path& folder)
{
    const std::vector<std::string> arguments = CommandLine(folder);
    if (!arguments.empty() && !arguments[0].empty()) return LastPart(arguments[0]);
    std::ifstream shortName(folder / "comm");
    std::string name;
    std::getline(shortName, name);
    return name;
}

// glibc's dynamic loader, run as a program: "ld-linux-x86-64.so.2", "ld-linux.so.2", "ld.so".
bool IsDynamicLoader(const std::string& path)
{
    const std::string name = LastPart(path);
    return name == "ld.so" || (name.rfind("ld-", 0) == 0 && name.find(".so") != std::string::npos);
}

// The loader's own options that take a value; every other option stands alone, and "--" ends them.
constexpr std::string_view LoaderOptionsWithValue[] = {"--library-path", "--inhibit-rpath",        "--audit",
                                                       "--preload",      "--glibc-hwcaps-prepend", "--glibc-hwcaps-mask",
                                                       "--argv0"};

// The program a loader's command line runs, under the name --argv0 gives it; empty when none.
std::string LoadedProgram(const std::filesystem::path& folder, const std::vector<std::string>& arguments)
{
    std::string argv0;
    size_t i = 1;
    // Skips the loader's options to reach the program. For "ld.so --argv0 game --library-path /lib
    // ./bin", i goes from 1 to 3 to 5, where "./bin" stands, and "game" is returned.
    for (; i < arguments.size() && arguments[i].rfind("--", 0) == 0; ++i) {
        if (arguments[i] == "--") {
            ++i;
            break;
        }
        const bool takesValue = std::find(std::begin(LoaderOptionsWithValue), std::end(LoaderOptionsWithValue),
                                          arguments[i]) != std::end(LoaderOptionsWithValue);
        if (!takesValue || i + 1 >= arguments.size()) continue;
        if (arguments[i] == "--argv0") argv0 = arguments[i + 1];
        // Steps over the value, which would otherwise be taken for the program.
        ++i;
    }
    if (i >= arguments.size()) return {};
    if (!argv0.empty()) return argv0;
    std::filesystem::path program = arguments[i];
    std::error_code error;
    if (program.is_relative()) {
        // A relative path means something only in that process's working folder, not in ours. If
        // the link cannot be read, the path stays relative.
        const std::filesystem::path folderOfProcess = std::filesystem::read_symlink(folder / "cwd", error);
        if (!error) program = (folderOfProcess / program).lexically_normal();
    }
    return program.string();
}

// Digits only, which passes over the other entries of the process folder, such as "self" and
// "meminfo". processId is left unchanged on false.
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

std::string ProcessProgram(const std::filesystem::path& processRoot, uint32_t processId)
{
    const std::filesystem::path folder = processRoot / std::to_string(processId);
    const std::vector<std::string> arguments = CommandLine(folder);
    if (arguments.empty()) return {};
    // Either sign is enough: argv[0] may be a name of the starter's choosing while the exe link
    // shows the loader, and the link may be unreadable while argv[0] names it.
    if (IsDynamicLoader(arguments[0]) || IsDynamicLoader(ProcessImagePath(processRoot, processId)))
        return LoadedProgram(folder, arguments);
    return arguments[0];
}

std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& processRoot)
{
    std::vector<ProcessEntry> processes;
    std::error_code error;
    // With the error code, a root that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(processRoot, error)) {
        ProcessEntry process;
        if (!ParseProcessId(entry.path().filename().string(), process.processId)) continue;
        process.executable = ProcessImagePath(processRoot, process.processId);
        if (process.executable.empty()) process.executable = BareName(entry.path());
        process.program = ProcessProgram(processRoot, process.processId);
        // A process that ended between the listing and the reads leaves nothing to show.
        if (!process.executable.empty()) processes.push_back(std::move(process));
    }
    return processes;
}

std::vector<ProcessEntry> ListProcesses() { return ListProcesses(kProcessRoot); }

bool WaitUntilProcessEnds(uint32_t processId, int milliseconds)
{
    // The descriptor stands for this very process, even if its id is given out again, and becomes
    // readable when it ends. It needs no parenthood, unlike waitpid.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
    if (process >= 0) {
        pollfd ended{process, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&ended, 1, milliseconds)) < 0 && errno == EINTR) {
        }
        close(process);
        // Zero means the time ran out; a negative result is a failed poll. Both count as not
        // ended.
        return ready > 0;
    }
    // No such process. Other errors, such as a kernel without this call, go on to the loop below.
    if (errno == ESRCH) return true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // exists but may not be signalled by us. The test comes before the clock, so a wait of 0 ms
    // still looks once.
    while (kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
std::string ProcessImagePath(uint32_t processId) { return ProcessImagePath(kProcessRoot, processId); }
std::string ProcessProgram(uint32_t processId) { return ProcessProgram(kProcessRoot, processId); }

}  // namespace platform
