#pragma once

// Accounts of this machine that tests plant files for: another user, a group that another user
// belongs to, and whether this user's own group has no other member. Read from the account
// database directly, apart from the code under test.

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// Only the administrator can give a file to someone else.
inline bool CanPlantForOthers()
{
    return geteuid() == 0;
}

struct Account {
    uid_t user;
    gid_t group;  // its primary group, which has a member besides this user
};

// An account that is neither this user nor the administrator, such as daemon or nobody.
inline std::optional<Account> AnotherAccount()
{
    std::optional<Account> found;
    setpwent();
    while (const passwd* entry = getpwent()) {
        if (entry->pw_uid != geteuid() && entry->pw_uid != 0 && entry->pw_gid != getegid()) {
            found = Account{entry->pw_uid, entry->pw_gid};
            break;
        }
    }
    endpwent();
    return found;
}

// This user's group when nobody else is in it: the user's private group.
inline std::optional<gid_t> PrivateGroup()
{
    const gid_t own = getegid();
    const group* entry = getgrgid(own);
    if (entry != nullptr)
        for (char** member = entry->gr_mem; *member != nullptr; ++member) {
            const passwd* user = getpwnam(*member);
            if (user == nullptr || (user->pw_uid != geteuid() && user->pw_uid != 0)) return std::nullopt;
        }
    bool alone = true;
    setpwent();
    while (const passwd* user = getpwent())
        if (user->pw_gid == own && user->pw_uid != geteuid() && user->pw_uid != 0) alone = false;
    endpwent();
    return alone ? std::optional<gid_t>(own) : std::nullopt;
}

// Gives the entry, and everything in it when it is a folder, to the account; false when this user
// cannot. Links are given as links, never followed.
inline bool GiveTo(const std::filesystem::path& path, const Account& account)
{
    namespace fs = std::filesystem;
    if (lchown(path.c_str(), account.user, account.group) != 0) return false;
    if (!fs::is_directory(fs::symlink_status(path))) return true;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error))
        if (lchown(entry.path().c_str(), account.user, account.group) != 0) return false;
    return !error;
}

// Whether the system's tool for access lists is there (package acl).
inline bool CanSetAccessLists()
{
    return access("/usr/bin/setfacl", X_OK) == 0;
}

// Lets the account write to the folder through the folder's access list, with the system's own
// tool; false when the file system keeps no access lists.
inline bool GrantWriting(const std::filesystem::path& folder, uid_t user)
{
    const std::string command = "/usr/bin/setfacl -m u:" + std::to_string(user) + ":rwx '" + folder.string() + "'";
    return std::system(command.c_str()) == 0;
}

// Takes every entry of the folder's access list away again.
inline bool RemoveAccessList(const std::filesystem::path& folder)
{
    return std::system(("/usr/bin/setfacl -b '" + folder.string() + "'").c_str()) == 0;
}

}  // namespace testing_support
