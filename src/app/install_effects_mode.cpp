/*
 * Runs the effect installer from the console, polling its status and printing progress until it
 * stops or a signal arrives. The outcome then becomes the exit code: 0 for success, 1 for an
 * error, 128 plus the number for a signal.
 */
#include "app/install_effects_mode.hpp"

#include "app/console_signal.hpp"
#include "core/log.hpp"
#include "effects/effect_installer.hpp"
#include "platform/sentence.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

std::string InstallerStatusLine(const InstallerStatus& status)
{
    return status.detail.empty() ? status.message : status.message + " - " + status.detail;
}

std::string InstallerProgressLine(const InstallerStatus& status)
{
    char percent[16];
    // The cast drops the fraction, so 0.999 shows as " 99%".
    std::snprintf(percent, sizeof percent, "%3d%%  ", static_cast<int>(status.progress * 100.0f));
    return percent + InstallerStatusLine(status);
}

int InstallEffectsFromConsole()
{
    InstallConsoleSignalHandler();
    EffectInstaller installer(DefaultInstallerFolders(), InstallerSteps::PrintedByCaller);
    installer.Start();
    std::string printed;
    InstallerStatus status = installer.Status();
    while (status.running && ReceivedSignal() == 0) {
        std::string line = InstallerStatusLine(status);
        // The line is compared without its percentage, so progress alone prints nothing new.
        if (line != printed) {
            platform::PrintLine(stdout, "%s", platform::Said(InstallerProgressLine(status)));
            // Output to a pipe or file is buffered, and would otherwise show up late.
            std::fflush(stdout);
            printed = line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        status = installer.Status();
    }
    // Also reached when the install ended by itself. The status is read again afterwards because
    // the last poll may predate the end.
    installer.CancelAndWait();
    status = installer.Status();

    // Tested before the error, so an interrupted install counts as cancelled whatever error it
    // left. SIGINT, 2, returns 130.
    if (int signal = ReceivedSignal(); signal != 0) {
        platform::PrintLine(stderr, "Cancelled.");
        Log(LogInfo, "Signal %d received. The install was cancelled.", signal);
        return 128 + signal;
    }
    // Skipped items are listed but leave the exit code alone.
    for (const std::string& item : status.skipped) platform::PrintLine(stdout, "Skipped %s", platform::Said(item));
    for (const std::string& item : status.skippedPresets)
        platform::PrintLine(stdout, "Skipped the preset %s", platform::Said(item));
    if (!status.presetsError.empty())
        platform::PrintLine(stdout, "Skipped the presets: %s", platform::Said(status.presetsError));
    if (!status.error.empty()) {
        // Puts the skipped items ahead of the error where both streams share a terminal.
        std::fflush(stdout);
        platform::PrintLine(stderr, "%s", platform::Said(status.error));
        return 1;
    }
    platform::PrintLine(stdout, "%s", platform::Said(status.message));
    return 0;
}
