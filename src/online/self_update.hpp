#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "online/online_settings.hpp"
#include "online/update_state.hpp"

// Starts installing the published update on a detached thread unless none can be installed or
// an install runs already. A thread that cannot start ends the install as failed.
void StartUpdateInstall(UpdateState& state, const OnlineSettings& settings);
void StartUpdateInstall();
// Asks a running install to stop; it stops while it downloads, not after the setup program
// has started.
void CancelUpdateInstall(UpdateState& state);
void CancelUpdateInstall();

// Where the setup program is downloaded to: "Corvanta-Update" in the user's cache folder (see
// platform::HeldCacheFolder), a folder only the user may enter; empty when there is no cache
// folder. Not created here.
std::filesystem::path UpdateDownloadFolder();
// Removes the download folder with everything in it, through the held cache folder.
void RemoveUpdateDownloads();

// The text between double quotes, with its run of trailing backslashes doubled.
std::string QuoteArgument(const std::string& text);

// How the setup program is started: its arguments, and the same as one line for the log.
struct SetupCommand {
    std::vector<std::string> arguments;
    std::string text;
};
// The silent install of the host into the installation folder; a folder without
// "Corvanta-Setup" beside the program is a portable copy.
SetupCommand SetupCommandLine(const std::filesystem::path& setupProgram, const std::filesystem::path& installFolder);
