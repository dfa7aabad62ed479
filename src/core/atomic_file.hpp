#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Read and write for all, as far as the umask allows.
inline constexpr std::filesystem::perms kNewFilePermissions = std::filesystem::perms(0666);

// Writes the text to the target's name with ".tmp" appended, commits it to disk and moves it
// over the target, never writing through a link at either name. True when the target now holds
// exactly the text; on false the target keeps its former content and no temporary file is left.
// The file is made with the permissions given, less the umask's.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text,
                         std::filesystem::perms permissions = kNewFilePermissions);

// Every byte of the file; empty when it cannot be opened. A link at its name is not read.
std::string ReadFileText(const std::filesystem::path& path);

enum class FileState { Missing, Read, Unreadable };
// Tells a missing file from one that exists but cannot be read, which must not be written over;
// a file larger than the limit is unreadable.
FileState ReadExistingFile(const std::filesystem::path& path, std::string& text, uint64_t limit = UINT64_MAX);

// The largest INI or preset file the program reads: hundreds of times any real one, so that a
// huge file (made by mistake or planted) is refused at once instead of read for minutes.
inline constexpr uint64_t kLargestIniFile = 8 << 20;
// ReadExistingFile for INI and preset files: one past kLargestIniFile is Unreadable, and a
// warning names it and the limit.
FileState ReadIniFile(const std::filesystem::path& path, std::string& text);
// ReadFileText for INI and preset files that are only read: empty for one past the limit, with
// the same warning.
std::string ReadIniText(const std::filesystem::path& path);
