#pragma once

// An add-on's library is code that runs as the user, so it is taken only from a folder that no
// one else can change, judged along its whole path (see platform::HeldFolder), and only when the
// file itself is this user's or the administrator's and no one else can change it; the user's
// own link to it is followed and judged where it leads. It is opened once: the file hashed is the
// file that is checked, and it is loaded through the same open folder, the one it lies in.

#include <filesystem>
#include <string>

#include "platform/files/descriptors.hpp"

struct AddonLibraryFile {
    platform::UniqueDescriptor folder{-1};  // the folder the library lies in, where a link led
    platform::UniqueDescriptor file{-1};
    std::string name;  // its name in that folder
};

// Why the library (a plain relative path) of the add-on folder cannot be used, or empty with it
// open.
std::string OpenAddonLibrary(const std::filesystem::path& addonFolder, const std::string& library,
                             AddonLibraryFile& opened);
// The library's SHA-256 as 64 lower-case hexadecimal digits, read as OpenAddonLibrary opens it;
// empty when it cannot be had so.
std::string AddonLibraryDigest(const std::filesystem::path& addonFolder, const std::string& library);
