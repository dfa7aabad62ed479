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
