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

void OpenSetupLog(const std::filesystem::path& path)
{
    std::error_code ignored;
    const int file = path.empty() ? -1 : platform::OpenFreshFile(path, ignored);
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile >= 0) close(logFile);
    logFile = file;
    logPath = path;
}

std::filesystem::path SetupLogPath()
{
    std::lock_guard<std::mutex> guard(logLock);
    return logPath;
}

std::filesystem::path DefaultSetupLogPath()
{
    const std::filesystem::path file = platform::SetupLogFile();
    if (file.empty() || !platform::CreatePrivateFolder(file.parent_path())) return {};
    return file;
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
