#include "setup/setup_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/escaped_text.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/private_folder.hpp"
#include "platform/files/regular_files.hpp"
#include "setup/setup_text.hpp"

namespace setup {

namespace {

std::mutex logLock;
int logFile = -1;
std::filesystem::path logPath;

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

LogClock logClock = LocalTimeNow;

}  // namespace

namespace {

// Far more than a run writes; a larger log is not shown.
constexpr uint64_t kLargestShownLog = 16 << 20;

std::string failure;  // why the run has no log; under the lock

// Takes the opened log, or, when it could not be made (file < 0), forgets any earlier one and
// keeps why instead: a path is remembered only for a log that this run made.
void TakeLog(int file, const std::filesystem::path& path, const std::string& why)
{
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile >= 0) close(logFile);
    logFile = file;
    logPath = file >= 0 ? path : std::filesystem::path();
    if (file >= 0) {
        failure.clear();
        return;
    }
    const std::string where = path.empty() ? "" : " " + platform::EscapedText(path.string());
    failure = "Setup could not make its log" + where + ": " + why + ". It goes on without a log.";
}

// Why a held folder or a file in it could not be had: the judgement's problem when it refused,
// else the system's error.
std::string Why(const platform::FolderProblem& problem, const std::error_code& error)
{
    if (problem && problem.error == std::errc::operation_not_permitted) return problem.Text();
    if (problem && !problem.element.empty()) return problem.element.string() + ": " + ErrorText(problem.error.value());
    return ErrorText(error.value());
}

}  // namespace

void OpenSetupLog(const std::filesystem::path& path)
{
    if (path.empty()) {
        TakeLog(-1, path, "no file was named");
        return;
    }
    std::error_code error;
    platform::FolderProblem problem;
    // The user named the file, so its folder may be a shared one such as /tmp: the log is made
    // afresh there and nobody else can take it over.
    const platform::HeldFolder folder =
        platform::HoldFolderOf(path, error, &problem, platform::FolderUse::NewFilesOnly);
    const int file = folder ? platform::OpenFreshFile(folder, path.filename(), error) : -1;
    TakeLog(file, path, Why(folder ? platform::FolderProblem() : problem, error));
}

platform::FolderProblem OpenDefaultSetupLog()
{
    platform::FolderProblem refused;
    const platform::HeldFolder state = platform::HeldStateFolder(refused);
    platform::FolderProblem problem;
    const platform::HeldFolder folder =
        state ? platform::CreatePrivateFolder(state, "Corvanta", problem) : platform::HeldFolder();
    if (!refused) refused = problem;
    const std::filesystem::path name = platform::SetupLogFile().filename();
    std::error_code error;
    const int file = folder ? platform::OpenFreshFile(folder, name, error) : -1;
    std::string why = Why(problem, error);
    if (!state) why = refused ? refused.Text() : "there is no home folder";
    TakeLog(file, folder ? folder.Path() / name : std::filesystem::path(), why);
    return refused;
}

std::string SetupLogFailure()
{
    std::lock_guard<std::mutex> guard(logLock);
    return failure;
}

bool ReadSetupLog(std::string& text)
{
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile < 0) return false;
    // The log is open for writing only. It is opened again for reading through the process's
    // own descriptor, which leads to the file this run made whatever has its name by now.
    const std::string self = "/proc/self/fd/" + std::to_string(logFile);
    const platform::UniqueDescriptor reading(open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat written {
    }, reopened{};
    if (reading.fd < 0 || fstat(logFile, &written) != 0 || fstat(reading.fd, &reopened) != 0 ||
        written.st_dev != reopened.st_dev || written.st_ino != reopened.st_ino)
        return false;
    return platform::ReadRegularFile(reading.fd, kLargestShownLog, text);
}

std::filesystem::path SetupLogPath()
{
    std::lock_guard<std::mutex> guard(logLock);
    return logPath;
}

std::string FormatLogLine(const std::tm& time, std::string_view text)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u  ", static_cast<unsigned>(time.tm_year + 1900),
                  static_cast<unsigned>(time.tm_mon + 1), static_cast<unsigned>(time.tm_mday),
                  static_cast<unsigned>(time.tm_hour), static_cast<unsigned>(time.tm_min),
                  static_cast<unsigned>(time.tm_sec));
    // One step stays one line whatever names it holds, such as those of a file list on the disk.
    return stamp + platform::EscapedLine(text) + "\r\n";
}

void SetLogClock(LogClock clock)
{
    std::lock_guard<std::mutex> guard(logLock);
    logClock = clock ? std::move(clock) : LogClock(LocalTimeNow);
}

void SetupLogSentence(const std::string& sentence)
{
    LogClock clock;
    {
        std::lock_guard<std::mutex> guard(logLock);
        clock = logClock;
    }
    const std::string line = FormatLogLine(clock(), sentence);
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile < 0) return;
    for (size_t written = 0; written < line.size();) {
        const ssize_t count = write(logFile, line.data() + written, line.size() - written);
        if (count <= 0) return;
        written += static_cast<size_t>(count);
    }
}

}  // namespace setup
