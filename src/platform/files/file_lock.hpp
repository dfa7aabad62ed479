#pragma once

#include <filesystem>
#include <string>

namespace platform {

// An open file holding an exclusive lock; the lock lasts while the descriptor is open. The
// lock file itself is never deleted.
struct FileLock {
    int descriptor = -1;
    std::string error;           // why the lock was not taken; empty on success
    bool heldElsewhere = false;  // another process (or another open of the file) holds it

    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
};

// Opens or creates the file and locks it without waiting. On failure the descriptor is -1. A
// missing file is created only where nothing stands; a link in its place is not followed, and
// anything but a plain file of this user's (or the administrator's) with one name is refused.
FileLock AcquireFileLock(const std::filesystem::path& path);
void ReleaseFileLock(FileLock& lock);

// Where the lock named name of a folder that cannot hold it (a read-only folder) is kept
// instead: in the user's private runtime folder, under a name made from the lock's name, the
// user and the folder's full path, so that there is still one lock per folder. Empty, with why
// in problem, when the user has no private runtime folder.
std::filesystem::path RuntimeLockPath(const std::filesystem::path& folder, const std::string& name,
                                      std::string& problem);

}  // namespace platform
