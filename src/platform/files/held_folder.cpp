#include "platform/files/held_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/escaped_text.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/other_users.hpp"

namespace platform {

namespace fs = std::filesystem;

struct HeldFolder::OpenFolder {
    int fd;
    explicit OpenFolder(int value) : fd(value) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { close(fd); }
};

namespace {

// Symbolic links followed on one way before it counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;
// An element that changes under the walk again and again (made, then gone; a folder, then a
// link) is given up on after this many tries.
constexpr int kMostRetries = 16;
// What the program makes it must be able to use itself: never a folder a group or others may
// write to, whatever mode was asked for and whatever the umask.
constexpr mode_t kNotWritableByOthers = ~static_cast<mode_t>(S_IWGRP | S_IWOTH);

bool IsOursOrRoot(uid_t owner)
{
    return owner == geteuid() || owner == 0;
}

// Opens the entry as a folder without following a link. A folder this user may enter but not
// list is opened for name lookups only, which is all the way through it needs.
int OpenFolderAt(int parent, const char* name)
{
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Why others can change the open folder, or empty; sticky is set instead when others can write
// to it but may not rename or remove what is not theirs.
std::string JudgeFolder(int fd, const struct stat& facts, bool& sticky)
{
    sticky = false;
    if (!IsOursOrRoot(facts.st_uid)) return "belongs to another user";
    const bool byMode = OthersCanChange(facts.st_uid, facts.st_gid, facts.st_mode);
    // Without a group write bit, which shows an access list's mask, no entry of the list can
    // grant writing.
    std::optional<bool> byList = false;
    if (!byMode && (facts.st_mode & S_IWGRP) != 0) byList = AccessListLetsOthersWrite(fd);
    if (!byMode && byList == false) return {};
    if ((facts.st_mode & S_ISVTX) != 0) {
        sticky = true;
        return {};
    }
    if (byMode) return "can be changed by other users";
    if (byList) return "can be changed by other users through its access list";
    return "has an access list that cannot be read";
}

// The folders from where the way began down to where it has got, each held open.
struct Step {
    int fd;
    fs::path path;
    bool sticky;
};

class Way {
public:
    Way() = default;
    Way(const Way&) = delete;
    Way& operator=(const Way&) = delete;
    ~Way()
    {
        for (const Step& step : steps_) close(step.fd);
    }

    Step& Here() { return steps_.back(); }
    size_t Size() const { return steps_.size(); }
    void Push(Step step) { steps_.push_back(std::move(step)); }
    void Pop()
    {
        close(steps_.back().fd);
        steps_.pop_back();
    }
    void Clear()
    {
        while (!steps_.empty()) Pop();
    }
    int TakeLast()
    {
        const int fd = steps_.back().fd;
        steps_.pop_back();
        return fd;
    }

private:
    std::vector<Step> steps_;
};

FolderProblem Problem(fs::path element, std::string why)
{
    return {std::move(element), std::move(why), std::make_error_code(std::errc::operation_not_permitted)};
}

FolderProblem ErrorProblem(fs::path element, const char* doing, int code)
{
    return {std::move(element), std::string(doing) + " (" + std::strerror(code) + ")", {code, std::generic_category()}};
}

// Goes back to "/", judged like every other folder.
FolderProblem StartAtRoot(Way& way)
{
    way.Clear();
    const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0) {
        const int code = errno;
        if (fd >= 0) close(fd);
        return ErrorProblem("/", "cannot be opened", code);
    }
    bool sticky = false;
    const std::string why = JudgeFolder(fd, facts, sticky);
    way.Push({fd, "/", sticky});
    return why.empty() ? FolderProblem{} : Problem("/", why);
}

void PushFront(std::deque<fs::path>& ahead, const fs::path& path)
{
    const fs::path relative = path.relative_path();
    ahead.insert(ahead.begin(), relative.begin(), relative.end());
}

// Where a link of the way leads, from the link itself, so that what was judged is what is read.
FolderProblem ReadLink(int folder, const std::string& name, const fs::path& path, fs::path& target)
{
    const int link = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) return ErrorProblem(path, "cannot be read", errno);
    std::string text(4096, '\0');
    const ssize_t size = readlinkat(link, "", text.data(), text.size());
    const int code = errno;
    close(link);
    if (size < 0) return ErrorProblem(path, "cannot be read", code);
    text.resize(static_cast<size_t>(size));
    target = text;
    return {};
}

struct WalkRules {
    std::optional<mode_t> make;  // missing folders are made with this mode
    FolderUse use = FolderUse::Keep;
};

// The folders a walk made, each with its parent held, so that a walk that fails takes them away
// again. Only empty folders are removed: whatever another process put in one stays.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders()
    {
        for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
            if (!kept_) unlinkat(made->parent, made->name.c_str(), AT_REMOVEDIR);
            close(made->parent);
        }
    }

    void Add(int parent, const std::string& name)
    {
        const int copy = fcntl(parent, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) made_.push_back({copy, name});
    }
    void Keep() { kept_ = true; }

