#include "platform/folder_access.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool MayChangeFilesIn(const std::filesystem::path& folder)
{
    // The effective ids are the ones that the program's files are made with.
    return !folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace platform
