#include "platform/files/regular_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include "platform/files/descriptors.hpp"
#include "platform/files/other_users.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Symbolic links followed on one way before it counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;
// An entry swapped again and again between looking at it and opening it is given up on.
constexpr int kMostRetries = 16;

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::error_code ErrorOf(std::errc code)
{
    return std::make_error_code(code);
}

// Back to blocking reads once it is known to be a regular file.
bool MakeBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A sticky folder that someone besides its owner can write to, such as /tmp: anyone may put an
// entry there under a name that is still free.
bool IsSharedSticky(int folder, const struct stat& facts)
{
    if ((facts.st_mode & S_ISVTX) == 0) return false;
    // This user's own ownership is left out of the question: only the write bits count here.
    if (OthersCanChange(geteuid(), facts.st_gid, facts.st_mode)) return true;
    return (facts.st_mode & S_IWGRP) != 0 && AccessListLetsOthersWrite(folder) != false;
}

bool OwnerCounts(const struct stat& folder, bool shared, uid_t owner)
{
    return !shared || owner == geteuid() || owner == 0 || owner == folder.st_uid;
}

// A folder of the way, held open for looking up names.
struct Step {
    int fd = -1;
    struct stat facts {};
    bool shared = false;
};

class Way {
public:
    Way() = default;
    Way(const Way&) = delete;
    Way& operator=(const Way&) = delete;
    ~Way() { Clear(); }

    const Step& Here() const { return steps_.back(); }
    size_t Size() const { return steps_.size(); }
    // Takes the open folder over, closed again when it cannot be looked at.
    bool Push(int fd)
    {
        Step step;
        step.fd = fd;
        if (fd < 0 || fstat(fd, &step.facts) != 0) {
            if (fd >= 0) close(fd);
            return false;
        }
        step.shared = IsSharedSticky(fd, step.facts);
        steps_.push_back(step);
        return true;
    }
    void Pop()
    {
        close(steps_.back().fd);
        steps_.pop_back();
    }
    void Clear()
    {
        while (!steps_.empty()) Pop();
    }
    bool StartAtRoot()
    {
        Clear();
        return Push(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }

private:
    std::vector<Step> steps_;
};

void PushFront(std::deque<std::string>& ahead, const fs::path& path)
{
    std::vector<std::string> elements;
    for (const fs::path& element : path.relative_path()) elements.push_back(element.string());
    ahead.insert(ahead.begin(), elements.begin(), elements.end());
}

bool ReadLinkAt(int folder, const std::string& name, fs::path& target)
{
    std::string text(4096, '\0');
    const ssize_t size = readlinkat(folder, name.c_str(), text.data(), text.size());
    if (size < 0 || static_cast<size_t>(size) >= text.size()) return false;
    text.resize(static_cast<size_t>(size));
    target = text;
    return true;
}

// Opens the last element of the way as a regular file; -1 with retry set when it was swapped
// for a link since it was looked at.
int OpenFileAt(const Step& here, const std::string& name, bool& retry, std::error_code& error)
{
    UniqueDescriptor file(openat(here.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat facts {};
    if (file.fd < 0 || fstat(file.fd, &facts) != 0) {
        retry = file.fd < 0 && errno == ELOOP;
        error = LastError();
        return -1;
    }
    if (!OwnerCounts(here.facts, here.shared, facts.st_uid)) {
        error = ErrorOf(std::errc::operation_not_permitted);
        return -1;
    }
    if (!S_ISREG(facts.st_mode)) {
        error = ErrorOf(std::errc::not_supported);
        return -1;
    }
    if (!MakeBlocking(file.fd)) {
        error = LastError();
        return -1;
    }
    return file.Release();
}

// Opens a folder of the way; false with retry set when it was swapped for something else.
bool EnterFolderAt(Way& way, const std::string& name, bool& retry, std::error_code& error)
{
    const Step& here = way.Here();
    const int fd = openat(here.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        retry = errno == ELOOP || errno == ENOTDIR;
        error = LastError();
        return false;
    }
    const struct stat folder = here.facts;
    const bool shared = here.shared;
    if (!way.Push(fd)) {
        error = LastError();
        return false;
    }
    if (!OwnerCounts(folder, shared, way.Here().facts.st_uid)) {
        error = ErrorOf(std::errc::operation_not_permitted);
        return false;
    }
    return true;
}

bool ReadOpenFile(int fd, uint64_t limit, std::string& bytes, std::error_code& error)
{
    struct stat state {};
    if (fstat(fd, &state) != 0) {
        error = LastError();
        return false;
    }
    if (!S_ISREG(state.st_mode)) {
        error = ErrorOf(std::errc::not_supported);
        return false;
    }
    if (static_cast<uint64_t>(state.st_size) > limit) {
        error = ErrorOf(std::errc::file_too_large);
        return false;
    }
    // Sized once up front; the file may still grow or shrink while it is read.
    std::string data(static_cast<size_t>(state.st_size), '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() >= limit) {
                // Anything beyond the limit makes the file too large.
                char extra = 0;
                const ssize_t count = read(fd, &extra, 1);
                if (count < 0 && errno == EINTR) continue;
                if (count != 0) {
                    error = count < 0 ? LastError() : ErrorOf(std::errc::file_too_large);
                    return false;
                }
                break;
            }
            data.resize(std::min<uint64_t>(limit, data.size() + 65536));
        }
        const ssize_t count = read(fd, data.data() + filled, data.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            error = LastError();
            return false;
        }
        if (count == 0) break;
        filled += static_cast<size_t>(count);
    }
    data.resize(filled);
    bytes = std::move(data);
    error.clear();
    return true;
}

}  // namespace