private:
    struct Made {
        int parent;
        std::string name;
    };
    std::vector<Made> made_;
    bool kept_ = false;
};

// Makes the missing folder; false, with errno set, when it could not be made.
bool MakeMissing(const Step& here, const std::string& name, mode_t mode, MadeFolders& made)
{
    if (mkdirat(here.fd, name.c_str(), mode & kNotWritableByOthers) == 0) {
        made.Add(here.fd, name);
        return true;
    }
    return errno == EEXIST;
}

// Follows the elements ahead from the way's last folder, judging each folder reached and every
// link on the way, and leaves the way at the folder they lead to.
FolderProblem FollowAndMake(Way& way, std::deque<fs::path> ahead, const WalkRules& rules, MadeFolders& made)
{
    int links = 0;
    int retries = 0;
    // The element last found missing: missing again right after, it changes under the walk.
    std::pair<int, std::string> lastMissing{-1, {}};
    while (!ahead.empty()) {
        const std::string name = ahead.front().string();
        ahead.pop_front();
        if (name.empty() || name == "." || name == "/") continue;
        if (name == "..") {
            if (way.Size() > 1) {
                way.Pop();
            } else if (way.Here().path != "/") {
                // Above the folder the way began at: from "/" again, judged all the way.
                const fs::path above = way.Here().path.parent_path();
                if (FolderProblem problem = StartAtRoot(way)) return problem;
                PushFront(ahead, above);
            }
            continue;
        }
        Step& here = way.Here();
        const fs::path path = here.path / name;
        struct stat facts {};
        if (fstatat(here.fd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
            const int code = errno;
            if (code == ENOENT && !rules.make) return {path, "does not exist", {code, std::generic_category()}};
            if (code != ENOENT) return ErrorProblem(path, "cannot be used", code);
            if (lastMissing == std::make_pair(here.fd, name) && ++retries > kMostRetries)
                return Problem(path, "keeps changing");
            lastMissing = {here.fd, name};
            if (!MakeMissing(here, name, *rules.make, made)) return ErrorProblem(path, "could not be made", errno);
            ahead.push_front(name);
            continue;
        }
        // In a folder that others can write to, only what is this user's or the
        // administrator's stays what it is: anything else its owner can change or swap.
        if (here.sticky && !IsOursOrRoot(facts.st_uid))
            return Problem(path, S_ISLNK(facts.st_mode) ? kForeignLinkWhy : "belongs to another user");
        if (S_ISLNK(facts.st_mode)) {
            if (++links > kMostLinks) return Problem(path, "leads through too many links");
            fs::path target;
            if (FolderProblem problem = ReadLink(here.fd, name, path, target)) return problem;
            PushFront(ahead, target);
            if (target.is_absolute())
                if (FolderProblem problem = StartAtRoot(way)) return problem;
            continue;
        }
        if (!S_ISDIR(facts.st_mode)) return {path, "is no folder", std::make_error_code(std::errc::not_a_directory)};
        const int fd = OpenFolderAt(here.fd, name.c_str());
        if (fd < 0) {
            const int code = errno;
            // Swapped for a link or a file since it was looked at: looked at again.
            if ((code != ELOOP && code != ENOTDIR) || ++retries > kMostRetries)
                return ErrorProblem(path, "cannot be opened", code);
            ahead.push_front(name);
            continue;
        }
        bool sticky = false;
        if (fstat(fd, &facts) != 0) {
            const int code = errno;
            close(fd);
            return ErrorProblem(path, "cannot be used", code);
        }
        if (const std::string why = JudgeFolder(fd, facts, sticky); !why.empty()) {
            close(fd);
            return Problem(path, why);
        }
        way.Push({fd, path, sticky});
    }
    if (way.Here().sticky && rules.use == FolderUse::Keep)
        return Problem(way.Here().path, "can be changed by other users");
    return {};
}

// The same; the folders it made stay only when the whole way could be followed.
FolderProblem Follow(Way& way, std::deque<fs::path> ahead, const WalkRules& rules)
{
    MadeFolders made;
    FolderProblem problem = FollowAndMake(way, std::move(ahead), rules, made);
    if (!problem) made.Keep();
    return problem;
}

}  // namespace

std::string FolderProblem::Text() const
{
    return EscapedText(element.string()) + " " + why;
}

HeldFolder::HeldFolder(std::shared_ptr<const OpenFolder> descriptor, fs::path path)
    : descriptor_(std::move(descriptor)), path_(std::move(path))
{
}

int HeldFolder::Descriptor() const
{
    return descriptor_ ? descriptor_->fd : -1;
}

