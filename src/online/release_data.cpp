/*
 * Finds an update's tag, setup name and digest in plain text by searching for quoted keys and
 * fixed line layouts. PickNewestRelease cuts the release list into one slice per "tag_name" and
 * judges each slice on its own. For the tag it picks, SetupAssetName gives the file name that
 * FindSha256InSums looks up in the checksum list. The functions share no state, and a value
 * missing from the text comes back as npos or empty.
 */
#include "online/release_data.hpp"

#include "core/text_helpers.hpp"

#include <optional>

namespace {

constexpr size_t kDigestLength = 64;

bool IsJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The digest of a line that names the file; nullopt when the line names another file.
std::optional<std::string> DigestOfLine(std::string_view line, std::string_view fileName)
{
    // The length is tested first, so the fixed positions read after it exist. For
    // "Corvanta-Setup-1.4.0", 20 characters, a line must have 64 + 2 + 20 = 86.
    if (line.size() != fileName.size() + kDigestLength + 2 || line[kDigestLength] != ' ' ||
        (line[kDigestLength + 1] != ' ' && line[kDigestLength + 1] != '*') ||
        line.substr(kDigestLength + 2) != fileName)
        return std::nullopt;
    std::string digest(line.substr(0, kDigestLength));
    for (char c : digest) {
        // Empty is not nullopt: it ends the search in FindSha256InSums, so a later line for the
        // same file is not used in place of a malformed one.
        if (!IsHexDigit(c)) return std::string();
    }
    return AsciiLower(digest);
}

// Whether one of the "name" values after the release's "assets" is exactly the asset name.
bool ListsAsset(std::string_view release, std::string_view assetName)
{
    size_t pos = FindJsonKey(release, "assets");
    if (pos == std::string_view::npos) return false;
    // The position of one value is the start of the next search, so the loop moves forward and
    // ends at npos.
    while ((pos = FindJsonKey(release, "name", pos)) != std::string_view::npos) {
        if (JsonStringAt(release, pos) == assetName) return true;
    }
    return false;
}

bool KeyValueStartsWith(std::string_view release, std::string_view key, std::string_view prefix)
{
    size_t pos = FindJsonKey(release, key);
    return pos != std::string_view::npos && StartsWith(release.substr(pos), prefix);
}

// Whether the release of this version may be installed over the current one (newness aside).
bool Qualifies(std::string_view release, std::string_view tag, const ProgramVersion& version,
               const ProgramVersion& current)
{
    // A slice without a "draft" key passes here, while one without "prerelease" fails the last
    // test below.
    if (KeyValueStartsWith(release, "draft", "true")) return false;
    if (!ListsAsset(release, SetupAssetName(tag))) return false;
    // 1.5.0-beta.2 qualifies for a program at 1.5.0-beta.1 but not for one at 1.4.0. The
    // "prerelease" flag is not read for betas.
    if (version.beta > 0) return current.beta > 0;
    return KeyValueStartsWith(release, "prerelease", "false");
}

}  // namespace

size_t FindJsonKey(std::string_view text, std::string_view key, size_t from)
{
    const std::string needle = "\"" + std::string(key) + "\"";
    size_t at = from;
    while ((at = text.find(needle, at)) != std::string_view::npos) {
        size_t pos = at + needle.size();
        while (pos < text.size() && IsJsonBlank(text[pos])) ++pos;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            while (pos < text.size() && IsJsonBlank(text[pos])) ++pos;
            return pos < text.size() ? pos : std::string_view::npos;
        }
        // The quoted text had no colon after it, so it was a value and not a key; the search goes
        // on one character further.
        ++at;
    }
    return std::string_view::npos;
}

std::string_view JsonStringAt(std::string_view text, size_t pos)
{
    if (pos == std::string_view::npos || pos + 1 >= text.size() || text[pos] != '"') return {};
    size_t end = text.find('"', pos + 1);
    if (end == std::string_view::npos) return {};
    return text.substr(pos + 1, end - pos - 1);
}

std::string FindSha256InSums(std::string_view sums, std::string_view fileName)
{
    size_t start = 0;
    while (start < sums.size()) {
        size_t end = sums.find('\n', start);
        std::string_view line = sums.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::optional<std::string> digest = DigestOfLine(line, fileName)) return *digest;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {};
}

std::string PickNewestRelease(std::string_view releases, const ProgramVersion& current)
{
    constexpr std::string_view needle = "\"tag_name\"";
    // Starting from the current version leaves the result empty unless something is strictly
    // newer. Of two equal versions the first in the list stays.
    ProgramVersion best = current;
    std::string result;
    size_t at = releases.find(needle);
    while (at != std::string_view::npos) {
        size_t next = releases.find(needle, at + 1);
        // The slice starts at "tag_name", so "draft", "prerelease" and "assets" are found only
        // where they follow the tag within their release.
        std::string_view release = releases.substr(at, next == std::string_view::npos ? next : next - at);
        // Moved on before the checks, because each continue below relies on it to reach the next
        // release.
        at = next;
        std::string_view tag = JsonStringAt(release, FindJsonKey(release, "tag_name"));
        if (tag.empty() || tag[0] != 'v') continue;
        std::optional<ProgramVersion> version = ParseVersion(tag.substr(1));
        if (!version || !VersionLess(best, *version) || !Qualifies(release, tag, *version, current)) continue;
        best = *version;
        result = std::string(tag);
    }
    return result;
}

std::string SetupAssetName(std::string_view tag)
{
    // The tag must not be empty, since substr(1) would throw; PickNewestRelease returns "" for no
    // release, so callers test for that first.
    return "Corvanta-Setup-" + std::string(tag.substr(1));
}
