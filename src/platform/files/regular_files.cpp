/*
 * Opens and reads regular files with a size limit, and lists folders with a verdict on each entry.
 * A plain path is walked from "/" by WalkPath, while a path below a held folder goes through
 * OpenParentBeneath and then OpenFileIn; whole-file reads from either end in ReadOpenFile. For
 * listings, WhyLeftOut decides whether an entry counts, and LeftOutEntry later words the reason
 * from the facts stored with it.
 */
#include "platform/files/regular_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/files/descriptors.hpp"
#include "platform/files/path_walk.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::error_code ErrorOf(std::errc code)
{
    return std::make_error_code(code);
}

// Reads from the descriptor's current position to the end of the file. The data grows in a local
// buffer and is moved out last, so bytes stays untouched on every failure.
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
    // Checked before the buffer is made, so that a file known to be too large costs no memory.
    if (static_cast<uint64_t>(state.st_size) > limit) {
        error = ErrorOf(std::errc::file_too_large);
        return false;
    }
    // Sized once up front; the file may still grow or shrink while it is read.
    std::string data(static_cast<size_t>(state.st_size), '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            // The reported size is only a first guess. With a limit of 10 and a size of 4, the
            // buffer grows from 4 to 10 and the next read finds the end. With a size of 10 it is
            // full at the limit, so one byte is tried outside it: none means the file fits
            // exactly, one means it is too large.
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

// Asks WhyLeftOut about a made-up entry that has just an owner and a single name, so the rule on
// files of several names cannot apply. A folder that cannot be looked at counts nothing.
bool EntryCountsIn(int folder, uid_t owner)
{
    struct stat facts {};
    if (fstat(folder, &facts) != 0) return false;
    struct stat entry {};
    entry.st_uid = owner;
    entry.st_nlink = 1;
    return WhyLeftOut(facts, IsSharedSticky(folder, facts), entry) == nullptr;
}

bool ListEntries(const HeldFolder& folder, std::vector<FolderEntry>& entries)
{
    std::vector<std::string> names;
    struct stat here {};
    if (!folder || fstat(folder.Descriptor(), &here) != 0 || !ListNames(folder.Descriptor(), names)) return false;
    const bool shared = IsSharedSticky(folder.Descriptor(), here);
    for (std::string& name : names) {
        FolderEntry entry{std::move(name), {}, false};
        // An entry that can't be looked at, for instance because it was removed after the names
        // were read, is skipped without failing the list.
        if (fstatat(folder.Descriptor(), entry.name.c_str(), &entry.facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entry.counts = WhyLeftOut(here, shared, entry.facts) == nullptr;
        entries.push_back(std::move(entry));
    }
    return true;
}

FolderProblem LeftOutEntry(const fs::path& folder, const FolderEntry& entry)
{
    const char* why = "belongs to another user";
    // Folders are excepted because their link count commonly exceeds 1 through their subfolders,
    // not through other names. This test comes before the one for links, so a symbolic link with
    // several names is reported as a hard link.
    if (!S_ISDIR(entry.facts.st_mode) && entry.facts.st_nlink > 1)
        why = kForeignHardLinkWhy;
    else if (S_ISLNK(entry.facts.st_mode))
        why = kForeignLinkWhy;
    return {folder / entry.name, why, ErrorOf(std::errc::operation_not_permitted)};
}

bool IsRegularFileEntry(const HeldFolder& folder, const FolderEntry& entry)
{
    if (!S_ISLNK(entry.facts.st_mode)) return S_ISREG(entry.facts.st_mode);
    struct stat target {};
    // Flags of 0 follow the link, so one that leads nowhere fails here and gives false.
    return fstatat(folder.Descriptor(), entry.name.c_str(), &target, 0) == 0 && S_ISREG(target.st_mode);
}

int OpenRegularFile(const fs::path& path, std::error_code& error, LinkAtName link)
{
    std::error_code pathError;
    // A relative path is put after the current folder with its ".." kept: from /home/u, a/../f
    // becomes /home/u/a/../f. Shortening it to /home/u/f would be wrong where a is a link.
    const fs::path absolute = path.empty() ? fs::path() : fs::absolute(path, pathError);
    if (absolute.empty() || pathError) {
        error = ErrorOf(std::errc::no_such_file_or_directory);
        return -1;
    }
    WalkRules rules;
    rules.fileAtEnd = true;
    rules.linkAtEnd = link == LinkAtName::Follow;
    Way way;
    int file = -1;
    FolderProblem problem = StartAtRoot(way, rules);
    if (!problem) problem = WalkPath(way, absolute, rules, &file);
    error = problem.error;
    return problem ? -1 : file;
}

bool ReadRegularFile(int fd, uint64_t limit, std::string& bytes)
{
    std::error_code error;
    return ReadOpenFile(fd, limit, bytes, error);
}

bool ReadRegularFile(const fs::path& path, uint64_t limit, std::string& bytes, std::error_code& error, LinkAtName link)
{
    const UniqueDescriptor file(OpenRegularFile(path, error, link));
    // When the open failed, its error is what the caller sees, as the read is not reached.
    return file.fd >= 0 && ReadOpenFile(file.fd, limit, bytes, error);
}

bool ReadRegularFile(const fs::path& path, uint64_t limit, std::string& bytes, LinkAtName link)
{
    std::error_code error;
    return ReadRegularFile(path, limit, bytes, error, link);
}

bool ReadRegularFileStart(const fs::path& path, size_t count, std::string& bytes)
{
    std::error_code error;
    const UniqueDescriptor file(OpenRegularFile(path, error));
    if (file.fd < 0) return false;
    std::string data(count, '\0');
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = read(file.fd, data.data() + filled, count - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        // The end came before count bytes: asked for 16 of a 10-byte file, the loop gets 10, then
        // 0, and the buffer is cut to 10.
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    data.resize(filled);
    bytes = std::move(data);
    return true;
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
    // A held folder may be a shared one that the user's own link leads to.
    bool retry = false;
    // The retry flag is dropped: a name that has turned into a link is simply a failure here.
    return OpenFileIn(parent.fd, name, retry, error);
}

}  // namespace platform
