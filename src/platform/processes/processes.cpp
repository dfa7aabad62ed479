#include "platform/processes/processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/files/held_folder.hpp"
#include "platform/files/judged_targets.hpp"
#include "platform/files/regular_files.hpp"

namespace platform {

namespace {

const std::filesystem::path kProcessRoot = "/proc";

// The kernel's own text of a process, such as its arguments; empty when it cannot be read.
std::istringstream ProcessText(const std::filesystem::path& file)
{
    // Past what the kernel hands a process for its arguments and environment together.
    constexpr uint64_t kLargestText = 16 << 20;
    std::string text;
    ReadRegularFile(file, kLargestText, text);
    return std::istringstream(text);
}

std::vector<std::string> CommandLine(const std::filesystem::path& folder)
{
    std::istringstream file = ProcessText(folder / "cmdline");
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');) arguments.push_back(std::move(argument));
    return arguments;
}

std::string LastPart(const std::string& path)
{
    return path.substr(path.find_last_of("/\\") + 1);
}

// The name the process was started under: argv[0]'s last part (after the last slash, or backslash
// for programs run by Wine), or the kernel's short name (cut to 15 bytes) without arguments.
std::string BareName(const std::filesystem::path& folder)
{
    const std::vector<std::string> arguments = CommandLine(folder);
    if (!arguments.empty() && !arguments[0].empty()) return LastPart(arguments[0]);
    std::istringstream shortName = ProcessText(folder / "comm");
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

// Wine's and Proton's own programs, which run every Windows program.
bool IsWine(const std::string& path)
{
    constexpr std::string_view names[] = {"wine", "wine64", "wine-preloader", "wine64-preloader"};
    return std::find(std::begin(names), std::end(names), LastPart(path)) != std::end(names);
}

// The loader's own options that take a value; every other option stands alone, and "--" ends them.
constexpr std::string_view LoaderOptionsWithValue[] = {
    "--library-path",         "--inhibit-rpath",     "--audit", "--preload",
    "--glibc-hwcaps-prepend", "--glibc-hwcaps-mask", "--argv0"};

// The index of the loader's first argument that is no option of its own.
size_t AfterLoaderOptions(const std::vector<std::string>& arguments, size_t i)
{
    for (; i < arguments.size() && arguments[i].rfind("--", 0) == 0; ++i) {
        if (arguments[i] == "--") return i + 1;
        const bool takesValue = std::find(std::begin(LoaderOptionsWithValue), std::end(LoaderOptionsWithValue),
                                          arguments[i]) != std::end(LoaderOptionsWithValue);
        if (takesValue) ++i;
    }
    return i;
}

std::string Variable(const std::filesystem::path& folder, const std::string& name)
{
    std::istringstream file = ProcessText(folder / "environ");
    for (std::string assignment; std::getline(file, assignment, '\0');)
        if (assignment.size() > name.size() && assignment.compare(0, name.size(), name) == 0 &&
            assignment[name.size()] == '=')
            return assignment.substr(name.size() + 1);
    return {};
}

// The Wine prefix the process runs in: its WINEPREFIX, else ~/.wine of its HOME; empty when unknown.
std::filesystem::path WinePrefixOf(const std::filesystem::path& folder)
{
    const std::string prefix = Variable(folder, "WINEPREFIX");
    if (!prefix.empty()) return prefix;
    const std::string home = Variable(folder, "HOME");
    return home.empty() ? std::filesystem::path() : std::filesystem::path(home) / ".wine";
}

std::string WithSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool IsDrivePath(const std::string& path)
{
    return path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// A relative path taken from the process's working folder; empty when that cannot be read.
std::filesystem::path InWorkingFolder(const std::filesystem::path& folder, const std::string& relative)
{
    std::error_code error;
    const std::filesystem::path workingFolder = std::filesystem::read_symlink(folder / "cwd", error);
    return error ? std::filesystem::path() : (workingFolder / relative).lexically_normal();
}

// A Windows path on a drive as the file Wine opens: through the drive's link in the prefix's
// dosdevices folder; empty when the prefix or the drive is unknown.
std::string DrivePathFile(const std::filesystem::path& folder, const std::string& path)
{
    const std::filesystem::path prefix = WinePrefixOf(folder);
    if (prefix.empty()) return {};
    const std::filesystem::path devices = prefix / "dosdevices";
    const std::string drive = {static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))), ':'};
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(devices / drive, error);
    if (error) return {};
    return ((devices / target) / WithSlashes(path.substr(3))).lexically_normal().string();
}

// The file a command line names, as Wine finds it: a Unix path as it is, a drive path through
// the prefix, any other path from the process's working folder. What cannot be resolved stays
// as it was written, so that its file name still tells the program.
std::string NamedFile(const std::filesystem::path& folder, const std::string& program)
{
    if (program.front() == '/') return std::filesystem::path(program).lexically_normal().string();
    std::string file;
    if (IsDrivePath(program)) {
        file = DrivePathFile(folder, program);
    } else if (program.front() != '\\' && program.find(':') == std::string::npos) {
        file = InWorkingFolder(folder, WithSlashes(program)).string();
    }
    return file.empty() ? program : file;
}

// The program that Wine or the loader runs: the first argument past them and the loader's options.
// Wine writes the Windows program over its own command line once it has started.
std::string RunProgram(const std::filesystem::path& folder, const std::vector<std::string>& arguments)
{
    size_t i = 0;
    while (i < arguments.size() && RunsOtherPrograms(arguments[i]))
        i = IsDynamicLoader(arguments[i]) ? AfterLoaderOptions(arguments, i + 1) : i + 1;
    if (i >= arguments.size() || arguments[i].empty()) return {};
    return NamedFile(folder, arguments[i]);
}

// The path the process was started by (its argv[0], through its PATH for a bare name) where that
// is its own file under another name, as /usr/bin/glxgears links to the file that runs: the name
// its player knows it by. Empty otherwise.
std::string StartedPath(const std::filesystem::path& folder, const std::string& name)
{
    struct stat file {};
    if (name.empty() || stat((folder / "exe").c_str(), &file) != 0) return {};
    std::vector<std::filesystem::path> candidates;
    if (name.find('/') == std::string::npos) {
        const std::string path = Variable(folder, "PATH");
        for (size_t start = 0; start < path.size();) {
            const size_t end = std::min(path.find(':', start), path.size());
            if (end > start) candidates.push_back(std::filesystem::path(path.substr(start, end - start)) / name);
            start = end + 1;
        }
    } else if (name.front() == '/') {
        candidates.push_back(name);
    } else {
        candidates.push_back(InWorkingFolder(folder, name));
    }
    for (const std::filesystem::path& candidate : candidates) {
        struct stat found {};
        if (candidate.empty() || stat(candidate.c_str(), &found) != 0) continue;
        // The first one found is the one that was started.
        if (found.st_dev != file.st_dev || found.st_ino != file.st_ino) return {};
        return candidate.lexically_normal().string();
    }
    return {};
}

// The path the system knows an open folder by, links resolved; empty when it cannot be read.
std::filesystem::path OpenFolderPath(int folder)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    return error || !path.is_absolute() ? std::filesystem::path() : path;
}

