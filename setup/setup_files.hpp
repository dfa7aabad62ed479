#pragma once

// Whole-file writes and removals with the setup program's sentences. Files are reached through a
// held folder (see platform::HeldFolder); given a path, its folder is judged and held first.

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/files/held_folder.hpp"

namespace setup {

// Writes the bytes under the file's name with ".tmp" appended and moves that over the file, so
// that nobody reads half a file and a link at either name is replaced, never written through;
// throws "Could not write <file>: <why>." (the folder's problem when it was refused).
void WriteWholeFile(const platform::HeldFolder& folder, const std::filesystem::path& relative,
                    std::span<const unsigned char> bytes, mode_t mode = 0666);
// The same for a file of the user's records given by its path, written where the user's own link
// at its name leads (see platform::HoldFolderOfTarget), the link kept; with makeFolders, the
// missing folders of the path are made. A link to a device, a pipe or a folder, or into a folder
// that others can change, is refused: "Could not write <file>: <file> leads to <where>, which ...".
void WriteWholeFile(const std::filesystem::path& file, std::string_view text, bool makeFolders);
// The same with the folders made, for files that others read while they are replaced.
void ReplaceFile(const std::filesystem::path& file, std::string_view text);
// Removes the file (a link as a link); a missing file is no error. Throws
// "Could not delete <file>: <error text>.".
void RemoveFile(const platform::HeldFolder& folder, const std::filesystem::path& relative);
void RemoveFile(const std::filesystem::path& file);
// The same without throwing: what could not be deleted is logged.
void RemoveFileQuietly(const std::filesystem::path& file);

}  // namespace setup
