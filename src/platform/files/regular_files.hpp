#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/files/held_folder.hpp"

namespace platform {

// Whether a symbolic link at the file's own name is read through. The program's own files are
// not: it replaces such a link when it writes them, so it never reads one either.
enum class LinkAtName { Follow, Refuse };

// Opens a regular file by its path for reading, once and without waiting on a pipe; -1 with the
// error set otherwise (not_supported for anything but a regular file). The path is followed
// element by element from "/", ".." as the kernel takes it (see path_walk.hpp). In a folder that
// others can write to and that is sticky, as /tmp is, an entry counts only when it is this
// user's, the administrator's or the folder owner's, and a file of several names only when it is
// this user's own: another user's link there is not followed, nor is their file, folder or hard
// link used (operation_not_permitted), for its owner could have put it in place of the one meant,
// whether or not the kernel protects links.
int OpenRegularFile(const std::filesystem::path& path, std::error_code& error, LinkAtName link = LinkAtName::Follow);

// Reads the whole file when it is a regular file of at most limit bytes, opened as above. False,
// with bytes untouched, for anything else: missing, a folder, a device or pipe (which could be
// endless or never answer), a file larger than the limit, a refused link or file, or a failed
// read. For files the user names, wherever they are.
bool ReadRegularFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes,
                     LinkAtName link = LinkAtName::Follow);
// The same, with the reason for false: file_too_large past the limit, else as OpenRegularFile.
bool ReadRegularFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::error_code& error,
                     LinkAtName link = LinkAtName::Follow);
// The same for a file below a held folder, reached without following any link.
bool ReadRegularFile(const HeldFolder& folder, const std::filesystem::path& relative, uint64_t limit,
                     std::string& bytes);
// The same for an open file, from where it stands.
bool ReadRegularFile(int fd, uint64_t limit, std::string& bytes);
// The first bytes of a regular file opened as above, at most count of them (all of a shorter
// file), whatever its size; false as above for anything else.
bool ReadRegularFileStart(const std::filesystem::path& path, size_t count, std::string& bytes);

// Whether an entry of this owner, of one name, counts in the open folder: anything does, unless
// the folder is a sticky one that others can write to; there only this user's, the
// administrator's or the folder owner's entries do.
bool EntryCountsIn(int folder, uid_t owner);

// One entry of a held folder, looked at as it stands: a link as a link.
struct FolderEntry {
    std::string name;
    struct stat facts;
    // False for another user's entry or a file of several names in a shared folder (see
    // WhyLeftOut in path_walk.hpp), which is left out.
    bool counts;
};

// The entries of the held folder in the order the file system lists them; false when it cannot
// be listed.
bool ListEntries(const HeldFolder& folder, std::vector<FolderEntry>& entries);
// Why an entry that does not count is left out, named by the folder's path and its name.
FolderProblem LeftOutEntry(const std::filesystem::path& folder, const FolderEntry& entry);
// Whether the entry is a regular file, or a link to one.
bool IsRegularFileEntry(const HeldFolder& folder, const FolderEntry& entry);

// Opens a regular file below the folder for reading, without following a link on the way or at
// its name and without waiting on a pipe; -1 with the error set otherwise (not_supported for
// anything but a regular file).
int OpenRegularFileBeneath(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error);

}  // namespace platform
