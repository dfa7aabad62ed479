#pragma once

#include <filesystem>

namespace platform {

// The user's home folder; empty when the system names none.
std::filesystem::path HomeFolder();
// Where the user's settings live: XDG_CONFIG_HOME, else ~/.config; empty without a home folder.
std::filesystem::path ConfigFolder();
// Where the user's programs keep files that may be lost: XDG_CACHE_HOME, else ~/.cache; empty
// without a home folder.
std::filesystem::path UserCacheFolder();
// Where the user's programs keep their data: XDG_DATA_HOME, else ~/.local/share; empty without a
// home folder.
std::filesystem::path UserDataHomeFolder();
// Where the user's programs keep what they did, such as logs: XDG_STATE_HOME, else
// ~/.local/state; empty without a home folder.
std::filesystem::path UserStateFolder();
// Where the setup program keeps its log unless told otherwise, which the self-update names when
// an update fails: in a folder "Corvanta" of the user's state folder; empty without a home folder.
std::filesystem::path SetupLogFile();
// The user's Pictures folder as the desktop's user folders name it; empty when none is set.
std::filesystem::path PicturesFolder();

}  // namespace platform