bool EntryCountsIn(int folder, uid_t owner)
{
    struct stat facts {};
    if (fstat(folder, &facts) != 0) return false;
    return OwnerCounts(facts, IsSharedSticky(folder, facts), owner);
}

bool ListEntries(const HeldFolder& folder, std::vector<FolderEntry>& entries)
{
    std::vector<std::string> names;
    struct stat here {};
    if (!folder || fstat(folder.Descriptor(), &here) != 0 || !ListNames(folder.Descriptor(), names)) return false;
    const bool shared = IsSharedSticky(folder.Descriptor(), here);
    for (std::string& name : names) {
        FolderEntry entry{std::move(name), {}, false};
        if (fstatat(folder.Descriptor(), entry.name.c_str(), &entry.facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entry.counts = OwnerCounts(here, shared, entry.facts.st_uid);
        entries.push_back(std::move(entry));
    }
    return true;
}

FolderProblem LeftOutEntry(const fs::path& folder, const FolderEntry& entry)
{
    return {folder / entry.name, S_ISLNK(entry.facts.st_mode) ? kForeignLinkWhy : "belongs to another user",
            ErrorOf(std::errc::operation_not_permitted)};
}

bool IsRegularFileEntry(const HeldFolder& folder, const FolderEntry& entry)
{
    if (!S_ISLNK(entry.facts.st_mode)) return S_ISREG(entry.facts.st_mode);
    struct stat target {};
    return fstatat(folder.Descriptor(), entry.name.c_str(), &target, 0) == 0 && S_ISREG(target.st_mode);
}

int OpenRegularFile(const fs::path& path, std::error_code& error, LinkAtName link)
{
    std::error_code pathError;
    const fs::path absolute = path.empty() ? fs::path() : fs::absolute(path, pathError);
    if (absolute.empty() || pathError) {
        error = ErrorOf(std::errc::no_such_file_or_directory);
        return -1;
    }
    Way way;
    if (!way.StartAtRoot()) {
        error = LastError();
        return -1;
    }
    std::deque<std::string> ahead;
    PushFront(ahead, absolute);
    int links = 0;
    int retries = 0;
    while (!ahead.empty()) {
        const std::string name = ahead.front();
        ahead.pop_front();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (way.Size() > 1) way.Pop();
            continue;
        }
        const bool last = ahead.empty();
        const Step& here = way.Here();
        struct stat facts {};
        if (fstatat(here.fd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
            error = LastError();
            return -1;
        }
        if (!OwnerCounts(here.facts, here.shared, facts.st_uid)) {
            error = ErrorOf(std::errc::operation_not_permitted);
            return -1;
        }
        bool retry = false;
        if (S_ISLNK(facts.st_mode)) {
            fs::path target;
            if ((last && link == LinkAtName::Refuse) || ++links > kMostLinks) {
                error = ErrorOf(std::errc::too_many_symbolic_link_levels);
                return -1;
            }
            if (!ReadLinkAt(here.fd, name, target)) {
                error = LastError();
                return -1;
            }
            if (target.is_absolute() && !way.StartAtRoot()) {
                error = LastError();
                return -1;
            }
            PushFront(ahead, target);
            continue;
        }
        if (last) {
            const int fd = OpenFileAt(here, name, retry, error);
            if (fd >= 0 || !retry || ++retries > kMostRetries) return fd;
        } else if (!S_ISDIR(facts.st_mode)) {
            error = ErrorOf(std::errc::not_a_directory);
            return -1;
        } else if (!EnterFolderAt(way, name, retry, error)) {
            if (!retry || ++retries > kMostRetries) return -1;
        } else {
            continue;
        }
        ahead.push_front(name);
    }
    // The path ends at a folder.
    error = ErrorOf(std::errc::not_supported);
    return -1;
}

bool ReadRegularFile(int fd, uint64_t limit, std::string& bytes)
{
    std::error_code error;
    return ReadOpenFile(fd, limit, bytes, error);
}

bool ReadRegularFile(const fs::path& path, uint64_t limit, std::string& bytes, std::error_code& error, LinkAtName link)
{
    const UniqueDescriptor file(OpenRegularFile(path, error, link));
    return file.fd >= 0 && ReadOpenFile(file.fd, limit, bytes, error);
}

bool ReadRegularFile(const fs::path& path, uint64_t limit, std::string& bytes, LinkAtName link)
{
    std::error_code error;
    return ReadRegularFile(path, limit, bytes, error, link);
}

bool ReadRegularFile(const HeldFolder& folder, const std::filesystem::path& relative, uint64_t limit,
                     std::string& bytes)
{
    std::error_code error;
    const UniqueDescriptor file(OpenRegularFileBeneath(folder, relative, error));
    return file.fd >= 0 && ReadRegularFile(file.fd, limit, bytes);
}

int OpenRegularFileBeneath(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error)
{
    std::string name;
    const UniqueDescriptor parent(OpenParentBeneath(folder, relative, false, name, error));
    if (parent.fd < 0) return -1;
    UniqueDescriptor file(openat(parent.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat state {};
    if (file.fd < 0 || fstat(file.fd, &state) != 0) {
        error = file.fd < 0 && errno == ELOOP ? kLinkBeneath : LastError();
        return -1;
    }
    // A held folder may be a shared one that the user's own link leads to.
    if (!EntryCountsIn(parent.fd, state.st_uid)) {
        error = ErrorOf(std::errc::operation_not_permitted);
        return -1;
    }
    if (!S_ISREG(state.st_mode)) {
        error = ErrorOf(std::errc::not_supported);
        return -1;
    }
    if (!MakeBlocking(file.fd)) {
        error = LastError();
        return -1;
    }
    error.clear();
    return file.Release();
}

}  // namespace platform
