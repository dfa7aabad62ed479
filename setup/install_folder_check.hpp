#pragma once

// Whether a folder can take an installation: the window checks the folder field with it before
// an install, and the silent run checks its folder the same way.

#include <filesystem>
#include <string>

namespace setup {

// An empty text when the folder can be used; otherwise the sentence for the user.
std::string CheckInstallFolder(const std::filesystem::path& folder);
// The sentence for a folder that users other than this one could swap or fill: a link of theirs
// on the way to it, in a folder they can change, or an existing folder they can change (see
// platform::OthersCanChange); empty otherwise. Setup never changes the permissions of a folder it
// did not make.
std::string SharedFolderProblem(const std::filesystem::path& folder);

}  // namespace setup
