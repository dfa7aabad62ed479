/*
 * Writes each message as one stamped line to a log file, to the error stream or to both, and keeps
 * recent warnings and errors in memory. OpenLogFile comes first, because it sets the held folder,
 * the path and the byte count that later calls rely on; LogSessionStart then reports what the
 * opening met. WriteSentence is the way in for messages: it escapes and stamps the text, then
 * under the writer's mutex rotates the file when it is nearly full, writes, and updates the recent
 * list. The helpers that touch the writer take no lock themselves and count on their caller
 * holding it.
 */
#include "core/log_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

#include "core/text_helpers.hpp"
#include "core/version.hpp"
#include "platform/escaped_text.hpp"
#include "platform/files/new_files.hpp"
#include "platform/processes/process_ids.hpp"
#include "platform/system_version.hpp"

namespace {

constexpr const char* kLogName = "Corvanta.log";

// Taken during static initialisation, so that elapsed times count from the process start.
const std::chrono::steady_clock::time_point StartTime = std::chrono::steady_clock::now();

// What one line shows before its level and text. The time takes 19 characters and a terminator
// with a four-digit year, which fits in the 32 bytes.
struct LogStamp {
    char time[32] = {};
    long long millis = 0;
    long long elapsed = 0;
    std::size_t threadTag = 0;
};

LogStamp TakeStamp()
{
    using namespace std::chrono;
    LogStamp stamp;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::strftime(stamp.time, sizeof stamp.time, "%Y-%m-%d %H:%M:%S", &local);
    const long long sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // The remainder of a negative count is negative in C++, so it is lifted into 0 to 999 for the
    // three-digit field: -250 becomes 750.
    stamp.millis = (sinceEpoch % 1000 + 1000) % 1000;
    // The steady clock keeps the elapsed time right when the system clock is set during the run.
    stamp.elapsed = duration_cast<milliseconds>(steady_clock::now() - StartTime).count();
    stamp.threadTag = LogThreadTag(platform::CurrentThreadId());
    return stamp;
}

// The message as a line holds it, up to the limit. Whatever a message holds, such as a name from
// another user's folder, one message stays one line in its own order: nobody can add lines of
// their own to the log, send commands to a terminal or turn the text around. Its backslashes
// stay: the names in it are escaped once already (see platform::Sentence), and a Windows path in
// a sentence reads as it is.
std::string ShownText(const std::string& message)
{
    std::string text = platform::EscapedLine(message);
    // The limit counts bytes after escaping, and the truncation mark is added on top of it.
    const std::size_t limit = static_cast<std::size_t>(LogMessageLimit);
    if (text.size() <= limit) return text;
    return CutUtf8(text, limit) + " [message truncated at 65536 bytes]";
}

std::string ErrnoText(int error)
{
    return std::generic_category().message(error);
}

// Appends to the log of an earlier run; a link or anything but a plain file at the name is never
// written through.
std::FILE* AppendTo(const platform::HeldFolder& folder, const std::string& name, std::error_code& error)
{
    const int descriptor = platform::OpenForAppending(folder, name, error);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "a");
    // A failed fdopen leaves the descriptor with the caller, so it is closed here. The error is
    // taken first because close can change errno.
    if (file == nullptr) {
        error = {errno, std::generic_category()};
        close(descriptor);
    }
    return file;
}

// The texts end without a full stop because both Rotate and LogSessionStart add one.
std::string OpenFailureText(const std::error_code& error)
{
    if (error == platform::kLinkBeneath) return "it is a symbolic link, and the log is never written through one";
    if (error == std::errc::not_supported) return "it is not a plain file";
    return error.message();
}

