/*
 * Fits text to name a folder, file or settings section, by two routes. SanitizeName repairs a name
 * without asking, while CheckPresetName changes nothing and returns its first complaint. Both
 * consult IsReservedDeviceName, which judges only the stem that NameBeforeExtension cuts out.
 */
#include "app/names.hpp"

#include "core/text_helpers.hpp"

namespace {

constexpr std::string_view DeviceWords[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
constexpr std::string_view PresetNameForbidden = "\\/:*?\"<>|";
// Adds = ; [ ] to the preset set, since these names also become settings sections, where such
// characters are syntax.
constexpr std::string_view NameForbidden = "\\/:*?\"<>|=;[]";

bool IsDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

}  // namespace

std::string_view NameBeforeExtension(std::string_view name)
{
    // Without a dot, find gives npos and substr keeps the whole name. "con .txt" is cut to "con "
    // and then to "con". The result points into the caller's text.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

bool IsForbiddenNameChar(unsigned char byte)
{
    return byte < 0x20 || (byte < 0x80 && NameForbidden.find(static_cast<char>(byte)) != std::string_view::npos);
}

bool IsReservedDeviceName(std::string_view name)
{
    const std::string_view stem = NameBeforeExtension(name);
    for (std::string_view word : DeviceWords)
        if (EqualsIgnoringAsciiCase(stem, word)) return true;
    // Shorter stems have no room for a prefix and a digit; this also keeps substr and byte(3) in
    // range.
    if (stem.size() < 4) return false;
    const std::string_view prefix = stem.substr(0, 3);
    if (!EqualsIgnoringAsciiCase(prefix, "com") && !EqualsIgnoringAsciiCase(prefix, "lpt")) return false;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(stem[i]); };
    if (stem.size() == 4) return IsDigit(byte(3));
    // Superscript digits take two bytes in UTF-8, so "com" with a superscript 1 has five bytes and
    // ends in C2 B9.
    if (stem.size() == 5) return byte(3) == 0xC2 && (byte(4) == 0xB9 || byte(4) == 0xB2 || byte(4) == 0xB3);
    return false;
}

std::string SanitizeName(std::string name)
{
    for (char& c : name)
        if (IsForbiddenNameChar(static_cast<unsigned char>(c))) c = ' ';
    // For a name of spaces only, find_first_not_of gives npos and erase empties it, which leads to
    // "Game" below.
    name.erase(0, name.find_first_not_of(' '));
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (IsReservedDeviceName(name)) name += " game";
    // An empty key would name the presets root and the values for every game.
    if (name.empty()) name = "Game";
    return name;
}

std::string GameFolderName(std::string displayName)
{
    return SanitizeName(std::move(displayName));
}

std::string ReservedDeviceNameMessage(std::string_view name)
{
    // Presets are shared with players on Windows, where a file of such a name cannot exist.
    return std::string(NameBeforeExtension(name)) + " is kept for devices on Windows, where presets can go too.";
}

std::string CheckPresetName(std::string_view name)
{
    if (!name.empty() && name.front() == '.') return "Names cannot start with a dot.";
    if (name.empty()) return "Type a name.";
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte < 0x80 && PresetNameForbidden.find(c) != std::string_view::npos))
            return "Names cannot contain \\ / : * ? \" < > | or control characters.";
    }
    // back() needs a name that is not empty, which the earlier return ensures.
    if (name.back() == '.' || name.back() == ' ') return "Names cannot end in a dot or a space.";
    if (IsReservedDeviceName(name)) return ReservedDeviceNameMessage(name);
    return "";
}
