#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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
    // Never created through a link planted at the lock's name.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        lock.error = std::strerror(errno);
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

}  // namespace platform
