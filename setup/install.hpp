#pragma once

// The install engine: unpacks the carried files into a private staging folder, closes a copy of
// the program that runs from the target folder, fills the folder, removes what earlier versions
// left there, places the setup copy, the menu entries and the uninstall record, writes the file
// list and hands over to the effects download.

#include <filesystem>

#include "platform/files/held_folder.hpp"
#include "setup/setup_progress.hpp"

namespace setup {

struct InstallRequest {
    std::filesystem::path folder;
    bool downloadEffects = false;  // run the effects download once the files are in place
    bool portable = false;         // no setup copy, menu entries or uninstall record
};

// Names that earlier versions placed in the installation folder; every update deletes them.
inline constexpr const char* kStaleFiles[] = {
    "dxgi.dll",     "Lumivane-LICENSE.txt",         "EffectPackages.ini", "CorvantaUi.dll",      "onnxruntime.dll",
    "DirectML.dll", "depth-anything-v2-small.onnx", "nvngx_dlssnr.dll",   "renodx-dlss.addon64",
};

// True when every part was installed, false when the effects download left something out (its
// warnings are in the progress). Throws a runtime error with a sentence, or Cancelled when the
// cancel flag was set before the files were placed.
bool RunInstall(const InstallRequest& request, SetupProgress& progress);
// Places the staged files of the source folder into the request's folder, with every step that
// goes with them; the folder, held, for the steps after.
platform::HeldFolder InstallFiles(const platform::HeldFolder& source, const InstallRequest& request,
                                  SetupProgress& progress);
// Creates the folder and its missing parents (each 0755, owned by this user) and holds it. A
// folder whose path another user could change is refused with a sentence that names the element
// and why; Setup never changes the permissions of a folder it did not make.
platform::HeldFolder CreateInstallFolder(const std::filesystem::path& folder);

}  // namespace setup
