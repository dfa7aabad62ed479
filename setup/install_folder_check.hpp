#pragma once

// Whether a folder can take an installation: the window checks the folder field with it before
// an install, and the silent run checks its folder the same way.

#include <filesystem>
#include <string>

namespace setup {

// An empty text when the folder can be used; otherwise the sentence for the user.
std::string CheckInstallFolder(const std::filesystem::path& folder);

}  // namespace setup
