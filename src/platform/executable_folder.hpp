#pragma once

#include <filesystem>

namespace platform {

// The folder of the running executable; empty when the executable's path cannot be read.
std::filesystem::path ExecutableFolder();

}  // namespace platform
