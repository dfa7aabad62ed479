#include "platform/other_users.hpp"

#include <grp.h>
#include <pwd.h>
#include <endian.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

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

// An access list as the kernel hands it over: a version, then entries of a tag, the rights and
// the user or group they name, little-endian.
constexpr uint32_t kAccessListVersion = 2;
constexpr uint16_t kNamedUser = 0x02;
constexpr uint16_t kNamedGroup = 0x08;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kWrite = 0x02;

struct AccessEntry {
    uint16_t tag;
    uint16_t rights;
    uint32_t id;
};

// The list's bytes; empty when the file has none. False when it cannot be read.
bool ReadAccessList(int fd, std::string& bytes)
{
    constexpr const char* kName = "system.posix_acl_access";
    bytes.assign(4096, '\0');
    ssize_t size = fgetxattr(fd, kName, bytes.data(), bytes.size());
    // A folder opened for name lookups only is read through its name in /proc.
    if (size < 0 && errno == EBADF)
        size = getxattr(("/proc/self/fd/" + std::to_string(fd)).c_str(), kName, bytes.data(), bytes.size());
    if (size < 0) {
        bytes.clear();
        return errno == ENODATA || errno == ENOTSUP;
    }
    bytes.resize(static_cast<size_t>(size));
    return true;
}

}  // namespace

std::optional<bool> AccessListLetsOthersWrite(int fd)
{
    std::string bytes;
    if (!ReadAccessList(fd, bytes)) return std::nullopt;
    if (bytes.empty()) return false;
    uint32_t version = 0;
    if (bytes.size() < sizeof version || (bytes.size() - sizeof version) % sizeof(AccessEntry) != 0)
        return std::nullopt;
    std::memcpy(&version, bytes.data(), sizeof version);
    if (le32toh(version) != kAccessListVersion) return std::nullopt;
    std::vector<AccessEntry> entries((bytes.size() - sizeof version) / sizeof(AccessEntry));
    std::memcpy(entries.data(), bytes.data() + sizeof version, entries.size() * sizeof(AccessEntry));
    bool maskWrites = true;
    for (const AccessEntry& entry : entries)
        if (le16toh(entry.tag) == kMask) maskWrites = (le16toh(entry.rights) & kWrite) != 0;
    if (!maskWrites) return false;
    for (const AccessEntry& entry : entries) {
        if ((le16toh(entry.rights) & kWrite) == 0) continue;
        const uint16_t tag = le16toh(entry.tag);
        const uint32_t id = le32toh(entry.id);
        if (tag == kNamedUser && IsOtherUser(id)) return true;
        if (tag == kNamedGroup && GroupHasOtherMember(id)) return true;
    }
    return false;
}

bool OthersCanChange(uid_t owner, gid_t group, mode_t mode)
{
    if (IsOtherUser(owner) || (mode & S_IWOTH) != 0) return true;
    return (mode & S_IWGRP) != 0 && GroupHasOtherMember(group);
}

}  // namespace platform
