#pragma once

// What the launcher reads of the add-on manager beyond its records.

#include <string>
#include <vector>

class App;

namespace launcher {

// The names of the add-ons that the running preset uses and that are not running.
std::vector<std::string> PresetAddonNames(App& app);

}  // namespace launcher
