/*
 * Finds icon addresses for executables from Discord's list of detectable applications, kept in a
 * text cache between runs. LoadDiscordIcons returns a cache less than a week old without a
 * download; otherwise it fetches and parses the list, and falls back on the old cache if that
 * fails. IconKey shapes both stored keys and looked-up paths, so FindDiscordIcon can compare plain
 * endings.
 */
#include "online/discord_icons.hpp"

#include "core/atomic_file.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "online/discord_json_reader.hpp"
#include "platform/escaped_text.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace {

constexpr uint64_t kListLimit = 67108864;
constexpr auto kFreshFor = std::chrono::hours(24 * 7);

// The leading slash makes an ending match whole path parts only: "/game.exe" ends "/c:/x/game.exe"
// but not "/c:/x/mygame.exe".
std::string IconKey(std::string_view path)
{
    std::string key = "/" + AsciiLower(std::string(path));
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

// Empty text is refused too, so an application without an id or icon hash gets no address.
bool OnlyBytesOf(const std::string& text, std::string_view allowed)
{
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// Control characters are refused because a tab or newline in a key would break the cache's line
// format.
bool IsUsableExecutable(const std::string& name)
{
    if (name.empty() || name[0] == '>') return false;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

// The names of one application's "executables" array, each element an object.
bool ReadExecutables(DiscordJsonReader& reader, std::vector<std::string>& names)
{
    return reader.ReadArray([&](DiscordJsonReader& element) {
        return element.ReadObject([&](DiscordJsonReader& member, const std::string& name) {
            if (name == "name" && member.Peek() == '"') {
                names.emplace_back();
                return member.ReadString(&names.back());
            }
            return member.SkipValue();
        });
    });
}

bool ReadDetectableApplication(DiscordJsonReader& reader, const OnlineSettings& settings,
                               std::vector<DiscordIcon>& icons)
{
    std::string id;
    std::string hash;
    std::vector<std::string> names;
    bool read = reader.ReadObject([&](DiscordJsonReader& member, const std::string& name) {
        // A member of an unexpected type, such as a null icon_hash, is skipped and leaves its
        // string empty instead of failing the read.
        if (name == "id" && member.Peek() == '"') return member.ReadString(&id);
        if (name == "icon_hash" && member.Peek() == '"') return member.ReadString(&hash);
        if (name == "executables" && member.Peek() == '[') return ReadExecutables(member, names);
        return member.SkipValue();
    });
    if (!read) return false;
    // True, though nothing is added: false stands for JSON that cannot be read and costs the whole
    // list.
    if (!OnlyBytesOf(id, "0123456789") || !OnlyBytesOf(hash, "0123456789abcdef")) return true;
    for (const std::string& name : names) {
        // Each executable gets its own entry, with the same address for all of one application's.
        if (IsUsableExecutable(name)) icons.push_back({IconKey(name), DiscordIconUrl(settings, id, hash)});
    }
    return true;
}

bool IsFresh(std::filesystem::file_time_type written)
{
    return std::filesystem::file_time_type::clock::now() - written < kFreshFor;
}

// Through a temporary file beside it, so that a failed write leaves the old cache whole.
void SaveDiscordIcons(const std::filesystem::path& path, const std::vector<DiscordIcon>& icons)
{
    const SaveOutcome saved = SaveFileAtomically(path, FormatIconCache(icons));
    if (!saved.written && saved.first)
        Log(LogInfo, "Could not save the games' icons beside Corvanta: %s.", platform::Said(saved.why));
}

std::vector<DiscordIcon> DownloadIcons(const std::filesystem::path& path, const OnlineSettings& settings, bool save)
{
    static const std::atomic<bool> never{false};
    std::string body = Fetch(DetectableApplicationsUrl(settings), never, kListLimit, {});
    std::vector<DiscordIcon> icons = ParseDetectableApplications(body, settings);
    // An empty list counts as a failure, and the throw comes before the save so that it cannot
    // replace a filled cache.
    if (icons.empty()) throw std::runtime_error("the list could not be read");
    if (save) SaveDiscordIcons(path, icons);
    return icons;
}

}  // namespace

std::vector<DiscordIcon> LoadDiscordIcons(const OnlineSettings& settings)
{
    const std::filesystem::path path = OnlineDataFolder(settings) / "DiscordIcons.txt";
    std::string text;
    std::error_code error, timeError;
    const FileState state =
        ReadExistingFile(path, text, UINT64_MAX, &error, " and keeps the games' icons for this run only");
    // Parsed before its age is known, since an old cache still serves when the download fails.
    const std::vector<DiscordIcon> cached = ParseIconCache(text);
    // With an error code a missing file does not throw; it only rules out the early return below.
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, timeError);
    if (!timeError && !cached.empty() && IsFresh(written)) return cached;
    // A cache that is there but could not be read is kept as it is, and so is one left out
    // because others could change it, which was named so.
    if (state == FileState::Unreadable)
        Log(LogWarning,
            "Could not read %s: %s. Corvanta leaves it as it is and keeps the games' icons for this run only.",
            platform::Name(path), platform::Said(error.message()));
    try {
        return DownloadIcons(path, settings, state == FileState::Missing || state == FileState::Read);
    } catch (const std::exception& failure) {
        Log(LogInfo, "Could not get the games' icons from Discord: %s", platform::Said(failure.what()));
        // This may be empty, when there was no usable cache either.
        return cached;
    }
}

std::string FindDiscordIcon(const std::vector<DiscordIcon>& icons, std::string_view executable)
{
    const std::string probe = IconKey(executable);
    for (const DiscordIcon& icon : icons) {
        // The size test comes first because the subtraction would wrap round for a key longer than
        // the probe. When several keys fit, the first in the list wins.
        if (probe.size() >= icon.key.size() &&
            probe.compare(probe.size() - icon.key.size(), icon.key.size(), icon.key) == 0)
            return icon.url;
    }
    return {};
}

std::string FormatIconCache(const std::vector<DiscordIcon>& icons)
{
    std::string text;
    // One line for each icon: key, tab, address.
    for (const DiscordIcon& icon : icons) text += icon.key + "\t" + icon.url + "\n";
    return text;
}

std::vector<DiscordIcon> ParseIconCache(std::string_view text)
{
    std::vector<DiscordIcon> icons;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Without a final newline the length is npos, which takes the rest of the text, so the
        // last line still counts.
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        size_t tab = line.find('\t');
        // Both sides of the first tab must hold something; other lines are skipped and the rest of
        // the cache is still used.
        if (tab != std::string_view::npos && tab > 0 && tab + 1 < line.size())
            icons.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return icons;
}

std::vector<DiscordIcon> ParseDetectableApplications(std::string_view text, const OnlineSettings& settings)
{
    std::vector<DiscordIcon> icons;
    DiscordJsonReader reader(text);
    // Icons gathered before the point of failure are dropped, so a list cut short is not taken for
    // a full one.
    if (!reader.ReadArray(
            [&](DiscordJsonReader& element) { return ReadDetectableApplication(element, settings, icons); }))
        return {};
    return icons;
}