// The parent, the group and the start time from the kernel's status line, whose second field
// (the short name, in parentheses) may hold blanks and parentheses of its own.
bool ReadFamily(const std::filesystem::path& folder, ProcessFamily& family)
{
    std::string line;
    std::getline(ProcessText(folder / "stat"), line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    int number = 3;
    for (; number <= 22 && fields >> field; ++number) {
        if (number == 4) family.parentId = static_cast<uint32_t>(std::strtoul(field.c_str(), nullptr, 10));
        if (number == 5) family.group = static_cast<uint32_t>(std::strtoul(field.c_str(), nullptr, 10));
        if (number == 22) family.startTime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return number > 22;
}

void ReadFamily(const std::filesystem::path& folder, ProcessEntry& process)
{
    ProcessFamily family;
    ReadFamily(folder, family);
    process.parentId = family.parentId;
    process.group = family.group;
    process.startTime = family.startTime;
}

// Shells hold the script they run open while it runs; other programs' files are not read.
bool IsShell(const std::string& path)
{
    constexpr std::string_view shells[] = {"sh", "dash", "bash", "zsh", "ksh", "mksh", "yash", "ash", "busybox"};
    return std::find(std::begin(shells), std::end(shells), LastPart(path)) != std::end(shells);
}

std::vector<std::pair<uint64_t, uint64_t>> OpenFiles(const std::filesystem::path& folder)
{
    std::vector<std::pair<uint64_t, uint64_t>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "fd", error)) {
        struct stat facts {};
        if (stat(entry.path().c_str(), &facts) == 0 && S_ISREG(facts.st_mode))
            files.emplace_back(static_cast<uint64_t>(facts.st_dev), static_cast<uint64_t>(facts.st_ino));
    }
    return files;
}

bool ParseProcessId(const std::string& name, uint32_t& processId)
{
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return false;
    processId = static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10));
    return true;
}

}  // namespace

std::pair<uint64_t, uint64_t> FileIdentityOf(const std::string& path)
{
    struct stat facts {};
    if (stat(path.c_str(), &facts) != 0) return {0, 0};
    return {static_cast<uint64_t>(facts.st_dev), static_cast<uint64_t>(facts.st_ino)};
}

bool RunsOtherPrograms(const std::string& path)
{
    return IsDynamicLoader(path) || IsWine(path);
}

