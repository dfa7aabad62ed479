#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.hpp"

// What another user put in the shared folders that the user's own links lead to (effects,
// textures and, when a presets folder is given, presets), which Corvanta leaves out: one sentence
// for each, such as "/home/ann/Effects/Warmth.fx belongs to another user, so Corvanta leaves it
// out.", each once.
std::vector<std::string> EntriesLeftOut(const Settings& settings, const std::filesystem::path& presetsRoot = {});
