#include "platform/files/held_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/escaped_text.hpp"
#include "platform/folder_access.hpp"
#include "platform/shell_quoting.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/path_walk.hpp"
#include "platform/files/who_can_change.hpp"

namespace platform {

namespace fs = std::filesystem;

struct HeldFolder::OpenFolder {
    int fd;
    // Where the folder lies from "/", as the kernel resolved the way to it.
    fs::path real;
    OpenFolder(int value, fs::path where) : fd(value), real(std::move(where)) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { close(fd); }
};

namespace {

FolderProblem Problem(fs::path element, std::string why)
{
    return {std::move(element), std::move(why), std::make_error_code(std::errc::operation_not_permitted)};
}

FolderProblem ErrorProblem(fs::path element, const char* doing, int code)
{
    return {std::move(element), std::string(doing) + " (" + std::strerror(code) + ")", {code, std::generic_category()}};
}

WalkRules Rules(std::optional<mode_t> make, FolderUse use)
{
    WalkRules rules;
    rules.judge = WhyOthersCanChange;
    rules.make = make;
    rules.sharedAtEnd = use == FolderUse::NewFilesOnly;
    return rules;
}

// Follows the elements from the way's last folder to the folder they lead to.
FolderProblem Follow(Way& way, const fs::path& elements, const WalkRules& rules)
{
    FolderProblem problem = WalkPath(way, elements, rules);
    // A loop of links is refused as the judgement refuses.
    if (problem.error == std::errc::too_many_symbolic_link_levels)
        problem.error = std::make_error_code(std::errc::operation_not_permitted);
    return problem;
}

// The path a held folder is named by. The kernel takes ".." from where a link led, so a path
// that has one is kept as it is; any other is only tidied.
fs::path Shown(const fs::path& path)
{
    for (const fs::path& element : path)
        if (element == "..") return path;
    return path.lexically_normal();
}

}  // namespace

std::string FolderProblem::Text() const
{
    return EscapedText(element.string()) + " " + why;
}

std::string FolderProblem::WithRemedy(std::string sentence) const
{
    // Another user's element is not this user's to mend.
    if ((why != kOthersCanChangeWhy && why != kOthersCanChangeByListWhy) || !OwnsEntry(element)) return sentence;
    return sentence + " Take their write access away, for example with chmod go-w " + ShellQuoted(element.string()) +
           ".";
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
    const fs::path absolute = fs::absolute(path, error);
    if (error || path.empty()) {
        problem = Problem(path, "is no full path");
        return {};
    }
    const WalkRules rules = Rules(make, use);
    Way way;
    if ((problem = StartAtRoot(way, rules)) || (problem = Follow(way, absolute, rules))) return {};
    fs::path real = way.Here().real;
    return HeldFolder(std::make_shared<const OpenFolder>(way.TakeLast(), std::move(real)), Shown(absolute));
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
    const fs::path shown = Shown(path_ / relative);
    if (!descriptor_ || relative.has_root_path()) {
        problem = Problem(shown, "is no folder below " + path_.string());
        return {};
    }
    // Below a shared folder held for new files, as on the way to one, only what is this user's
    // or the administrator's is followed.
    Way way;
    if (!StartWay(way)) {
        problem = ErrorProblem(path_, "cannot be opened", errno);
        return {};
    }
    if ((problem = Follow(way, relative, Rules(make, use)))) return {};
    fs::path real = way.Here().real;
    return HeldFolder(std::make_shared<const OpenFolder>(way.TakeLast(), std::move(real)), shown);
}

bool HeldFolder::StartWay(Way& way) const
{
    if (!descriptor_) {
        errno = EBADF;
        return false;
    }
    // A second descriptor of the held folder is the first step of the way.
    return way.Push(fcntl(descriptor_->fd, F_DUPFD_CLOEXEC, 0), path_, descriptor_->real);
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
        if (fstat(next.fd, &facts) != 0 ||
            !WhyOthersCanChange(next.fd, facts, IsSharedSticky(next.fd, facts)).empty()) {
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
