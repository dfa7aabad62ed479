#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/held_folder.hpp"

namespace platform {

// Whether a symbolic link at the file's own name is read through. The program's own files are
// not: it replaces such a link when it writes them, so it never reads one either.
enum class LinkAtName { Follow, Refuse };

// Reads the whole file when it is a regular file of at most limit bytes. False, with bytes
// untouched, for anything else: missing, a folder, a device or pipe (which could be endless or
// never answer), a file larger than the limit, a refused link, or a failed read. For files the
// user names, wherever they are.
bool ReadRegularFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes,
                     LinkAtName link = LinkAtName::Follow);
// The same for a file below a held folder, reached without following any link.
bool ReadRegularFile(const HeldFolder& folder, const std::filesystem::path& relative, uint64_t limit,
                     std::string& bytes);
// The same for an open file, from where it stands.
bool ReadRegularFile(int fd, uint64_t limit, std::string& bytes);

// Opens a regular file below the folder for reading, without following a link on the way or at
// its name and without waiting on a pipe; -1 with the error set otherwise (not_supported for
// anything but a regular file).
int OpenRegularFileBeneath(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error);

}  // namespace platform
