#pragma once

// Reads a name that the program printed escaped back, as someone reading its output would, apart
// from the code that escapes it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// One character's UTF-8 bytes.
inline std::string Utf8(uint32_t code)
{
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    if (code < 0x800) return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
    if (code < 0x10000)
        return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                static_cast<char>(0x80 | (code & 0x3F))};
    return {static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | (code >> 12 & 0x3F)),
            static_cast<char>(0x80 | (code >> 6 & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
}

// Reads an escaped name back, as someone reading the log would; nullopt for a backslash that
// begins no escape, which an escaped name never holds.
inline std::optional<std::string> Unescaped(std::string_view shown)
{
    std::string name;
    while (!shown.empty()) {
        const char first = shown.front();
        shown.remove_prefix(1);
        if (first != '\\') {
            name += first;
            continue;
        }
        if (shown.empty()) return std::nullopt;
        const char kind = shown.front();
        shown.remove_prefix(1);
        const std::string_view simple = "\\\\t\tn\nr\r";
        if (const size_t at = simple.find(kind); at != std::string_view::npos && at % 2 == 0) {
            name += simple[at + 1];
            continue;
        }
        const size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 0;
        if (digits == 0 || shown.size() < digits) return std::nullopt;
        const uint32_t value = static_cast<uint32_t>(std::stoul(std::string(shown.substr(0, digits)), nullptr, 16));
        shown.remove_prefix(digits);
        name += kind == 'x' ? std::string(1, static_cast<char>(value)) : Utf8(value);
    }
    return name;
}

}  // namespace testing_support
