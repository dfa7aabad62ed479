#pragma once

// The folders of the settings and of the data folder that another user could change, which the
// program leaves out. Named at start and by --render, each judged as it is used.

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.hpp"
#include "platform/files/held_folder.hpp"

struct FolderLeftOut {
    std::filesystem::path folder;
    platform::FolderProblem problem;  // of the element that failed, the folder or one of its parents
};

// Effect and texture folders and the presets may be a shared, sticky folder that the user's own
// link leads to; the cache is read only from a folder that nobody else can change. A folder that
// is missing is not left out.
std::vector<FolderLeftOut> FoldersLeftOut(const Settings& settings, const std::filesystem::path& presetsRoot,
                                          const std::filesystem::path& cacheFolder);
