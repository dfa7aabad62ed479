/*
 * Turns the text of an add-on's description into an AddonIni and decides whether the add-on is
 * usable so far. ReadAddonIni parses the text once, takes most values through ReadAddonKey with a
 * byte limit, then tests them with the id and path rules defined here. A bad icon or website is
 * only blanked, while a bad Id, Api or library path ends the reading with a sentence for the user.
 */
#include "addons/addon_ini.hpp"

#include "core/data_folder.hpp"
#include "core/number_text.hpp"
#include "core/text_helpers.hpp"
#include "platform/escaped_text.hpp"

namespace {

bool EndsWith(std::string_view text, std::string_view end)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsIdByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

}  // namespace

bool IsValidAddonId(std::string_view id)
{
    if (id.empty() || id.size() > 64) return false;
    if (id.size() > 2 && EndsWith(id, ".fx")) return false;
    if (id.size() > 7 && EndsWith(id, ".addonfx")) return false;
    const char first = id.front();
    if (!((first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'))) return false;
    for (char c : id) {
        if (!IsIdByte(c)) return false;
    }
    return true;
}

namespace {

bool BeginsWith(std::string_view text, std::string_view start)
{
    // substr shortens the count to what is there, so a text shorter than the start compares
    // unequal.
    return text.substr(0, start.size()) == start;
}

}  // namespace

std::filesystem::path AddonsFolder()
{
    return DataFolder() / "Addons";
}

bool IsPlainRelativePath(std::string_view path)
{
    if (path.empty() || path.size() > 200) return false;
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
    // Checks one part per round: "bin/../x.so" passes "bin" and fails at "..". A leading, trailing
    // or doubled slash yields an empty part, so absolute paths fail too.
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string ReadAddonKey(const IniDocument& document, std::string_view key, size_t limit)
{
    std::string value;
    if (!document.Get("Addon", key, value)) return {};
    return CutUtf8(value, limit);
}

std::string_view PlatformFamily(std::string_view platformKey)
{
    // "linux-x64" gives "linux"; without a hyphen find returns npos and the whole key comes back.
    // The result points into the caller's text.
    return platformKey.substr(0, platformKey.find('-'));
}

std::string ReadAddonIni(const std::string& text, std::string_view platformKey, AddonIni& ini)
{
    const IniDocument document = IniDocument::Parse(text);
    ini = AddonIni{};
    ini.Name = ReadAddonKey(document, "Name", 64);
    ini.Version = ReadAddonKey(document, "Version", 32);
    ini.Author = ReadAddonKey(document, "Author", 64);
    ini.Description = ReadAddonKey(document, "Description", 400);
    ini.Website = ReadAddonKey(document, "Website", 200);
    ini.License = ReadAddonKey(document, "License", 64);
    ini.Icon = ReadAddonKey(document, "Icon", 200);
    if (!IsPlainRelativePath(ini.Icon)) ini.Icon.clear();
    if (!BeginsWith(ini.Website, "https://") && !BeginsWith(ini.Website, "http://")) ini.Website.clear();

    // The limit lies above the 64 bytes an id may have, so an overlong id is refused below instead
    // of being cut into a valid one.
    ini.Id = ReadAddonKey(document, "Id", 200);
    if (ini.Id.empty()) return "Its addon.ini has no Id.";
    if (!IsValidAddonId(ini.Id)) {
        return "Its Id, " + platform::EscapedText(ini.Id) +
               ", isn't one to 64 lowercase letters, digits, dots, hyphens and underscores.";
    }
    if (ini.Name.empty()) ini.Name = ini.Id;

    ini.Api = LeadingInteger(ReadAddonKey(document, "Api", 16));
    if (ini.Api <= 0) {
        return "Its addon.ini doesn't say which version of Corvanta's add-ons it was built for, as Api.";
    }
    // The family section is asked only when the exact platform's section gives no Library. The
    // value is not cut, so a path over 200 bytes is refused.
    if (!document.Get(platformKey, "Library", ini.Library)) {
        document.Get(PlatformFamily(platformKey), "Library", ini.Library);
    }
    // A missing library is no error here; the field just stays empty.
    if (!ini.Library.empty() && !IsPlainRelativePath(ini.Library)) {
        return "Its library, " + platform::EscapedText(ini.Library) + ", isn't a file in its folder.";
    }
    return {};
}
