#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/held_folder.hpp"

// One presets folder as listed for switching.
struct PresetFolder {
    std::filesystem::path folder;
    std::string title;         // "All games", the folder's name, or the game's key before its folder exists
    bool everyGame = false;    // the presets root itself
    bool listedGame = false;   // the folder of a game of the game list (or of the current game)
    bool currentGame = false;  // the folder of the game being captured
    std::vector<std::filesystem::path> presets;
};

// Whether the first name sorts before the second: bytes compared with A-Z folded to a-z.
bool NameLessIgnoringCase(const std::string& a, const std::string& b);
// The same for the stems of two paths.
bool ComparePathStems(const std::filesystem::path& a, const std::filesystem::path& b);
// The folder's ".ini" files (any case; not a file named only ".ini"), sorted by stem. A folder
// that is missing or cannot be read gives none. In a shared folder that the user's own link leads
// to, another user's presets and folders are left out, and named in leftOut.
std::vector<std::filesystem::path> PresetFilesIn(const std::filesystem::path& folder,
                                                 std::vector<platform::FolderProblem>* leftOut = nullptr);
// The subfolders of a folder, in listing order; none when it cannot be read.
std::vector<std::filesystem::path> SubfoldersOf(const std::filesystem::path& folder);
// Whether the path's extension (from the last dot of the name, not a leading one) is the given
// one, ignoring ASCII case.
bool HasExtension(const std::filesystem::path& path, std::string_view extension);
// Equal as paths, element by element, either slash separating.
bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b);

// The text of a new, empty preset file.
inline constexpr std::string_view NewPresetText = "Techniques=\n";
