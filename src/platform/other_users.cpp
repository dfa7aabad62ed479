#include "platform/other_users.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Symbolic links followed on one way before it counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

bool IsOtherUser(uid_t user)
{
    return user != geteuid() && user != 0;
}

// A member named in the group list that has no account is someone unknown, so counted as another.
bool NamedMemberIsOther(const char* name)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    return getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
           IsOtherUser(found->pw_uid);
}

bool HasOtherNamedMember(gid_t group)
{
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    int result = 0;
    while ((result = getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (result != 0 || found == nullptr) return false;
    for (char** member = found->gr_mem; *member != nullptr; ++member)
        if (NamedMemberIsOther(*member)) return true;
    return false;
}

// Users whose primary group it is are members without being named in the group list.
bool HasOtherPrimaryMember(gid_t group)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    bool other = false;
    setpwent();
    while (!other && getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0)
        other = found->pw_gid == group && IsOtherUser(found->pw_uid);
    endpwent();
    return other;
}

bool GroupHasOtherMember(gid_t group)
{
    return HasOtherNamedMember(group) || HasOtherPrimaryMember(group);
}

}  // namespace

bool OthersCanChange(uid_t owner, gid_t group, mode_t mode)
{
    if (IsOtherUser(owner) || (mode & S_IWOTH) != 0) return true;
    return (mode & S_IWGRP) != 0 && GroupHasOtherMember(group);
}

bool OthersCanChange(const fs::path& folder)
{
    struct stat facts {};
    return stat(folder.c_str(), &facts) == 0 && OthersCanChange(facts.st_uid, facts.st_gid, facts.st_mode);
}

fs::path ForeignLinkOnPath(const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path relative = absolute.relative_path();
    std::deque<fs::path> ahead(relative.begin(), relative.end());
    fs::path reached = absolute.root_path();
    for (int links = 0; !ahead.empty();) {
        const fs::path element = ahead.front();
        ahead.pop_front();
        if (element.empty() || element == ".") continue;
        if (element == "..") {
            reached = reached.parent_path();
            continue;
        }
        const fs::path next = reached / element;
        struct stat facts {};
        if (lstat(next.c_str(), &facts) != 0) return {};
        if (!S_ISLNK(facts.st_mode)) {
            reached = next;
            continue;
        }
        if (IsOtherUser(facts.st_uid) && OthersCanChange(reached)) return next;
        const fs::path target = fs::read_symlink(next, error);
        // A loop, or a link gone meanwhile: the way ends here, and using it fails on its own.
        if (error || ++links > kMostLinks) return {};
        if (target.is_absolute()) reached = target.root_path();
        const fs::path within = target.relative_path();
        ahead.insert(ahead.begin(), within.begin(), within.end());
    }
    return {};
}

}  // namespace platform
