#include "platform/files/executable_folder.hpp"

#include <system_error>

namespace platform {

std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Any other folder would scatter the program's files wherever it was started from.
    if (error || executable.empty()) return {};
    return executable.parent_path();
}

std::filesystem::path ExecutablePath()
{
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

}  // namespace platform
