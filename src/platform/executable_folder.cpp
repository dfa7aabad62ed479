/*
 * Finds the running executable's folder through the /proc/self/exe link, falling back to the
 * current folder when that link cannot be read.
 */
#include "platform/executable_folder.hpp"

#include <system_error>

namespace platform {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path folder =
        error ? std::filesystem::current_path(error) : executable.parent_path();
    std::filesystem::create_directories(folder, error);
    return folder;
}

}  // namespace platform
