#include "platform/files/other_users.hpp"

#include <grp.h>
#include <pwd.h>
#include <endian.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/files/regular_files.hpp"

namespace platform {

namespace {

bool IsOtherUser(uid_t user)
{
    return user != geteuid() && user != 0;
}

// The files the account databases live in; any change to one of them, or to the folders below,
// makes a new snapshot.
constexpr const char* kAccountFiles[] = {"/etc/passwd", "/etc/group", "/etc/gshadow"};
constexpr const char* kGroupShadow = "/etc/gshadow";
// systemd's user database names a membership by a file "USER:GROUP.membership" in these folders,
// the first that holds a name deciding. Where the group file has the group, the name service
// gives such a membership only at log-in, so the snapshot reads the names here.
constexpr const char* kUserDatabaseFolders[] = {"/etc/userdb", "/run/userdb", "/run/host/userdb",
                                                "/usr/local/lib/userdb", "/usr/lib/userdb"};
constexpr std::string_view kMembershipEnding = ".membership";
constexpr size_t kFirstBuffer = 16384;
// An entry larger than this, or a group shadow file, cannot be read: the snapshot is incomplete.
constexpr size_t kLargestEntry = size_t{64} << 20;
constexpr uint64_t kLargestGroupShadow = uint64_t{64} << 20;

struct FileIdentity {
    int error = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    bool operator==(const FileIdentity& other) const
    {
        return error == other.error && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

using Identities = std::array<FileIdentity, std::size(kAccountFiles) + std::size(kUserDatabaseFolders)>;

FileIdentity IdentityOf(const char* path)
{
    struct stat facts {};
    if (stat(path, &facts) != 0) return {errno};
    return {0, facts.st_dev, facts.st_ino, facts.st_size, facts.st_mtim, facts.st_ctim};
}

Identities CurrentIdentities()
{
    Identities identities;
    auto next = identities.begin();
    for (const char* file : kAccountFiles) *next++ = IdentityOf(file);
    for (const char* folder : kUserDatabaseFolders) *next++ = IdentityOf(folder);
    return identities;
}

// Who shares which group, as the account databases said when it was made. Made whole before any
// judgement uses it and never changed afterwards.
struct Snapshot {
    uid_t user = 0;  // the user it judges for
    Identities files;
    // False when a database could not be read to its end: any group may then have other members.
    bool complete = true;
    std::unordered_set<gid_t> shared;  // groups with a member besides this user and the administrator
    // When the group shadow file is there but closed to this user, its members, administrators
    // and passwords are unknown: every group but this user's own primary groups counts as shared.
    bool shadowUnread = false;
    std::unordered_set<gid_t> own;
};

// Walks one enumeration of the name service from its start. An entry too large for the buffer
// starts the walk again with a larger one, since not every source keeps its place then; visiting
// an entry twice changes nothing. False when the walk could not be completed.
template <typename Entry, typename Visit>
bool Enumerate(void (*begin)(), void (*end)(), int (*next)(Entry*, char*, size_t, Entry**), Visit visit)
{
    for (size_t size = kFirstBuffer; size <= kLargestEntry; size *= 2) {
        std::vector<char> buffer(size);
        Entry entry{};
        Entry* found = nullptr;
        int result = 0;
        begin();
        while ((result = next(&entry, buffer.data(), buffer.size(), &found)) == 0 && found != nullptr) visit(*found);
        end();
        if (result == ENOENT || (result == 0 && found == nullptr)) return true;
        if (result != ERANGE) return false;
    }
    return false;
}

// A password on a group lets anyone who knows it join with newgrp; "x" sends to the shadow file,
// and a leading "!" or "*" locks it.
bool PasswordLetsOthersJoin(std::string_view password)
{
    return !password.empty() && password != "x" && password[0] != '!' && password[0] != '*';
}

// A hash that looks up a text by its view, without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using ByName = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Made in one walk through each database, whatever the number of accounts: the group shadow file
// and the user database's memberships first, then the groups and then the accounts, so that only
// the names a group list holds are looked up, and only once. Asking the name service for the
// groups of each account in turn would read the whole group database once per account.
class SnapshotMaker {
public:
    explicit SnapshotMaker(Snapshot& snapshot) : snapshot_(snapshot) {}

    void Make()
    {
        snapshot_.complete = ReadGroupShadow() && ReadUserDatabaseMemberships() &&
                             Enumerate<struct group>(setgrent, endgrent, getgrent_r,
                                                     [this](const struct group& entry) { AddGroup(entry); }) &&
                             Enumerate<struct passwd>(setpwent, endpwent, getpwent_r,
                                                      [this](const struct passwd& entry) { AddAccount(entry); });
        if (snapshot_.complete) AddMembersNamed();
    }

private:
    bool IsOther(uid_t user) const { return user != snapshot_.user && user != 0; }

    // Who a group's entry in the group shadow file or the user database lets in.
    struct Named {
        bool open = false;  // anyone who knows its password
        std::vector<std::string> members;
        bool listed = false;  // the group enumeration had it
    };

    // Members listed only in the group shadow file join with sg or newgrp, and its administrators
    // can add anyone with gpasswd. The file can be read only by the administrator.
    bool ReadGroupShadow()
    {
        if (faccessat(AT_FDCWD, kGroupShadow, R_OK, AT_EACCESS) != 0) {
            snapshot_.shadowUnread = errno == EACCES;
            return errno == ENOENT || errno == EACCES;
        }
        std::string text;
        if (!ReadRegularFile(kGroupShadow, kLargestGroupShadow, text)) return false;
        size_t start = 0;
        while (start < text.size()) {
            size_t stop = text.find('\n', start);
            if (stop == std::string::npos) stop = text.size();
            AddGroupShadowLine(std::string_view(text).substr(start, stop - start));
            start = stop + 1;
        }
        return true;
    }

    // name:password:administrators:members, each list separated by commas. A group that nobody
    // could join this way, as most are, is not kept.
    void AddGroupShadowLine(std::string_view line)
    {
        std::string_view fields[4];
        for (size_t i = 0; i < std::size(fields); ++i) {
            const size_t stop = line.find(':');
            if (stop == std::string_view::npos && i + 1 < std::size(fields)) return;
            fields[i] = line.substr(0, stop);
            line.remove_prefix(stop == std::string_view::npos ? line.size() : stop + 1);
        }
        const bool open = PasswordLetsOthersJoin(fields[1]);
        if (!open && fields[2].empty() && fields[3].empty()) return;
        Named& named = namedByGroup_[std::string(fields[0])];
        named.open |= open;
        for (const std::string_view list : {fields[2], fields[3]}) AddNames(list, named.members);
    }

    static void AddNames(std::string_view list, std::vector<std::string>& names)
    {
        while (!list.empty()) {
            const size_t stop = list.find(',');
            if (const std::string_view name = list.substr(0, stop); !name.empty()) names.emplace_back(name);
            list.remove_prefix(stop == std::string_view::npos ? list.size() : stop + 1);
        }
    }

    // The memberships that systemd's user database keeps as files. An empty file, or a character
    // device such as a link to /dev/null, masks the name in the folders after its own; anything
    // else that is no regular file is skipped, as systemd skips it, and leaves the name to the
    // later folders. False when a folder that is there cannot be read.
    bool ReadUserDatabaseMemberships()
    {
        std::unordered_set<std::string> seen;
        for (const char* path : kUserDatabaseFolders) {
            const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path), closedir);
            if (!folder) {
                if (errno == ENOENT || errno == ENOTDIR) continue;
                return false;
            }
            for (;;) {
                errno = 0;
                const struct dirent* entry = readdir(folder.get());
                if (entry == nullptr) break;
                const std::string_view name = entry->d_name;
                struct stat facts {};
                if (!name.ends_with(kMembershipEnding) || seen.count(std::string(name)) != 0 ||
                    fstatat(dirfd(folder.get()), entry->d_name, &facts, 0) != 0)
                    continue;
                const bool masks = S_ISREG(facts.st_mode) ? facts.st_size == 0 : S_ISCHR(facts.st_mode);
                if (!masks && !S_ISREG(facts.st_mode)) continue;
                seen.emplace(name);
                if (!masks) AddMembership(name.substr(0, name.size() - kMembershipEnding.size()));
            }
            if (errno != 0) return false;
        }
        return true;
    }

