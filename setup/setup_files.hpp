#pragma once

// Whole-file writes and removals with the setup program's sentences.

#include <filesystem>
#include <span>

namespace setup {

// Writes the bytes as the whole file; throws "Could not write <file>.".
void WriteWholeFile(const std::filesystem::path& file, std::span<const unsigned char> bytes);
void WriteWholeFile(const std::filesystem::path& file, std::string_view text);
// Writes the file under a temporary name beside it and then moves it over the file, so that
// nobody reads half a file; throws "Could not write <file>.".
void ReplaceFile(const std::filesystem::path& file, std::string_view text);
// Removes the file (a link as a link); a missing file is no error. Throws
// "Could not delete <file>: <error text>.".
void RemoveFile(const std::filesystem::path& file);

}  // namespace setup
