#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An INI text kept line by line, so that an edit leaves order, comments, spacing, the byte-order
// mark and the line ending as the user wrote them. Sections and keys compare ignoring ASCII case.
// Nothing is ever removed; a value is cleared by setting it to the empty text.
struct IniDocument {
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    // Each without its line break and one trailing carriage return.
    std::vector<std::string> lines;
    std::string byteOrderMark;
    std::string newline = "\r\n";
    // Set by every Set, also when the value stays the same.
    bool dirty = false;

    static IniDocument Parse(std::string text);
    // The index in lines of the first matching key line, or NotFound.
    std::size_t Find(std::string_view section, std::string_view key) const;
    // False, with value untouched, when the key line does not exist.
    bool Get(std::string_view section, std::string_view key, std::string& value) const;
    // Line breaks in the section, key or value become spaces, since they would split the line.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    std::string Serialize() const;
};
