#pragma once

#include <filesystem>

namespace platform {

// Makes the folder (and its missing parents) so that only the current user can enter it. An
// existing folder is accepted only when it is a real folder of the current user; its rights are
// then narrowed. False when the folder cannot be had that way.
bool CreatePrivateFolder(const std::filesystem::path& folder);

}  // namespace platform
