/*
 * Pins down how bytes become UTF-8 and how the ASCII case and blank helpers treat other
 * characters.
 */
#include "core/text_helpers.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TextHelpersTest, TextToUtf8) {
    const struct {
        // Inputs holding zero bytes need the explicit length, or the string would end at the first
        // one. After FF FE, the bytes 3D D8 00 DE are U+1F600, a lone surrogate becomes EF BF BD,
        // and an odd ninth byte is dropped.
        std::string input;
        std::string output;
    } cases[] = {
        {"", ""},
        {std::string("\xFF\xFE\xE9\x00", 4), "\xC3\xA9"},
        {std::string("\xFF\xFE" "A\x00" "\x3D\xD8\x00\xDE" "B", 9), "A\xF0\x9F\x98\x80"},
        {std::string("\xFF\xFE\x00\xD8" "A\x00", 6), "\xEF\xBF\xBD" "A"},
        {std::string("\xFF\xFE\x00\xDC" "A\x00" "\x3D\xD8", 8), "\xEF\xBF\xBD" "A\xEF\xBF\xBD"},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", "\xEF\xBB\xBF" "caf\xC3\xA9"},
        {"\xE9", "\xEF\xBF\xBD"},
        {"a\xE9z", "a\xEF\xBF\xBDz"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE2\x82", "\xEF\xBF\xBD"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TextToUtf8(test.input), test.output) << test.input;
    }
}

TEST(TextHelpersTest, CaseAndBlanks) {
    EXPECT_EQ(AsciiLower("A\xC3\x84Z"), "a\xC3\x84z");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("Input", "iNPUT"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x84", "\xC3\xA4"));
    EXPECT_EQ(TrimBlanks(" \t\rvalue x\r\t "), "value x");
    EXPECT_EQ(TrimBlanks(" \r\t"), "");
    // Unlike TrimBlanks, the view version keeps a carriage return.
    EXPECT_EQ(TrimBlanksView(" \tvalue\r\t"), "value\r");
    EXPECT_EQ(TrimBlanksView("  "), "");
}

}  // namespace
