#include "platform/files/path_walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/files/descriptors.hpp"
#include "platform/files/other_users.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// An element that changes under the walk again and again (made, then gone; a folder, then a
// link) is given up on after this many tries.
constexpr int kMostRetries = 16;
// What the walk makes it must be able to use itself: never a folder a group or others may write
// to, whatever mode was asked for and whatever the umask.
constexpr mode_t kNotWritableByOthers = ~static_cast<mode_t>(S_IWGRP | S_IWOTH);
// The folders at the end of a way that stay open; the ones before them are opened again on the
// way back up.
constexpr size_t kHeldSteps = 16;

FolderProblem Problem(fs::path element, std::string why)
{
    return {std::move(element), std::move(why), std::make_error_code(std::errc::operation_not_permitted)};
}

FolderProblem ErrorProblem(fs::path element, const char* doing, int code)
{
    return {std::move(element), std::string(doing) + " (" + std::strerror(code) + ")", {code, std::generic_category()}};
}

// Opens the entry as a folder without following a link. A folder this user may enter but not
// list is opened for name lookups only, which is all the way through it needs.
int OpenFolderAt(int parent, const char* name)
{
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Back to blocking reads once it is known to be a regular file.
bool MakeBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

void PushFront(std::deque<std::string>& ahead, const fs::path& path)
{
    std::vector<std::string> elements;
    for (const fs::path& element : path.relative_path()) elements.push_back(element.string());
    ahead.insert(ahead.begin(), elements.begin(), elements.end());
}

using Identity = std::pair<dev_t, ino_t>;

Identity IdentityOf(const struct stat& facts)
{
    return {facts.st_dev, facts.st_ino};
}

// Opens the way to the folder from "/" along where it lies, without following a link.
bool Reach(Way& way, const fs::path& real)
{
    way.Clear();
    if (!way.Push(OpenFolderAt(AT_FDCWD, "/"), "/", "/")) return false;
    fs::path at = "/";
    for (const fs::path& element : real.relative_path()) {
        at /= element;
        if (!way.Push(OpenFolderAt(way.Here().fd, element.c_str()), at, at)) return false;
    }
    return true;
}

// The folders a walk made, so that a walk that fails takes them away again. Only empty folders
// are removed, and only while they are the folders made: whatever another process put in one
// stays. No descriptor is kept for them: they are found again along a way of their own, which
// holds as few folders as any way does.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders()
    {
        if (!kept_) RemoveAll();
    }

    // Makes the missing folder; false, with errno set, when it could not be made.
    bool Make(const WayStep& parent, const std::string& name, mode_t mode)
    {
        if (mkdirat(parent.fd, name.c_str(), mode & kNotWritableByOthers) != 0) return errno == EEXIST;
        struct stat facts {};
        if (fstatat(parent.fd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0)
            made_.push_back({parent.real, IdentityOf(parent.facts), name, IdentityOf(facts)});
        return true;
    }
    void Keep() { kept_ = true; }

private:
    struct Made {
        fs::path parent;  // from "/", as the kernel resolved it
        Identity parentIdentity;
        std::string name;
        Identity identity;
    };

    // The last made first: each one's parent is then on the way up, and only a folder made
    // elsewhere is reached from "/" again.
    void RemoveAll()
    {
        Way way;
        for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
            while (way.Size() > 0 && IdentityOf(way.Here().facts) != made->parentIdentity)
                if (!way.Pop()) way.Clear();
            if (way.Size() == 0 &&
                (!Reach(way, made->parent) || IdentityOf(way.Here().facts) != made->parentIdentity)) {
                way.Clear();
                continue;
            }
            struct stat facts {};
            if (fstatat(way.Here().fd, made->name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
                IdentityOf(facts) == made->identity)
                unlinkat(way.Here().fd, made->name.c_str(), AT_REMOVEDIR);
        }
    }

    std::vector<Made> made_;
    bool kept_ = false;
};

// A walk under way: the elements still ahead and what it has counted so far.
struct Walk {
    Way& way;
    const WalkRules& rules;
    std::deque<std::string> ahead;
    MadeFolders made;
    int links = 0;
    int retries = 0;
    // The element last found missing: missing again right after, it changes under the walk.
    std::pair<int, std::string> lastMissing{-1, {}};
};

// To the parent of the folder reached; above the folder the way began at, from "/" again to
// that folder's parent, judged all the way. ".." of "/" is "/".
FolderProblem GoUp(Walk& walk)
{
    if (walk.way.Size() > 1) {
        const fs::path from = walk.way.Here().path;
        return walk.way.Pop() ? FolderProblem{} : ErrorProblem(from.parent_path(), "cannot be opened again", errno);
    }
    const fs::path real = walk.way.Here().real;
    if (real == "/") return {};
    if (FolderProblem problem = StartAtRoot(walk.way, walk.rules)) return problem;
    PushFront(walk.ahead, real.parent_path());
    return {};
}

// The missing element is made when the rules say so, and looked at again.
FolderProblem MakeMissing(Walk& walk, const std::string& name, const fs::path& path, int code)
{
    if (code == ENOENT && !walk.rules.make) return {path, "does not exist", {code, std::generic_category()}};
    if (code != ENOENT) return ErrorProblem(path, "cannot be used", code);
    const int here = walk.way.Here().fd;
    if (walk.lastMissing == std::make_pair(here, name) && ++walk.retries > kMostRetries)
        return Problem(path, "keeps changing");
    walk.lastMissing = {here, name};
    if (!walk.made.Make(walk.way.Here(), name, *walk.rules.make)) return ErrorProblem(path, "could not be made", errno);
    walk.ahead.push_front(name);
    return {};
}

FolderProblem FollowLink(Walk& walk, const std::string& name, const fs::path& path)
{
    const std::error_code loop = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    if (walk.ahead.empty() && !walk.rules.linkAtEnd) return {path, "is a link", loop};
    if (++walk.links > kMostLinks) return {path, "leads through too many links", loop};
    fs::path target;
    if (!ReadLinkAt(walk.way.Here().fd, name, target)) return ErrorProblem(path, "cannot be read", errno);
    PushFront(walk.ahead, target);
    return target.is_absolute() ? StartAtRoot(walk.way, walk.rules) : FolderProblem{};
}

// Looks at the folder opened from the way's last one, which must count there as what was looked
// at did, and makes it the way's last.
FolderProblem Enter(Walk& walk, int fd, const std::string& name, const fs::path& path)
{
    const WayStep parent = walk.way.Here();
    if (!walk.way.Push(fd, path, parent.real / name)) return ErrorProblem(path, "cannot be used", errno);
    const WayStep& here = walk.way.Here();
    if (const char* why = WhyLeftOut(parent.facts, parent.shared, here.facts)) return Problem(path, why);
    if (!walk.rules.judge) return {};
    const std::string why = walk.rules.judge(here.fd, here.facts, here.shared);
    return why.empty() ? FolderProblem{} : Problem(path, why);
}

// The file opened at the way's end, judged as the rules say; closed again when it fails.
FolderProblem JudgeFile(const Walk& walk, int& file, const fs::path& path)
{
    if (!walk.rules.judge) return {};
    struct stat facts {};
    if (fstat(file, &facts) != 0) {
        const int code = errno;
        CloseDescriptor(std::exchange(file, -1));
        return ErrorProblem(path, "cannot be looked at", code);
    }
    const std::string why = walk.rules.judge(file, facts, false);
    if (why.empty()) return {};
    CloseDescriptor(std::exchange(file, -1));
    return Problem(path, why);
}

// Opens the folder of the way, or the file at its end; the element is put back to be looked at
// again when it was swapped since.
FolderProblem OpenElement(Walk& walk, const std::string& name, const fs::path& path, const struct stat& facts,
                          int* file)
{
    const int here = walk.way.Here().fd;
    if (walk.ahead.empty() && walk.rules.fileAtEnd) {
        bool retry = false;
        std::error_code error;
        *file = OpenFileIn(here, name, retry, error);
        if (*file >= 0) return JudgeFile(walk, *file, path);
        if (error == std::errc::not_supported) return {path, WhyNotAFile(facts.st_mode), error};
        if (!retry || ++walk.retries > kMostRetries) return {path, "cannot be read (" + error.message() + ")", error};
        walk.ahead.push_front(name);
        return {};
    }
    if (!S_ISDIR(facts.st_mode)) return {path, "is no folder", std::make_error_code(std::errc::not_a_directory)};
    const int fd = OpenFolderAt(here, name.c_str());
    if (fd >= 0) return Enter(walk, fd, name, path);
    const int code = errno;
    if ((code != ELOOP && code != ENOTDIR) || ++walk.retries > kMostRetries)
        return ErrorProblem(path, "cannot be opened", code);
    walk.ahead.push_front(name);
    return {};
}

FolderProblem Step(Walk& walk, const std::string& name, int* file)
{
    if (name.empty() || name == "." || name == "/") return {};
    if (name == "..") return GoUp(walk);
    const WayStep& here = walk.way.Here();
    const fs::path path = here.path / name;
    struct stat facts {};
    if (fstatat(here.fd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) return MakeMissing(walk, name, path, errno);
    if (const char* why = WhyLeftOut(here.facts, here.shared, facts)) return Problem(path, why);
    if (S_ISLNK(facts.st_mode)) return FollowLink(walk, name, path);
    return OpenElement(walk, name, path, facts, file);
}

FolderProblem Follow(Walk& walk, int* file)
{
    while (!walk.ahead.empty()) {
        const std::string name = std::move(walk.ahead.front());
        walk.ahead.pop_front();
        if (FolderProblem problem = Step(walk, name, file)) return problem;
        if (file != nullptr && *file >= 0) return {};
    }
    if (walk.rules.fileAtEnd)
        return {walk.way.Here().path, WhyNotAFile(S_IFDIR), std::make_error_code(std::errc::not_supported)};
    if (walk.way.Here().shared && !walk.rules.sharedAtEnd)
        return Problem(walk.way.Here().path, "can be changed by other users");
    return {};
}

}  // namespace

const char* WhyNotAFile(mode_t mode)
{
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a plain file";
}

bool ReadLinkAt(int folder, const std::string& name, fs::path& target)
{
    std::string text(4096, '\0');
    const ssize_t size = readlinkat(folder, name.c_str(), text.data(), text.size());
    if (size >= 0 && static_cast<size_t>(size) >= text.size()) errno = ENAMETOOLONG;
    if (size < 0 || static_cast<size_t>(size) >= text.size()) return false;
    text.resize(static_cast<size_t>(size));
    target = text;
    return true;
}

bool IsSharedSticky(int folder, const struct stat& facts)
{
    if ((facts.st_mode & S_ISVTX) == 0) return false;
    // This user's own ownership is left out of the question: only the write bits count here.
    if (OthersCanChange(geteuid(), facts.st_gid, facts.st_mode)) return true;
    return (facts.st_mode & S_IWGRP) != 0 && AccessListLetsOthersWrite(folder) != false;
}

const char* WhyLeftOut(const struct stat& folder, bool shared, const struct stat& entry)
{
    if (!shared) return nullptr;
    const uid_t user = geteuid();
    if (!S_ISDIR(entry.st_mode) && entry.st_nlink > 1 && (entry.st_uid != user || user == 0))
        return kForeignHardLinkWhy;
    if (entry.st_uid == user || entry.st_uid == 0 || entry.st_uid == folder.st_uid) return nullptr;
    return S_ISLNK(entry.st_mode) ? kForeignLinkWhy : "belongs to another user";
}

bool Way::Push(int fd, fs::path path, fs::path real)
{
    WayStep step;
    step.fd = fd;
    if (fd < 0 || fstat(fd, &step.facts) != 0) {
        if (fd >= 0) CloseDescriptor(fd);
        return false;
    }
    step.shared = IsSharedSticky(fd, step.facts);
    step.path = std::move(path);
    step.real = std::move(real);
    steps_.push_back(std::move(step));
    if (steps_.size() > kHeldSteps) {
        WayStep& early = steps_[steps_.size() - 1 - kHeldSteps];
        if (early.fd >= 0) close(std::exchange(early.fd, -1));
    }
    return true;
}

bool Way::Pop()
{
    const UniqueDescriptor child(steps_.back().fd);
    steps_.pop_back();
    if (steps_.empty() || steps_.back().fd >= 0) return true;
    WayStep& here = steps_.back();
    here.fd = OpenFolderAt(child.fd, "..");
    if (here.fd < 0) return false;
    struct stat facts {};
    if (fstat(here.fd, &facts) == 0 && facts.st_dev == here.facts.st_dev && facts.st_ino == here.facts.st_ino)
        return true;
    // Moved away under the walk: what is above it now was never judged.
    close(std::exchange(here.fd, -1));
    errno = ESTALE;
    return false;
}

void Way::Clear()
{
    for (const WayStep& step : steps_)
        if (step.fd >= 0) close(step.fd);
    steps_.clear();
}

int Way::TakeLast()
{
    const int fd = steps_.back().fd;
    steps_.pop_back();
    return fd;
}

FolderProblem StartAtRoot(Way& way, const WalkRules& rules)
{
    way.Clear();
    if (!way.Push(OpenFolderAt(AT_FDCWD, "/"), "/", "/")) return ErrorProblem("/", "cannot be opened", errno);
    if (!rules.judge) return {};
    const std::string why = rules.judge(way.Here().fd, way.Here().facts, way.Here().shared);
    return why.empty() ? FolderProblem{} : Problem("/", why);
}

FolderProblem WalkPath(Way& way, const fs::path& elements, const WalkRules& rules, int* file)
{
    Walk walk{way, rules, {}, {}};
    PushFront(walk.ahead, elements);
    if (file != nullptr) *file = -1;
    FolderProblem problem = Follow(walk, file);
    if (!problem) walk.made.Keep();
    return problem;
}

int OpenFileIn(int folder, const std::string& name, bool& retry, std::error_code& error)
{
    retry = false;
    struct stat here {};
    if (fstat(folder, &here) != 0) {
        error = LastError();
        return -1;
    }
    UniqueDescriptor file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat facts {};
    if (file.fd < 0 || fstat(file.fd, &facts) != 0) {
        retry = file.fd < 0 && errno == ELOOP;
        error = LastError();
        return -1;
    }
    // Looked at again as opened: it may have been swapped since the way looked at its name.
    if (WhyLeftOut(here, IsSharedSticky(folder, here), facts) != nullptr) {
        error = std::make_error_code(std::errc::operation_not_permitted);
        return -1;
    }
    if (!S_ISREG(facts.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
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
