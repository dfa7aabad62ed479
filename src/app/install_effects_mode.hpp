#pragma once

#include <string>

struct InstallerStatus;

// The installer's message, and " - " with the detail when there is one.
std::string InstallerStatusLine(const InstallerStatus& status);
// "%3d%%  %s": the progress as a whole percentage, cut toward zero, and the status line.
std::string InstallerProgressLine(const InstallerStatus& status);

// The --install-effects mode: runs the installer, prints its progress lines for the setup
// program, and returns 0 done, 1 failed, 128 + the signal number when interrupted. At the end,
// before the closing message, what was not installed: "Skipped <package>: <reason>",
// "Skipped the preset <name>: <reason>" and "Skipped the presets: <reason>" lines.
int InstallEffectsFromConsole();
