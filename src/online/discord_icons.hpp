#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "online/online_settings.hpp"

// One executable that Discord knows and the address of its game's icon.
struct DiscordIcon {
    std::string key;  // "/" + the executable path, "\" made "/", ASCII letters lowered
    std::string url;
};

// The icon list: from "DiscordIcons.txt" in the data folder while it is fresh (7 days), else
// from Discord's list of detectable applications, which then refreshes the file. Problems are
// logged; a stale file's entries, or none, are the fallback.
std::vector<DiscordIcon> LoadDiscordIcons(const OnlineSettings& settings);
// The icon address of the executable (a full path), or empty.
std::string FindDiscordIcon(const std::vector<DiscordIcon>& icons, std::string_view executable);

std::string FormatIconCache(const std::vector<DiscordIcon>& icons);
std::vector<DiscordIcon> ParseIconCache(std::string_view text);
// Empty when the text cannot be read.
std::vector<DiscordIcon> ParseDetectableApplications(std::string_view text, const OnlineSettings& settings);
