#include "platform/escaped_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapedText, ControlsAndBrokenUtf8BecomeVisibleEscapes)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Warmth.fx", "Warmth.fx"},
        {"Wärme ☀ 𝄞.fx", "Wärme ☀ 𝄞.fx"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\u009b31m"},                             // a C1 control, which some terminals obey
        {"\xc2\xa0", "\xc2\xa0"},                      // the first character past them
        {"cut\xe2\x98", "cut\\xe2\\x98"},              // a character cut short
        {"\xff\xfe", "\\xff\\xfe"},                    // never a UTF-8 byte
        {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong slash
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\x80z", "\\x80z"},                           // a continuation byte alone
        {"C:\\Games\\x1b", "C:\\Games\\x1b"},          // backslashes stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::EscapedText(c.text), c.shown) << c.shown;
        // What is shown is shown again unchanged, so that a text escaped twice reads the same.
        EXPECT_EQ(platform::EscapedText(c.shown), c.shown) << c.shown;
    }
}

}  // namespace
