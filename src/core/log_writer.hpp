#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/files/held_folder.hpp"

#include "core/log.hpp"

// The state behind the process's log; the log functions use one instance of it, and tests make
// their own with a file and an error stream of their choosing.
struct LogWriter {
    platform::HeldFolder folder;  // where the log lies, held from its opening on
    std::filesystem::path path;
    std::FILE* file = nullptr;
    long long written = 0;
    std::FILE* errorStream = stderr;
    std::vector<LogEntry> recent;
    std::mutex mutex;
};

inline constexpr long long LogRotationSize = 16777216;
inline constexpr std::size_t LogRecentLimit = 40;
inline constexpr int LogMessageLimit = 65536;

// What opening the log file met, for the messages that follow the banner.
struct LogFileOpening {
    std::error_code previousMoveError;
    std::error_code openError;
    std::string refusedFolder;  // why the folder was not used, when it was not
};

// Holds the folder (see platform::HeldFolder), moves Corvanta.log there aside to
// Corvanta.old.log and opens a fresh one for appending; when it cannot move, it is appended to,
// unless it is a link or no plain file. A folder that others could change gets no log.
LogFileOpening OpenLogFile(LogWriter& writer, const std::filesystem::path& folder);
// "Corvanta <version> on <system>", the first line of every run.
void LogBanner(LogWriter& writer);
// Logs the banner, the session line and what went wrong in the opening. The session line names
// the data folder, and the log's folder too when the log lies elsewhere.
void LogSessionStart(LogWriter& writer, const LogFileOpening& opening, const std::filesystem::path& dataFolder = {});

// Writes a line that platform::Sentence made, as LogSentence does.
void WriteSentence(LogWriter& writer, LogLevel level, LogReach reach, const std::string& sentence);
// Like Log, into this writer; toMessages as LogToMessages.
template <typename... Args>
void WriteLog(LogWriter& writer, LogLevel level, bool toMessages,
              platform::SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    WriteSentence(writer, level, toMessages ? LogReach::Messages : LogReach::Everywhere,
                  platform::Sentence(format, args...));
}
// Takes the message off the recent list, matched as the log wrote it there.
void WithdrawRecent(LogWriter& writer, const std::string& message);

const char* LogLevelWord(LogLevel level);
// The line (without its line end) has the shape of the log's lines, so that a program that reads
// a console mode's output, where the log goes to standard error, can tell them from its text.
bool IsLogLine(const std::string& line);
// 64-bit FNV-1a over the thread number's four bytes, least significant first.
std::size_t LogThreadTag(std::uint32_t threadId);
