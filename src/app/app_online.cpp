#include "app/app.hpp"

#include <chrono>

#include "online/discord_presence.hpp"
#include "online/online_settings.hpp"
#include "online/update_check.hpp"
#include "online/usage_beacon.hpp"

namespace {

// The beacon counts its intervals on the main loop's clock, which is monotonic like the steady
// clock and which tests can move on.
SteadyTime BeaconTime(double seconds)
{
    return SteadyTime(std::chrono::duration_cast<SteadyTime::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace

void App::StartOnlineServices()
{
    // The launcher's update and presence rows and the self-update read the same settings.
    SetOnlineSettings(ProgramOnlineSettings(folders.dataFolder));
    // The update installs into the data folder, so it is not offered where it could only fail.
    if (settings.CheckForUpdates && folders.dataFolderWritable) StartUpdateCheck();
}

void App::StartBeacon()
{
    StartTelemetry(TheTelemetryState(), CurrentOnlineSettings(), BeaconTime(Now()));
}

void App::BeaconHeartbeat()
{
    TelemetryHeartbeat(TheTelemetryState(), CurrentOnlineSettings(), BeaconTime(Now()));
}

void App::StopBeacon()
{
    StopTelemetry(TheTelemetryState(), CurrentOnlineSettings(), BeaconTime(Now()));
}

void App::UpdatePresence()
{
    PresenceInput input;
    input.attached = attachedWindow.has_value();
    if (attachedWindow) {
        input.windowKey = attachedWindow->handle;
        input.title = attachedWindow->title;
    }
    input.executable = attachedExecutable;
    input.presetPath = runtime.preset_path;
    input.presenceOn = settings.DiscordPresence;
    UpdateDiscordPresence(input);
}
