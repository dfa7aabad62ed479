#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Whether this user may make, change and remove files in the folder, as the system judges it:
// write and search rights (by bits or access list) on a file system that is not read-only.
bool MayChangeFilesIn(const std::filesystem::path& folder);
// Whether the folder is this user's own and only its permission bits keep them from changing
// files in it, so that they can give themselves the right back (chmod u+w). A link is followed,
// as chmod follows it: a folder that the user's link leads to is theirs only when it is.
bool OwnFolderRefusesChanges(const std::filesystem::path& folder);
// Where the folder lies when a link on its path (its own name or a folder above it) leads into a
// folder that is not this user's, as the end of a sentence about it: "leads to <where>, which
// belongs to another user" (or "to the administrator"), escaped; empty otherwise.
std::string LeadsToFolderOfOthers(const std::filesystem::path& folder);
// Whether the entry at the path, not followed when it is a link, belongs to this user.
bool OwnsEntry(const std::filesystem::path& path);

// The folder that keeps this user from making a file or folder at the path: the nearest folder
// on the way that exists (the path's parent, or a parent of that), when the user may not change
// files in it; empty when nothing does.
std::filesystem::path FolderRefusingChanges(const std::filesystem::path& path);
// Why this user cannot change files in the folder, to follow a colon: "you cannot change files
// in FOLDER", then, where the user can mend it (chmod u+w on a folder of their own), how, and
// what to do next when that is given; where a link leads it into a folder that is not theirs,
// where it leads, and no command. The folder is shown escaped.
std::string CannotChangeFilesText(const std::filesystem::path& folder, const std::string& next = {});

}  // namespace platform
