#pragma once

#include <filesystem>

namespace platform {

// Whether this user may make, change and remove files in the folder, as the system judges it:
// write and search rights (by bits or access list) on a file system that is not read-only.
bool MayChangeFilesIn(const std::filesystem::path& folder);
// Whether the folder is this user's own and only its permission bits keep them from changing
// files in it, so that they can give themselves the right back (chmod u+w).
bool OwnFolderRefusesChanges(const std::filesystem::path& folder);
// Whether the entry at the path, not followed when it is a link, belongs to this user.
bool OwnsEntry(const std::filesystem::path& path);

}  // namespace platform
