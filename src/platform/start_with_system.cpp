/*
 * Turns starting at login on and off through one desktop entry file, and reads the same file back
 * to tell whether it is on. An Exec line is made in two layers: DesktopExecArgument quotes the
 * program's path as one argument, then DesktopEntryValue escapes the whole command line as a value
 * of the file. FirstExecArgument undoes the layers in the opposite order. Nothing is remembered
 * between calls, so each question reads the file anew.
 */
#include "platform/start_with_system.hpp"

#include <cstdio>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "platform/ascii_case.hpp"
#include "platform/escaped_text.hpp"
#include "platform/folder_access.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/new_files.hpp"
#include "platform/platform_log.hpp"
#include "platform/files/regular_files.hpp"

namespace platform {

namespace {

// An argument that holds one of these has to stand in double quotes. The percent sign is not among
// them, as it is doubled with or without quotes.
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";
// Within double quotes only these take a backslash. Writing and reading share the set, so that the
// one undoes the other.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

std::string EntryText()
{
    // The command line is escaped once more as a value, so the single backslash that quoting puts
    // before a $ stands doubled in the file.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Corvanta\n"
           "Exec=" +
           DesktopEntryValue(StartupCommandLine()) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// Why the entry could not be written or removed: a folder on the way that the judgement refused,
// told from the autostart folder when a link led elsewhere; else the folder to mend when a
// folder's rights are the cause, or the system's error.
std::string EntryProblem(const std::filesystem::path& path, const std::error_code& error, FolderProblem problem)
{
    // Asked first, since a refused folder brings its own text and remedy. Callers that already
    // hold the folder pass an empty problem.
    if (problem && problem.error == std::errc::operation_not_permitted) {
        problem = AsLedTo(path.parent_path(), std::move(problem));
        return problem.WithRemedy(problem.Text() + ".");
    }
    if (const std::filesystem::path refusing = FolderRefusingChanges(path); !refusing.empty())
        return CannotChangeFilesText(refusing);
    return EscapedText(path.string()) + ": " + error.message() + ".";
}

// The file's new content goes to a sibling that then replaces it, so that a crash cannot leave
// half an entry. Empty, or why it could not be written.
std::string WriteEntry(const std::filesystem::path& path, const std::string& text)
{
    std::error_code error;
    FolderProblem problem;
    // Mode 0700 gives rights to the owner alone. The write below gets the held folder and a bare
    // file name instead of the full path.
    const HeldFolder folder = MakeFolderOf(path, 0700, error, &problem);
    if (!folder) return EntryProblem(path, error, std::move(problem));
    const std::string name = path.filename().string();
    // The sibling lies in the same folder because a rename replaces a file in one step only within
    // one file system.
    error = WriteFileBeneath(folder, name, text, name + ".tmp");
    return error ? EntryProblem(path, error, {}) : std::string();
}

// Gives back an empty text on success, or why the entry could not be removed.
std::string RemoveEntry(const std::filesystem::path& path)
{
    std::error_code error;
    FolderProblem problem;
    const HeldFolder folder = HoldFolderOf(path, error, &problem);
    // Without the folder there is no entry either, so turning the option off has nothing left to
    // do and succeeds.
    if (!folder && error == std::errc::no_such_file_or_directory) return {};
    if (!folder) return EntryProblem(path, error, std::move(problem));
    error = RemoveBeneath(folder, path.filename(), false);
    return error ? EntryProblem(path, error, {}) : std::string();
}

// The values of the keys that decide whether the entry runs, from its [Desktop Entry] group.
struct EntryValues {
    // Set once the file could be read, even when it holds no Exec line.
    bool found = false;
    // As written in the file, with the value escapes still in place.
    std::string exec;
    bool disabled = false;
};

// Far beyond any real desktop entry.
constexpr uint64_t kLargestEntry = 1 << 20;

// Lines outside the [Desktop Entry] group count for nothing. Of several Exec lines the last one
// wins, while a single disabling line is enough and no later line takes it back.
EntryValues ReadEntry(const std::filesystem::path& path)
{
    EntryValues values;
    std::string text;
    if (!ReadRegularFile(path, kLargestEntry, text)) return values;
    std::istringstream file(text);
    values.found = true;
    bool inEntryGroup = false;
    for (std::string line; std::getline(file, line);) {
        // Takes CRLF line ends too, as the comparisons below match whole lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Any other group header switches the reading off again, so the Exec line of a [Desktop
        // Action ...] group does not replace the entry's own.
        if (!line.empty() && line[0] == '[') inEntryGroup = line == "[Desktop Entry]";
        if (!inEntryGroup) continue;
        // Searching backwards from position 0 can match only at the start of the line, so TryExec=
        // is not taken for Exec=.
        if (line.rfind("Exec=", 0) == 0) values.exec = line.substr(5);
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") values.disabled = true;
    }
    return values;
}

}  // namespace

// A backslash uses up the character after it, so two backslashes and an n give one backslash and
// an n, not a line feed. An unknown escape gives the character alone, and a backslash at the very
// end stays.
std::string DesktopEntryValueText(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return out;
}

// For the file's "/opt/a\\$b%%" --minimized, undoing the value escapes leaves "/opt/a\$b%%"
// --minimized, and reading the quotes then gives /opt/a$b%. A quote that is never closed runs to
// the end of the value.
std::string FirstExecArgument(std::string_view value)
{
    const std::string exec = DesktopEntryValueText(value);
    size_t i = exec.find_first_not_of(" \t");
    if (i == std::string::npos) return {};
    std::string argument;
    const bool quoted = exec[i] == '"';
    if (quoted) ++i;
    for (; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '"') break;
        if (!quoted && (c == ' ' || c == '\t')) break;
        // In both cases the index steps over the first character of the pair and the second is
        // appended below. A backslash before any other character, or a single percent sign, is
        // kept as it is.
        if (quoted && c == '\\' && i + 1 < exec.size() && kEscapedInQuotes.find(exec[i + 1]) != std::string_view::npos)
            ++i;
        else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
            ++i;
        argument += exec[i];
    }
    return argument;
}

// A disabled entry still names its program here, as only StartsWithWindows looks at that flag.
std::string AutostartProgram()
{
    const std::filesystem::path path = AutostartEntryPath();
    if (path.empty()) return {};
    const EntryValues entry = ReadEntry(path);
    return entry.found ? FirstExecArgument(entry.exec) : std::string();
}

std::filesystem::path AutostartEntryPath()
{
    const std::filesystem::path config = ConfigFolder();
    if (config.empty()) return {};
    return config / "autostart" / "Corvanta.desktop";
}

std::string DesktopExecArgument(std::string_view argument, bool alwaysQuote)
{
    // An empty argument is quoted as well, or it would vanish from the command line.
    const bool quote =
        alwaysQuote || argument.empty() || argument.find_first_of(kReservedInExec) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (char c : argument) {
        // The percent sign starts a field code inside and outside quotes, so the doubling does not
        // depend on them.
        if (c == '%') out += '%';
        if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string DesktopEntryValue(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        // Without an escape of its own, a backslash followed by an n in a path would be read back
        // as a line feed.
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// StartsWithWindows compares the whole Exec line with this text, so a change to its form makes
// entries that are already written count as off.
std::string StartupCommandLine()
{
    std::error_code error;
    // Linux keeps this link to the running program's file, so the path does not depend on how the
    // program was called.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return DesktopExecArgument(executable.string(), true) + " --minimized";
}

void SetStartWithWindows(bool on)
{
    const std::filesystem::path path = AutostartEntryPath();
    // Both helpers give an empty text for success, so any text here is a reason to log.
    const std::string problem = path.empty() ? "there is no home folder."
                                : on         ? WriteEntry(path, EntryText())
                                             : RemoveEntry(path);
    if (!problem.empty()) {
        PlatformLog(kLogWarning, true, "Could not change whether Corvanta starts when you sign in: %s", Said(problem));
        return;
    }
    PlatformLog(kLogInfo, false, "%s",
                Said(on ? "Corvanta starts when you sign in." : "Corvanta no longer starts when you sign in."));
}

bool StartsWithWindows()
{
    const std::filesystem::path path = AutostartEntryPath();
    if (path.empty()) return false;
    const EntryValues entry = ReadEntry(path);
    // Both sides are compared in their escaped form. An entry for a program at another path, or
    // with other arguments, counts as off.
    return entry.found && !entry.disabled &&
           EqualsIgnoringAsciiCase(entry.exec, DesktopEntryValue(StartupCommandLine()));
}

}  // namespace platform
