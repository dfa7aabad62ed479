/*
 * Holds the online settings the program shares and builds from them the addresses the services ask
 * for. SetOnlineSettings and CurrentOnlineSettings pass copies through one store under its lock,
 * so a caller works on its own snapshot and sees a later change only by asking again. The address
 * functions read just the settings handed to them and append fixed paths that begin with a slash,
 * so the configured servers carry none at their end.
 */
#include "online/online_settings.hpp"

#include "core/data_folder.hpp"
#include "platform/files/executable_folder.hpp"

#include <mutex>

namespace {

struct SettingsStore {
    std::mutex lock;
    OnlineSettings settings;
};

// Allocated once and never freed, so threads still running while the process ends can lock it.
SettingsStore& Store()
{
    static SettingsStore& store = *new SettingsStore;
    return store;
}

std::string RepositoryPath(const OnlineSettings& settings)
{
    return "/" + settings.repositoryOwner + "/" + settings.repositoryName;
}

// Ends in a slash because the callers append "tag/" or "download/" directly.
std::string ReleasesPageUrl(const OnlineSettings& settings)
{
    return settings.codeHostWeb + RepositoryPath(settings) + "/releases/";
}

// Lists the address fields only; the repository's owner and name are path parts and the folders
// are local.
void PointAtServer(OnlineSettings& settings, const std::string& server)
{
    for (std::string* address :
         {&settings.productServer, &settings.fallbackServer, &settings.codeHostApi, &settings.codeHostWeb,
          &settings.discordApi, &settings.discordImages, &settings.logoImageUrl})
        *address = RedirectToServer(*address, server);
}

}  // namespace

OnlineSettings CurrentOnlineSettings()
{
    std::lock_guard<std::mutex> guard(Store().lock);
    return Store().settings;
}

void SetOnlineSettings(const OnlineSettings& settings)
{
    std::lock_guard<std::mutex> guard(Store().lock);
    Store().settings = settings;
}

// Returns the settings without storing them; SetOnlineSettings has to be called to put them in
// force.
OnlineSettings ProgramOnlineSettings(const std::filesystem::path& dataFolder)
{
    OnlineSettings settings;
    settings.dataFolder = dataFolder;
    PointAtServer(settings, TestServer());
    return settings;
}

std::filesystem::path OnlineDataFolder(const OnlineSettings& settings)
{
    return settings.dataFolder.empty() ? DataFolder() : settings.dataFolder;
}

std::filesystem::path InstallationFolder(const OnlineSettings& settings)
{
    return settings.installFolder.empty() ? platform::ExecutableFolder() : settings.installFolder;
}

std::string UpdateChannelPrimaryUrl(const OnlineSettings& settings)
{
    return settings.productServer + "/app/update.json";
}

std::string UpdateChannelFallbackUrl(const OnlineSettings& settings)
{
    return settings.fallbackServer + "/v1/update/shaders.json";
}

std::string ProductPageUrl(const OnlineSettings& settings)
{
    return settings.productServer + "/app/";
}

// Asks for one page of up to 100 releases; further ones are not reached through this address.
std::string ReleaseListUrl(const OnlineSettings& settings)
{
    return settings.codeHostApi + "/repos" + RepositoryPath(settings) + "/releases?per_page=100";
}

std::string ReleasePageUrl(const OnlineSettings& settings, const std::string& tag)
{
    return ReleasesPageUrl(settings) + "tag/" + tag;
}

std::string ReleaseDownloadBase(const OnlineSettings& settings, const std::string& tag)
{
    return ReleasesPageUrl(settings) + "download/" + tag + "/";
}

std::string BeaconPrimaryUrl(const OnlineSettings& settings)
{
    return settings.productServer + "/t/v1/beacon";
}

std::string BeaconFallbackUrl(const OnlineSettings& settings)
{
    return settings.fallbackServer + "/v1/beacon";
}

std::string DetectableApplicationsUrl(const OnlineSettings& settings)
{
    return settings.discordApi + "/api/v9/applications/detectable";
}

std::string DiscordIconUrl(const OnlineSettings& settings, const std::string& applicationId,
                           const std::string& iconHash)
{
    return settings.discordImages + "/app-icons/" + applicationId + "/" + iconHash + ".png?size=512";
}
