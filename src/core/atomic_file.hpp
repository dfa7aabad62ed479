#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/new_files.hpp"

// Read and write for all, as far as the umask and whom the file is for allow.
inline constexpr std::filesystem::perms kNewFilePermissions = std::filesystem::perms(0666);

// Writes the text to the target's name with ".tmp" appended, commits it to disk and moves it
// over the target, never writing through a link at either name: a target that is the user's
// link is written where it leads instead (see platform::HoldFolderOfTarget), and the link stays.
// True when the target now holds exactly the text; on false the target keeps its former content
// and no temporary file is left. The file is made with the permissions given, less the umask's;
// the program's own files also without write for the group and others (see platform::FileFor).
// A file it replaces hands on its access, never wider than the permissions given: a private file
// stays private (see platform::NewFile::Replace). A refusal is named once in a run.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text,
                         std::filesystem::perms permissions = kNewFilePermissions,
                         platform::FileFor forWhom = platform::FileFor::Corvanta);

// When a save that failed is tried again: only once something changed that could make it work
// (the text, the file, its folder or the file system's room and state), or at once, because the
// user asked for it.
enum class SaveAsked { WhenChanged, Now };

// What came of a save.
struct SaveOutcome {
    bool written = false;
    // Why not, in words such as "the file is marked immutable" or "the disk is full".
    std::string why;
    // True the first time in the run that the file failed for this cause: the one time a caller
    // says so. A refusal has already been named (see WriteFileAtomically) and is never first, nor
    // is a file of a data folder that this user cannot change (see FirstSaidOfFailedSave).
    bool first = false;
    // False when the save was not tried, as it failed before with nothing changed since.
    bool tried = false;
};

// WriteFileAtomically, telling why a save failed and whether to say it. A save that failed is not
// tried again with the same text while the file and its folder stay as they were, unless asked
// Now; WriteFileAtomically asks WhenChanged.
SaveOutcome SaveFileAtomically(const std::filesystem::path& target, std::string_view text,
                               SaveAsked asked = SaveAsked::WhenChanged,
                               std::filesystem::perms permissions = kNewFilePermissions,
                               platform::FileFor forWhom = platform::FileFor::Corvanta);
// Whether the cause of a failed save of the file is said for the first time in this run, for a
// save that fails before it is written (a file that cannot be read as its base, say). Never for a
// file in a data folder that this user cannot change, which the start names once for all.
bool FirstSaidOfFailedSave(const std::filesystem::path& target, const std::string& why);
// What the file at the path is now (a link as the link), to tell one file from the next that has
// its name: a cause said of one is said again of another.
std::string FileStateText(const std::filesystem::path& path);

// Every byte of a file of the user's folders, opened as platform::ReadOwnFile opens it: the
// user's own link is read where it leads. Empty when it cannot be opened, and when others could
// have changed it or a folder on the way, which a warning names once in a run: "<file> can be
// changed by other users, so Corvanta leaves it out." or "<file> leads to <where>, which ...".
std::string ReadFileText(const std::filesystem::path& path);

enum class FileState { Missing, Read, Unreadable, Refused };
// Tells a missing file from one that exists but cannot be read, which must not be written over;
// a file larger than the limit is unreadable. Read and refused as ReadFileText reads and refuses.
// The system's error says why a file is unreadable, where the caller asks.
// A file left out is named with the consequence, what the caller does instead.
FileState ReadExistingFile(const std::filesystem::path& path, std::string& text, uint64_t limit = UINT64_MAX,
                           std::error_code* why = nullptr, std::string_view consequence = {});

// The largest INI or preset file the program reads: hundreds of times any real one, so that a
// huge file (made by mistake or planted) is refused at once instead of read for minutes.
inline constexpr uint64_t kLargestIniFile = 8 << 20;
// What the warning about an INI file that others can change goes on to say by default.
inline constexpr std::string_view kNotWrittenOver = " and does not write over it";
// ReadExistingFile for the program's own INI and preset files: one past kLargestIniFile is
// Unreadable, and a warning names it and the limit. The user's own link is read where it leads.
// One that another user could have changed, or a link leading where others can change things
// (see platform::ReadOwnFile), is Refused, its text left empty, and named once in a run: "<file>
// can be changed by other users, so Corvanta leaves it out" or "<file> leads to <where>, which
// ..., so Corvanta leaves it out", and the consequence. Callers write over neither.
FileState ReadIniFile(const std::filesystem::path& path, std::string& text,
                      std::string_view consequence = kNotWrittenOver);
// ReadIniFile for INI and preset files that are only read: empty for one past the limit or one
// that others can change, with the same warnings.
std::string ReadIniText(const std::filesystem::path& path);