// The file is closed before the rename, which a file still open could block, and opened anew.
void Rotate(LogWriter& writer)
{
    std::fflush(writer.file);
    std::fclose(writer.file);
    std::error_code error;
    // A link at the rotated name is replaced, never written through.
    const int folder = writer.folder.Descriptor();
    if (renameat(folder, kLogName, folder, "Corvanta.previous.log") != 0) error = {errno, std::generic_category()};
    std::error_code openError;
    writer.file = AppendTo(writer.folder, kLogName, openError);
    if (writer.file == nullptr) {
        platform::PrintLine(writer.errorStream, "Could not open Corvanta.log: %s.",
                            platform::Said(OpenFailureText(openError)));
    }
    if (error) {
        platform::PrintLine(writer.errorStream, "Could not rotate Corvanta.log: %s", platform::Said(error.message()));
        return;
    }
    // Reached only after a successful rename, when the name stands for a new file. After a failed
    // one the old file is still in use, so its count stays and the next line tries to rotate
    // again.
    writer.written = 0;
    if (writer.file == nullptr) return;
    const int count = std::fprintf(
        writer.file, "Corvanta %s log continued. Earlier entries are in Corvanta.previous.log.\n", CorvantaVersion);
    // fprintf returns a negative number on failure, which must not lower the count.
    writer.written = std::max(count, 0);
}

void WriteLine(LogWriter& writer, std::FILE* stream, const LogStamp& stamp, LogLevel level, const std::string& text)
{
    const int count = std::fprintf(stream, "%s.%03lld %-7s [tid=%zu +%lldms] %s\n", stamp.time, stamp.millis,
                                   LogLevelWord(level), stamp.threadTag, stamp.elapsed, text.c_str());
    // Only bytes that went to the file count towards rotation; the error stream shares this
    // function.
    if (stream == writer.file && count > 0) writer.written += count;
    const bool flushed = std::fflush(stream) == 0;
    if (!flushed || count < 0) {
        // Goes straight to the error stream: WriteSentence would lock the mutex that this thread
        // already holds.
        platform::PrintLine(writer.errorStream, "Could not write Corvanta.log: %s", platform::Said(ErrnoText(errno)));
    }
}

void KeepRecent(LogWriter& writer, LogLevel level, const std::string& text)
{
    const auto same = [&](const LogEntry& entry) { return entry.text == text; };
    // Compares the text alone, so a repeated message keeps its first place and its first level,
    // and cannot push others off the list.
    if (std::any_of(writer.recent.begin(), writer.recent.end(), same)) return;
    // The oldest entry stands first and makes room, so the list never exceeds LogRecentLimit.
    if (writer.recent.size() >= LogRecentLimit) writer.recent.erase(writer.recent.begin());
    writer.recent.push_back({level, text});
}

}  // namespace

// Values other than the three named ones read as INFO. The longest word, WARNING, sets the width
// of 7 in WriteLine, and IsLogLine lists the same four words, so a new word has to be fitted into
// all three places.
const char* LogLevelWord(LogLevel level)
{
    switch (level) {
    case LogOk: return "OK";
    case LogWarning: return "WARNING";
    case LogError: return "ERROR";
    default: return "INFO";
    }
}

bool IsLogLine(const std::string& line)
{
    // Must follow the format in WriteLine. The " +" after the level takes the padding of shorter
    // words, and the regex is built once, on the first call.
    static const std::regex shape(
        "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} (INFO|OK|WARNING|ERROR) +"
        "\\[tid=[0-9]+ \\+[0-9]+ms\\] .*");
    return std::regex_match(line, shape);
}

std::size_t LogThreadTag(std::uint32_t threadId)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int byte = 0; byte < 4; ++byte) {
        hash ^= (threadId >> (8 * byte)) & 0xffu;
        hash *= 0x100000001b3ull;
    }
    return static_cast<std::size_t>(hash);
}

