/*
 * Reads regular files whole, up to a size limit. The overloads that take a path get a descriptor
 * first and hand it to the overload that takes one, which does all the reading. The file's type is
 * judged with fstat on the open descriptor, so what is checked is the very file that is read.
 * Below a held folder, OpenRegularFileBeneath does the opening and returns the descriptor to
 * blocking mode before giving it out.
 */
#include "platform/regular_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/descriptors.hpp"

namespace platform {

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

// Back to blocking reads once it is known to be a regular file.
bool MakeBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

bool ReadRegularFile(int fd, uint64_t limit, std::string& bytes)
{
    struct stat state {};
    if (fstat(fd, &state) != 0 || !S_ISREG(state.st_mode) || static_cast<uint64_t>(state.st_size) > limit) return false;
    // Sized once up front; the file may still grow or shrink while it is read.
    std::string data(static_cast<size_t>(state.st_size), '\0');
    size_t filled = 0;
    bool ok = true;
    for (;;) {
        // The buffer is full: at once for a reported size of 0, otherwise when the expected bytes
        // have come. With a limit of 100 and a 40-byte file, it grows from 40 to 100, the next
        // read returns 0, and the result is cut back to 40.
        if (filled == data.size()) {
            if (data.size() >= limit) {
                // Anything beyond the limit makes the file too large.
                char extra = 0;
                ok = read(fd, &extra, 1) == 0;
                break;
            }
            data.resize(std::min<uint64_t>(limit, data.size() + 65536));
        }
        const ssize_t count = read(fd, data.data() + filled, data.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        filled += static_cast<size_t>(count);
    }
    data.resize(filled);
    if (ok) bytes = std::move(data);
    return ok;
}

bool ReadRegularFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, LinkAtName link)
{
    // Without blocking, opening a pipe that no one writes to returns at once.
    const UniqueDescriptor file(
        open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == LinkAtName::Refuse ? O_NOFOLLOW : 0)));
    return file.fd >= 0 && ReadRegularFile(file.fd, limit, bytes);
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
        // With O_NOFOLLOW, a link at the last name makes the open fail with ELOOP, which gets an
        // error of its own. errno is taken here, before closing the descriptors could change it.
        error = file.fd < 0 && errno == ELOOP ? kLinkBeneath : LastError();
        return -1;
    }
    if (!S_ISREG(state.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
        return -1;
    }
    if (!MakeBlocking(file.fd)) {
        error = LastError();
        return -1;
    }
    error.clear();
    // Ownership passes to the caller; on the error paths above, the descriptor is closed on return
    // instead.
    return file.Release();
}

}  // namespace platform
