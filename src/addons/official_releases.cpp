/*
 * Turns a paged JSON list of releases into the official add-ons this program can use, with a cache
 * folder for their descriptions. ListOfficialAddons reads the pages, and ParseReleases keeps the
 * releases whose tag, state and assets fit. BuildOfficialList goes through each add-on's releases
 * from newest to oldest: CacheRelease fetches what is not cached, checked against the release's
 * checksum list, and OfficialRelease::Read judges the result. LoadCachedOfficialAddons runs the
 * same build without a fetcher, so it works from the disk alone.
 */
#include "addons/official_releases.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "core/address_segment.hpp"
#include "core/atomic_file.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "core/version.hpp"
#include "effects/effect.hpp"
#include "effects/effect_installer.hpp"
#include "online/release_data.hpp"
#include "platform/files/new_files.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFetchLimit = 16777216;  // 16 MiB
// Also the mark of the last page: a page with fewer releases than this ends the reading. With
// kMostPages, at most 1000 releases are looked at.
constexpr size_t kReleasesPerPage = 100;
constexpr int kMostPages = 10;
constexpr size_t kReleasesTriedPerId = 8;

// Guards the object in Sources(). Both public functions take it, and the getter returns a copy, so
// callers can use the addresses without holding the lock.
std::mutex sourcesLock;
OfficialAddonSources& Sources()
{
    static OfficialAddonSources sources;
    return sources;
}

bool BeginsWith(std::string_view text, std::string_view start)
{
    // substr stops at the end of the text, so a text shorter than the start compares unequal and
    // nothing is read past its end.
    return text.substr(0, start.size()) == start;
}

