/*
 * Flushes before fsync, which cannot reach data still in the stream's buffer.
 */
#include "platform/files/file_sync.hpp"

#include <unistd.h>

namespace platform {

bool CommitFileToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

}  // namespace platform
