#pragma once

// The setup program's list of the files it installed, "Halvorind-Setup.files" in the data
// folder: its uninstall deletes what the list names. Effects that this program downloads into an
// installation are added to it, so that an uninstall removes them as it removes the effects the
// setup program downloaded, while effects the user put there stay.

#include <set>
#include <string>

#include "platform/files/held_folder.hpp"

namespace fx {

// The plain files below "lumivane-shaders", relative to the data folder with "/" between
// elements; links are neither followed nor listed.
std::set<std::string> EffectPackageFiles(const platform::HeldFolder& dataFolder);

// Adds the package files that are not in `before` to the data folder's list, when there is one
// (a folder that no setup program installed keeps none). Logs why when the list cannot be read or
// written, and leaves it as it was then.
void ListNewEffectPackageFiles(const platform::HeldFolder& dataFolder, const std::set<std::string>& before);

}  // namespace fx
