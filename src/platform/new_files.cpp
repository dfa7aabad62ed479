/*
 * Builds a file under a temporary name inside its final folder and moves it to its real name once
 * it has been committed and closed. A NewFile holds an open descriptor of the folder, so creating,
 * moving and removing work relative to that folder even if its path is renamed meanwhile. The
 * calls go in the order Create, Write or CopyFrom, Finish, then Replace (which takes over an
 * existing name) or PlaceAs (which fails on one); the destructor removes a temporary file that was
 * not placed. The free functions run this sequence, stop at the first error and return it. Opening
 * for appending and renaming by path work without a NewFile.
 */
#include "platform/new_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/random_bytes.hpp"

namespace platform {

namespace {

// Reads errno, so it has to run before another system call, such as a close, can overwrite the
// value.
std::error_code LastError()
{
    return {errno, std::generic_category()};
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    // A copy would close the same descriptor number twice, the second time perhaps after it had
    // been given to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0) close(fd);
    }
    // Hands the descriptor to the caller, who must close it; the destructor then finds -1 and does
    // nothing.
    int Release() { return std::exchange(fd, -1); }
};

// Looks at the entry itself, not at what it points to, so a dangling link counts as a link too.
bool IsLinkAt(int folder, const std::string& name)
{
    struct stat state {};
    return fstatat(folder, name.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(state.st_mode);
}

// Opens the folder at the relative path, element by element, making missing ones; -1 with the
// error set when an element is a link, "..", or cannot be made or opened.
int OpenFolderBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative,
                      std::error_code& error)
{
    // The starting folder may itself be reached through a link; the refusal of links applies to
    // the elements beneath it.
    Descriptor current(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (current.fd < 0) {
        error = LastError();
        return -1;
    }
    for (const std::filesystem::path& element : relative) {
        const std::string name = element.string();
        // A trailing slash gives an empty element and a leading one gives "/"; both are skipped,
        // so "/a/b" is taken as "a/b" beneath the folder.
        if (name.empty() || name == "." || name == "/") continue;
        if (name == "..") {
            error = std::make_error_code(std::errc::invalid_argument);
            return -1;
        }
        // EEXIST is no failure here: whether the existing entry is a real folder is decided by the
        // openat that follows.
        if (mkdirat(current.fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
            error = LastError();
            return -1;
        }
        Descriptor next(openat(current.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            error = IsLinkAt(current.fd, name) ? kLinkBeneath : LastError();
            return -1;
        }
        // The opened folder becomes the current one, and its parent is closed when next goes out
        // of scope. For "a/b", a is opened relative to the folder, then b relative to a, so no
        // step resolves a longer path again.
        std::swap(current.fd, next.fd);
    }
    return current.Release();
}

// Repeats until the whole range is written, since write() may take just a part: of 100 bytes with
// 60 taken, the next turn offers the remaining 40. An empty range succeeds without a call.
std::error_code WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return LastError();
        // A write that takes nothing sets no error and would keep the loop turning forever, so it
        // is reported as a full disk.
        if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return {};
}

// Six random bytes become twelve hexadecimal digits, high half first: the byte 0x3f adds "3" and
// then "f". For "a.txt" the result is ".a.txt.", the twelve digits and ".tmp"; the leading dot
// hides it from ordinary listings.
std::string RandomTemporaryName(const std::string& name)
{
    unsigned char random[6] = {};
    RandomBytes(random, sizeof random);
    std::string suffix;
    for (unsigned char byte : random) {
        suffix += "0123456789abcdef"[byte >> 4];
        suffix += "0123456789abcdef"[byte & 15];
    }
    return "." + name + "." + suffix + ".tmp";
}

// A regular source file opened without following a link; -1 with the error set otherwise.
int OpenRegularSource(const std::filesystem::path& source, struct stat& state, std::error_code& error)
{
    // O_NONBLOCK keeps the opening from waiting when the name is a pipe without a writer; the type
    // is checked afterwards on the open descriptor, so the check and the later reads concern the
    // same file.
    Descriptor input(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (input.fd < 0 || fstat(input.fd, &state) != 0) {
        error = LastError();
        return -1;
    }
    if (!S_ISREG(state.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
        return -1;
    }
    return input.Release();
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

// Serves both directions: PlaceAs moves the temporary name to the final one, Unplace moves it
// back. A taken target gives file_exists.
std::error_code MoveWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // These two errors lead on to the link; others, a taken name among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the flag: link() never replaces either.
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return LastError();
    unlinkat(folder, from.c_str(), 0);
    return {};
}

// Device and inode together identify a file. lstat compares links as entries of their own, and a
// name that cannot be examined counts as different.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    struct stat first {
    }, second{};
    return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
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
    // What this object held is given up first, including its unplaced temporary file; otherwise
    // its descriptors would be lost when overwritten.
    Discard();
    folderPath_ = std::move(other.folderPath_);
    folder_ = std::exchange(other.folder_, -1);
    file_ = std::exchange(other.file_, -1);
    temporary_ = std::move(other.temporary_);
    name_ = std::move(other.name_);
    placedName_ = std::move(other.placedName_);
    placed_ = std::exchange(other.placed_, false);
    keptFormer_ = std::exchange(other.keptFormer_, false);
    device_ = other.device_;
    inode_ = other.inode_;
    // A moved-from string may still hold text, while an empty temporary name is what marks an
    // object as having no file to place.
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

// Compares the entry now at the temporary name with the device and inode noted in Create. With a
// fixed temporary name, another writer may have removed this file and created its own there, which
// must be neither deleted nor placed.
bool NewFile::StillOurs() const
{
    struct stat state {};
    return !temporary_.empty() && fstatat(folder_, temporary_.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 &&
           state.st_dev == device_ && state.st_ino == inode_;
}

// Leaves a placed file alone and can be called repeatedly, since the folder descriptor becomes -1.
// The removal needs that descriptor, so it comes before the folder is closed.
void NewFile::Discard()
{
    Close();
    if (folder_ < 0) return;
    if (!placed_ && StillOurs()) unlinkat(folder_, temporary_.c_str(), 0);
    close(folder_);
    folder_ = -1;
}

std::error_code NewFile::Create(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                const std::string& temporaryName, mode_t mode)
{
    Discard();
    name_ = relative.filename().string();
    // The last element must name a file: "a/" ends in an empty name and "a/.." in "..", and both
    // are refused before a folder is made.
    if (name_.empty() || name_ == "." || name_ == "..") return std::make_error_code(std::errc::invalid_argument);
    std::error_code error;
    folder_ = OpenFolderBeneath(folder, relative.parent_path(), error);
    if (folder_ < 0) return error;
    folderPath_ = folder / relative.parent_path();
    temporary_ = temporaryName.empty() ? RandomTemporaryName(name_) : temporaryName;
    // Discard does not reset these, so an object used a second time would otherwise count as
    // already placed.
    placed_ = keptFormer_ = false;
    // O_EXCL makes creation fail on an existing entry, a link included, so bytes never go into a
    // file that was already there.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    file_ = openat(folder_, temporary_.c_str(), flags, mode);
    // A fixed temporary name left by an earlier run that stopped halfway, or planted: removed
    // as the entry it is, and created anew.
    if (file_ < 0 && errno == EEXIST && !temporaryName.empty() && unlinkat(folder_, temporary_.c_str(), 0) == 0)
        file_ = openat(folder_, temporary_.c_str(), flags, mode);
    struct stat state {};
    if (file_ >= 0 && fstat(file_, &state) == 0) {
        device_ = state.st_dev;
        inode_ = state.st_ino;
        return {};
    }
    // Taken before Close, which could change errno.
    error = LastError();
    Close();
    temporary_.clear();
    return error;
}

// The caller owns the duplicate, which stays usable after Finish has closed the object's own
// descriptor.
int NewFile::Duplicate() const
{
    return file_ < 0 ? -1 : fcntl(file_, F_DUPFD_CLOEXEC, 0);
}

std::error_code NewFile::Write(std::string_view bytes)
{
    if (file_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    return WriteAll(file_, bytes.data(), bytes.size());
}

std::error_code NewFile::CopyFrom(const std::filesystem::path& source)
{
    if (file_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    struct stat state {};
    std::error_code error;
    Descriptor input(OpenRegularSource(source, state, error));
    if (input.fd < 0) return error;
    return CopyContents(input.fd, file_);
}

std::error_code NewFile::Finish()
{
    if (file_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    // Committed before the move, so that a crash right after it cannot leave an empty file.
    std::error_code error;
    if (fsync(file_) != 0) error = LastError();
    // Closed even when the commit failed; the first error is the one returned. The descriptor is
    // forgotten in either case, because Linux frees the number even when close() reports an error.
    if (close(file_) != 0 && !error) error = LastError();
    file_ = -1;
    return error;
}

std::error_code NewFile::Replace(bool keepFormer)
{
    // Needs a file that was created, closed by Finish and not yet placed.
    if (folder_ < 0 || file_ >= 0 || placed_ || temporary_.empty())
        return std::make_error_code(std::errc::bad_file_descriptor);
    // Another writer of the same fixed temporary name took it over meanwhile.
    if (!StillOurs()) return std::make_error_code(std::errc::device_or_resource_busy);
    const std::string former = name_ + ".old";
    struct stat state {};
    // Just a regular file is kept: "a.txt" becomes "a.txt.old", replacing an older one of that
    // name. With a link or nothing at the name, keptFormer_ stays false.
    if (keepFormer && fstatat(folder_, name_.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(state.st_mode)) {
        if (renameat(folder_, name_.c_str(), folder_, former.c_str()) != 0) return LastError();
        keptFormer_ = true;
    }
    // rename() replaces a link of the name itself, so the name is a regular file afterwards.
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        const std::error_code error = LastError();
        // Puts the former file back, so that a failed move does not leave the name empty.
        if (keptFormer_) renameat(folder_, former.c_str(), folder_, name_.c_str());
        keptFormer_ = false;
        return error;
    }
    placed_ = true;
    placedName_ = name_;
    return {};
}

std::error_code NewFile::PlaceAs(const std::string& name)
{
    if (folder_ < 0 || file_ >= 0 || placed_ || temporary_.empty())
        return std::make_error_code(std::errc::bad_file_descriptor);
    if (std::error_code error = MoveWithoutReplacing(folder_, temporary_, name)) return error;
    placed_ = true;
    placedName_ = name;
    return {};
}

// Takes back a placement and makes the file temporary again, so it can be placed anew or is
// removed by Discard. Refused while a former file is kept, which is the case for RestoreFormer.
std::error_code NewFile::Unplace()
{
    if (folder_ < 0 || !placed_ || keptFormer_) return std::make_error_code(std::errc::bad_file_descriptor);
    if (std::error_code error = MoveWithoutReplacing(folder_, placedName_, temporary_)) return error;
    placed_ = false;
    return {};
}

// Undoes Replace or PlaceAs: the placed file is deleted and a kept former one gets its name back.
// With the temporary name cleared, nothing more can be placed until the next Create.
void NewFile::RestoreFormer()
{
    if (folder_ < 0) return;
    if (placed_) unlinkat(folder_, placedName_.c_str(), 0);
    placed_ = false;
    temporary_.clear();
    if (keptFormer_) renameat(folder_, (name_ + ".old").c_str(), folder_, name_.c_str());
    keptFormer_ = false;
}

// Settles a replacement for good by deleting the ".old" file; after that RestoreFormer has no
// former file to bring back.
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

std::error_code MakeFoldersBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative)
{
    std::error_code error;
    Descriptor made(OpenFolderBeneath(folder, relative, error));
    return error;
}

std::error_code WriteFileBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                 std::string_view bytes, const std::string& temporaryName, mode_t mode)
{
    NewFile file;
    std::error_code error = file.Create(folder, relative, temporaryName, mode);
    if (!error) error = file.Write(bytes);
    if (!error) error = file.Finish();
    if (!error) error = file.Replace();
    return error;
}

std::error_code CopyFileBeneath(const std::filesystem::path& source, const std::filesystem::path& folder,
                                const std::filesystem::path& relative, const std::string& temporaryName)
{
    struct stat state {};
    std::error_code error;
    // Opened before the target is touched, so a missing or unsuitable source makes no folders and
    // no temporary file.
    Descriptor input(OpenRegularSource(source, state, error));
    if (input.fd < 0) return error;
    close(input.Release());
    NewFile file;
    // Keeps the plain permission bits and drops the file type and set-user-ID bits: 0100755
    // becomes 0755, from which the process's umask may still take some.
    error = file.Create(folder, relative, temporaryName, state.st_mode & 0777);
    if (!error) error = file.CopyFrom(source);
    if (!error) error = file.Finish();
    if (!error) error = file.Replace();
    return error;
}

std::error_code CreateFileExclusively(const std::filesystem::path& path, std::string_view bytes)
{
    NewFile file;
    std::error_code error = file.Create(path.parent_path(), path.filename());
    if (!error) error = file.Write(bytes);
    if (!error) error = file.Finish();
    // On failure, as when the name is taken, the destructor of file removes the temporary one.
    if (!error) error = file.PlaceAs(path.filename().string());
    return error;
}

std::error_code CopyFileExclusively(const std::filesystem::path& source, const std::filesystem::path& target)
{
    NewFile file;
    std::error_code error = file.Create(target.parent_path(), target.filename());
    if (!error) error = file.CopyFrom(source);
    if (!error) error = file.Finish();
    if (!error) error = file.PlaceAs(target.filename().string());
    return error;
}

int OpenForAppending(const std::filesystem::path& path, std::error_code& error)
{
    // Without blocking, so that a pipe planted at the name cannot hold the opening up.
    Descriptor file(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat state {};
    if ((file.fd < 0 && errno != ENXIO) || (file.fd >= 0 && fstat(file.fd, &state) != 0)) {
        error = LastError();
        return -1;
    }
    // ENXIO: a pipe without a reader or a socket.
    if (file.fd < 0 || !S_ISREG(state.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
        return -1;
    }
    // Non-blocking mode was wanted for the opening alone; the caller gets a descriptor with
    // ordinary blocking writes.
    const int flags = fcntl(file.fd, F_GETFL);
    if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = LastError();
        return -1;
    }
    error.clear();
    return file.Release();
}

// Puts an empty file, open to its owner alone, in place of whatever file had the name and returns
// a descriptor for writing to it. The duplicate follows the file through the rename, as a
// descriptor belongs to the file and not to its name.
int OpenFreshFile(const std::filesystem::path& path, std::error_code& error)
{
    NewFile file;
    error = file.Create(path.parent_path(), path.filename(), {}, 0600);
    if (error) return -1;
    Descriptor opened(file.Duplicate());
    if (opened.fd < 0) error = LastError();
    if (!error) error = file.Finish();
    if (!error) error = file.Replace();
    return error ? -1 : opened.Release();
}

std::error_code RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EEXIST && SameFile(from, to)) {
        // A change of letter case on a file system that ignores it.
        if (rename(from.c_str(), to.c_str()) == 0) return {};
        return LastError();
    }
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the flag: a file moves by link and unlink, which never replaces.
    struct stat state {};
    if (lstat(from.c_str(), &state) != 0) return LastError();
    // Folders cannot be hard-linked, so they take the way below.
    if (!S_ISDIR(state.st_mode)) {
        if (link(from.c_str(), to.c_str()) != 0) return LastError();
        unlink(from.c_str());
        return {};
    }
    if (lstat(to.c_str(), &state) == 0) return std::make_error_code(std::errc::file_exists);
    if (rename(from.c_str(), to.c_str()) != 0) return LastError();
    return {};
}

}  // namespace platform
