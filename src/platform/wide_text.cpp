/*
 * Converts between UTF-8 and wide text, and orders UTF-8 texts as their UTF-16 forms would sort.
 * Utf8SequenceAt measures and checks one sequence at a time, and WideFromUtf8 decodes only what it
 * found valid, so DecodeUtf8 checks nothing itself. Ill-formed input does not stop a conversion:
 * U+FFFD takes the place of the bad part and the work goes on behind it.
 */
#include "platform/wide_text.hpp"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte tells the length and holds the top bits, and each byte after it holds six more:
// U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendWide(std::wstring& out, char32_t c)
{
    // With a two-byte wchar_t, U+1F600 becomes a pair: 0xF600 is left after the subtraction, its
    // upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(c);
}

char32_t DecodeUtf8(std::string_view sequence)
{
    const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[i])); };
    switch (sequence.size()) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

}  // namespace

// Gives the length of the sequence at the start or, with valid false, of the bad part to skip.
// That is at least 1, so a caller's loop moves on. The text must not be empty, as its first byte
// is read at once.
size_t Utf8SequenceAt(std::string_view text, bool& valid)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    valid = true;
    if (lead < 0x80) return 1;
    size_t length = 0;
    // Only the second byte can have a narrower range: the limits after E0 and F0 shut out overlong
    // forms, the one after ED surrogates, and the one after F4 values past U+10FFFF.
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
    for (size_t i = 1; i < length; ++i) {
        const unsigned char first = i == 1 ? low : 0x80;
        const unsigned char last = i == 1 ? high : 0xBF;
        // The bad part ends before the byte that does not fit, as that byte may start a character:
        // E2 82 41 gives 2, and 41 is then read as A.
        if (i >= text.size() || byte(i) < first || byte(i) > last) return i;
    }
    valid = true;
    return length;
}

std::wstring WideFromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    while (!text.empty()) {
        bool valid = false;
        const size_t length = Utf8SequenceAt(text, valid);
        AppendWide(out, valid ? DecodeUtf8(text.substr(0, length)) : kReplacement);
        text.remove_prefix(length);
    }
    return out;
}

std::string Utf8FromWide(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<char32_t>(text[i]);
        // Pairs are joined whatever the size of wchar_t. A half without its partner falls to the
        // replacement below.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            auto low = static_cast<char32_t>(text[++i]);
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

namespace {

// Splits characters past U+FFFF itself, so that the units are UTF-16 even where wchar_t holds a
// whole character.
std::u16string CodeUnits(std::string_view text)
{
    std::u16string units;
    for (const wchar_t c : WideFromUtf8(text)) {
        const auto point = static_cast<char32_t>(c);
        if (point < 0x10000) {
            units += static_cast<char16_t>(point);
            continue;
        }
        units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
    return units;
}

}  // namespace

// The order differs from that of the bytes past U+FFFF: U+1F600 starts with the unit D83D and
// sorts before U+FF21, though its first byte F0 is above EF.
bool Utf16Less(std::string_view a, std::string_view b)
{
    const int order = CodeUnits(a).compare(CodeUnits(b));
    // Different ill-formed texts can turn into the same units, so the bytes decide a tie and only
    // identical texts count as equal.
    return order != 0 ? order < 0 : a < b;
}

}  // namespace platform
