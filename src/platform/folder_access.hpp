#pragma once

#include <filesystem>

namespace platform {

// Whether this user may make, change and remove files in the folder, as the system judges it:
// write and search rights (by bits or access list) on a file system that is not read-only.
bool MayChangeFilesIn(const std::filesystem::path& folder);

}  // namespace platform
