/*
 * Parses INI text into ordered sections and writes it back, and also joins and splits the comma
 * lists that presets store as values. Parse sorts each line into a header, an entry or a kept
 * line, and Serialize weaves the kept lines back between the entries by their positions. Set and
 * Remove therefore have to move those positions together with the entries. sectionIndex_ holds
 * indexes into sections_, where the unnamed leading section has index 0; sections are only added
 * at the end, so the indexes stay valid.
 */
#include "effects/preset_document.hpp"

#include "core/text_helpers.hpp"

#include <algorithm>
#include <utility>

namespace fx {
namespace {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string TrimLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || IsBlank(line.back()))) line.pop_back();
    return line;
}

// Text after the last line feed counts only when it is not empty: "a\nb" and "a\nb\n" both give
// two lines, and empty text gives none.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

PresetIni::Entry* FindEntry(PresetIni::Section& section, const std::string& key)
{
    for (auto& entry : section.entries) {
        if (EqualsIgnoringAsciiCase(entry.key, key)) return &entry;
    }
    return nullptr;
}

void AddKeptLine(PresetIni::Section& section, std::string text)
{
    section.kept_lines.push_back({section.entries.size(), std::move(text)});
}

void WriteSection(const PresetIni::Section& section, std::string& text)
{
    size_t kept = 0;
    // Runs one step past the last entry so that the lines after it are written too. With entries A
    // and B and kept lines at 0, 1 and 2 the output is line, A, line, B, line. This needs
    // kept_lines in rising order of position.
    for (size_t c = 0; c <= section.entries.size(); ++c) {
        for (; kept < section.kept_lines.size() && section.kept_lines[kept].position <= c; ++kept)
            text += section.kept_lines[kept].text + "\n";
        if (c < section.entries.size()) text += section.entries[c].key + "=" + section.entries[c].value + "\n";
    }
}

}  // namespace

// The leading section is there from the start and indexed under the empty name, so FindSection
// finds it and a [] header leads Parse back to it.
PresetIni::PresetIni() : sections_(1), sectionIndex_{{"", 0}} {}

PresetIni PresetIni::Parse(const std::string& text)
{
    PresetIni document;
    Section* current = &document.sections_.front();
    // Each section's entries by their keys in lower case, so that a long preset reads in
    // linear time; indexed as the sections are.
    std::vector<std::unordered_map<std::string, size_t>> entryIndex(1);
    size_t currentIndex = 0;
    bool hasMark = text.compare(0, 3, kByteOrderMark) == 0;
    for (std::string line : SplitLines(hasMark ? text.substr(3) : text)) {
        line = TrimLineEnd(std::move(line));
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';' || line[first] == '#') {
            AddKeptLine(*current, std::move(line));
            continue;
        }
        if (line[first] == '[' && line.back() == ']' && line.size() - first >= 2) {
            std::string name = line.substr(first + 1, line.size() - first - 2);
            // A header seen before resumes its section, so repeated sections merge at the place of
            // the first.
            current = document.FindSection(name);
            if (!current) {
                // AddSection may move the vector's storage, so current must be taken anew from its
                // result; entryIndex grows in step to keep the same indexes.
                current = &document.AddSection(name);
                entryIndex.emplace_back();
            }
            currentIndex = static_cast<size_t>(current - document.sections_.data());
            current->from_text = true;
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            AddKeptLine(*current, std::move(line));
            continue;
        }
        std::string key = line.substr(first, equals - first);
        while (!key.empty() && IsBlank(key.back())) key.pop_back();
        size_t valueStart = line.find_first_not_of(" \t", equals + 1);
        std::string value = valueStart == std::string::npos ? "" : line.substr(valueStart);
        // For a repeated key the last value wins, but the entry keeps the place and spelling of
        // the first.
        const auto [place, added] = entryIndex[currentIndex].try_emplace(AsciiLower(key), current->entries.size());
        if (added)
            current->entries.push_back({std::move(key), std::move(value)});
        else
            current->entries[place->second].value = std::move(value);
    }
    return document;
}

