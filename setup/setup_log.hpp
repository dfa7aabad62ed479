#pragma once

// The setup log: one file per run, truncated when opened, one time-stamped line per step, every
// line ending in CR LF and written through at once. Any thread may write.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/files/held_folder.hpp"
#include "platform/sentence.hpp"

namespace setup {

// Opens the log at the path the user named (absolute) and remembers the path. The log is always
// a new file that takes the name over: whatever stood there (an earlier log, a link, a pipe,
// another name of somebody's file) is replaced, never written through. A log that cannot be
// made, or an empty path, leaves the run without one and without a path (see SetupLogFailure).
void OpenSetupLog(const std::filesystem::path& path);
// Opens the log in the same way at its default place, platform::SetupLogFile, in a folder that
// only the user can enter; without such a folder the run goes on without a log. Tells why the
// folder the environment names was not used, when it was not.
platform::FolderProblem OpenDefaultSetupLog();
// Appends one line that platform::Sentence made; dropped when the log is not open.
void SetupLogSentence(const std::string& sentence);
// Appends one line, formatted as the program's log formats (see platform::SentenceFormat): each
// name from the disk or a command line a platform::Name.
template <typename... Args>
void SetupLog(platform::SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    SetupLogSentence(platform::Sentence(format, args...));
}
// The path of the log this run made; empty before, and when it could not be made.
std::filesystem::path SetupLogPath();
// When the last opening failed, the sentence that says so and why, for the user; else empty.
std::string SetupLogFailure();
// The log as this run wrote it, read through the file it holds open, never by its name (which
// anybody could have given to something else by now); false without a log.
bool ReadSetupLog(std::string& text);

// "YYYY-MM-DD hh:mm:ss  text" and CR LF, the text escaped as one line (see platform::EscapedLine);
// the names in it are escaped once already (see platform::Sentence).
std::string FormatLogLine(const std::tm& time, std::string_view text);
// Where the local time of a line comes from; tests set a clock of their own.
using LogClock = std::function<std::tm()>;
void SetLogClock(LogClock clock);

}  // namespace setup
