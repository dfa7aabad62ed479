#include "platform/files/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/files/regular_files.hpp"

namespace platform {

MappedFile MapFileForever(const std::string& path, uint64_t maxSize)
{
    // Through the one reader: never waiting on a pipe nor following another user's link.
    std::error_code error;
    const int fd = OpenRegularFile(path, error);
    if (fd < 0) return {};
    MappedFile file;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<uint64_t>(info.st_size) <= maxSize) {
        void* view = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (view != MAP_FAILED) file = {static_cast<const unsigned char*>(view), static_cast<uint64_t>(info.st_size)};
    }
    // The mapping outlives the descriptor.
    close(fd);
    return file;
}

}  // namespace platform
