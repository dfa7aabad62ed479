#pragma once

#include <filesystem>

namespace platform {

// The user's home folder; empty when the system names none.
std::filesystem::path HomeFolder();
// Where the user's settings live: XDG_CONFIG_HOME, else ~/.config; empty without a home folder.
std::filesystem::path ConfigFolder();
// The user's Pictures folder as the desktop's user folders name it; empty when none is set.
std::filesystem::path PicturesFolder();

}  // namespace platform
