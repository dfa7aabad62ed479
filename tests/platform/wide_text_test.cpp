#include "platform/wide_text.hpp"

#include <gtest/gtest.h>

TEST(Utf8FromWide, ConvertsUnitsPairsAndBrokenSurrogates)
{
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    const Case cases[] = {
        {L"", ""},
        {L"plain", "plain"},
        {std::wstring{0x00E9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC"},
        {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},          // a surrogate pair
        {std::wstring{0xD83D, L'x'}, "\xEF\xBF\xBDx"},               // a lone high surrogate
        {std::wstring{0xDE00}, "\xEF\xBF\xBD"},                      // a lone low surrogate
        {std::wstring{L'a', 0, L'b'}, std::string("a\0b", 3)},       // the length counts, not NUL
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf8FromWide(c.wide), c.utf8);
}

TEST(WideFromUtf8, DecodesCharactersAndReplacesEachIllFormedPart)
{
    struct Case {
        std::string utf8;
        std::u32string points;  // the expected characters, whatever the width of wchar_t
    };
    const Case cases[] = {
        {"", U""},
        {"plain", U"plain"},
        {"\xC3\xA9\xE2\x82\xAC", U"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},  // the length counts, not NUL
        {"\xC3", U"\uFFFD"},                                   // cut short at the end
        {"\xE2\x82x", U"\uFFFDx"},                             // one U+FFFD for the broken prefix
        {"\x80\xBF", U"\uFFFD\uFFFD"},                         // lone continuation bytes
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                         // an overlong form
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},               // an encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},     // above U+10FFFF
        {"\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        const std::wstring wide = platform::WideFromUtf8(c.utf8);
        std::u32string points;
        for (size_t i = 0; i < wide.size(); ++i) {
            auto unit = static_cast<char32_t>(wide[i]);
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size())
                unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(wide[++i]) - 0xDC00);
            points += unit;
        }
        EXPECT_EQ(points, c.points) << c.utf8;
        if (c.points.find(U'\uFFFD') == std::u32string::npos) {
            EXPECT_EQ(platform::Utf8FromWide(wide), c.utf8);
        }
    }
}
