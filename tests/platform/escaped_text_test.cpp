#include "platform/escaped_text.hpp"

#include <gtest/gtest.h>

#include "support/unescaped.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using testing_support::Unescaped;
using testing_support::Utf8;

struct Case {
    std::string name;
    std::string shown;
};

// A name of every class of character: those shown as they are, those with an escape of their
// own, controls, the bidirectional controls and separators with their neighbours, backslashes
// that look like escapes, and bytes that are no part of well-formed UTF-8.
const Case kCases[] = {
    {"Warmth.fx", "Warmth.fx"},
    {"Wärme ☀ 𝄞.fx", "Wärme ☀ 𝄞.fx"},
    {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
    {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
    {std::string("nul\0end", 7), "nul\\x00end"},
    {"del\x7f", "del\\x7f"},
    {"csi" + Utf8(0x9B) + "31m", "csi\\u009b31m"},  // a C1 control, which some terminals obey
    {Utf8(0xA0), Utf8(0xA0)},                       // the first character past them
    {"bidi" + Utf8(0x202E) + "xf.exe.fx", "bidi\\u202exf.exe.fx"},
    {Utf8(0x202A) + Utf8(0x202B) + Utf8(0x202C) + Utf8(0x202D), "\\u202a\\u202b\\u202c\\u202d"},
    {Utf8(0x2066) + "a" + Utf8(0x2067) + Utf8(0x2068) + Utf8(0x2069), "\\u2066a\\u2067\\u2068\\u2069"},
    {Utf8(0x200E) + Utf8(0x200F) + Utf8(0x061C), "\\u200e\\u200f\\u061c"},
    {"line" + Utf8(0x2028) + "para" + Utf8(0x2029), "line\\u2028para\\u2029"},
    {Utf8(0x2027) + Utf8(0x202F) + Utf8(0x2065) + Utf8(0x206A), Utf8(0x2027) + Utf8(0x202F) + Utf8(0x2065) + Utf8(0x206A)},
    {"C:\\Games\\new", "C:\\\\Games\\\\new"},
    {"two\\n", "two\\\\n"},  // the two characters, never a line feed
    {"\\x1b\\u202e\\\\", "\\\\x1b\\\\u202e\\\\\\\\"},
    {"cut\xe2\x98", "cut\\xe2\\x98"},              // a character cut short
    {"\xff\xfe", "\\xff\\xfe"},                    // never a UTF-8 byte
    {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong slash
    {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
    {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
    {"\x80z", "\\x80z"},                           // a continuation byte alone
};

TEST(EscapedText, EveryClassOfCharacterIsShownAndReadsBackAsTheOneName)
{
    for (const Case& c : kCases) {
        const std::string shown = platform::EscapedText(c.name);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Unescaped(shown), c.name) << shown;
        // A line that holds it, escaped as a whole, shows it unchanged: nothing is escaped twice.
        EXPECT_EQ(platform::EscapedLine("Left out: " + shown + "."), "Left out: " + shown + ".") << shown;
    }
    // What one name shows, no other name shows.
    for (const Case& a : kCases) {
        for (const Case& b : kCases) {
            if (a.name == b.name) continue;
            EXPECT_NE(platform::EscapedText(a.name), platform::EscapedText(b.name)) << a.shown;
        }
    }
}

// A whole line keeps its backslashes, such as those of a Windows path, and its other text is
// escaped as a name's, so that it stays one line in its own order.
TEST(EscapedText, ALineKeepsItsBackslashes)
{
    const Case lines[] = {
        {"Could not read C:\\Games\\x1b\\Corvanta.ini.", "Could not read C:\\Games\\x1b\\Corvanta.ini."},
        {"two\nlines", "two\\nlines"},
        {"bidi" + Utf8(0x202E) + "xf.exe.fx and \x1b[2J\xff", "bidi\\u202exf.exe.fx and \\x1b[2J\\xff"},
    };
    for (const Case& c : lines) EXPECT_EQ(platform::EscapedLine(c.name), c.shown);
}

}  // namespace
