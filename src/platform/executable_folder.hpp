#pragma once

#include <filesystem>

namespace platform {

// The folder of the running executable. Falls back to the current folder when the
// executable's path cannot be read.
std::filesystem::path ExecutableFolder();

}  // namespace platform
