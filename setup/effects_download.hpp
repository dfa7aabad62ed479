#pragma once

// The effects download after an install: the installed program runs its console mode
// --install-effects, and its output lines drive this program's progress. Nothing here fails the
// install: what goes wrong becomes a warning.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/held_folder.hpp"
#include "setup/file_list.hpp"
#include "setup/setup_progress.hpp"

namespace setup {

// What the reading loop keeps between the child's lines.
struct InstallerOutputState {
    std::vector<std::string> skipped;         // package names, in order
    std::vector<std::string> skippedPresets;  // preset names, in order
    std::string presetsError;                 // why no preset was installed
    std::string lastStep;                     // the last step set from a percentage line
    SetupProgress* progress = nullptr;
    std::string lastLine;  // the last line of none of the two kinds and no log line
};

// True when the child ran to its end with exit code 0 and skipped nothing. Throws a runtime
// error only when the child cannot be started.
bool DownloadEffects(const platform::HeldFolder& folder, SetupProgress& progress);
// Reads one output line (without its LF): "%3d%%  %s" lines set the step, detail and fraction;
// "Skipped <name>: <reason>" and "Skipped the preset <name>: <reason>" lines collect the name,
// "Skipped the presets: <reason>" the reason.
void ParseInstallerOutput(InstallerOutputState& state, std::string line);
// The address as handed to the child: an absolute local path becomes "file://" and the path.
std::string DownloadAddressArgument(const std::string& address);
// The files below the folder's "lumivane-shaders", relative to the folder.
FileList SnapshotFolder(const std::filesystem::path& folder);
// The warning that names the skipped packages (at least one).
std::string SkippedPackagesMessage(const std::vector<std::string>& names);
// The warning about the presets that were not installed: the named ones, or all of them for the
// reason when it is not empty. Where every effect package arrived it says so first.
std::string SkippedPresetsMessage(const std::vector<std::string>& names, const std::string& reason,
                                  bool effectsInstalled);

}  // namespace setup