HeldFolder HeldFolder::FromRoot(const fs::path& path, std::optional<mode_t> make, FolderUse use, FolderProblem& problem)
{
    problem = {};
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (error || path.empty()) {
        problem = Problem(path, "is no full path");
        return {};
    }
    Way way;
    if ((problem = StartAtRoot(way))) return {};
    const fs::path relative = absolute.relative_path();
    if ((problem = Follow(way, {relative.begin(), relative.end()}, {make, use}))) return {};
    return HeldFolder(std::make_shared<const OpenFolder>(way.TakeLast()), absolute);
}

HeldFolder HeldFolder::Open(const fs::path& path, FolderProblem& problem, FolderUse use)
{
    return FromRoot(path, std::nullopt, use, problem);
}

HeldFolder HeldFolder::Make(const fs::path& path, mode_t mode, FolderProblem& problem, FolderUse use)
{
    return FromRoot(path, mode, use, problem);
}

HeldFolder HeldFolder::Descend(const fs::path& relative, std::optional<mode_t> make, FolderUse use,
                               FolderProblem& problem) const
{
    problem = {};
    const fs::path shown = (path_ / relative).lexically_normal();
    if (!descriptor_ || relative.has_root_path()) {
        problem = Problem(shown, "is no folder below " + path_.string());
        return {};
    }
    // A second descriptor of the held folder is the first step of the way. Below a shared folder
    // held for new files, as on the way to one, only what is this user's or the administrator's
    // is followed.
    Way way;
    const int copy = fcntl(descriptor_->fd, F_DUPFD_CLOEXEC, 0);
    struct stat facts {};
    if (copy < 0 || fstat(copy, &facts) != 0) {
        const int code = errno;
        if (copy >= 0) close(copy);
        problem = ErrorProblem(path_, "cannot be opened", code);
        return {};
    }
    bool sticky = false;
    JudgeFolder(copy, facts, sticky);
    way.Push({copy, path_, sticky});
    if ((problem = Follow(way, {relative.begin(), relative.end()}, {make, use}))) return {};
    return HeldFolder(std::make_shared<const OpenFolder>(way.TakeLast()), shown);
}

HeldFolder HeldFolder::OpenBelow(const fs::path& relative, FolderProblem& problem, FolderUse use) const
{
    return Descend(relative, std::nullopt, use, problem);
}

HeldFolder HeldFolder::MakeBelow(const fs::path& relative, mode_t mode, FolderProblem& problem, FolderUse use) const
{
    return Descend(relative, mode, use, problem);
}

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

bool IsLinkAt(int folder, const std::string& name)
{
    struct stat state {};
    return fstatat(folder, name.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(state.st_mode);
}

}  // namespace

int OpenFolderBeneath(const HeldFolder& folder, const fs::path& relative, bool make, std::error_code& error)
{
    if (!folder) {
        error = std::make_error_code(std::errc::bad_file_descriptor);
        return -1;
    }
    UniqueDescriptor current(fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0));
    if (current.fd < 0) {
        error = LastError();
        return -1;
    }
    for (const fs::path& element : relative) {
        const std::string name = element.string();
        if (name.empty() || name == "." || name == "/") continue;
        if (name == ".." || element.has_root_path()) {
            error = std::make_error_code(std::errc::invalid_argument);
            return -1;
        }
        if (make && mkdirat(current.fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
            error = LastError();
            return -1;
        }
        UniqueDescriptor next(openat(current.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            error = IsLinkAt(current.fd, name) ? kLinkBeneath : LastError();
            return -1;
        }
        // A folder of another user's, or one others can change, inside a held folder is not
        // the held folder's own: nothing is written or read through it.
        struct stat facts {};
        bool sticky = false;
        if (fstat(next.fd, &facts) != 0 || !JudgeFolder(next.fd, facts, sticky).empty()) {
            error = std::make_error_code(std::errc::operation_not_permitted);
            return -1;
        }
        std::swap(current.fd, next.fd);
    }
    return current.Release();
}

int OpenParentBeneath(const HeldFolder& folder, const fs::path& relative, bool make, std::string& name,
                      std::error_code& error)
{
    name = relative.filename().string();
    if (name.empty() || name == "." || name == ".." || relative.has_root_path()) {
        error = std::make_error_code(std::errc::invalid_argument);
        return -1;
    }
    return OpenFolderBeneath(folder, relative.parent_path(), make, error);
}

bool ListNames(int folder, std::vector<std::string>& names)
{
    // A listing of its own, so that the caller's descriptor keeps its place and stays open.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : fdopendir(listing);
    if (entries == nullptr) {
        if (listing >= 0) close(listing);
        return false;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(entries);
    return true;
}

bool LookBeneath(const HeldFolder& folder, const fs::path& relative, struct stat& facts)
{
    std::string name;
    std::error_code error;
    const UniqueDescriptor parent(OpenParentBeneath(folder, relative, false, name, error));
    return parent.fd >= 0 && fstatat(parent.fd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace platform
