#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/local_socket.hpp"
#include "platform/new_files.hpp"
#include "platform/sha256.hpp"

namespace platform {

FileLock::FileLock(FileLock&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)),
      error(std::move(other.error)),
      heldElsewhere(other.heldElsewhere)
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

FileLock AcquireFileLock(const std::filesystem::path& path)
{
    FileLock lock;
    const std::error_code created = CreateFileExclusively(path, {});
    // Reading is enough for the lock, and a lock file left in a folder made read-only still works.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno == ENOENT && created ? created.value() : errno;
        lock.error = std::strerror(code);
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
    if (lock.descriptor >= 0)
        close(lock.descriptor);
    lock.descriptor = -1;
}

std::filesystem::path RuntimeLockPath(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    if (error) full = std::filesystem::absolute(folder, error).lexically_normal();
    const std::string text = full.string();
    Sha256 hash;
    Sha256Digest digest{};
    hash.Update(text.data(), text.size());
    hash.Finish(digest);
    const std::filesystem::path lockName = name;
    return LocalSocketFolder() / (lockName.stem().string() + "-" + std::to_string(CurrentUserId()) + "-" +
                                  Sha256DigestHex(digest).substr(0, 16) + lockName.extension().string());
}

}  // namespace platform