void WriteSentence(LogWriter& writer, LogLevel level, LogReach reach, const std::string& sentence)
{
    const std::string text = ShownText(sentence);
    // Stamped before the lock, so the time is that of the call and not of the end of a wait; lines
    // of different threads may therefore stand slightly out of time order.
    const LogStamp stamp = TakeStamp();

    std::lock_guard lock(writer.mutex);
    // The 128 bytes leave room for the stamp, level and thread tag before the text. With 16777000
    // bytes written, a text of 100 gives 16777228, above 16777216, so the file rotates before this
    // line is written.
    if (writer.file != nullptr && writer.written + static_cast<long long>(text.size()) + 128 > LogRotationSize) {
        Rotate(writer);
    }
    // Checked again because Rotate leaves a null file when it cannot open the new one.
    if (writer.file != nullptr) WriteLine(writer, writer.file, stamp, level, text);
    if (reach != LogReach::FileOnly) WriteLine(writer, writer.errorStream, stamp, level, text);
    // Messages are listed at whatever level and Unlisted ones at none; for the other reaches,
    // FileOnly included, only warnings and errors are.
    if (reach == LogReach::Messages || (reach != LogReach::Unlisted && (level == LogWarning || level == LogError)))
        KeepRecent(writer, level, text);
}

void WithdrawRecent(LogWriter& writer, const std::string& message)
{
    // The list holds escaped and possibly shortened text, so the message goes through the same
    // steps before it is compared.
    const std::string text = ShownText(message);
    std::lock_guard lock(writer.mutex);
    std::erase_if(writer.recent, [&](const LogEntry& entry) { return entry.text == text; });
}

// Takes no lock, so it belongs before other threads begin to log. A file from an earlier opening
// is closed first.
LogFileOpening OpenLogFile(LogWriter& writer, const std::filesystem::path& folder)
{
    LogFileOpening opening;
    if (writer.file != nullptr) std::fclose(writer.file);
    writer.file = nullptr;
    writer.path = folder / kLogName;
    platform::FolderProblem refused;
    writer.folder = platform::HeldFolder::Open(folder, refused);
    if (!writer.folder) {
        opening.openError = refused.error;
        // Only this error carries the folder's own explanation; for others LogSessionStart words
        // the error code.
        if (refused.error == std::errc::operation_not_permitted) opening.refusedFolder = refused.Text();
        return opening;
    }
    // Moves a link or anything else at the log's name aside as it is; a link at the old name is
    // replaced.
    const int held = writer.folder.Descriptor();
    // Also set on a first run, when there is no log to move; LogSessionStart passes over that
    // case.
    if (renameat(held, kLogName, held, "Corvanta.old.log") != 0)
        opening.previousMoveError = {errno, std::generic_category()};
    writer.file = AppendTo(writer.folder, kLogName, opening.openError);
    struct stat state {};
    // When the old log could not be moved, its existing bytes count towards the rotation size.
    writer.written = writer.file != nullptr && fstat(fileno(writer.file), &state) == 0 ? state.st_size : 0;
    return opening;
}

void LogBanner(LogWriter& writer)
{
    WriteLog(writer, LogInfo, false, "Corvanta %s on %s", platform::Said(CorvantaVersion),
             platform::Said(platform::SystemVersionText()));
}

// Call it after OpenLogFile, whose errors are only collected there so that the banner comes before
// them. Without a file the lines still reach the error stream.
void LogSessionStart(LogWriter& writer, const LogFileOpening& opening, const std::filesystem::path& dataFolder)
{
    LogBanner(writer);
    const std::filesystem::path logFolder = writer.path.parent_path();
    const std::string folders =
        dataFolder.empty() || dataFolder == logFolder
            ? platform::Sentence("data=%s", platform::Name(logFolder))
            : platform::Sentence("data=%s, log=%s", platform::Name(dataFolder), platform::Name(logFolder));
    WriteLog(writer, LogInfo, false, "Session started: pid=%ld, build=%s %s, %s.", platform::CurrentProcessId(),
             platform::Said(__DATE__), platform::Said(__TIME__), platform::Said(folders));
    if (opening.openError) {
        const std::string why =
            opening.refusedFolder.empty() ? OpenFailureText(opening.openError) : opening.refusedFolder;
        WriteLog(writer, LogWarning, false, "Could not open Corvanta.log: %s.", platform::Said(why));
        return;
    }
    if (opening.previousMoveError && opening.previousMoveError != std::errc::no_such_file_or_directory) {
        WriteLog(writer, LogWarning, false, "Could not preserve the previous log: %s. Appending to it instead.",
                 platform::Said(opening.previousMoveError.message()));
    }
}
