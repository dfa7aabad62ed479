#include "core/log.hpp"

#include "core/crash_record.hpp"
#include "core/data_folder.hpp"
#include "core/log_writer.hpp"
#include "platform/files/file_sync.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/platform_log.hpp"

namespace {

// Never destroyed, so that threads still logging while the process ends find it intact.
LogWriter& TheLog()
{
    static LogWriter& writer = *new LogWriter;
    return writer;
}

void LogFromPlatform(int level, bool toMessages, const std::string& sentence)
{
    WriteSentence(TheLog(), level, toMessages ? LogReach::Messages : LogReach::Everywhere, sentence);
}

// A data folder that this user cannot change holds no log of theirs: the log then goes to the
// user's own state folder, beside the setup's log, so that the run is still on record.
std::filesystem::path LogFolder()
{
    if (DataFolderWritable()) return DataFolder();
    platform::FolderProblem refused;
    const platform::HeldFolder state = platform::HeldStateFolder(refused);
    if (!state) return DataFolder();
    platform::FolderProblem problem;
    const platform::HeldFolder own = state.MakeBelow("Corvanta", 0700, problem);
    return own ? own.Path() : DataFolder();
}

}  // namespace

void LogSentence(LogLevel level, LogReach reach, const std::string& sentence)
{
    WriteSentence(TheLog(), level, reach, sentence);
}

void OpenLog()
{
    LogWriter& writer = TheLog();
    const LogFileOpening opening = OpenLogFile(writer, LogFolder());
    InstallCrashHandlers(writer.path);
    platform::SetLogSink(LogFromPlatform);
    LogSessionStart(writer, opening, DataFolder());
}

void StartConsoleLog()
{
    InstallCrashHandlers({});
    platform::SetLogSink(LogFromPlatform);
    LogBanner(TheLog());
}

void FlushLog()
{
    LogWriter& writer = TheLog();
    std::lock_guard lock(writer.mutex);
    if (writer.file != nullptr) platform::CommitFileToDisk(writer.file);
}

std::vector<LogEntry> RecentMessages()
{
    LogWriter& writer = TheLog();
    std::lock_guard lock(writer.mutex);
    return writer.recent;
}

void ClearRecentMessages()
{
    LogWriter& writer = TheLog();
    std::lock_guard lock(writer.mutex);
    writer.recent.clear();
}

void WithdrawMessage(const std::string& message)
{
    WithdrawRecent(TheLog(), message);
}

const std::filesystem::path& LogFilePath()
{
    return TheLog().path;
}
