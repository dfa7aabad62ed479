#pragma once

#include <filesystem>
#include <string>

#include "platform/files/held_folder.hpp"

namespace platform {

// Makes the folder of that name in the held folder so that only the current user can enter it.
// An existing folder is taken only when it is a real folder of the current user that nobody
// else can change; its rights are then narrowed through the open folder, never by its name.
// Holds nothing, with the problem set, when the folder cannot be had that way.
HeldFolder CreatePrivateFolder(const HeldFolder& parent, const std::filesystem::path& name, FolderProblem& problem);

// Makes a new folder that only the current user can enter, named the prefix and random digits,
// in the held folder (which may be shared, as /tmp is): a name that anything has already is
// never taken. Holds nothing, with the problem set, when none can be made.
HeldFolder MakeFreshPrivateFolder(const HeldFolder& parent, const std::string& prefix, FolderProblem& problem);

}  // namespace platform
