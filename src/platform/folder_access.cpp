#include "platform/folder_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool MayChangeFilesIn(const std::filesystem::path& folder)
{
    // The effective ids are the ones that the program's files are made with.
    return !folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool OwnFolderRefusesChanges(const std::filesystem::path& folder)
{
    if (!OwnsEntry(folder) || faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return false;
    // A read-only file system refuses with EROFS, which no permission change mends.
    return errno == EACCES;
}

bool OwnsEntry(const std::filesystem::path& path)
{
    struct stat facts {};
    return !path.empty() && fstatat(AT_FDCWD, path.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
           facts.st_uid == geteuid();
}

}  // namespace platform
