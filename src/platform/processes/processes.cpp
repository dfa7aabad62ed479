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
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        if (number == 6) family.session = static_cast<uint32_t>(std::strtoul(field.c_str(), nullptr, 10));
        // The kernel's PF_FORKNOEXEC, cleared by an exec.
        if (number == 9) family.forkedOnly = (std::strtoul(field.c_str(), nullptr, 10) & 0x40) != 0;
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

std::optional<ProcessLabel> ReadProcessLabel(uint32_t processId)
{
    const std::filesystem::path folder = kProcessRoot / std::to_string(processId);
    std::string line;
    std::getline(ProcessText(folder / "stat"), line);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessLabel label{0, line.substr(open + 1, close - open - 1)};
    // The real user, which the folder's owner is not for a process that may not be inspected.
    std::istringstream status = ProcessText(folder / "status");
    for (std::string entry; std::getline(status, entry);)
        if (entry.rfind("Uid:", 0) == 0) {
            label.owner = static_cast<uint32_t>(std::strtoul(entry.c_str() + 4, nullptr, 10));
            return label;
        }
    return std::nullopt;
}

std::string ReadControlGroup(uint32_t processId)
{
    std::istringstream lines = ProcessText(kProcessRoot / std::to_string(processId) / "cgroup");
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("0::", 0) == 0) return line.substr(3);
    return "";
}

namespace {

// A mount table's field, its blanks and backslashes written as octal escapes.
std::string MountField(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            text += static_cast<char>(std::strtoul(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
            continue;
        }
        text += field[i];
    }
    return text;
}

// Where the unified hierarchy is mounted, and the group at the mount's top; empty when it is not.
std::pair<std::string, std::string> UnifiedHierarchy()
{
    std::istringstream lines = ProcessText(kProcessRoot / "self" / "mountinfo");
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        const auto separator = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || separator == words.end() || separator + 1 == words.end() || separator[1] != "cgroup2")
            continue;
        return {MountField(words[4]), MountField(words[3])};
    }
    return {};
}

}  // namespace

std::filesystem::path ControlGroupFolder(const std::string& group)
{
    static const std::pair<std::string, std::string> hierarchy = UnifiedHierarchy();
    const auto& [mount, top] = hierarchy;
    if (mount.empty() || group.empty() || group.front() != '/') return {};
    std::string relative = group;
    if (top != "/") {
        if (relative.rfind(top, 0) != 0 || (relative.size() > top.size() && relative[top.size()] != '/')) return {};
        relative = relative.substr(top.size());
    }
    return std::filesystem::path(mount) / std::filesystem::path(relative).relative_path();
}

std::vector<uint32_t> ControlGroupProcesses(const std::string& group)
{
    const std::filesystem::path folder = ControlGroupFolder(group);
    if (folder.empty()) return {};
    std::istringstream lines = ProcessText(folder / "cgroup.procs");
    std::vector<uint32_t> ids;
    for (std::string line; std::getline(lines, line);) {
        uint32_t processId = 0;
        if (ParseProcessId(line, processId)) ids.push_back(processId);
    }
    return ids;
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

std::optional<WatchedFile> WatchedFileOf(const std::string& path)
{
    struct statx facts {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_TYPE | STATX_MNT_ID, &facts) != 0) return std::nullopt;
    if ((facts.stx_mask & STATX_MNT_ID) == 0) {
        errno = ENOTSUP;
        return std::nullopt;
    }
    WatchedFile file;
    file.mount = facts.stx_mnt_id;
    file.inode = facts.stx_ino;
    file.deviceMajor = facts.stx_dev_major;
    file.deviceMinor = facts.stx_dev_minor;
    file.paths.push_back(std::filesystem::path(path).lexically_normal().string());
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (!error && real.string() != file.paths.front()) file.paths.push_back(real.string());
    return file;
}

