#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/game_list.hpp"

// One installed game found on the computer, offered to the user to add.
struct FoundGame : GameEntry {
    std::string Source;   // "Steam", "Epic Games", or empty for the Roblox player
    std::string Picture;  // a picture file or a program whose icon serves as one; may be empty
};

// Where discovery looks: the store folders as the system names them. Empty means absent.
struct DiscoveryPlaces {
    std::filesystem::path steamFolder;
    std::filesystem::path localAppData;  // holds "Roblox/Versions"
    std::filesystem::path programData;   // holds "Epic/EpicGamesLauncher/Data/Manifests"
};
// The places of this computer: Steam's folder from the registry when there is one, else the
// Steam library under the user's home; the two environment variables.
DiscoveryPlaces SystemDiscoveryPlaces();

struct DiscoveryState {
    std::vector<FoundGame> found;
    std::set<std::string> seenFolders;  // lower-case Executable texts
};

// The games of the Roblox player, Steam and the Epic Games launcher, sorted by name. Reads
// only; reports nothing; never throws for a missing or unreadable file or folder.
std::vector<FoundGame> DiscoverInstalledGames(const DiscoveryPlaces& places);
void DiscoverRobloxPlayer(DiscoveryState& state, const DiscoveryPlaces& places);
void DiscoverSteamGames(DiscoveryState& state, const DiscoveryPlaces& places);
void DiscoverEpicGames(DiscoveryState& state, const DiscoveryPlaces& places);
void RecordFoundGame(DiscoveryState& state, const std::filesystem::path& folder, const std::string& name,
                     const std::string& source, const std::filesystem::path& picture);
std::filesystem::path FindSteamPicture(const std::filesystem::path& steamFolder, const std::string& appId);

// Every value of a "key" "value" pair with the key (ASCII case ignored), in text order.
std::vector<std::string> ReadVdfPairs(const std::string& text, const std::string& key);
// The string value of the first occurrence of "key": "...", or nothing.
std::optional<std::string> ReadJsonString(const std::string& text, const std::string& key);
// The folder as an Executable of the folder form: both slashes as this system's separator,
// ending in exactly one.
std::string WithTrailingSeparator(const std::filesystem::path& folder);
bool CompareFoundGames(const FoundGame& a, const FoundGame& b);
