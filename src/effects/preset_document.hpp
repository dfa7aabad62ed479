#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fx {

// The ordered INI document behind preset files and the effect-package lists. Sections and keys
// compare ignoring ASCII case. Comments, blank lines and lines without "=" are kept at their
// place among the entries; entries are rebuilt as "key=value" on writing, with LF line ends.
class PresetIni {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct KeptLine {
        uint64_t position = 0;  // how many of the section's entries stand before the line
        std::string text;       // trailing blanks removed, leading ones kept
    };
    struct Section {
        std::string name;  // empty for the leading section
        std::vector<Entry> entries;
        std::vector<KeptLine> kept_lines;
        bool from_text = false;  // a header line for it was read
    };

    PresetIni();
    static PresetIni Parse(const std::string& text);

    const Section* FindSection(const std::string& name) const;
    // Leaves out untouched when the section or the key is missing.
    bool Get(const std::string& section, const std::string& key, std::string& out) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Remove(const std::string& section, const std::string& key);
    // The named sections in document order.
    std::vector<std::string> SectionNames() const;
    std::string Serialize() const;

    const std::vector<Section>& Sections() const { return sections_; }

private:
    Section* FindSection(const std::string& name);
    Section& AddSection(const std::string& name);

    std::vector<Section> sections_;
    // Each named section's place in sections_, by its name in lower case: presets may have
    // many thousands of sections.
    std::unordered_map<std::string, size_t> sectionIndex_;
};

// Joins with ",", with a separator only once the text built so far is not empty.
std::string JoinList(const std::vector<std::string>& items);

// The technique lists of a preset ("Techniques", "TechniquesOff", "TechniqueSorting"), whose
// entries end in an effect's file name, which may hold a comma: such an entry, and one that
// begins with a double quote, is written in double quotes with its own quotes doubled. A list
// without quotes, as every list written before, reads as a plain comma list.
std::string JoinTechniqueList(const std::vector<std::string>& items);
// The entries in order, quotes undone; empty entries are left out.
std::vector<std::string> SplitTechniqueList(std::string_view text);

}  // namespace fx
