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

// Every byte of a file of the user's folders, opened as platform::ReadOwnFile opens it: the
// user's own link is read where it leads. Empty when it cannot be opened, and when others could
// have changed it or a folder on the way, which a warning names once in a run: "<file> can be
// changed by other users, so Corvanta leaves it out." or "<file> leads to <where>, which ...".
std::string ReadFileText(const std::filesystem::path& path);

enum class FileState { Missing, Read, Unreadable, Refused };
// Tells a missing file from one that exists but cannot be read, which must not be written over;
// a file larger than the limit is unreadable. Read and refused as ReadFileText reads and refuses.
// The system's error says why a file is unreadable, where the caller asks.
FileState ReadExistingFile(const std::filesystem::path& path, std::string& text, uint64_t limit = UINT64_MAX,
                           std::error_code* why = nullptr);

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
