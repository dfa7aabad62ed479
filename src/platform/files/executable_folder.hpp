#pragma once

#include <filesystem>

namespace platform {

// The folder of the running executable; empty when the executable's path cannot be read.
std::filesystem::path ExecutableFolder();
// The running executable's file; empty when its path cannot be read.
std::filesystem::path ExecutablePath();

}  // namespace platform
