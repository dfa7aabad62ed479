#pragma once

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/sentence.hpp"

// 0 Info, 1 Ok, 2 Warning, 3 Error; any other value is written as Info.
using LogLevel = int;
inline constexpr LogLevel LogInfo = 0;
inline constexpr LogLevel LogOk = 1;
inline constexpr LogLevel LogWarning = 2;
inline constexpr LogLevel LogError = 3;

// One entry of the list of recent messages shown on the Messages page.
struct LogEntry {
    int level = LogInfo;
    std::string text;
};

// Where a line goes: the file and standard error (and, for warnings and errors, the recent
// list); also the recent list whatever its level; or the file (and the list) without standard
// error, for a sentence that the caller puts there in its own words; or the file and standard
// error and never the list, for an outcome that the launcher shows in a card of its own.
enum class LogReach { Everywhere, Messages, FileOnly, Unlisted };
// Writes a line that platform::Sentence made.
void LogSentence(LogLevel level, LogReach reach, const std::string& sentence);

// Callers pass full sentences without a line end, as a format checked when it is compiled (see
// platform::SentenceFormat): each text from outside as a platform::Name, which the line holds
// escaped once, each text the program made as a platform::Said. Each is one line: control
// characters, bidirectional controls and bytes that are not UTF-8 in it are written escaped (see
// platform::EscapedLine). Safe from any thread.
template <typename... Args>
void Log(LogLevel level, platform::SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    LogSentence(level, LogReach::Everywhere, platform::Sentence(format, args...));
}
// Like Log, and the message always enters the recent list.
template <typename... Args>
void LogToMessages(LogLevel level, platform::SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    LogSentence(level, LogReach::Messages, platform::Sentence(format, args...));
}
// Like Log, without the line on standard error: for a sentence that the caller prints there in
// its own words, so that a console shows it once.
template <typename... Args>
void LogToFileOnly(LogLevel level, platform::SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    LogSentence(level, LogReach::FileOnly, platform::Sentence(format, args...));
}
// Like Log, and never on the recent list: for an outcome that the launcher shows in a card of its
// own (the effect installer's), so that the Messages page says it once.
template <typename... Args>
void LogBesideCard(LogLevel level, platform::SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    LogSentence(level, LogReach::Unlisted, platform::Sentence(format, args...));
}

// Launcher mode: keeps the previous run's file as Corvanta.old.log, opens Corvanta.log in the
// data folder (in the user's state folder when this user cannot change the data folder),
// installs the crash handlers and logs the banner and the session line.
void OpenLog();
// Console modes: crash handlers and banner, standard error only.
void StartConsoleLog();
void FlushLog();

std::vector<LogEntry> RecentMessages();
void ClearRecentMessages();
// Takes a message that no longer holds off the recent list (see RecurringWarnings), matched as
// the log wrote it there: the message is the sentence that was logged.
void WithdrawMessage(const std::string& message);
// Empty until OpenLog.
const std::filesystem::path& LogFilePath();
