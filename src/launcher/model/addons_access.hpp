#pragma once

// How the launcher reads the add-on manager: rows for declared settings and for the controls
// that an add-on builds itself, and the names of the preset's add-ons that are not running.

#include <filesystem>
#include <string>
#include <vector>

#include "addons/addons.hpp"
#include "launcher/model/launcher_model.hpp"

class App;

namespace launcher {

EffectSetting DescribeAddonDeclaredSetting(const Addons::SettingDecl& setting);
EffectSetting DescribeAddonSetting(const AddonControl& control);
std::vector<std::string> PresetAddonNames(App& app);
// One line per file directly inside each add-on folder: folder/name, size and write time.
std::string AddonsFolderListing(const std::filesystem::path& addonsFolder);

}  // namespace launcher
