#include "platform/files/kept_access.hpp"

#include <endian.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files/descriptors.hpp"

namespace platform {

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// The kernel's form of an access list: a version word, then entries of a tag, the permission bits
// and the id, all little-endian.
constexpr size_t kHeaderSize = 4, kEntrySize = 8;
constexpr uint16_t kUserObject = 0x01, kGroupObject = 0x04, kMask = 0x10, kOther = 0x20;

uint16_t TagAt(const std::string& list, size_t entry)
{
    uint16_t tag = 0;
    std::memcpy(&tag, list.data() + kHeaderSize + entry * kEntrySize, sizeof tag);
    return le16toh(tag);
}

uint16_t BitsAt(const std::string& list, size_t entry)
{
    uint16_t bits = 0;
    std::memcpy(&bits, list.data() + kHeaderSize + entry * kEntrySize + 2, sizeof bits);
    return le16toh(bits);
}

void SetBitsAt(std::string& list, size_t entry, uint16_t bits)
{
    const uint16_t stored = htole16(bits);
    std::memcpy(list.data() + kHeaderSize + entry * kEntrySize + 2, &stored, sizeof stored);
}

size_t EntryCount(const std::string& list)
{
    return list.size() < kHeaderSize ? 0 : (list.size() - kHeaderSize) / kEntrySize;
}

const std::string* AccessListOf(const ExtendedAccess& access)
{
    for (const auto& [name, value] : access.attributes)
        if (name == kAccessList) return &value;
    return nullptr;
}

// The list with no entry wider than the bits allowed for its class: the owner's, the group
// class's (named users and groups, the group and the mask) and the others'.
std::string Narrowed(std::string list, mode_t allowed)
{
    for (size_t entry = 0; entry < EntryCount(list); ++entry) {
        const uint16_t tag = TagAt(list, entry);
        const mode_t shift = tag == kUserObject ? 6 : tag == kOther ? 0 : 3;
        SetBitsAt(list, entry, static_cast<uint16_t>(BitsAt(list, entry) & ((allowed >> shift) & 7)));
    }
    return list;
}

// Reads the attributes through the descriptor, or, for one opened only as a path, through its
// name in /proc, which the attribute calls on a descriptor do not take.
bool ReadAll(int file, ExtendedAccess& access)
{
    const std::string byPath = "/proc/self/fd/" + std::to_string(file);
    const auto list = [&](char* names, size_t size) {
        const ssize_t got = flistxattr(file, names, size);
        return got < 0 && errno == EBADF ? listxattr(byPath.c_str(), names, size) : got;
    };
    const auto get = [&](const char* name, void* value, size_t size) {
        const ssize_t got = fgetxattr(file, name, value, size);
        return got < 0 && errno == EBADF ? getxattr(byPath.c_str(), name, value, size) : got;
    };
    std::string names;
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        names.resize(static_cast<size_t>(size));
        const ssize_t got = list(names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE || tries == 7) return false;
    }
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        std::string value;
        const ssize_t size = get(name.c_str(), nullptr, 0);
        if (size >= 0) {
            value.resize(static_cast<size_t>(size));
            const ssize_t got = get(name.c_str(), value.data(), value.size());
            if (got < 0) {
                if (name == kAccessList) return false;
                continue;
            }
            value.resize(static_cast<size_t>(got));
            access.attributes.emplace_back(name, std::move(value));
        } else if (name == kAccessList) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ExtendedAccess::HasAccessList() const
{
    return AccessListOf(*this) != nullptr;
}

ExtendedAccess ReadExtendedAccessAt(int folder, const std::string& name, const struct stat& expected)
{
    ExtendedAccess access;
    const UniqueDescriptor file(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat facts {};
    if (file.fd < 0 || fstat(file.fd, &facts) != 0 || facts.st_dev != expected.st_dev ||
        facts.st_ino != expected.st_ino)
        return access;
    access.known = ReadAll(file.fd, access);
    if (!access.known) access.attributes.clear();
    return access;
}

mode_t PlainModeOf(mode_t mode, const ExtendedAccess& access)
{
    const std::string* list = AccessListOf(access);
    if (list == nullptr) return mode;
    mode_t group = 7, mask = 7;
    for (size_t entry = 0; entry < EntryCount(*list); ++entry) {
        if (TagAt(*list, entry) == kGroupObject) group = BitsAt(*list, entry) & 7;
        if (TagAt(*list, entry) == kMask) mask = BitsAt(*list, entry) & 7;
    }
    return (mode & ~static_cast<mode_t>(S_IRWXG)) | (((group & mask) << 3) & (mode & S_IRWXG));
}

bool GiveExtendedAccess(int file, const ExtendedAccess& access, mode_t allowed)
{
    bool listGiven = true;
    for (const auto& [name, value] : access.attributes) {
        if (name == kAccessList) {
            const std::string narrowed = Narrowed(value, allowed);
            listGiven = fsetxattr(file, name.c_str(), narrowed.data(), narrowed.size(), 0) == 0;
        } else {
            // What this user or the file system cannot keep (a security label, a trusted
            // attribute) is left out, as a copy leaves it out.
            fsetxattr(file, name.c_str(), value.data(), value.size(), 0);
        }
    }
    if (access.HasAccessList()) return listGiven;
    // A list the new file took from its folder's default list gave access the old file did not.
    return fremovexattr(file, kAccessList) == 0 || errno == ENODATA || errno == ENOTSUP;
}

}  // namespace platform
