#pragma once

// Whole-file writes and removals with the setup program's sentences.

#include <filesystem>
#include <span>

namespace setup {

// Writes the bytes under the file's name with ".tmp" appended and moves that over the file, so
// that nobody reads half a file and a link at either name is replaced, never written through;
// throws "Could not write <file>.".
void WriteWholeFile(const std::filesystem::path& file, std::span<const unsigned char> bytes);
void WriteWholeFile(const std::filesystem::path& file, std::string_view text);
// The same, for files that others read while they are replaced.
void ReplaceFile(const std::filesystem::path& file, std::string_view text);
// Removes the file (a link as a link); a missing file is no error. Throws
// "Could not delete <file>: <error text>.".
void RemoveFile(const std::filesystem::path& file);

}  // namespace setup
