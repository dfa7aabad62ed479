#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Whether this user may make, change and remove files in the folder, as the system judges it:
// write and search rights (by bits or access list) on a file system that is not read-only.
bool MayChangeFilesIn(const std::filesystem::path& folder);
// Whether the folder is this user's own and only its permission bits keep them from changing
// files in it, so that they can give themselves the right back (chmod u+w).
bool OwnFolderRefusesChanges(const std::filesystem::path& folder);
// Whether the entry at the path, not followed when it is a link, belongs to this user.
bool OwnsEntry(const std::filesystem::path& path);

// The folder that keeps this user from making a file or folder at the path: the nearest folder
// on the way that exists (the path's parent, or a parent of that), when the user may not change
// files in it; empty when nothing does.
std::filesystem::path FolderRefusingChanges(const std::filesystem::path& path);
// Why this user cannot change files in the folder, to follow a colon: "you cannot change files
// in FOLDER", then, where the user can mend it (chmod u+w on a folder of their own), how, and
// what to do next when that is given. The folder is shown escaped.
std::string CannotChangeFilesText(const std::filesystem::path& folder, const std::string& next = {});

}  // namespace platform
