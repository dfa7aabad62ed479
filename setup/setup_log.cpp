#include "setup/setup_log.hpp"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/known_folders.hpp"
#include "platform/new_files.hpp"
#include "platform/private_folder.hpp"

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

void TakeLog(int file, const std::filesystem::path& path)
{
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile >= 0) close(logFile);
    logFile = file;
    logPath = path;
}

}  // namespace

void OpenSetupLog(const std::filesystem::path& path)
{
    std::error_code ignored;
    // The user named the file, so its folder may be a shared one such as /tmp: the log is made
    // afresh there and nobody else can take it over.
    const platform::HeldFolder folder =
        path.empty() ? platform::HeldFolder()
                     : platform::HoldFolderOf(path, ignored, nullptr, platform::FolderUse::NewFilesOnly);
    TakeLog(folder ? platform::OpenFreshFile(folder, path.filename(), ignored) : -1, path);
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
    std::error_code ignored;
    TakeLog(folder ? platform::OpenFreshFile(folder, name, ignored) : -1,
            folder ? folder.Path() / name : std::filesystem::path());
    return refused;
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
    return stamp + std::string(text) + "\r\n";
}

void SetLogClock(LogClock clock)
{
    std::lock_guard<std::mutex> guard(logLock);
    logClock = clock ? std::move(clock) : LogClock(LocalTimeNow);
}

void SetupLog(const std::string& text)
{
    LogClock clock;
    {
        std::lock_guard<std::mutex> guard(logLock);
        clock = logClock;
    }
    const std::string line = FormatLogLine(clock(), text);
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile < 0) return;
    for (size_t written = 0; written < line.size();) {
        const ssize_t count = write(logFile, line.data() + written, line.size() - written);
        if (count <= 0) return;
        written += static_cast<size_t>(count);
    }
}

}  // namespace setup
