#pragma once

#include <filesystem>
#include <string>

#include "core/online_address.hpp"

// Where the online services reach their servers and keep their files: settings of the program
// whose defaults serve the released product; tests point them at servers of their own. The
// paths below each address are fixed.
struct OnlineSettings {
    // The update channel, the product's web page and the beacon.
    std::string productServer = "https://corvanta.app";
    // The fallback of the update channel and of the beacon.
    std::string fallbackServer = "http://fallback.corvanta.app:8791";
    std::string codeHostApi = "https://api.github.com";
    std::string codeHostWeb = "https://github.com";
    std::string repositoryOwner = "corvanta";
    std::string repositoryName = "corvanta";
    std::string discordApi = "https://discord.com";
    std::string discordImages = "https://cdn.discordapp.com";
    std::string logoImageUrl = "https://corvanta.app/app/logo-512.png";
    // Holds "install-id.txt" and "DiscordIcons.txt"; empty: the program's data folder.
    std::filesystem::path dataFolder;
    // The running installation; empty: the executable's folder.
    std::filesystem::path installFolder;
};

OnlineSettings CurrentOnlineSettings();
void SetOnlineSettings(const OnlineSettings& settings);

// The program's settings: the defaults with its data folder, every address on the test server
// (OnlineAddress) when CORVANTA_ONLINE_SERVER names one, so that the pages the launcher opens
// and the logo address Discord is given are the test server's as well.
OnlineSettings ProgramOnlineSettings(const std::filesystem::path& dataFolder);

// The settings' folders with their defaults filled in.
std::filesystem::path OnlineDataFolder(const OnlineSettings& settings);
std::filesystem::path InstallationFolder(const OnlineSettings& settings);

std::string UpdateChannelPrimaryUrl(const OnlineSettings& settings);
std::string UpdateChannelFallbackUrl(const OnlineSettings& settings);
std::string ProductPageUrl(const OnlineSettings& settings);
std::string ReleaseListUrl(const OnlineSettings& settings);
// The release's web page and the folder its files are downloaded from (ending in "/").
std::string ReleasePageUrl(const OnlineSettings& settings, const std::string& tag);
std::string ReleaseDownloadBase(const OnlineSettings& settings, const std::string& tag);
std::string BeaconPrimaryUrl(const OnlineSettings& settings);
std::string BeaconFallbackUrl(const OnlineSettings& settings);
std::string DetectableApplicationsUrl(const OnlineSettings& settings);
std::string DiscordIconUrl(const OnlineSettings& settings, const std::string& applicationId,
                           const std::string& iconHash);
