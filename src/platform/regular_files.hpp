#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// Whether a symbolic link at the file's own name is read through. The program's own files are
// not: it replaces such a link when it writes them, so it never reads one either.
enum class LinkAtName { Follow, Refuse };

// Reads the whole file when it is a regular file of at most limit bytes. False, with bytes
// untouched, for anything else: missing, a folder, a device or pipe (which could be endless or
// never answer), a file larger than the limit, a refused link, or a failed read.
bool ReadRegularFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes,
                     LinkAtName link = LinkAtName::Follow);

}  // namespace platform