    // USER:GROUP, as a membership file is named.
    void AddMembership(std::string_view userAndGroup)
    {
        const size_t colon = userAndGroup.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == userAndGroup.size()) return;
        namedByGroup_[std::string(userAndGroup.substr(colon + 1))].members.emplace_back(userAndGroup.substr(0, colon));
    }

    void AddGroup(const struct group& entry)
    {
        if (entry.gr_passwd != nullptr && PasswordLetsOthersJoin(entry.gr_passwd))
            snapshot_.shared.insert(entry.gr_gid);
        for (char** member = entry.gr_mem; *member != nullptr; ++member) AddMember(entry.gr_gid, *member);
        const auto named = namedByGroup_.find(std::string_view(entry.gr_name));
        if (named == namedByGroup_.end()) return;
        named->second.listed = true;
        AddNamed(entry.gr_gid, named->second);
    }

    void AddNamed(gid_t group, const Named& named)
    {
        if (named.open) snapshot_.shared.insert(group);
        for (const std::string& member : named.members) AddMember(group, member);
    }

    // A member by name, told from this user and the administrator once the accounts are read.
    void AddMember(gid_t group, std::string_view name)
    {
        members_.emplace_back(group, name);
        verdicts_.try_emplace(std::string(name));
    }

    // Users whose primary group it is are members without being named in the group list.
    void AddAccount(const struct passwd& entry)
    {
        const bool other = IsOther(entry.pw_uid);
        if (other) snapshot_.shared.insert(entry.pw_gid);
        if (entry.pw_uid == snapshot_.user) snapshot_.own.insert(entry.pw_gid);
        const auto verdict = verdicts_.find(std::string_view(entry.pw_name));
        if (verdict == verdicts_.end()) return;
        verdict->second.other |= other;
        verdict->second.known = true;
    }

