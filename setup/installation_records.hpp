#pragma once

// What an installation leaves outside its folder, and how the setup program finds it again:
// the uninstall record (the user's list of installed apps has no common place here, so it is a
// small INI file in the user's config folder with the values and order the former product's
// registration had), the look-up of the recorded installation, the test whether a folder holds
// one, the removal of the start-at-log-in entry, and the start of the installed program.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/held_folder.hpp"
#include "setup/file_list.hpp"

namespace setup {

struct FoundInstallation {
    std::filesystem::path folder;  // normal, without a trailing separator
    std::string version;           // empty when the record has none
};

// "Corvanta/Uninstall.ini" in the user's config folder; empty without a home folder.
std::filesystem::path UninstallRecordPath();
// Writes the record of the folder (replacing any earlier one); throws
// "Could not record the installation in <record>." when it cannot be written.
void RegisterUninstall(const platform::HeldFolder& folder, const FileList& list);
// Removes the record, and its folder when that is left empty; a missing one is no error.
void RemoveUninstallRecord();
// The recorded folder, or an empty path.
std::filesystem::path RegisteredInstallLocation();
// The recorded installation when its folder still holds the program.
std::optional<FoundInstallation> FindInstallation();
// The folder holds the file list (or a link in its place) and the program (or the former
// product's program).
bool IsInstallation(const platform::HeldFolder& folder);
// Removes the autostart entry when it starts this folder's program; never throws.
void RemoveAutostart(const std::filesystem::path& folder);
// Starts the folder's program, when the folder passes the judgement of platform::HeldFolder;
// never throws and reports nothing.
void LaunchProgram(const std::filesystem::path& folder);

}  // namespace setup
