#include "platform/files/descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

int DescriptorAboveStandardStreams(int descriptor)
{
    if (descriptor < 0 || descriptor > 2) return descriptor;
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    close(descriptor);
    return moved;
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
