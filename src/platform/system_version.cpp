/*
 * Words the name of the running system from uname and an os-release file. SystemVersionText
 * gathers the inputs and SystemVersionTextFrom, which asks the system nothing, puts them together.
 * What is missing gets a default or is left off, so there is a text in any case.
 */
#include "platform/system_version.hpp"

#include <sys/utsname.h>

#include <sstream>

#include "platform/files/regular_files.hpp"

namespace platform {

namespace {

// The first three numbers of a release such as "6.1.0-18-amd64"; missing ones are 0.
std::string ThreeNumbers(std::string_view release)
{
    std::string text;
    for (int part = 0; part < 3; ++part) {
        size_t digits = 0;
        while (digits < release.size() && release[digits] >= '0' && release[digits] <= '9') ++digits;
        text += part > 0 ? "." : "";
        text += digits > 0 ? std::string(release.substr(0, digits)) : "0";
        release.remove_prefix(digits);
        // Anything but a dot ends the numbers: "6.1-rc2" gives 6 and 1, then the emptied release
        // gives 0 for the third, so the text is 6.1.0.
        if (release.empty() || release.front() != '.')
            release = {};
        else
            release.remove_prefix(1);
    }
    return text;
}

// The value of KEY=value or KEY="value" in an os-release text; empty when the key is missing.
std::string OsReleaseValue(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The equals sign must follow the key at once, or a longer key that begins the same would
        // match. The size check keeps that index within the line.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
        std::string_view value = line.substr(key.size() + 1);
        // The quotes go only as a matching pair, and a value that is one lone quote stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::string unquoted;
        for (size_t i = 0; i < value.size(); ++i)
            unquoted += value[i] == '\\' && i + 1 < value.size() ? value[++i] : value[i];
        return unquoted;
    }
    return {};
}

std::string ReadText(const char* path)
{
    std::string text;
    ReadRegularFile(path, 65536, text);
    return text;
}

}  // namespace

std::string SystemVersionTextFrom(std::string_view name, std::string_view release, std::string_view osRelease)
{
    std::string text = std::string(name.empty() ? "Linux" : name) + " " + ThreeNumbers(release);
    std::string distribution = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (distribution.empty()) distribution = OsReleaseValue(osRelease, "NAME");
    return distribution.empty() ? text : text + ", " + distribution;
}

std::string SystemVersionNumbers()
{
    utsname system{};
    return ThreeNumbers(uname(&system) == 0 ? system.release : "");
}

std::string SystemVersionText()
{
    utsname system{};
    const bool known = uname(&system) == 0;
    std::string osRelease = ReadText("/etc/os-release");
    // The file in /etc takes precedence, and the one in /usr/lib is the distribution's own copy.
    if (osRelease.empty()) osRelease = ReadText("/usr/lib/os-release");
    return SystemVersionTextFrom(known ? system.sysname : "", known ? system.release : "", osRelease);
}

}  // namespace platform
