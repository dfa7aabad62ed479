#include "platform/escaped_text.hpp"

#include <cstdint>

namespace platform {

namespace {

// The lead bytes of the characters of more than one byte: their length, the bits of the code they
// carry and the least code of that length (a smaller one would be an overlong form).
struct Lead {
    uint8_t low;
    uint8_t high;
    size_t length;
    uint8_t bits;
    uint32_t least;
};
constexpr Lead kLeads[] = {{0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};

// The characters written with an escape of their own.
struct ShortEscape {
    uint32_t code;
    const char* shown;
};
constexpr ShortEscape kShortEscapes[] = {{'\\', "\\\\"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}};

// The characters written by their code: a byte's two digits below U+0080, four digits above.
struct EscapedRange {
    uint32_t first;
    uint32_t last;
};
constexpr EscapedRange kEscapedRanges[] = {
    {0x00, 0x1F},      // control characters
    {0x7F, 0x9F},      // delete and the C1 controls
    {0x061C, 0x061C},  // the Arabic letter mark
    {0x200E, 0x200F},  // the left-to-right and right-to-left marks
    {0x2028, 0x202E},  // the line and paragraph separators, the embeddings and overrides
    {0x2066, 0x2069},  // the isolates
};

// The length of the well-formed UTF-8 character at the start of the text, 0 when there is none.
size_t CharacterLength(std::string_view text, uint32_t& code)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    code = byte(0);
    if (code < 0x80) return 1;
    for (const Lead& lead : kLeads) {
        if (code < lead.low || code > lead.high) continue;
        if (text.size() < lead.length) return 0;
        code &= lead.bits;
        for (size_t i = 1; i < lead.length; ++i) {
            if ((byte(i) & 0xC0) != 0x80) return 0;
            code = code << 6 | (byte(i) & 0x3Fu);
        }
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        return code < lead.least || surrogate || code > 0x10FFFF ? 0 : lead.length;
    }
    return 0;
}

// The prefix and the value in lower-case hexadecimal digits.
void AppendEscape(std::string& out, const char* prefix, uint32_t value, int digits)
{
    out += prefix;
    for (int digit = digits - 1; digit >= 0; --digit) out += "0123456789abcdef"[(value >> (4 * digit)) & 0xFu];
}

// Appends the character's escape and returns true, or returns false for a character shown as it is.
bool AppendEscapeOf(std::string& out, uint32_t code, bool backslash)
{
    for (const ShortEscape& escape : kShortEscapes) {
        if (escape.code != code || (code == '\\' && !backslash)) continue;
        out += escape.shown;
        return true;
    }
    for (const EscapedRange& range : kEscapedRanges) {
        if (code < range.first || code > range.last) continue;
        if (code < 0x80)
            AppendEscape(out, "\\x", code, 2);
        else
            AppendEscape(out, "\\u", code, 4);
        return true;
    }
    return false;
}

std::string Escaped(std::string_view text, bool backslash)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        uint32_t code = 0;
        const size_t length = CharacterLength(text, code);
        if (length == 0) {
            AppendEscape(out, "\\x", static_cast<uint8_t>(text[0]), 2);
            text.remove_prefix(1);
            continue;
        }
        if (!AppendEscapeOf(out, code, backslash)) out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string EscapedText(std::string_view name)
{
    return Escaped(name, true);
}

std::string EscapedLine(std::string_view line)
{
    return Escaped(line, false);
}

}  // namespace platform
