#pragma once

#include <cstdio>

namespace platform {

// Hands the stream's buffer to the system and waits until the system has written the file's
// data to the disk. False when either step fails (errno tells why).
bool CommitFileToDisk(std::FILE* file);

}  // namespace platform
