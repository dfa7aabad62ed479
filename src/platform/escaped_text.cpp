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

}  // namespace

std::string EscapedText(std::string_view text)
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
        if (code == '\t') {
            out += "\\t";
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\r') {
            out += "\\r";
        } else if (code < 0x20 || code == 0x7F) {
            AppendEscape(out, "\\x", code, 2);
        } else if (code >= 0x80 && code <= 0x9F) {
            AppendEscape(out, "\\u", code, 4);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace platform
