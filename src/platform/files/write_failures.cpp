/*
 * Turns a failed write's error code into a short phrase for the user. WhyNotWritten maps errno
 * values through a switch and goes to the disk only for EPERM, where Refused reads the flags of
 * the file and then of its folder through FlagsOf. Errors without a phrase of their own fall back
 * to the library's message in lower case.
 */
#include "platform/files/write_failures.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/files/descriptors.hpp"

namespace platform {

namespace {

// The file system's flags of the entry (a link is not followed, nothing is waited on); 0 when
// they cannot be read.
int FlagsOf(int folder, const char* name)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer. The open needs read
    // permission, so an unreadable entry reports no flags.
    const UniqueDescriptor entry(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    int flags = 0;
    if (entry.fd < 0 || ioctl(entry.fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
    return flags;
}

std::string Refused(const HeldFolder& folder, const std::string& name)
{
    const int fileFlags = folder ? FlagsOf(folder.Descriptor(), name.c_str()) : 0;
    if ((fileFlags & FS_IMMUTABLE_FL) != 0) return "the file is marked immutable";
    if ((fileFlags & FS_APPEND_FL) != 0) return "the file is marked append-only";
    // "." opens the held folder itself. The file's own flags come first as the nearer cause.
    const int folderFlags = folder ? FlagsOf(folder.Descriptor(), ".") : 0;
    if ((folderFlags & FS_IMMUTABLE_FL) != 0) return "the folder is marked immutable";
    if ((folderFlags & FS_APPEND_FL) != 0) return "the folder is marked append-only";
    return "the system does not allow it";
}

}  // namespace

std::string WhyNotWritten(const HeldFolder& folder, const std::string& name, const std::error_code& error)
{
    // Only these two categories carry errno values; in another one the same number means something
    // else, so the switch must not see it.
    if (error.category() != std::generic_category() && error.category() != std::system_category()) {
        std::string text = error.message();
        // tolower is undefined for a negative char, hence the cast to unsigned char.
        if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    switch (error.value()) {
    case EPERM: return Refused(folder, name);
    case EACCES: return "this user may not write there";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EROFS: return "the folder is read-only";
    case EISDIR: return "a folder has its name";
    case ENOTDIR: return "a file stands where a folder belongs on its way";
    case EEXIST: return "the name of its temporary file is taken";
    case EBUSY:
    case ETXTBSY: return "the file is in use";
    case ENAMETOOLONG: return "its name is too long";
    case ELOOP: return "it is a link, which is not followed";
    case EIO: return "the disk reported an error";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case ENOMEM: return "the memory ran out";
    default: break;
    }
    std::string text = error.message();
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace platform
