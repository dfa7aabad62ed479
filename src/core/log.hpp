#pragma once

#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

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

// Callers pass full sentences without a line end, each name from the disk in them escaped with
// platform::EscapedText. Each is one line: control characters, bidirectional controls and bytes
// that are not UTF-8 in it are written escaped (see platform::EscapedLine). Safe from any thread.
void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Like Log, and the message always enters the recent list.
void LogToMessages(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogV(LogLevel level, bool toMessages, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
// Like Log, without the line on standard error: for a sentence that the caller prints there in
// its own words, so that a console shows it once.
void LogToFileOnly(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Like Log, and never on the recent list: for an outcome that the launcher shows in a card of its
// own (the effect installer's), so that the Messages page says it once.
void LogBesideCard(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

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
// the log wrote it there: the message is the text that was logged, before its escaping.
void WithdrawMessage(const std::string& message);
// Empty until OpenLog.
const std::filesystem::path& LogFilePath();
