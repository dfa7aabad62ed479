#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.hpp"

// One entry left out: the key its warnings go by (see fx::EntryLeftOutKey) and the sentence.
struct EntryLeftOut {
    std::string key;
    std::string sentence;
};

// What another user put in the shared folders that the user's own links lead to (effects,
// textures and, when a presets folder is given, presets), which Corvanta leaves out: one sentence
// for each, such as "/home/ann/Effects/Warmth.fx belongs to another user, so Corvanta leaves it
// out.", each entry once with one reason, even when it changed while the folders were looked at.
std::vector<EntryLeftOut> EntriesLeftOut(const Settings& settings, const std::filesystem::path& presetsRoot = {});
