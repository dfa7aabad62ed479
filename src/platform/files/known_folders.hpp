#pragma once

#include <filesystem>

#include "platform/files/held_folder.hpp"

namespace platform {

// The folders the XDG variables name are taken only when the variable holds a full path to a
// folder that no other user could change (see HeldFolder); else the default below the home
// folder is.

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
// The state and cache folders held for the program's own files, judged (see held_folder.hpp)
// and made when missing: the variable's folder when it is set and passes, else the default below
// the home folder. A folder that another user could change (as the variable a shell made with
// plain su hands on names) is never used. Holds nothing when neither can be had; refused tells
// why the first choice was not taken, also when the default was.
HeldFolder HeldStateFolder(FolderProblem& refused);
HeldFolder HeldCacheFolder(FolderProblem& refused);
// Where fresh private folders go for a while: TMPDIR when it passes, else /tmp. Either may be
// a sticky folder that others can write to, as /tmp is.
HeldFolder HeldTemporaryFolder(FolderProblem& refused);
// Where the setup program keeps its log unless told otherwise, which the self-update names when
// an update fails: in a folder "Corvanta" of the held state folder; empty without one.
std::filesystem::path SetupLogFile();
// The user's Pictures folder as the desktop's user folders name it; empty when none is set, and
// when others could have changed the file that names it (or where the user's link to it leads),
// which refused, when given, then tells.
std::filesystem::path PicturesFolder(FolderProblem* refused = nullptr);

}  // namespace platform
