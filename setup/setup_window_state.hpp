#pragma once

// What the setup window remembers between frames. Main thread only.

#include <imgui.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/installation_records.hpp"

namespace setup {

enum SetupPageId : int {
    kWelcomePage = 0,
    kInstalledPage = 1,
    kProgressPage = 2,
    kFailedPage = 3,
    kDonePage = 4,
    kUninstallPage = 5,
    kUninstalledPage = 6,
};

struct SetupWindowState {
    int page = kWelcomePage;
    char folderField[1024] = {};  // the installation folder as shown and edited, UTF-8
    std::string folderError;      // shown under the field
    std::optional<FoundInstallation> found;
    bool closeWhenDone = false;   // the window was closed during an install
    bool programRunning = false;  // the program already runs from the folder (after an install)
    bool startNow = true;
    bool deleteUserFiles = false;
    bool folderRemains = false;  // the folder still exists after the uninstall
    std::vector<std::string> doneWarnings;
    bool closeRequested = false;  // a page ended the run
    ImTextureID logo = nullptr;   // none when the logo could not be made
    bool browsing = false;        // the folder dialog is open
    std::string shownLog;         // the setup log as its dialog shows it, read when it opened
};

extern SetupWindowState Window;

// The folder field as a path, lexically normal.
std::filesystem::path FolderFromField();
// Replaces the field's text, cut to the field's size at a character boundary.
void SetFolderField(const std::string& text);

}  // namespace setup
