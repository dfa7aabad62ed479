#include "app/install_effects_mode.hpp"

#include "app/console_signal.hpp"
#include "core/log.hpp"
#include "effects/effect_installer.hpp"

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
    std::snprintf(percent, sizeof percent, "%3d%%  ", static_cast<int>(status.progress * 100.0f));
    return percent + InstallerStatusLine(status);
}

int InstallEffectsFromConsole()
{
    InstallConsoleSignalHandler();
    EffectInstaller installer;
    installer.Start();
    std::string printed;
    InstallerStatus status = installer.Status();
    while (status.running && ReceivedSignal() == 0) {
        std::string line = InstallerStatusLine(status);
        if (line != printed) {
            std::printf("%s\n", InstallerProgressLine(status).c_str());
            std::fflush(stdout);
            printed = line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        status = installer.Status();
    }
    installer.CancelAndWait();
    status = installer.Status();

    if (int signal = ReceivedSignal(); signal != 0) {
        std::fprintf(stderr, "Cancelled.\n");
        Log(LogInfo, "Signal %d received. The install was cancelled.", signal);
        return 128 + signal;
    }
    for (const std::string& item : status.skipped) std::printf("Skipped %s\n", item.c_str());
    for (const std::string& item : status.skippedPresets) std::printf("Skipped the preset %s\n", item.c_str());
    if (!status.presetsError.empty()) std::printf("Skipped the presets: %s\n", status.presetsError.c_str());
    if (!status.error.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", status.error.c_str());
        return 1;
    }
    std::printf("%s\n", status.message.c_str());
    return 0;
}
