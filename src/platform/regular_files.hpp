#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// Reads the whole file when it is a regular file of at most limit bytes. False, with bytes
// untouched, for anything else: missing, a folder, a device or pipe (which could be endless or
// never answer), a file larger than the limit, or a failed read.
bool ReadRegularFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes);

}  // namespace platform