namespace {

// How an interpreter's command line names its script.
enum class Runner { None, Shell, Python, Perl, Ruby, Lua, Node, Java, Other, Loader };

// The programs that run a file given to them as their script, by name without a version
// ("python3.11" is python's); every other program only reads what it opens.
// clang-format off
constexpr struct { std::string_view name; Runner runner; } Runners[] = {
    {"sh", Runner::Shell},     {"ash", Runner::Shell},    {"dash", Runner::Shell},   {"bash", Runner::Shell},
    {"ksh", Runner::Shell},    {"ksh93", Runner::Shell},  {"mksh", Runner::Shell},   {"lksh", Runner::Shell},
    {"oksh", Runner::Shell},   {"pdksh", Runner::Shell},  {"posh", Runner::Shell},   {"yash", Runner::Shell},
    {"zsh", Runner::Shell},    {"fish", Runner::Shell},   {"python", Runner::Python}, {"pypy", Runner::Python},
    {"perl", Runner::Perl},    {"ruby", Runner::Ruby},    {"lua", Runner::Lua},      {"luajit", Runner::Lua},
    {"node", Runner::Node},    {"nodejs", Runner::Node},  {"java", Runner::Java},    {"love", Runner::Other},
    {"php", Runner::Other},    {"tclsh", Runner::Other},  {"wish", Runner::Other},   {"pwsh", Runner::Other},
    {"gjs", Runner::Other},    {"Rscript", Runner::Other},
};
// Options that name no script: the program's text follows them instead (or comes from input).
struct RunnerOptions { Runner runner; std::string_view noScript; std::string_view withValue; };
constexpr RunnerOptions Options[] = {
    {Runner::Shell,  "-c -s", "-o +o -O +O"},
    {Runner::Python, "-c -m -", "-W -X -Q"},
    {Runner::Perl,   "-e -E", ""},
    {Runner::Ruby,   "-e", "-I -r -C"},
    {Runner::Lua,    "-e -", "-l"},
    {Runner::Node,   "-e --eval -p --print -", "-r --require --import --loader"},
    {Runner::Java,   "", "-cp -classpath --class-path -p --module-path --add-modules"},
    {Runner::Other,  "-", ""},
    {Runner::Loader, "", ""},
};
// clang-format on

Runner RunnerOf(const std::string& program)
{
    if (IsDynamicLoader(program)) return Runner::Loader;
    std::string name = LastPart(program);
    const size_t versioned = name.find_last_not_of("0123456789.");
    if (versioned != std::string::npos && versioned + 1 < name.size() && name != "ksh93") name.resize(versioned + 1);
    for (const auto& known : Runners)
        if (known.name == name || (known.name == "ksh93" && LastPart(program) == "ksh93")) return known.runner;
    return Runner::None;
}

bool InWords(std::string_view words, std::string_view word)
{
    for (size_t at = 0; at < words.size();) {
        const size_t end = std::min(words.find(' ', at), words.size());
        if (words.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

// The script an interpreter's command line names after its own options; empty when it names none
// (its text given in an option, or read from its input).
std::string ScriptArgument(Runner runner, const std::vector<std::string>& arguments, size_t first, bool& fromInput)
{
    fromInput = false;
    if (runner == Runner::Loader) first = AfterLoaderOptions(arguments, first);
    const RunnerOptions* options = nullptr;
    for (const RunnerOptions& known : Options)
        if (known.runner == runner) options = &known;
    for (size_t i = first; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") return i + 1 < arguments.size() ? arguments[i + 1] : std::string();
        const bool option =
            !argument.empty() && (argument[0] == '-' || (runner == Runner::Shell && argument[0] == '+'));
        if (!option) return runner == Runner::Java ? std::string() : argument;
        if (runner == Runner::Java && argument == "-jar") return i + 1 < arguments.size() ? arguments[i + 1] : "";
        if (runner == Runner::Loader) continue;
        if (InWords(options->withValue, argument)) {
            ++i;
            continue;
        }
        // A group of one-letter options ("-ec") names no script when one of them says so.
        const bool group = argument.size() > 1 && argument[1] != '-';
        for (size_t at = 0; at < options->noScript.size();) {
            const size_t end = std::min(options->noScript.find(' ', at), options->noScript.size());
            const std::string_view word = options->noScript.substr(at, end - at);
            at = end + 1;
            const bool says = argument == word || (group && word.size() == 2 && word[1] != '-' && argument[0] == '-' &&
                                                   argument.find(word[1], 1) != std::string::npos);
            if (!says) continue;
            fromInput = word == "-" || word == "-s";
            return {};
        }
    }
    fromInput = runner == Runner::Shell;
    return {};
}

bool NamesFile(const std::string& path, const WatchedFile& file)
{
    return std::find(file.paths.begin(), file.paths.end(), path) != file.paths.end();
}

// A number from a "name:\tvalue" line of a small kernel text.
uint64_t FieldOf(const std::string& text, std::string_view name)
{
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, name.size(), name) == 0 && at + name.size() < end && text[at + name.size()] == ':')
            return std::strtoull(text.c_str() + at + name.size() + 1, nullptr, 10);
        at = end + 1;
    }
    return 0;
}

// Whether the process's descriptor is the file: the path the kernel keeps for it, then its mount
// and inode from the kernel's own account of the descriptor.
bool DescriptorIsFile(const std::filesystem::path& folder, const std::string& number, const WatchedFile& file)
{
    std::error_code error;
    const std::string path = std::filesystem::read_symlink(folder / "fd" / number, error).string();
    if (error || !NamesFile(path, file)) return false;
    std::string facts;
    if (!ReadRegularFile(folder / "fdinfo" / number, 4096, facts)) return false;
    return FieldOf(facts, "ino") == file.inode && FieldOf(facts, "mnt_id") == file.mount;
}

// Whether a shell holds the file open where shells keep the script they read: past the
// descriptors a script's own redirections use, or as its input when it reads its commands there.
bool ShellHoldsFile(const std::filesystem::path& folder, const WatchedFile& file, bool fromInput)
{
    if (fromInput && DescriptorIsFile(folder, "0", file)) return true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "fd", error)) {
        const std::string number = entry.path().filename().string();
        uint32_t descriptor = 0;
        if (!ParseProcessId(number, descriptor) || descriptor < 10) continue;
        if (DescriptorIsFile(folder, number, file)) return true;
    }
    return false;
}

