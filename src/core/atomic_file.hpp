#pragma once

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
// Tells a missing file from one that exists but cannot be read, which must not be written over.
FileState ReadExistingFile(const std::filesystem::path& path, std::string& text);
