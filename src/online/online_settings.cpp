#include "online/online_settings.hpp"

#include "core/data_folder.hpp"
#include "core/log.hpp"
#include "platform/executable_folder.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace {

struct SettingsStore {
    std::mutex lock;
    OnlineSettings settings;
};

SettingsStore& Store()
{
    static SettingsStore& store = *new SettingsStore;
    return store;
}

std::string RepositoryPath(const OnlineSettings& settings)
{
    return "/" + settings.repositoryOwner + "/" + settings.repositoryName;
}

std::string ReleasesPageUrl(const OnlineSettings& settings)
{
    return settings.codeHostWeb + RepositoryPath(settings) + "/releases/";
}

bool IsPort(std::string_view text)
{
    return text.size() >= 2 && text.size() <= 6 && text[0] == ':' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only a server on this machine may stand in for the real ones, so the variable cannot send
// the program's requests, or the self-update's download, anywhere else.
bool IsLocalServer(std::string_view server)
{
    for (std::string_view scheme : {"http://", "https://"}) {
        if (server.substr(0, scheme.size()) != scheme)
            continue;
        const std::string_view hostAndPort = server.substr(scheme.size());
        for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
            if (hostAndPort.substr(0, host.size()) != host)
                continue;
            const std::string_view port = hostAndPort.substr(host.size());
            return port.empty() || IsPort(port);
        }
    }
    return false;
}

void PointAtServer(OnlineSettings& settings, const std::string& server)
{
    settings.productServer = server;
    settings.fallbackServer = server;
    settings.codeHostApi = server;
    settings.codeHostWeb = server;
    settings.discordApi = server;
    settings.discordImages = server;
    settings.logoImageUrl = server + "/app/logo-512.png";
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

OnlineSettings ProgramOnlineSettings(const std::filesystem::path& dataFolder)
{
    OnlineSettings settings;
    settings.dataFolder = dataFolder;
    const char* variable = std::getenv(TestServerVariable);
    if (variable == nullptr)
        return settings;
    std::string server = variable;
    if (!server.empty() && server.back() == '/')
        server.pop_back();
    if (!IsLocalServer(server)) {
        Log(LogWarning, "%s is ignored: it must name a server on this machine, such as http://127.0.0.1:8080.",
            TestServerVariable);
        return settings;
    }
    PointAtServer(settings, server);
    Log(LogWarning, "The online services use the test server %s instead of their own.", server.c_str());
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