// Whether the process's program, named as the file, is the file: its mapping of it.
bool MapsFile(const std::filesystem::path& folder, const WatchedFile& file)
{
    std::istringstream maps = ProcessText(folder / "maps");
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x", file.deviceMajor, file.deviceMinor);
    for (std::string line; std::getline(maps, line);) {
        // "start-end perms offset major:minor inode path"
        std::istringstream fields(line);
        std::string range, permissions, offset, mapped;
        uint64_t inode = 0;
        if (fields >> range >> permissions >> offset >> mapped >> inode && inode == file.inode && mapped == device)
            return true;
    }
    return false;
}

}  // namespace

int OpenLoadLine()
{
    std::error_code error;
    return OpenRegularFile(kProcessRoot / "loadavg", error);
}

uint32_t LastProcessId(int loadLine)
{
    char line[256];
    ssize_t size = -1;
    while (loadLine >= 0 && (size = pread(loadLine, line, sizeof line - 1, 0)) < 0 && errno == EINTR) {}
    if (size <= 0) return 0;
    line[size] = '\0';
    const char* blank = std::strrchr(line, ' ');
    return blank == nullptr ? 0 : static_cast<uint32_t>(std::strtoul(blank + 1, nullptr, 10));
}

bool ProcessRunsFile(uint32_t processId, const WatchedFile& file)
{
    const std::filesystem::path folder = kProcessRoot / std::to_string(processId);
    std::error_code error;
    const std::string program = std::filesystem::read_symlink(folder / "exe", error).string();
    if (error) return false;
    if (NamesFile(program, file)) return MapsFile(folder, file);
    Runner runner = RunnerOf(program);
    if (runner == Runner::None) return false;
    const std::vector<std::string> arguments = CommandLine(folder);
    size_t first = 1;
    if (LastPart(program) == "busybox") {
        // busybox runs the tool its first argument or its own name names.
        const std::string tool = arguments.empty() ? std::string() : LastPart(arguments[0]);
        first = tool == "busybox" ? 2 : 1;
        const std::string shell = tool == "busybox" ? (arguments.size() > 1 ? arguments[1] : "") : tool;
        runner = RunnerOf(shell) == Runner::Shell ? Runner::Shell : Runner::None;
        if (runner == Runner::None) return false;
    }
    bool fromInput = false;
    const std::string script = ScriptArgument(runner, arguments, first, fromInput);
    if (!script.empty()) {
        std::filesystem::path named = script;
        if (named.is_relative()) {
            const std::filesystem::path workingFolder = std::filesystem::read_symlink(folder / "cwd", error);
            if (error) return false;
            named = workingFolder / named;
        }
        if (NamesFile(named.lexically_normal().string(), file)) return true;
    }
    return runner == Runner::Shell && ShellHoldsFile(folder, file, fromInput);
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
