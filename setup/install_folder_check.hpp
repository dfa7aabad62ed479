#pragma once

// Whether a folder can take an installation: the window checks the folder field with it before
// an install, and the silent run checks its folder the same way.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace setup {

// An empty text when the folder can be used; otherwise the sentence for the user.
std::string CheckInstallFolder(const std::filesystem::path& folder);
// The sentence for an existing folder with this mode and owner when users other than this one
// can change it (group or others may write, or another user owns it); empty otherwise. Setup
// never changes the permissions of a folder it did not make.
std::string SharedFolderProblem(const std::filesystem::path& folder, mode_t mode, uid_t owner);

}  // namespace setup
