#pragma once

// Hard links that another account makes as it could where the kernel does not protect hard links
// (fs.protected_hardlinks = 0): to a file it does not own and cannot write. Only the administrator
// can switch the protection off for a moment, and only outside a container that keeps /proc/sys
// read-only.

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/other_users.hpp"

namespace testing_support {

// What came of making a hard link as another account.
struct HardLinkMade {
    bool settable = false;  // false: the protection could not be switched off here
    bool made = false;
    std::string why;  // why not, for a message
};

// Makes name a new name of target as the account, with the kernel's protection of hard links off
// for the moment it takes. Tests running side by side take turns, so that the setting is always
// put back as it was.
inline HardLinkMade LinkAsWithoutProtection(const Account& account, const std::filesystem::path& target,
                                            const std::filesystem::path& name)
{
    HardLinkMade result;
    const int turn =
        open("/tmp/corvanta-test-protected-hardlinks.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (turn < 0 || flock(turn, LOCK_EX) != 0) {
        if (turn >= 0) close(turn);
        result.why = "the turn to change fs.protected_hardlinks cannot be taken";
        return result;
    }
    char previous = '1';
    const int setting = open("/proc/sys/fs/protected_hardlinks", O_RDWR | O_CLOEXEC);
    result.settable = setting >= 0 && pread(setting, &previous, 1, 0) == 1 && pwrite(setting, "0", 1, 0) == 1;
    if (!result.settable)
        result.why = "fs.protected_hardlinks cannot be set to 0 here: " + std::string(std::strerror(errno));
    if (result.settable) {
        const char* const from = target.c_str();
        const char* const to = name.c_str();
        // Only calls that are safe between fork and exec in a program with threads.
        const pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(account.group) != 0 || setuid(account.user) != 0) _exit(126);
            _exit(link(from, to) == 0 ? 0 : 1);
        }
        int status = 0;
        result.made = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!result.made) result.why = "another account could not make the hard link " + name.string();
        if (pwrite(setting, &previous, 1, 0) != 1) {
            result.made = false;
            result.why = "fs.protected_hardlinks could not be put back";
        }
    }
    if (setting >= 0) close(setting);
    close(turn);
    return result;
}

}  // namespace testing_support
