/*
 * Closes file descriptors, moves them clear of 0 to 2, and wraps errno.
 */
#include "platform/files/descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int DescriptorAboveStandardStreams(int descriptor)
{
    if (descriptor < 0 || descriptor > 2) return descriptor;
    // Takes the lowest free number from 3 up; on failure the original is closed all the same.
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    close(descriptor);
    return moved;
}

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

UniqueDescriptor::~UniqueDescriptor()
{
    if (fd >= 0) close(fd);
}

void CloseDescriptor(int descriptor)
{
    if (descriptor >= 0) close(descriptor);
}

}  // namespace platform
