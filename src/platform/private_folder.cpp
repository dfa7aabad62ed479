#include "platform/private_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

bool CreatePrivateFolder(const std::filesystem::path& folder)
{
    if (folder.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (error) return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // A name that someone else made first, or a link to elsewhere, is not ours to use.
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) return false;
    return chmod(folder.c_str(), 0700) == 0;
}

}  // namespace platform
