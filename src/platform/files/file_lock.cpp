#include "platform/files/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/local_socket.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/runtime_folder.hpp"
#include "platform/sha256.hpp"

namespace platform {

FileLock::FileLock(FileLock&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), error(std::move(other.error)), heldElsewhere(other.heldElsewhere)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        ReleaseFileLock(*this);
        descriptor = std::exchange(other.descriptor, -1);
        error = std::move(other.error);
        heldElsewhere = other.heldElsewhere;
    }
    return *this;
}

FileLock::~FileLock()
{
    ReleaseFileLock(*this);
}

namespace {

// Read and write where it may, as flock over NFS locks only files open for writing; read-only
// still locks a file left in a folder made read-only.
int OpenLockFile(const HeldFolder& folder, const std::string& name)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = openat(folder.Descriptor(), name.c_str(), O_RDWR | flags);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
    return openat(folder.Descriptor(), name.c_str(), O_RDONLY | flags);
}

std::string OpenFailureText(int code)
{
    // With O_NOFOLLOW, the name itself is a link.
    return code == ELOOP ? "it is a symbolic link" : std::strerror(code);
}

// Why the open file is no lock file of this user's: empty when it is one. A file of another
// user, or a second name of someone else's file, could be held or taken over by that user.
std::string ForeignFileText(int fd)
{
    struct stat state {};
    if (fstat(fd, &state) != 0) return std::strerror(errno);
    if (!S_ISREG(state.st_mode)) return "it is not a plain file";
    if (state.st_uid != geteuid() && state.st_uid != 0) return "it belongs to another user";
    if (state.st_nlink != 1) return "it has more than one name (a hard link)";
    return {};
}

}  // namespace

FileLock AcquireFileLock(const std::filesystem::path& path)
{
    FileLock lock;
    std::error_code error;
    FolderProblem problem;
    const HeldFolder folder = HoldFolderOf(path, error, &problem);
    if (!folder) {
        lock.error = problem.Text();
        return lock;
    }
    const std::string name = path.filename().string();
    const std::error_code created = CreateFileExclusively(folder, name, {});
    const int fd = OpenLockFile(folder, name);
    if (fd < 0) {
        lock.error = OpenFailureText(errno == ENOENT && created ? created.value() : errno);
        return lock;
    }
    lock.error = ForeignFileText(fd);
    if (!lock.error.empty()) {
        close(fd);
        return lock;
    }
    // flock belongs to the open file, not to the process, so a second open in this process
    // is refused as well, and closing another descriptor of the file never drops it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        lock.heldElsewhere = code == EWOULDBLOCK;
        lock.error = lock.heldElsewhere ? "held by another process" : std::strerror(code);
        close(fd);
        return lock;
    }
    lock.descriptor = fd;
    return lock;
}

void ReleaseFileLock(FileLock& lock)
{
    if (lock.descriptor >= 0) close(lock.descriptor);
    lock.descriptor = -1;
}

std::filesystem::path RuntimeLockPath(const std::filesystem::path& folder, const std::string& name,
                                      std::string& problem)
{
    const std::filesystem::path runtime = PrivateRuntimeFolder(problem);
    if (runtime.empty()) return {};
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    if (error) full = std::filesystem::absolute(folder, error).lexically_normal();
    const std::string text = full.string();
    Sha256 hash;
    Sha256Digest digest{};
    hash.Update(text.data(), text.size());
    hash.Finish(digest);
    const std::filesystem::path lockName = name;
    return runtime / (lockName.stem().string() + "-" + std::to_string(CurrentUserId()) + "-" +
                      Sha256DigestHex(digest).substr(0, 16) + lockName.extension().string());
}

}  // namespace platform
