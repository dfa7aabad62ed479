/*
 * Judges whether the user may change files in a folder, and words the reason when not. The answers
 * rest on ChangeRefusal, which asks the system and returns its errno, so that a missing right
 * (EACCES) can be told from a read-only file system (EROFS). CannotChangeFilesText combines these
 * checks and offers a chmod command only when the folder is the user's own. Each call looks at the
 * disk afresh; nothing is kept between calls.
 */
#include "platform/folder_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/escaped_text.hpp"
#include "platform/shell_quoting.hpp"

namespace platform {

namespace {

// 0, or why the system refuses this user changes in the folder.
int ChangeRefusal(const std::filesystem::path& folder)
{
    // The effective ids are the ones that the program's files are made with.
    if (folder.empty()) return ENOENT;
    // Adding or removing an entry needs search permission as well as write permission.
    return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

}  // namespace

bool MayChangeFilesIn(const std::filesystem::path& folder)
{
    return ChangeRefusal(folder) == 0;
}

bool OwnFolderRefusesChanges(const std::filesystem::path& folder)
{
    // A read-only file system refuses with EROFS, which no permission change mends.
    struct stat facts {};
    // A folder of the user's own with mode 0555 refuses with EACCES and gives true; one with mode
    // 0755 gives false.
    return !folder.empty() && stat(folder.c_str(), &facts) == 0 && facts.st_uid == geteuid() &&
           ChangeRefusal(folder) == EACCES;
}

std::string LeadsToFolderOfOthers(const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(folder, error);
    struct stat facts {};
    if (error || stat(real.c_str(), &facts) != 0 || facts.st_uid == geteuid()) return {};
    std::filesystem::path asked = std::filesystem::absolute(folder, error).lexically_normal();
    // A path such as "/data/x/" keeps its last slash when normalised, but canonical returns none;
    // without this the two would differ with no link involved.
    if (!asked.has_filename()) asked = asked.parent_path();
    if (error || asked == real) return {};
    return "leads to " + EscapedText(real.string()) + ", which belongs to " +
           (facts.st_uid == 0 ? "the administrator" : "another user");
}

bool OwnsEntry(const std::filesystem::path& path)
{
    struct stat facts {};
    return !path.empty() && fstatat(AT_FDCWD, path.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
           facts.st_uid == geteuid();
}

std::filesystem::path FolderRefusingChanges(const std::filesystem::path& path)
{
    // Climbs until a folder exists: for /srv/a/b/c.txt with only /srv present it tries /srv/a/b,
    // /srv/a, then /srv. The root has no relative part, which ends the loop.
    std::filesystem::path folder = path.lexically_normal().parent_path();
    std::error_code error;
    while (!std::filesystem::is_directory(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
    const int refusal = ChangeRefusal(folder);
    return refusal == EACCES || refusal == EROFS || refusal == EPERM ? folder : std::filesystem::path();
}

std::string CannotChangeFilesText(const std::filesystem::path& folder, const std::string& next)
{
    const std::string name = EscapedText(folder.string());
    if (ChangeRefusal(folder) == EROFS)
        return "you cannot change files in " + name + ": it is on a read-only file system.";
    // Another user's folder is not this user's to mend, nor one that their link leads into.
    if (const std::string led = LeadsToFolderOfOthers(folder); !led.empty())
        return "you cannot change files in " + name + ": it " + led + ".";
    if (!OwnFolderRefusesChanges(folder)) return "you cannot change files in " + name + ".";
    // The command quotes the raw path, not the escaped name, since the shell must receive the real
    // one.
    return "you cannot change files in " + name + ". Make it writable with chmod u+w " + ShellQuoted(folder.string()) +
           (next.empty() ? "." : ", then " + next + ".");
}

}  // namespace platform