std::string FileBehindLinks(const std::string& path)
{
    const std::filesystem::path asked = std::filesystem::path(path).lexically_normal();
    if (!asked.is_absolute()) return {};
    // Judged from the root down, the links on the way to each folder too; a folder others may
    // write to but not rename in, as /tmp, holds only what its owner can change.
    std::string name;
    FolderProblem problem;
    const HeldFolder folder = HoldFolderOfTarget(asked, std::nullopt, name, problem, FolderUse::NewFilesOnly);
    struct stat facts {};
    if (!folder || fstatat(folder.Descriptor(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(facts.st_mode))
        return {};
    const std::filesystem::path real = OpenFolderPath(folder.Descriptor());
    if (real.empty()) return {};
    const std::string file = (real / name).string();
    return file != path ? file : std::string();
}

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
    const std::string file = ProcessImagePath(processRoot, processId);
    if (file.empty()) return file;
    const std::filesystem::path folder = processRoot / std::to_string(processId);
    const std::vector<std::string> arguments = CommandLine(folder);
    if (RunsOtherPrograms(file)) return RunProgram(folder, arguments);
    const std::string started = arguments.empty() ? std::string() : StartedPath(folder, arguments[0]);
    return started.empty() ? file : started;
}

std::optional<ProcessEntry> ReadProcess(const std::filesystem::path& processRoot, uint32_t processId)
{
    const std::filesystem::path folder = processRoot / std::to_string(processId);
    ProcessEntry process;
    process.processId = processId;
    process.executable = ProcessImagePath(processRoot, processId);
    if (process.executable.empty()) process.executable = BareName(folder);
    // A process that ended between the listing and the reads leaves nothing to show.
    if (process.executable.empty()) return std::nullopt;
    process.program = ProcessProgram(processRoot, processId);
    if (process.program.empty() && !RunsOtherPrograms(process.executable)) process.program = process.executable;
    process.arguments = CommandLine(folder);
    std::error_code error;
    process.workingFolder = std::filesystem::read_symlink(folder / "cwd", error).string();
    ReadFamily(folder, process);
    if (IsShell(process.executable)) process.openFiles = OpenFiles(folder);
    return process;
}

std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& processRoot)
{
    std::vector<ProcessEntry> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(processRoot, error)) {
        uint32_t processId = 0;
        if (!ParseProcessId(entry.path().filename().string(), processId)) continue;
        if (std::optional<ProcessEntry> process = ReadProcess(processRoot, processId))
            processes.push_back(std::move(*process));
    }
    return processes;
}

std::optional<ProcessFamily> ReadProcessFamily(uint32_t processId)
{
    ProcessFamily family;
    family.processId = processId;
    if (!ReadFamily(kProcessRoot / std::to_string(processId), family)) return std::nullopt;
    return family;
}

std::vector<uint32_t> ProcessIds()
{
    std::vector<uint32_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kProcessRoot, error)) {
        uint32_t processId = 0;
        if (ParseProcessId(entry.path().filename().string(), processId)) ids.push_back(processId);
    }
    return ids;
}

uint32_t LastProcessId()
{
    // The load line ends in the id given last: "0.20 0.18 0.12 1/80 11206".
    std::string line;
    std::getline(ProcessText(kProcessRoot / "loadavg"), line);
    const size_t blank = line.rfind(' ');
    return blank == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(line.c_str() + blank + 1, nullptr, 10));
}

bool ProcessRunsFile(uint32_t processId, std::pair<uint64_t, uint64_t> file)
{
    const std::filesystem::path folder = kProcessRoot / std::to_string(processId);
    const auto same = [&](const std::filesystem::path& path) {
        struct stat facts {};
        return stat(path.c_str(), &facts) == 0 && static_cast<uint64_t>(facts.st_dev) == file.first &&
               static_cast<uint64_t>(facts.st_ino) == file.second;
    };
    if (same(folder / "exe")) return true;
    const std::vector<std::pair<uint64_t, uint64_t>> open = OpenFiles(folder);
    if (std::find(open.begin(), open.end(), file) != open.end()) return true;
    // An interpreter names its file among its first few arguments, after its own options.
    constexpr size_t ArgumentsLooked = 4;
    const std::vector<std::string> arguments = CommandLine(folder);
    for (size_t i = 1; i < arguments.size() && i <= ArgumentsLooked; ++i) {
        if (arguments[i].empty() || arguments[i].front() == '-') continue;
        if (arguments[i].front() == '/' ? same(arguments[i]) : same(InWorkingFolder(folder, arguments[i]))) return true;
    }
    return false;
}

std::vector<std::string> ProcessNames(const ProcessEntry& process)
{
    std::vector<std::string> names;
    if (!process.program.empty()) names.push_back(process.program);
    if (!RunsOtherPrograms(process.executable) && process.executable != process.program)
        names.push_back(process.executable);
    return names;
}

std::vector<ProcessEntry> ListProcesses()
{
    return ListProcesses(kProcessRoot);
}

std::optional<ProcessEntry> ReadProcess(uint32_t processId)
{
    return ReadProcess(kProcessRoot, processId);
}

bool WaitUntilProcessEnds(uint32_t processId, int milliseconds)
{
    const int process = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
    if (process >= 0) {
        pollfd ended{process, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&ended, 1, milliseconds)) < 0 && errno == EINTR) {}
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
std::string ProcessImagePath(uint32_t processId)
{
    return ProcessImagePath(kProcessRoot, processId);
}
std::string ProcessProgram(uint32_t processId)
{
    return ProcessProgram(kProcessRoot, processId);
}

}  // namespace platform
