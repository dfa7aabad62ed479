/*
 * Trims, lowers, converts and shortens text held as bytes, keeping no state between calls.
 * TextToUtf8 picks its route from the bytes themselves: UTF-16 by its mark, then a plain copy,
 * then repair. The two UTF-8 walkers behind it step through the text by the length that
 * platform::Utf8SequenceAt reports. CutUtf8KeepingEnding leaves its cutting to CutUtf8, so both
 * stop at the same boundaries.
 */
#include "core/text_helpers.hpp"

#include <cstdint>

#include "platform/ascii_case.hpp"
#include "platform/wide_text.hpp"

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

bool IsWellFormedUtf8(std::string_view text)
{
    while (!text.empty()) {
        bool valid = false;
        const std::size_t length = platform::Utf8SequenceAt(text, valid);
        if (!valid) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view text)
{
    std::string out;
    while (!text.empty()) {
        bool valid = false;
        const std::size_t length = platform::Utf8SequenceAt(text, valid);
        if (valid) {
            out.append(text.substr(0, length));
        } else {
            out.append(ReplacementCharacter);
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes)
{
    // Rounding down drops an odd last byte: 5 bytes give 2 units.
    std::wstring units(bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The low byte comes first, so AC 20 gives 0x20AC. The casts keep a byte of 0x80 or more
        // from being sign-extended over the other half.
        units[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return platform::Utf8FromWide(units);
}

}  // namespace

std::string TrimBlanks(std::string text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view TrimBlanksView(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string AsciiLower(std::string text)
{
    for (char& c : text) c = platform::FoldAscii(c);
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return platform::EqualsIgnoringAsciiCase(a, b);
}

std::string TextToUtf8(std::string_view bytes)
{
    if (bytes.empty()) return {};
    // The mark can be tested first because FF and FE never occur in well-formed UTF-8.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        return Utf16LeToUtf8(bytes.substr(2));
    }
    if (IsWellFormedUtf8(bytes)) return std::string(bytes);
    return ReplaceInvalidUtf8(bytes);
}

std::string CutUtf8(std::string_view text, size_t limit)
{
    if (text.size() <= limit) return std::string(text);
    // text[cut] is the first byte left out; while it is a continuation byte, the cut moves back.
    // For 61 C3 A9 and limit 2, A9 moves it to 1, C3 stops it, and 61 remains.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

std::string CutUtf8KeepingEnding(std::string_view text, std::string_view ending, size_t limit)
{
    // Without this case the subtraction below would wrap around; here the text is dropped and the
    // ending itself is cut.
    if (ending.size() > limit) return CutUtf8(ending, limit);
    return CutUtf8(text, limit - ending.size()) + std::string(ending);
}

std::string CountOf(size_t count, std::string_view noun)
{
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}
