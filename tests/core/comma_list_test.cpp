/*
 * Pins how comma lists are split and how names are compared without regard to ASCII case.
 */
#include "core/comma_list.hpp"

#include <gtest/gtest.h>

TEST(CommaListTest, SplitsAndSkipsEmptyPiecesWithoutTrimming) {
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},
        {",", {}},
        {",a,,b,", {"a", "b"}},
        {"a, b", {"a", " b"}},
        {"Blur@Blur.fx", {"Blur@Blur.fx"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommaList(c.text), c.pieces) << c.text;
}

TEST(CommaListTest, EqualsIgnoreCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoreCase("Blur@BLUR.fx", "blur@Blur.FX"));
    EXPECT_FALSE(EqualsIgnoreCase("Blur", "Blur "));
    // The second bytes, 0x89 and 0xA9, differ by 0x20 just as ASCII cases do, so folding that bit
    // blindly would match them.
    EXPECT_FALSE(EqualsIgnoreCase("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"));  // É and é
}
