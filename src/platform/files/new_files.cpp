#include "platform/files/new_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/files/descriptors.hpp"
#include "platform/files/kept_access.hpp"
#include "platform/random_bytes.hpp"

namespace platform {

namespace {

std::error_code WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return LastError();
        if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return {};
}

std::error_code WriteAllAt(int fd, const char* bytes, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = pwrite(fd, bytes, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return LastError();
        if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
        bytes += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return {};
}

// Every byte of the open file from its start, wherever its position stands.
std::error_code ReadAllAt(int fd, std::string& bytes)
{
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t count = pread(fd, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return LastError();
        if (count == 0) return {};
        bytes.append(buffer, static_cast<size_t>(count));
        offset += count;
    }
}

// Copies the whole of one open file over the start of another.
std::error_code CopyAt(int from, int to)
{
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t count = pread(from, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return LastError();
        if (count == 0) return {};
        if (std::error_code error = WriteAllAt(to, buffer, static_cast<size_t>(count), offset)) return error;
        offset += count;
    }
}

std::string RandomTemporaryName(const std::string& name)
{
    return "." + name + "." + RandomHex(6) + ".tmp";
}

std::error_code CopyContents(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(from, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return LastError();
        if (count == 0) return {};
        if (std::error_code error = WriteAll(to, buffer, static_cast<size_t>(count))) return error;
    }
}

std::error_code MoveWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the flag: link() never replaces either.
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return LastError();
    unlinkat(folder, from.c_str(), 0);
    return {};
}

bool SameFile(int folderA, const std::string& a, int folderB, const std::string& b)
{
    struct stat first {
    }, second{};
    return fstatat(folderA, a.c_str(), &first, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstatat(folderB, b.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

NewFile::NewFile(NewFile&& other) noexcept
{
    *this = std::move(other);
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    if (this == &other) return *this;
    Discard();
    folderPath_ = std::move(other.folderPath_);
    folder_ = std::exchange(other.folder_, -1);
    file_ = std::exchange(other.file_, -1);
    access_ = std::exchange(other.access_, -1);
    made_ = other.made_;
    asked_ = other.asked_;
    narrowed_ = other.narrowed_;
    temporary_ = std::move(other.temporary_);
    name_ = std::move(other.name_);
    placedName_ = std::move(other.placedName_);
    placed_ = std::exchange(other.placed_, false);
    keptFormer_ = std::exchange(other.keptFormer_, false);
    device_ = other.device_;
    inode_ = other.inode_;
    other.temporary_.clear();
    return *this;
}

NewFile::~NewFile()
{
    Discard();
}

void NewFile::Close()
{
    if (file_ >= 0) close(file_);
    file_ = -1;
}

bool NewFile::StillOurs() const
{
    struct stat state {};
    return !temporary_.empty() && fstatat(folder_, temporary_.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 &&
           state.st_dev == device_ && state.st_ino == inode_;
}

void NewFile::Discard()
{
    Close();
    if (access_ >= 0) close(std::exchange(access_, -1));
    if (folder_ < 0) return;
    if (!placed_ && StillOurs()) unlinkat(folder_, temporary_.c_str(), 0);
    close(folder_);
    folder_ = -1;
}

std::error_code NewFile::Create(const HeldFolder& folder, const std::filesystem::path& relative,
                                const std::string& temporaryName, mode_t mode, FileFor forWhom)
{
    // Masked here rather than by a later chmod, so that the file is never open to others, not
    // even for a moment; a folder's default access list is bounded by the same bits.
    if (forWhom == FileFor::Corvanta) mode &= ~static_cast<mode_t>(S_IWGRP | S_IWOTH);
    Discard();
    std::error_code error;
    folder_ = OpenParentBeneath(folder, relative, true, name_, error);
    if (folder_ < 0) return error;
    folderPath_ = folder.Path() / relative.parent_path();
    temporary_ = temporaryName.empty() ? RandomTemporaryName(name_) : temporaryName;
    placed_ = keptFormer_ = false;
    device_ = inode_ = 0;
    // Readable too, so that a file written over where it stands can be filled from this one.
    constexpr int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    file_ = openat(folder_, temporary_.c_str(), flags, mode);
    // A fixed temporary name left by an earlier run that stopped halfway, or planted: removed
    // as the entry it is, and created anew.
    if (file_ < 0 && errno == EEXIST && !temporaryName.empty()) {
        if (unlinkat(folder_, temporary_.c_str(), 0) == 0)
            file_ = openat(folder_, temporary_.c_str(), flags, mode);
        else
            errno = EEXIST;  // a folder or a file that cannot be removed holds the temporary name
    }
    struct stat state {};
    if (file_ >= 0 && fstat(file_, &state) == 0) {
        device_ = state.st_dev;
        inode_ = state.st_ino;
        made_ = state.st_mode & 07777;
        asked_ = mode & 0777;
        narrowed_ = false;
        access_ = fcntl(file_, F_DUPFD_CLOEXEC, 0);
        // Never wider than the file it may replace, not even while it is written: for a file with
        // an access list, than what its group's own entry gives.
        struct stat found {};
        if (access_ >= 0 && fstatat(folder_, name_.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(found.st_mode)) {
            const mode_t bound = PlainModeOf(found.st_mode, ReadExtendedAccessAt(folder_, name_, found));
            if ((made_ & ~bound & 0777) != 0) {
                narrowed_ = fchmod(file_, made_ & bound) == 0;
                if (!narrowed_) close(std::exchange(access_, -1));
            }
        }
        if (access_ >= 0) return {};
    }
    error = LastError();
    const bool made = file_ >= 0;
    Close();
    if (made && StillOurs()) unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    return error;
}

std::error_code NewFile::TakeAccessOf(const struct stat& replaced)
{
    struct stat ours {};
    if (fstat(access_, &ours) != 0) return LastError();
    // The group first, as a change of it takes the set-id bits and the mode comes after. Only a
    // file of this user's hands its group on, which must be one of theirs unless they are the
    // administrator: a file of someone else's in its place never gives them the new one.
    if (replaced.st_uid == ours.st_uid && replaced.st_gid != ours.st_gid &&
        fchown(access_, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Left in this user's group: nobody gains access by that, as the mode stays.
    }
    narrowed_ = false;
    // The access list and the other attributes go with the access, as a careful copy carries them;
    // where the list cannot go, the group gets no more than its own entry gave it.
    const ExtendedAccess extended = ReadExtendedAccessAt(folder_, name_, replaced);
    const bool given = GiveExtendedAccess(access_, extended, asked_);
    const mode_t mode = given ? replaced.st_mode : PlainModeOf(replaced.st_mode, extended);
    if (fchmod(access_, mode & asked_) != 0) return LastError();
    // The mode set the list's mask; a list that could not go is not left half given.
    if (!given) GiveExtendedAccess(access_, {}, 0);
    return {};
}

std::error_code NewFile::GiveMadeAccess()
{
    if (!narrowed_) return {};
    if (fchmod(access_, made_) != 0) return LastError();
    narrowed_ = false;
    return {};
}

int NewFile::Duplicate() const
{
    return file_ < 0 ? -1 : fcntl(file_, F_DUPFD_CLOEXEC, 0);
}

std::error_code NewFile::Write(std::string_view bytes)
{
    if (file_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    return WriteAll(file_, bytes.data(), bytes.size());
}

std::error_code NewFile::CopyFrom(int source)
{
    if (file_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    return CopyContents(source, file_);
}

std::error_code NewFile::Finish()
{
    if (file_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    // Committed before the move, so that a crash right after it cannot leave an empty file.
    std::error_code error;
    if (fsync(file_) != 0) error = LastError();
    if (close(file_) != 0 && !error) error = LastError();
    file_ = -1;
    return error;
}

std::error_code NewFile::Replace(bool keepFormer)
{
    if (folder_ < 0 || file_ >= 0 || placed_ || temporary_.empty())
        return std::make_error_code(std::errc::bad_file_descriptor);
    // Another writer of the same fixed temporary name took it over meanwhile.
    if (!StillOurs()) return std::make_error_code(std::errc::device_or_resource_busy);
    const std::string former = name_ + ".old";
    struct stat state {};
    const bool replacing = fstatat(folder_, name_.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(state.st_mode);
    if (std::error_code error = replacing ? TakeAccessOf(state) : GiveMadeAccess()) return error;
    if (keepFormer && replacing) {
        if (renameat(folder_, name_.c_str(), folder_, former.c_str()) != 0) return LastError();
        keptFormer_ = true;
    }
    // rename() replaces a link of the name itself, so the name is a regular file afterwards.
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        const std::error_code error = LastError();
        if (keptFormer_) renameat(folder_, former.c_str(), folder_, name_.c_str());
        keptFormer_ = false;
        return error;
    }
    placed_ = true;
    placedName_ = name_;
    return {};
}

std::error_code NewFile::ReplaceOrWriteOver()
{
    if (folder_ < 0 || file_ >= 0 || placed_ || temporary_.empty() || access_ < 0)
        return std::make_error_code(std::errc::bad_file_descriptor);
    struct stat found {};
    if (fstatat(folder_, name_.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(found.st_mode) ||
        found.st_nlink < 2 || found.st_uid != geteuid())
        return Replace();
    if (!StillOurs()) return std::make_error_code(std::errc::device_or_resource_busy);
    // Without blocking, as nothing but this regular file may be opened.
    const UniqueDescriptor target(openat(folder_, name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {
    }, written{};
    if (target.fd < 0 || fstat(target.fd, &opened) != 0 || fstat(access_, &written) != 0) return LastError();
    if (opened.st_dev != found.st_dev || opened.st_ino != found.st_ino)
        return std::make_error_code(std::errc::device_or_resource_busy);
    std::string former;
    if (std::error_code error = ReadAllAt(target.fd, former)) return error;
    // The room is taken first, so that a full disk leaves the file as it was.
    const off_t size = written.st_size;
    if (size > 0 && fallocate(target.fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return LastError();
    std::error_code error = CopyAt(access_, target.fd);
    if (!error && ftruncate(target.fd, size) != 0) error = LastError();
    if (!error && fsync(target.fd) != 0) error = LastError();
    if (error) {
        // The former contents back, as far as the disk lets them.
        WriteAllAt(target.fd, former.data(), former.size(), 0);
        if (ftruncate(target.fd, static_cast<off_t>(former.size())) == 0) fsync(target.fd);
        return error;
    }
    if (StillOurs()) unlinkat(folder_, temporary_.c_str(), 0);
    placed_ = true;
    placedName_ = name_;
    return {};
}

std::error_code NewFile::PlaceAs(const std::string& name)
{
    if (folder_ < 0 || file_ >= 0 || placed_ || temporary_.empty())
        return std::make_error_code(std::errc::bad_file_descriptor);
    // A file of the name it was made for does not hand its access to one of another name.
    if (std::error_code error = GiveMadeAccess()) return error;
    if (std::error_code error = MoveWithoutReplacing(folder_, temporary_, name)) return error;
    placed_ = true;
    placedName_ = name;
    return {};
}

std::error_code NewFile::Unplace()
{
    if (folder_ < 0 || !placed_ || keptFormer_) return std::make_error_code(std::errc::bad_file_descriptor);
    if (std::error_code error = MoveWithoutReplacing(folder_, placedName_, temporary_)) return error;
    placed_ = false;
    return {};
}

void NewFile::RestoreFormer()
{
    if (folder_ < 0) return;
    if (placed_) unlinkat(folder_, placedName_.c_str(), 0);
    placed_ = false;
    temporary_.clear();
    if (keptFormer_) renameat(folder_, (name_ + ".old").c_str(), folder_, name_.c_str());
    keptFormer_ = false;
}

void NewFile::DropFormer()
{
    if (folder_ >= 0 && keptFormer_) unlinkat(folder_, (name_ + ".old").c_str(), 0);
    keptFormer_ = false;
}

std::filesystem::path NewFile::Path() const
{
    return folderPath_ / (placed_ ? placedName_ : temporary_);
}

std::filesystem::path NewFile::Target() const
{
    return folderPath_ / name_;
}

std::error_code MakeFoldersBeneath(const HeldFolder& folder, const std::filesystem::path& relative)
{
    std::error_code error;
    UniqueDescriptor made(OpenFolderBeneath(folder, relative, true, error));
    return error;
}

std::error_code WriteFileBeneath(const HeldFolder& folder, const std::filesystem::path& relative,
                                 std::string_view bytes, const std::string& temporaryName, mode_t mode, FileFor forWhom)
{
    NewFile file;
    std::error_code error = file.Create(folder, relative, temporaryName, mode, forWhom);
    if (!error) error = file.Write(bytes);
    if (!error) error = file.Finish();
    if (!error) error = file.ReplaceOrWriteOver();
    return error;
}

std::error_code CopyFileBeneath(int source, const HeldFolder& folder, const std::filesystem::path& relative,
                                const std::string& temporaryName)
{
    struct stat state {};
    if (fstat(source, &state) != 0) return LastError();
    if (!S_ISREG(state.st_mode)) return std::make_error_code(std::errc::not_supported);
    NewFile file;
    std::error_code error = file.Create(folder, relative, temporaryName, state.st_mode & 0777);
    if (!error) error = file.CopyFrom(source);
    if (!error) error = file.Finish();
    if (!error) error = file.Replace();
    return error;
}

std::error_code CreateFileExclusively(const HeldFolder& folder, const std::filesystem::path& relative,
                                      std::string_view bytes)
{
    NewFile file;
    std::error_code error = file.Create(folder, relative);
    if (!error) error = file.Write(bytes);
    if (!error) error = file.Finish();
    if (!error) error = file.PlaceAs(relative.filename().string());
    return error;
}

std::error_code CopyFileExclusively(int source, const HeldFolder& folder, const std::filesystem::path& relative)
{
    NewFile file;
    std::error_code error = file.Create(folder, relative);
    if (!error) error = file.CopyFrom(source);
    if (!error) error = file.Finish();
    if (!error) error = file.PlaceAs(relative.filename().string());
    return error;
}

int OpenForAppending(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error)
{
    std::string name;
    UniqueDescriptor parent(OpenParentBeneath(folder, relative, false, name, error));
    if (parent.fd < 0) return -1;
    // Without blocking, so that a pipe planted at the name cannot hold the opening up.
    UniqueDescriptor file(
        openat(parent.fd, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat state {};
    if (file.fd < 0 && errno == ELOOP) {
        error = kLinkBeneath;
        return -1;
    }
    if ((file.fd < 0 && errno != ENXIO) || (file.fd >= 0 && fstat(file.fd, &state) != 0)) {
        error = LastError();
        return -1;
    }
    // ENXIO: a pipe without a reader or a socket.
    if (file.fd < 0 || !S_ISREG(state.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
        return -1;
    }
    // A file kept from a run that left it open to others is closed now, as a new one would be.
    const mode_t othersWrite = S_IWGRP | S_IWOTH;
    if ((state.st_mode & othersWrite) != 0 && state.st_uid == geteuid())
        fchmod(file.fd, state.st_mode & 07777 & ~othersWrite);
    const int flags = fcntl(file.fd, F_GETFL);
    if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = LastError();
        return -1;
    }
    error.clear();
    return file.Release();
}

int OpenFreshFile(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error)
{
    NewFile file;
    error = file.Create(folder, relative, {}, 0600);
    if (error) return -1;
    UniqueDescriptor opened(file.Duplicate());
    if (opened.fd < 0) error = LastError();
    if (!error) error = file.Finish();
    if (!error) error = file.Replace();
    return error ? -1 : opened.Release();
}

std::error_code RenameWithoutReplacing(const HeldFolder& fromHeld, const std::filesystem::path& from,
                                       const HeldFolder& toHeld, const std::filesystem::path& to)
{
    std::string fromName, toName;
    std::error_code error;
    UniqueDescriptor fromFolder(OpenParentBeneath(fromHeld, from, false, fromName, error));
    if (fromFolder.fd < 0) return error;
    UniqueDescriptor toFolder(OpenParentBeneath(toHeld, to, false, toName, error));
    if (toFolder.fd < 0) return error;
    const int a = fromFolder.fd, b = toFolder.fd;
    if (renameat2(a, fromName.c_str(), b, toName.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EEXIST && SameFile(a, fromName, b, toName)) {
        // A change of letter case on a file system that ignores it.
        if (renameat(a, fromName.c_str(), b, toName.c_str()) == 0) return {};
        return LastError();
    }
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the flag: a file moves by link and unlink, which never replaces.
    struct stat state {};
    if (fstatat(a, fromName.c_str(), &state, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
    if (!S_ISDIR(state.st_mode)) {
        if (linkat(a, fromName.c_str(), b, toName.c_str(), 0) != 0) return LastError();
        unlinkat(a, fromName.c_str(), 0);
        return {};
    }
    if (fstatat(b, toName.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0)
        return std::make_error_code(std::errc::file_exists);
    if (renameat(a, fromName.c_str(), b, toName.c_str()) != 0) return LastError();
    return {};
}

namespace {

// Folders nested deeper than this are left where they are rather than followed down.
constexpr int kDeepestRemoval = 256;

std::error_code RemoveEntryAt(int folder, const std::string& name, bool recursive, int depth);

// Removes everything in the open folder, through it; stops at the first error.
std::error_code EmptyFolder(int folder, int depth)
{
    if (depth > kDeepestRemoval) return std::make_error_code(std::errc::filename_too_long);
    std::vector<std::string> names;
    if (!ListNames(folder, names)) return LastError();
    for (const std::string& name : names)
        if (std::error_code error = RemoveEntryAt(folder, name, true, depth + 1)) return error;
    return {};
}

std::error_code RemoveEntryAt(int folder, const std::string& name, bool recursive, int depth)
{
    if (unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return {};
    if (errno != EISDIR && errno != EPERM) return LastError();
    if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return {};
    if (!recursive || (errno != ENOTEMPTY && errno != EEXIST)) return LastError();
    // Opened without following a link: a folder swapped for one meanwhile is not entered, and
    // what is removed inside is removed through this very folder.
    UniqueDescriptor inside(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inside.fd < 0)
        return errno == ELOOP || errno == ENOTDIR ? RemoveEntryAt(folder, name, false, depth) : LastError();
    if (std::error_code error = EmptyFolder(inside.fd, depth)) return error;
    if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return {};
    return LastError();
}

}  // namespace

std::error_code RemoveBeneath(const HeldFolder& folder, const std::filesystem::path& relative, bool recursive)
{
    std::string name;
    std::error_code error;
    UniqueDescriptor parent(OpenParentBeneath(folder, relative, false, name, error));
    if (parent.fd < 0) return error == std::errc::no_such_file_or_directory ? std::error_code{} : error;
    return RemoveEntryAt(parent.fd, name, recursive, 0);
}

namespace {

std::filesystem::path FolderOfFile(const std::filesystem::path& file)
{
    return file.parent_path().empty() ? "." : file.parent_path();
}

HeldFolder Answer(HeldFolder folder, const FolderProblem& found, std::error_code& error, FolderProblem* problem)
{
    error = found.error;
    if (problem) *problem = found;
    return folder;
}

}  // namespace

HeldFolder HoldFolderOf(const std::filesystem::path& file, std::error_code& error, FolderProblem* problem,
                        FolderUse use)
{
    FolderProblem found;
    HeldFolder folder = HeldFolder::Open(FolderOfFile(file), found, use);
    return Answer(std::move(folder), found, error, problem);
}

HeldFolder MakeFolderOf(const std::filesystem::path& file, mode_t mode, std::error_code& error, FolderProblem* problem)
{
    FolderProblem found;
    HeldFolder folder = HeldFolder::Make(FolderOfFile(file), mode, found);
    return Answer(std::move(folder), found, error, problem);
}

std::error_code WriteFileBeneath(const std::filesystem::path& file, std::string_view bytes)
{
    std::error_code error;
    const HeldFolder folder = HoldFolderOf(file, error);
    return folder ? WriteFileBeneath(folder, file.filename(), bytes) : error;
}

std::error_code CreateFileExclusively(const std::filesystem::path& file, std::string_view bytes)
{
    std::error_code error;
    const HeldFolder folder = HoldFolderOf(file, error);
    return folder ? CreateFileExclusively(folder, file.filename(), bytes) : error;
}

int OpenRegularSource(const std::filesystem::path& source, std::error_code& error)
{
    UniqueDescriptor input(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat state {};
    if (input.fd < 0 || fstat(input.fd, &state) != 0) {
        error = LastError();
        return -1;
    }
    if (!S_ISREG(state.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
        return -1;
    }
    error.clear();
    return input.Release();
}

std::error_code CopyFileExclusively(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::error_code error;
    const UniqueDescriptor input(OpenRegularSource(source, error));
    if (input.fd < 0) return error;
    const HeldFolder folder = HoldFolderOf(target, error);
    return folder ? CopyFileExclusively(input.fd, folder, target.filename()) : error;
}

std::error_code RemovePath(const std::filesystem::path& path, bool recursive)
{
    std::error_code error;
    const HeldFolder folder = HoldFolderOf(path, error);
    if (!folder) return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
    return RemoveBeneath(folder, path.filename(), recursive);
}

std::error_code RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    const HeldFolder fromFolder = HoldFolderOf(from, error);
    if (!fromFolder) return error;
    const HeldFolder toFolder = HoldFolderOf(to, error);
    if (!toFolder) return error;
    return RenameWithoutReplacing(fromFolder, from.filename(), toFolder, to.filename());
}

}  // namespace platform
