/*
 * Checks the folder named by XDG_RUNTIME_DIR and returns its path, or an empty path with the
 * reason. The tests run in order: the value must be set and absolute, the folder must open, and
 * then its owner and write bits are read from the open descriptor.
 */
#include "platform/files/runtime_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/held_folder.hpp"

namespace platform {

std::filesystem::path PrivateRuntimeFolder(std::string& problem)
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value == nullptr || value[0] == '\0') {
        problem = "XDG_RUNTIME_DIR is not set";
        return {};
    }
    const std::filesystem::path folder = value;
    const std::string named = "the runtime folder " + folder.string();
    if (!folder.is_absolute()) {
        problem = named + " is no full path";
        return {};
    }
    FolderProblem refused;
    const HeldFolder held = HeldFolder::Open(folder, refused);
    struct stat state {};
    // When the refused element is the folder itself, the short reason follows its name directly.
    // Otherwise the trouble lies elsewhere, such as in a parent folder, and the full text is
    // added.
    if (!held && refused.element == folder.lexically_normal()) {
        problem = named + " " + refused.why;
    } else if (!held) {
        problem = named + " cannot be used: " + refused.Text();
    } else if (fstat(held.Descriptor(), &state) != 0 || state.st_uid != geteuid()) {
        // The session makes it the user's own; one of the administrator's is shared with others.
        problem = named + " belongs to another user";
    } else if ((state.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = named + " can be changed by other users";
    } else {
        return folder;
    }
    return {};
}

}  // namespace platform
