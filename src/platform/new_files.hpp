#pragma once

// Files that must never take the place of one that appeared meanwhile: a new file is created
// only where nothing stands, and a rename never replaces what has the new name.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

// Writes the bytes to a temporary sibling, commits them to disk and links them in under the
// path; file_exists when anything has that name, and nothing is left behind on failure.
std::error_code CreateFileExclusively(const std::filesystem::path& path, std::string_view bytes);
// The same with the bytes of a regular source file of at most 64 MiB.
std::error_code CopyFileExclusively(const std::filesystem::path& source, const std::filesystem::path& target);
// Renames a file or folder; file_exists when the new name is taken, unless it is the same file
// under another letter case.
std::error_code RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
