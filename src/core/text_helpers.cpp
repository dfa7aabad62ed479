#include "core/text_helpers.hpp"

#include <cstdint>

#include "platform/wide_text.hpp"

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

char AsciiLowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length of the well-formed UTF-8 sequence at the start of the text, or the length of the
// ill-formed part to replace by one U+FFFD (at least 1).
std::size_t Utf8SequenceAt(std::string_view text, bool& valid) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    valid = true;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    valid = false;
    if (length == 0) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char first = i == 1 ? low : 0x80;
        const unsigned char last = i == 1 ? high : 0xBF;
        if (i >= text.size() || byte(i) < first || byte(i) > last) return i;
    }
    valid = true;
    return length;
}

bool IsWellFormedUtf8(std::string_view text) {
    while (!text.empty()) {
        bool valid = false;
        const std::size_t length = Utf8SequenceAt(text, valid);
        if (!valid) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        bool valid = false;
        const std::size_t length = Utf8SequenceAt(text, valid);
        if (valid) {
            out.append(text.substr(0, length));
        } else {
            out.append(ReplacementCharacter);
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::wstring units(bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return platform::Utf8FromWide(units);
}

}  // namespace

std::string TrimBlanks(std::string text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string_view TrimBlanksView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string AsciiLower(std::string text) {
    for (char& c : text) c = AsciiLowerByte(c);
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLowerByte(a[i]) != AsciiLowerByte(b[i])) return false;
    }
    return true;
}

std::string TextToUtf8(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        return Utf16LeToUtf8(bytes.substr(2));
    }
    if (IsWellFormedUtf8(bytes)) return std::string(bytes);
    return ReplaceInvalidUtf8(bytes);
}