const PresetIni::Section* PresetIni::FindSection(const std::string& name) const
{
    const auto found = sectionIndex_.find(AsciiLower(name));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

PresetIni::Section& PresetIni::AddSection(const std::string& name)
{
    // The index is taken before the push, while the size is still the new section's place. The
    // name must not be present yet: emplace would keep the old index, and the new section could
    // not be found.
    sectionIndex_.emplace(AsciiLower(name), sections_.size());
    sections_.push_back({name, {}, {}, false});
    return sections_.back();
}

PresetIni::Section* PresetIni::FindSection(const std::string& name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

bool PresetIni::Get(const std::string& section, const std::string& key, std::string& out) const
{
    const Section* found = FindSection(section);
    if (!found) return false;
    for (const auto& entry : found->entries) {
        if (EqualsIgnoringAsciiCase(entry.key, key)) {
            out = entry.value;
            return true;
        }
    }
    return false;
}

void PresetIni::Set(const std::string& section, const std::string& key, const std::string& value)
{
    Section* found = FindSection(section);
    if (!found) found = &AddSection(section);
    if (Entry* entry = FindEntry(*found, key)) {
        entry->value = value;
        return;
    }
    // The new entry goes after the last entry but before the lines that trail it.
    for (auto& kept : found->kept_lines) {
        // With two entries, a kept line at 2 moves to 3 and so follows the new entry, while one at
        // 1 stays.
        if (kept.position == found->entries.size()) ++kept.position;
    }
    found->entries.push_back({key, value});
}

void PresetIni::Remove(const std::string& section, const std::string& key)
{
    Section* found = FindSection(section);
    if (!found) return;
    // Goes backwards so that an erase does not shift entries still to be looked at. Removing entry
    // 0 turns a kept line at 2 into 1, and one at 0 stays.
    for (size_t i = found->entries.size(); i-- > 0;) {
        if (!EqualsIgnoringAsciiCase(found->entries[i].key, key)) continue;
        found->entries.erase(found->entries.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& kept : found->kept_lines) {
            if (kept.position > i) --kept.position;
        }
    }
}

std::vector<std::string> PresetIni::SectionNames() const
{
    std::vector<std::string> names;
    for (const auto& section : sections_) {
        if (!section.name.empty()) names.push_back(section.name);
    }
    return names;
}

std::string PresetIni::Serialize() const
{
    std::string text;
    for (const auto& section : sections_) {
        if (!section.name.empty()) {
            // A section that Set created and Remove emptied leaves no header behind; an empty one
            // read from text keeps its own.
            if (section.entries.empty() && section.kept_lines.empty() && !section.from_text) continue;
            bool endsWithBlankLine = text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0;
            if (!section.from_text && !text.empty() && !endsWithBlankLine) text += "\n";
            text += "[" + section.name + "]\n";
        }
        WriteSection(section, text);
    }
    // Reading drops one mark, so text that itself begins with the mark's bytes keeps them only
    // behind a mark of its own.
    if (text.compare(0, 3, kByteOrderMark) == 0) text.insert(0, kByteOrderMark);
    return text;
}

std::string JoinList(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += ",";
        text += item;
    }
    return text;
}

std::string JoinTechniqueList(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += ",";
        // A quote further inside an item needs no quoting, because SplitTechniqueList gives quotes
        // a meaning only at an item's start. Glow@a,b.fx is written as "Glow@a,b.fx", and "x as
        // """x".
        if (item.find(',') == std::string::npos && (item.empty() || item.front() != '"')) {
            text += item;
            continue;
        }
        text += '"';
        for (const char c : item) {
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

std::vector<std::string> SplitTechniqueList(std::string_view text)
{
    std::vector<std::string> items;
    size_t i = 0;
    while (i <= text.size()) {
        std::string item;
        if (i < text.size() && text[i] == '"') {
            // Copies up to the closing quote, commas included, with "" read as one quote. If the
            // closing quote is missing, the rest of the text belongs to the item.
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    item += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    item += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        // Also takes up any text between a closing quote and the next comma. After the last item i
        // becomes size + 1, which ends the loop.
        const size_t end = std::min(text.find(',', i), text.size());
        item.append(text.substr(i, end - i));
        if (!item.empty()) items.push_back(std::move(item));
        i = end + 1;
    }
    return items;
}

}  // namespace fx
