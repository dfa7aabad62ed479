/*
 * Lists the presets and subfolders of a folder and compares names and paths for that purpose.
 * PresetFilesIn filters the entries of a held folder by extension, ownership rules and file type,
 * then sorts them by stem. SamePath works on text alone and does not touch the disk.
 */
#include "app/preset_folders.hpp"

#include <algorithm>
#include <system_error>

#include <sys/stat.h>

#include "app/folder_entries.hpp"
#include "core/text_helpers.hpp"
#include "platform/files/held_folder.hpp"
#include "platform/files/regular_files.hpp"

bool NameLessIgnoringCase(const std::string& a, const std::string& b)
{
    // Comparing as unsigned char puts bytes of 0x80 and above after ASCII, whether or not char is
    // signed. "alpha" sorts before "Zed", since Z folds to z.
    const auto fold = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

namespace {

std::vector<std::string> Elements(const std::string& text)
{
    std::vector<std::string> elements;
    std::string current;
    // Empty elements are dropped, so "a//b/" and "a\b" both give a and b.
    for (char c : text) {
        if (c == '/' || c == '\\') {
            if (!current.empty()) elements.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) elements.push_back(current);
    return elements;
}

}  // namespace

bool ComparePathStems(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Stems that differ only in case count as equal, and std::sort leaves their order open.
    return NameLessIgnoringCase(a.stem().string(), b.stem().string());
}

bool HasExtension(const std::filesystem::path& path, std::string_view extension)
{
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    // The extension is given with its dot: "My.Look.INI" is cut at the last dot and matches
    // ".ini".
    return dot != std::string::npos && dot != 0 &&
           EqualsIgnoringAsciiCase(std::string_view(name).substr(dot), extension);
}

std::vector<std::filesystem::path> PresetFilesIn(const std::filesystem::path& folder,
                                                 std::vector<platform::FolderProblem>* leftOut)
{
    std::vector<std::filesystem::path> presets;
    // Presets come only from a folder that nobody else can change, or from a shared one that the
    // user's own link leads to; there another user's presets, links and folders are left out.
    platform::FolderProblem refused;
    const platform::HeldFolder held = platform::HeldFolder::Open(folder, refused, platform::FolderUse::NewFilesOnly);
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListEntries(held, entries)) return presets;
    for (const platform::FolderEntry& entry : entries) {
        const bool preset = HasExtension(entry.name, ".ini");
        if (!entry.counts) {
            // Only presets and folders are worth reporting; other entries that do not count are
            // skipped silently.
            if (leftOut && (preset || S_ISDIR(entry.facts.st_mode)))
                leftOut->push_back(platform::LeftOutEntry(folder, entry));
            continue;
        }
        if (preset && platform::IsRegularFileEntry(held, entry)) presets.push_back(folder / entry.name);
    }
    std::sort(presets.begin(), presets.end(), ComparePathStems);
    return presets;
}

std::vector<std::filesystem::path> SubfoldersOf(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> folders;
    ForEachFolderEntry(folder, [&](const std::filesystem::directory_entry& entry) {
        std::error_code error;
        // With an error code the check does not throw, and an entry that cannot be examined is
        // passed over. A link to a folder counts as one.
        if (entry.is_directory(error)) folders.push_back(entry.path());
        return true;
    });
    return folders;
}

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Elements loses the leading slash, so without this test "/a/b" and "a/b" would be equal.
    const auto rooted = [](const std::string& text) {
        return !text.empty() && (text.front() == '/' || text.front() == '\\');
    };
    return rooted(a.string()) == rooted(b.string()) && Elements(a.string()) == Elements(b.string());
}
