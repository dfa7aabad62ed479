/*
 * Makes folders for one user below a held parent, at a known name or at a fresh random one.
 * Success yields the open folder, failure an empty one with the problem filled in. The first
 * function may meet a folder that exists already and so has to check it; the second relies on
 * mkdirat failing for a taken name.
 */
#include "platform/files/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/random_bytes.hpp"

namespace platform {

HeldFolder CreatePrivateFolder(const HeldFolder& parent, const std::filesystem::path& name, FolderProblem& problem)
{
    HeldFolder folder = parent.MakeBelow(name, 0700, problem);
    if (!folder) return {};
    // A link at the name is not this folder: what it leads to is some other folder's to keep.
    struct stat facts {
    }, named{};
    // The name is looked at again without following a link: a link there has an inode of its own,
    // which differs from the opened folder's. Inode numbers repeat across file systems, hence the
    // device too.
    if (fstat(folder.Descriptor(), &facts) != 0 ||
        fstatat(parent.Descriptor(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != facts.st_ino ||
        named.st_dev != facts.st_dev) {
        problem = {folder.Path(), "is a link", std::make_error_code(std::errc::operation_not_permitted)};
        return {};
    }
    // A folder that the administrator made is not this user's to narrow.
    if (facts.st_uid != geteuid()) {
        problem = {folder.Path(), "belongs to another user", std::make_error_code(std::errc::operation_not_permitted)};
        return {};
    }
    // The mask takes in the setuid, setgid and sticky bits, so 02700 is reset to 0700 just as 0755
    // is.
    if ((facts.st_mode & 07777) != 0700 && fchmod(folder.Descriptor(), 0700) != 0) {
        // Kept at once, since building the text below may change errno.
        const int code = errno;
        problem = {folder.Path(),
                   std::string("cannot be made private (") + std::strerror(code) + ")",
                   {code, std::generic_category()}};
        return {};
    }
    return folder;
}

HeldFolder MakeFreshPrivateFolder(const HeldFolder& parent, const std::string& prefix, FolderProblem& problem)
{
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = prefix + RandomHex(16);
        if (mkdirat(parent.Descriptor(), name.c_str(), 0700) == 0) return parent.OpenBelow(name, problem);
        // Only a taken name is worth another draw; other errors would most likely come back for
        // the next name too.
        if (errno != EEXIST) {
            const int code = errno;
            problem = {parent.Path(),
                       std::string("cannot hold a new folder (") + std::strerror(code) + ")",
                       {code, std::generic_category()}};
            return {};
        }
    }
    problem = {parent.Path(), "has no free name for a new folder", std::make_error_code(std::errc::file_exists)};
    return {};
}

}  // namespace platform
