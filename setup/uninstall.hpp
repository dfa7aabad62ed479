#pragma once

// Removes an installation: refuses a folder that is not one, or one whose path another user
// could change (see platform::HeldFolder), closes the running program, removes
// the menu entries and the uninstall record when they belong to the folder and the autostart
// entry when it starts the folder's program, then deletes the listed files, the runtime files,
// what the caches made and, on request, the user's files, and at last every folder left empty.
// A file list that cannot be read in full stops it before anything is deleted. Everything
// is reached through the folder held open once it is judged, so nothing outside it is deleted,
// even where a list entry or a link inside points elsewhere or a folder inside is swapped.
// The running setup program may be one of the listed files: a running program's file can be
// deleted here, so it goes like the others.

#include <filesystem>

#include "platform/files/held_folder.hpp"

namespace setup {

// Files the main program makes while it runs; every uninstall deletes them.
inline constexpr const char* kRuntimeFiles[] = {
    "Corvanta.log",     "Corvanta.old.log",     "Corvanta.previous.log", "corvanta.lock",     "setup.lock",
    "DiscordIcons.txt", "DiscordIcons.txt.tmp", "Halvorind.log",         "Halvorind.old.log", "Lumivane.log",
    "Lumivane.log1",    "Lumivane.log2",        "Lumivane.log3",         "Lumivane.log4",     "Lumivane.log5",
    "Lumivane.log6",    "Lumivane.log7",        "Lumivane.log8",         "Lumivane.log9",     "Lumivane.log10",
};
// The program's logs in the user's state folder ("Corvanta" in ~/.local/state), where it writes
// them when the data folder is not the user's to change; every uninstall deletes them too.
inline constexpr const char* kStateLogFiles[] = {"Corvanta.log", "Corvanta.old.log", "Corvanta.previous.log"};
// What the program's caches make in the folder "cache": the compiled effects of presets and of
// the other effects, the official add-ons' releases (folders), and the graphics driver's
// pipeline cache (a file, written under a temporary name ".pipelines.bin.*.tmp" first). Every
// uninstall deletes them, and "cache" when nothing else is in it.
inline constexpr const char* kCacheFolder = "cache";
inline constexpr const char* kCacheFolders[] = {"preset-effects", "effects", "addons"};
inline constexpr const char* kCacheFiles[] = {"pipelines.bin"};
// Deleted only when the user asks for it.
inline constexpr const char* kUserSettingsFiles[] = {
    "Corvanta.ini", "Corvanta.ini.tmp",   "games.ini",     "games.ini.tmp",
    "Lumivane.ini", "LumivanePreset.ini", "Halvorind.ini", "Halvorind.ini.tmp",
};
inline constexpr const char* kUserFolders[] = {"presets", "lumivane-shaders", "Addons"};

// Throws a runtime error with a sentence when it refuses the folder or something could not be
// deleted.
void RunUninstall(const std::filesystem::path& folder, bool deleteUserFiles);
// Deletes the entry below the folder, reached without following links; a link is deleted as a
// link. True when it is gone or never was; false when it was refused (a link on the way) or
// could not be deleted (both logged).
bool DeleteInsideFolder(const platform::HeldFolder& folder, const std::filesystem::path& relative, bool recursive);

}  // namespace setup
