/*
 * Splits, joins and compares paths purely as text, without looking at the disk. RootNameLength
 * decides what counts as a Windows root, and the other functions build on it: it sets which
 * separator is written, whether a text is absolute, and where the elements begin.
 */
#include "core/path_text.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "C:\a" gives 2, "\\?\C:\a" gives 3 and "\\server\share" gives 8, so the share is an ordinary
// element. A plain "/home" gives 0, as does a text that begins with three separators.
std::size_t RootNameLength(std::string_view text)
{
    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') return 2;
    if (text.size() < 3 || !IsSeparator(text[0]) || !IsSeparator(text[1])) return 0;
    if ((text[2] == '?' || text[2] == '.') && (text.size() == 3 || IsSeparator(text[3]))) return 3;
    if (IsSeparator(text[2])) return 0;
    std::size_t end = 2;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    return end;
}

// The views point into the text that was split, which must outlive them.
struct PathParts {
    std::string_view rootName;
    bool rootDirectory = false;
    std::vector<std::string_view> elements;
};

PathParts SplitPath(std::string_view text)
{
    PathParts parts;
    parts.rootName = text.substr(0, RootNameLength(text));
    std::string_view rest = text.substr(parts.rootName.size());
    parts.rootDirectory = !rest.empty() && IsSeparator(rest.front());
    // Each pass takes one element and the separators after it, so leading, doubled and trailing
    // separators make no empty elements: "C:\a//b\" gives "a" and "b".
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        if (end > 0) parts.elements.push_back(rest.substr(0, end));
        while (end < rest.size() && IsSeparator(rest[end])) ++end;
        rest.remove_prefix(end);
    }
    return parts;
}

// Texts with a Windows root keep the backslash; others use the platform's own separator.
char SeparatorFor(std::string_view text)
{
    return RootNameLength(text) > 0 ? '\\' : std::filesystem::path::preferred_separator;
}

// Where the slash is the only separator of the system, backslashes of a relative text written
// on Windows become slashes, so that the text names the same files there.
std::string WithSeparatorsOf(std::string_view base, std::string_view text)
{
    std::string result(text);
    if (SeparatorFor(base) == '/') std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

}  // namespace

bool IsAbsolutePathText(std::string_view text)
{
    const std::size_t root = RootNameLength(text);
    // Only a drive has a root of length 2. "C:a" is relative to that drive's current folder, so a
    // separator must follow.
    if (root == 2) return text.size() > 2 && IsSeparator(text[2]);
    return root > 0;
}

std::string JoinPathText(std::string_view base, std::string_view text)
{
    const std::size_t textRoot = RootNameLength(text);
    const std::string_view textRootName = text.substr(0, textRoot);
    const std::string_view baseRootName = base.substr(0, RootNameLength(base));
    // Onto "C:\a", "D:b" replaces the base, while "C:b" has the same root and gives "C:\a\b".
    if (IsAbsolutePathText(text) || (textRoot > 0 && textRootName != baseRootName)) {
        return std::string(text);
    }
    const std::string relative = WithSeparatorsOf(base, text.substr(textRoot));
    // "\b" joined onto "C:\a" gives "C:\b".
    if (!relative.empty() && IsSeparator(relative.front())) {
        return std::string(baseRootName) + relative;
    }
    std::string joined(base);
    // A separator after a bare "C:" would turn the drive-relative "C:b" into the absolute "C:\b".
    const bool onlyRootName = base.size() == baseRootName.size();
    if (!base.empty() && !IsSeparator(base.back()) && !onlyRootName) joined += SeparatorFor(base);
    joined += relative;
    return joined;
}

std::string RelativePathText(std::string_view path, std::string_view base)
{
    const PathParts target = SplitPath(path);
    const PathParts from = SplitPath(base);
    // Roots and elements are compared byte for byte, so "C:" and "c:" count as different.
    if (target.rootName != from.rootName || target.rootDirectory != from.rootDirectory) return {};
    std::size_t common = 0;
    while (common < target.elements.size() && common < from.elements.size() &&
           target.elements[common] == from.elements[common]) {
        ++common;
    }
    // Counts the steps up from the base to the shared part; ".." in the base takes one back and
    // "." adds none. From "/a/d" to "/a/b/c" one element is shared and one step is needed, giving
    // "../b/c".
    int ups = 0;
    for (std::size_t i = common; i < from.elements.size(); ++i) {
        if (from.elements[i] == "..") {
            --ups;
        } else if (from.elements[i] != ".") {
            ++ups;
        }
    }
    // The base climbs above the shared part, as ".." does for the path "a", and the text cannot
    // tell the folder's name to come back down.
    if (ups < 0) return {};
    if (ups == 0 && common == target.elements.size()) return ".";
    const char separator = SeparatorFor(path);
    std::string relative;
    const auto append = [&](std::string_view element) {
        if (!relative.empty()) relative += separator;
        relative += element;
    };
    for (int i = 0; i < ups; ++i) append("..");
    for (std::size_t i = common; i < target.elements.size(); ++i) append(target.elements[i]);
    return relative;
}
