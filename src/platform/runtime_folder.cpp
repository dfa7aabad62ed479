/*
 * Returns the folder named by XDG_RUNTIME_DIR if it is an absolute path to an existing directory
 * that the effective user owns and whose mode lets neither group nor others write. Otherwise the
 * path is empty and problem holds the first reason found.
 */
#include "platform/runtime_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
    struct stat state {};
    // The order matters: state says nothing about the folder until stat has succeeded, so the
    // type, owner and mode tests come after it.
    if (!folder.is_absolute()) {
        problem = named + " is no full path";
    } else if (stat(value, &state) != 0) {
        problem = named + " cannot be used (" + std::strerror(errno) + ")";
    } else if (!S_ISDIR(state.st_mode)) {
        problem = named + " is no folder";
    } else if (state.st_uid != geteuid()) {
        problem = named + " belongs to another user";
    } else if ((state.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Read and search bits do not count here: mode 0755 passes, 0775 does not.
        problem = "other users can change " + named;
    } else {
        return folder;
    }
    return {};
}

}  // namespace platform
