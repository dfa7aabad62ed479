#pragma once

// What a save must keep of a file beyond its contents: an access list that names another account
// (and shuts the file's group out behind a mask that looks like group read), an extended attribute
// of the user's, and a second name (a hard link). The list is set with the system's own tool and
// read back as the kernel stores it, apart from the code under test.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "support/other_users.hpp"

namespace testing_support {

// The user id of a member of the file's group whom its access list does not name.
inline constexpr uid_t kUnnamedMember = 54321;

inline std::string AttributeOf(const std::filesystem::path& file, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t size = getxattr(file.c_str(), name, value.data(), value.size());
    if (size < 0) return "(none)";
    value.resize(static_cast<size_t>(size));
    return value;
}

inline std::string ContentsOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the account can open the file for reading, tried in a child process as that account.
inline bool CanRead(const Account& account, const std::filesystem::path& file)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(account.group) != 0 || setuid(account.user) != 0) _exit(2);
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        _exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Why the access of a file cannot be tried here, or empty: it takes the administrator (to give the
// file to another account's group), another account, the acl tool and a file system that keeps
// access lists and user attributes in the folder.
inline std::string WhyAccessCannotBeTried(const std::filesystem::path& folder)
{
    if (!CanPlantForOthers()) return "only the administrator can give a file to another account's group";
    if (!AnotherAccount()) return "there is no other account";
    if (!CanSetAccessLists()) return "setfacl is not installed (package acl)";
    const std::filesystem::path probe = folder / ".access-probe";
    std::ofstream(probe) << "x";
    const std::string command = "/usr/bin/setfacl -m u:1:r '" + probe.string() + "' 2>/dev/null";
    const bool lists = std::system(command.c_str()) == 0;
    const bool attributes = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    std::filesystem::remove(probe);
    if (!lists) return "the file system of " + folder.string() + " keeps no access lists";
    if (!attributes) return "the file system of " + folder.string() + " keeps no user attributes";
    return {};
}

// The access of a file before a save: its group is the other account's, the list reads
// u:OTHER:r, g::---, m::r (so that the mode shows group read that no plain member has), and it
// carries user.corvanta-test.
struct PlantedAccess {
    Account other;
    std::string list;
    mode_t mode = 0;
};

inline std::optional<PlantedAccess> PlantAccess(const std::filesystem::path& file)
{
    const std::optional<Account> other = AnotherAccount();
    if (!other || chown(file.c_str(), static_cast<uid_t>(-1), other->group) != 0 || chmod(file.c_str(), 0640) != 0)
        return std::nullopt;
    const std::string command =
        "/usr/bin/setfacl -m u:" + std::to_string(other->user) + ":r,g::-,m::r '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    if (setxattr(file.c_str(), "user.corvanta-test", "kept", 4, 0) != 0) return std::nullopt;
    struct stat facts {};
    if (stat(file.c_str(), &facts) != 0) return std::nullopt;
    return PlantedAccess{*other, AttributeOf(file, "system.posix_acl_access"), facts.st_mode & 07777};
}

// What differs between the access planted and what the file has now, or empty.
inline std::string AccessChange(const std::filesystem::path& file, const PlantedAccess& planted)
{
    struct stat facts {};
    if (stat(file.c_str(), &facts) != 0) return "the file is gone";
    std::string change;
    if ((facts.st_mode & 07777) != planted.mode) change += " the mode changed;";
    if (facts.st_gid != planted.other.group) change += " the group changed;";
    if (AttributeOf(file, "system.posix_acl_access") != planted.list) change += " the access list changed;";
    if (AttributeOf(file, "user.corvanta-test") != "kept") change += " user.corvanta-test was lost;";
    if (!CanRead(planted.other, file)) change += " the account named in the list cannot read it;";
    // A member of the group whom the list does not name: an id of no account, in the group.
    if (CanRead(Account{kUnnamedMember, planted.other.group}, file)) change += " the group's members can read it;";
    return change;
}

// Saves the file through the writer under test twice, over the old contents each time: once with
// the access planted, once with a second name beside it. What went wrong, or empty. The save must
// change the contents.
inline std::string KeepsAccessAndNames(const std::filesystem::path& file, const std::string& old,
                                       const std::function<void()>& save)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << old;
    const std::optional<PlantedAccess> planted = PlantAccess(file);
    if (!planted) return "the access could not be planted";
    save();
    std::string problems;
    if (ContentsOf(file) == old) problems += " it was not written;";
    problems += AccessChange(file, *planted);
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << old;
    const std::filesystem::path second = file.string() + ".second-name";
    std::filesystem::create_hard_link(file, second);
    save();
    if (ContentsOf(file) == old) problems += " it was not written with a second name;";
    if (ContentsOf(second) != ContentsOf(file)) problems += " its second name kept the old contents;";
    std::filesystem::remove(second);
    return problems;
}

}  // namespace testing_support
