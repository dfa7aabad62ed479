#pragma once

// Whether a folder can take an installation: the window checks the folder field with it before
// an install, and the silent run checks its folder the same way.

#include <filesystem>
#include <string>

#include "platform/files/held_folder.hpp"

namespace setup {

// An empty text when the folder can be used; otherwise the sentence for the user.
std::string CheckInstallFolder(const std::filesystem::path& folder);
// The sentence for a folder that users other than this one could swap or fill: an element of
// its path, or of the way a link on it leads, that belongs to another user or that others can
// change (see platform::HeldFolder); empty otherwise, also when the folder is still to be made.
// Setup never changes the permissions of a folder it did not make.
std::string SharedFolderProblem(const std::filesystem::path& folder);
// The sentence for the folder that the problem refused.
std::string RefusalSentence(const platform::FolderProblem& problem, const std::filesystem::path& folder);

}  // namespace setup