// The length of a SHA-256 digest in hex. Capitals are refused here, so ParseFilesIni lowers the
// digest before it asks.
bool IsLowerHex(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsRegularFile(const fs::path& path)
{
    // With an error code nothing is thrown: a missing or unreadable path simply counts as no file.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Through the folder that holds it, judged; never through a link.
void RemoveAll(const fs::path& path)
{
    platform::RemovePath(path, true);
}

// The value of a JSON key found in the chunk begins with the given word.
bool ValueBeginsWith(std::string_view chunk, std::string_view key, std::string_view word)
{
    const size_t at = FindJsonKey(chunk, key);
    return at != std::string_view::npos && BeginsWith(chunk.substr(at), word);
}

bool HasAddonIniAsset(std::string_view chunk)
{
    size_t at = FindJsonKey(chunk, "assets");
    if (at == std::string_view::npos) return false;
    while ((at = FindJsonKey(chunk, "name", at)) != std::string_view::npos) {
        if (JsonStringAt(chunk, at) == "addon.ini") return true;
        // Steps past the start of the name just read, so the next search finds a later one.
        ++at;
    }
    return false;
}

// The file-name part of a relative path.
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The asset's bytes; all-matched is cleared when they differ from the checksum list.
std::string FetchReleaseFile(const std::string& sums, const Addons::Fetcher& fetcher, const OfficialRelease& release,
                             bool& allMatched, const std::string& name)
{
    // A name missing from the list is never downloaded: it gives empty bytes and counts as a
    // mismatch. The flag is only ever cleared here, so one flag can gather the outcome of several
    // calls.
    const std::string expected = FindSha256InSums(sums, name);
    std::string bytes;
    if (!expected.empty()) bytes = fetcher(ReleaseAssetUrl(release.tag, name));
    if (expected.empty() || Sha256Hex(bytes) != expected) {
        Log(LogWarning, "%s of the release %s is not the file its SHA256SUMS.txt lists.", platform::Name(name),
            platform::Name(release.tag));
        allMatched = false;
    }
    return bytes;
}

// Entries of every section are held in this form, since which section applies is known only after
// the whole text has been read.
struct FilesIniEntry {
    std::string section;
    std::string name;
    std::string sha256;
    std::string url;
};

std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

OfficialAddonSources CurrentOfficialAddonSources()
{
    std::lock_guard<std::mutex> lock(sourcesLock);
    return Sources();
}

void SetOfficialAddonSources(const OfficialAddonSources& sources)
{
    std::lock_guard<std::mutex> lock(sourcesLock);
    Sources() = sources;
}

std::string ReleasesUrl(int page)
{
    return CurrentOfficialAddonSources().releasesUrl + "?per_page=" + std::to_string(kReleasesPerPage) +
           "&page=" + std::to_string(page);
}

std::string ReleaseAssetUrl(const std::string& tag, const std::string& name)
{
    // The name comes from the release's files.ini: a name, never a piece of the address.
    return CurrentOfficialAddonSources().downloadBase + AddressSegment(tag) + "/" + AddressSegment(name);
}

std::optional<OfficialRelease> ParseReleaseTag(std::string_view tag)
{
    if (tag.size() < 2) return std::nullopt;
    // An id may itself contain "-v", so each place is tried until both halves fit. For
    // "my-view-v1.2.0" the first split gives "my" and "iew-v1.2.0", which is no version; the
    // second gives "my-view" and "1.2.0".
    for (size_t at = tag.find("-v"); at != std::string_view::npos; at = tag.find("-v", at + 1)) {
        const std::string_view id = tag.substr(0, at);
        const std::optional<ProgramVersion> version = ParseVersion(tag.substr(at + 2));
        if (IsValidAddonId(id) && version) return OfficialRelease{std::string(tag), std::string(id), *version};
    }
    return std::nullopt;
}

ReleasePage ParseReleases(std::string_view text, bool prereleasesAllowed)
{
    ReleasePage page;
    constexpr std::string_view needle = "\"tag_name\"";
    for (size_t at = text.find(needle); at != std::string_view::npos;) {
        const size_t next = text.find(needle, at + 1);
        // A release's chunk runs from its tag_name to the next one, so only keys that come after
        // tag_name in the text are found for it.
        const std::string_view chunk = text.substr(at, next == std::string_view::npos ? text.npos : next - at);
        // Moved on before the tests below, so that continue cannot meet the same release twice.
        at = next;
        // Counts releases that are then left out as well, because ListOfficialAddons tells the
        // last page by this number.
        ++page.count;
        const std::optional<OfficialRelease> release =
            ParseReleaseTag(JsonStringAt(chunk, FindJsonKey(chunk, "tag_name")));
        if (!release || ValueBeginsWith(chunk, "draft", "true") || !HasAddonIniAsset(chunk)) continue;
        // For a beta version only the caller's permission counts, not the flag in the JSON. Any
        // other version must be marked as no prerelease: a 1.2.0 flagged as one is dropped even
        // when prereleases are allowed.
        const bool listed =
            release->version.beta > 0 ? prereleasesAllowed : ValueBeginsWith(chunk, "prerelease", "false");
        if (listed) page.releases.push_back(*release);
    }
    return page;
}

bool IsPrereleaseBuild()
{
    const std::optional<ProgramVersion> own = ParseVersion(CorvantaVersion);
    return own && own->beta > 0;
}

std::string FetchText(const std::string& url)
{
    static const std::atomic<bool> never{false};
    return Fetch(url, never, kFetchLimit, {});
}

// Ids ascend, and within an id the swapped arguments put the newest version first: a 1.2, a 1.0, b
// 2.0. BuildOfficialList needs both, the grouping and the order.
bool OfficialReleaseOrder(const OfficialRelease& a, const OfficialRelease& b)
{
    if (a.id != b.id) return a.id < b.id;
    return VersionLess(b.version, a.version);
}

// An entry reads "name = digest address". One bad entry in the section that applies empties the
// whole result, so a partly valid list is never used; bad entries in other sections do no harm.
std::vector<OfficialFile> ParseFilesIni(std::string_view text, std::string_view platformKey)
{
    std::vector<FilesIniEntry> entries;
    std::string section;
    bool keySectionExists = false;
    size_t start = 0;
    // The last line needs no newline: end is then the text's size, and start moves one past it,
    // which ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = TrimBlanks(std::string(text.substr(start, end - start)));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // For "[linux-x64]" the bracket is at 10, so nine characters from position 1 are
            // taken. Without a closing bracket the rest of the line is the name.
            section = TrimBlanks(line.substr(1, line.find(']') == std::string::npos ? line.npos : line.find(']') - 1));
            keySectionExists = keySectionExists || section == platformKey;
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::vector<std::string> words = Words(line.substr(equals + 1));
        entries.push_back({section, TrimBlanks(line.substr(0, equals)), words.size() > 0 ? AsciiLower(words[0]) : "",
                           words.size() > 1 ? words[1] : ""});
    }
    // The family's section applies only when the exact one is absent. An exact section that is
    // empty still counts as present and gives no files.
    const std::string_view wanted = keySectionExists ? platformKey : PlatformFamily(platformKey);
    std::vector<OfficialFile> files;
    for (const FilesIniEntry& entry : entries) {
        if (entry.section != wanted) continue;
        const bool valid = IsPlainRelativePath(entry.name) && IsLowerHex(entry.sha256) && entry.url.size() > 7 &&
                           BeginsWith(entry.url, "https://");
        if (!valid) return {};
        files.push_back({entry.name, entry.sha256, entry.url});
    }
    return files;
}

fs::path AddonCacheFolder(const fs::path& dataFolder)
{
    return dataFolder / "cache" / "addons";
}

// Returns 0 when the release is usable, 1 when its description names no library, 2 when its Api is
// 2 or higher and 3 when its files are malformed or do not fit the tag. BuildOfficialList chooses
// its next step by these numbers.
int OfficialRelease::Read(const fs::path& cacheFolder, Addons::Official& official) const
{
    const fs::path folder = cacheFolder / tag;
    official = Addons::Official{};
    official.tag = tag;
    official.prerelease = version.beta > 0;
    official.addonIniText = ReadIniText(folder / "addon.ini");
    const std::string error = ReadAddonIni(official.addonIniText, kAddonPlatform, official.description);
    const std::optional<ProgramVersion> described = ParseVersion(official.description.Version);
    const bool sameVersion = described && described->major == version.major && described->minor == version.minor &&
                             described->patch == version.patch && described->beta == version.beta;
    // The cached files must describe the id and version the tag promises. This comes before the
    // Api test, so a broken description is reported as 3 and not as 2.
    if (!error.empty() || official.description.Id != id || !sameVersion) return 3;
    if (official.description.Api >= 2) return 2;
    if (official.description.Library.empty()) return 1;
    official.files = ParseFilesIni(ReadIniText(folder / "files.ini"), kAddonPlatform);
    for (const OfficialFile& file : official.files) {
        if (file.name == official.description.Library) official.libraryDigest = file.sha256;
    }
    // The library must have its own entry in files.ini, as CheckOfficial has nothing else to
    // compare an installed library with.
    if (official.libraryDigest.empty()) return 3;
    // The icon is optional: when its file is missing, the release is still usable.
    if (!official.description.Icon.empty() && IsRegularFile(folder / "icon.png")) {
        official.iconPath = fx::PathUtf8(folder / "icon.png");
        official.icon = ReadFileText(folder / "icon.png");
    }
    return 0;
}

// False means that a file did not match the checksum list, and nothing has been written then.
// Failures to write are thrown, as is whatever the fetcher throws.
bool CacheRelease(const fs::path& cacheFolder, const Addons::Fetcher& fetcher, const OfficialRelease& release)
{
    const std::string sums = fetcher(ReleaseAssetUrl(release.tag, "SHA256SUMS.txt"));
    bool allMatched = true;
    const std::string addonIni = FetchReleaseFile(sums, fetcher, release, allMatched, "addon.ini");
    std::string filesIni;
    if (allMatched) filesIni = FetchReleaseFile(sums, fetcher, release, allMatched, "files.ini");
    AddonIni description;
    // The outcome is not looked at, as only the icon's name is needed here; Read judges the
    // description once it is cached.
    ReadAddonIni(addonIni, kAddonPlatform, description);
    std::string icon;
    if (allMatched && !description.Icon.empty()) {
        // The icon is fetched by its bare file name, so "art/logo.png" is looked up as "logo.png".
        // In the cache it is stored as icon.png whatever its name was, which is where Read looks.
        icon = FetchReleaseFile(sums, fetcher, release, allMatched, FileNamePart(description.Icon));
    }
    if (!allMatched) return false;

    const fs::path folder = cacheFolder / release.tag;
    const fs::path part = release.tag + ".part";
    const fs::path temporary = cacheFolder / part;
    // Below the cache folder, made when missing and held, never through a link planted in it.
    platform::FolderProblem problem;
    const platform::HeldFolder cache = platform::HeldFolder::Make(cacheFolder, 0777, problem);
    if (!cache)
        throw std::runtime_error("Could not write to " + platform::EscapedText(fx::PathUtf8(cacheFolder)) + ": " +
                                 problem.Text() + ".");
    // Clears what an interrupted attempt may have left under the temporary name.
    platform::RemoveBeneath(cache, part, true);
    const auto write = [&](const char* name, const std::string& bytes) {
        return !platform::WriteFileBeneath(cache, part / name, bytes);
    };
    const bool written =
        write("addon.ini", addonIni) && write("files.ini", filesIni) && (icon.empty() || write("icon.png", icon));
    if (!written)
        throw std::runtime_error("Could not write to " + platform::EscapedText(fx::PathUtf8(temporary)) + ".");
    // A folder cannot be renamed over one that has contents, so the old one has to go first.
    platform::RemoveBeneath(cache, release.tag, true);
    // The files get their final folder only once all are written. BuildOfficialList takes an
    // addon.ini in that folder as proof of a complete copy, so writing there directly would break
    // it.
    if (renameat(cache.Descriptor(), part.c_str(), cache.Descriptor(), release.tag.c_str()) != 0)
        throw std::runtime_error("Could not write to " + platform::EscapedText(fx::PathUtf8(folder)) + ".");
    return true;
}

std::vector<Addons::Official> BuildOfficialList(const fs::path& cacheFolder, std::vector<OfficialRelease> releases,
                                                const Addons::Fetcher& fetcher,
                                                const std::vector<Addons::Official>& previous)
{
    std::stable_sort(releases.begin(), releases.end(), OfficialReleaseOrder);
    std::vector<Addons::Official> list;
    for (size_t first = 0; first < releases.size();) {
        size_t end = first;
        while (end < releases.size() && releases[end].id == releases[first].id) ++end;
        const std::string& id = releases[first].id;
        try {
            // At most eight releases are tried for each id, so a long run of unusable ones cannot
            // cause endless downloads.
            for (size_t i = first; i < end && i < first + kReleasesTriedPerId; ++i) {
                const OfficialRelease& release = releases[i];
                const bool cached = IsRegularFile(cacheFolder / release.tag / "addon.ini");
                // Without a fetcher, or when a file fails its checksum, the next older release
                // gets its turn.
                if (!cached && (!fetcher || !CacheRelease(cacheFolder, fetcher, release))) continue;
                Addons::Official official;
                const int result = release.Read(cacheFolder, official);
                if (result == 0) list.push_back(std::move(official));
                // A release that names no library ends the search too, so no older one is offered
                // in its place. After a 2 or a 3 the search goes on.
                if (result == 0 || result == 1) break;
                if (result == 3) {
                    Log(LogWarning,
                        "The release %s cannot be used: its addon.ini or files.ini is not as Corvanta "
                        "reads them.",
                        platform::Name(release.tag));
                    // Removed so that a later look-up downloads it afresh and does not meet the
                    // same bad copy again.
                    RemoveAll(cacheFolder / release.tag);
                }
            }
        } catch (const std::exception& failure) {
            Log(LogWarning, "Could not look at the releases of the add-on %s: %s", platform::Name(id),
                platform::ErrorSaid(failure));
            // A failure concerns this add-on alone: its entry from the previous list is kept, and
            // the other ids are still worked through.
            for (const Addons::Official& kept : previous) {
                if (kept.description.Id == id) list.push_back(kept);
            }
        }
        first = end;
    }
    return list;
}

std::vector<Addons::Official> ListOfficialAddons(const fs::path& cacheFolder, const Addons::Fetcher& fetcher,
                                                 const std::vector<Addons::Official>& previous)
{
    std::vector<OfficialRelease> releases;
    for (int page = 1; page <= kMostPages; ++page) {
        // A failed page is not caught here and ends the whole look-up, unlike the failure of a
        // single add-on below.
        const ReleasePage read = ParseReleases(fetcher(ReleasesUrl(page)), IsPrereleaseBuild());
        releases.insert(releases.end(), read.releases.begin(), read.releases.end());
        if (read.count < kReleasesPerPage) break;
    }
    std::vector<Addons::Official> list = BuildOfficialList(cacheFolder, releases, fetcher, previous);

    std::error_code error;
    fs::directory_iterator it(cacheFolder, error);
    std::vector<fs::path> stale;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = fx::PathUtf8(it->path().filename());
        // The second test protects entries carried over from the previous list, whose tags may be
        // gone from the pages just read.
        const bool listed =
            std::any_of(releases.begin(), releases.end(), [&](const OfficialRelease& r) { return r.tag == name; }) ||
            std::any_of(list.begin(), list.end(), [&](const Addons::Official& o) { return o.tag == name; });
        // Collected first and removed after the loop, so the folder does not change while it is
        // being walked.
        if (!listed) stale.push_back(it->path());
    }
    for (const fs::path& path : stale) RemoveAll(path);
    return list;
}

std::vector<Addons::Official> LoadCachedOfficialAddons(const fs::path& dataFolder)
{
    const fs::path cacheFolder = AddonCacheFolder(dataFolder);
    std::vector<OfficialRelease> releases;
    std::error_code error;
    fs::directory_iterator it(cacheFolder, error);
    // A missing cache folder sets the error, so the loop is skipped and the list comes out empty.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::optional<OfficialRelease> release = ParseReleaseTag(fx::PathUtf8(it->path().filename()));
        // The folder names are the tags. Betas left by a prerelease build are passed over in a
        // normal one.
        if (release && (IsPrereleaseBuild() || release->version.beta == 0)) releases.push_back(*release);
    }
    return BuildOfficialList(cacheFolder, releases, {}, {});
}
