#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addons/addons.hpp"
#include "online/program_version.hpp"

// Where the official add-ons are published: settings of the program whose defaults name the
// official repository; tests point them at servers of their own.
struct OfficialAddonSources {
    // The code host's release listing of the official add-on repository.
    std::string releasesUrl = "https://api.github.com/repos/corvanta/corvanta-addons/releases";
    // The folder below which each release's assets are downloaded, ending in "/".
    std::string downloadBase = "https://github.com/corvanta/corvanta-addons/releases/download/";
};
OfficialAddonSources CurrentOfficialAddonSources();
void SetOfficialAddonSources(const OfficialAddonSources& sources);

// One usable release: its tag, and the Id and version the tag names.
struct OfficialRelease {
    std::string tag;
    std::string id;
    ProgramVersion version;

    // Fills official from the release's cache folder: 0 usable, 1 no library for this system,
    // 2 needs a newer add-on interface, 3 unusable.
    int Read(const std::filesystem::path& cacheFolder, Addons::Official& official) const;
};

// The usable releases of one listing page and how many releases the page held.
struct ReleasePage {
    std::vector<OfficialRelease> releases;
    size_t count = 0;
};

std::string ReleasesUrl(int page);
std::string ReleaseAssetUrl(const std::string& tag, const std::string& name);
// The Id and version of a tag written Id, "-v" and version.
std::optional<OfficialRelease> ParseReleaseTag(std::string_view tag);
ReleasePage ParseReleases(std::string_view text, bool prereleasesAllowed);
bool IsPrereleaseBuild();
// Fetch with a limit of 16 MiB and no cancel.
std::string FetchText(const std::string& url);
// Id in byte order, then the newest version first.
bool OfficialReleaseOrder(const OfficialRelease& a, const OfficialRelease& b);
std::vector<OfficialFile> ParseFilesIni(std::string_view text, std::string_view platformKey);

std::filesystem::path AddonCacheFolder(const std::filesystem::path& dataFolder);
// Without a fetcher only releases already in the cache are read.
std::vector<Addons::Official> BuildOfficialList(const std::filesystem::path& cacheFolder,
                                                std::vector<OfficialRelease> releases, const Addons::Fetcher& fetcher,
                                                const std::vector<Addons::Official>& previous);
// Downloads, checks and stores the release's small assets; false when one did not match its
// checksum. Throws on a failed download or write.
bool CacheRelease(const std::filesystem::path& cacheFolder, const Addons::Fetcher& fetcher,
                  const OfficialRelease& release);
// Lists every page, builds the list and prunes the cache; throws on a failed listing.
std::vector<Addons::Official> ListOfficialAddons(const std::filesystem::path& cacheFolder,
                                                 const Addons::Fetcher& fetcher,
                                                 const std::vector<Addons::Official>& previous);
std::vector<Addons::Official> LoadCachedOfficialAddons(const std::filesystem::path& dataFolder);