    // The group shadow file's groups that the enumeration did not list are unknown to the name
    // service and so to any folder; the user database may name a group that only it knows.
    void AddMembersNamed()
    {
        for (const auto& [name, named] : namedByGroup_) {
            const std::optional<gid_t> group = named.listed ? std::nullopt : GroupNamed(name);
            if (group) AddNamed(*group, named);
        }
        for (const auto& [group, name] : members_)
            if (snapshot_.shared.count(group) == 0 && NamedMemberIsOther(name)) snapshot_.shared.insert(group);
    }

    std::optional<gid_t> GroupNamed(const std::string& name)
    {
        std::vector<char> buffer(kFirstBuffer);
        struct group entry {};
        struct group* found = nullptr;
        int result = 0;
        while ((result = getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
               buffer.size() < kLargestEntry)
            buffer.resize(buffer.size() * 2);
        if (result != 0 || found == nullptr) return std::nullopt;
        return found->gr_gid;
    }

    // A member named in a group list that has no account is someone unknown, so counted as another.
    bool NamedMemberIsOther(const std::string& name)
    {
        Verdict& verdict = verdicts_[name];
        if (verdict.known) return verdict.other;
        // A source that does not list its accounts may still know the name.
        std::vector<char> buffer(kFirstBuffer);
        struct passwd entry {};
        struct passwd* found = nullptr;
        int result = 0;
        while ((result = getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
               buffer.size() < kLargestEntry)
            buffer.resize(buffer.size() * 2);
        verdict = {result != 0 || found == nullptr || IsOther(found->pw_uid), true};
        return verdict.other;
    }

    Snapshot& snapshot_;
    ByName<Named> namedByGroup_;
    std::vector<std::pair<gid_t, std::string>> members_;
    // Whether a name that a group list holds is another user's, once an account told.
    struct Verdict {
        bool other = false;
        bool known = false;
    };
    ByName<Verdict> verdicts_;
};

// One snapshot for every thread, under one lock, since walking the name service's enumerations
// is not safe from two threads at once. Never destroyed: a thread may still judge a folder while
// the process ends.
struct Accounts {
    std::mutex lock;
    std::unique_ptr<const Snapshot> snapshot;
    std::atomic<int> made{0};
};

Accounts& TheAccounts()
{
    static Accounts* const accounts = new Accounts;
    return *accounts;
}

bool GroupHasOtherMember(gid_t group)
{
    const uid_t user = geteuid();
    // Taken before the snapshot is made: a change while it is made shows at the next judgement.
    const Identities files = CurrentIdentities();
    Accounts& accounts = TheAccounts();
    std::lock_guard<std::mutex> hold(accounts.lock);
    if (!accounts.snapshot || accounts.snapshot->user != user || !(accounts.snapshot->files == files)) {
        auto snapshot = std::make_unique<Snapshot>();
        snapshot->user = user;
        snapshot->files = files;
        SnapshotMaker(*snapshot).Make();
        accounts.snapshot = std::move(snapshot);
        ++accounts.made;
    }
    const Snapshot& snapshot = *accounts.snapshot;
    if (!snapshot.complete || snapshot.shared.count(group) != 0) return true;
    return snapshot.shadowUnread && snapshot.own.count(group) == 0;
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

void RereadAccounts()
{
    Accounts& accounts = TheAccounts();
    std::lock_guard<std::mutex> hold(accounts.lock);
    accounts.snapshot.reset();
}

int AccountSnapshotsMade()
{
    return TheAccounts().made.load();
}

bool OthersCanChange(uid_t owner, gid_t group, mode_t mode)
{
    if (IsOtherUser(owner) || (mode & S_IWOTH) != 0) return true;
    return (mode & S_IWGRP) != 0 && GroupHasOtherMember(group);
}

}  // namespace platform
