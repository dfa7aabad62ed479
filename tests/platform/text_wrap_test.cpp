#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_wrap.hpp"

namespace {

// One pixel a character, so that widths read as lengths.
int64_t Length(std::u32string_view text)
{
    return static_cast<int64_t>(text.size());
}

std::vector<std::string> Wrapped(const std::string& text, int width, size_t most = SIZE_MAX,
                                 const platform::TextMeasure& measure = Length)
{
    std::vector<std::string> lines;
    for (const std::u32string& line : platform::WrapText(platform::CodePointsOf(text), width, measure, most)) {
        std::string narrow;
        for (char32_t c : line)
            narrow += c == platform::kEllipsis ? "~" : c < 0x80 ? std::string(1, static_cast<char>(c)) : "#";
        lines.push_back(narrow);
    }
    return lines;
}

TEST(TextWrap, BreaksBetweenWordsThenInsideWordsTooLongForALine)
{
    const struct {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 20, {"short"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"exactly nine", 7, {"exactly", "nine"}},
        {"a  b", 10, {"a b"}},
        {"first\n\nthird", 20, {"first", "", "third"}},
        // A long path breaks after the last slash that fits, a word without one where it must.
        {"in /opt/Corvanta/data, so", 12, {"in", "/opt/", "Corvanta/", "data, so"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"", 5, {""}},
        // Characters, not bytes, are what is measured and broken.
        {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 3, {"#t#", "#t#"}},
        {"\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9", 2, {"#t", "##", "t#"}},
        // Without room a line still holds one character.
        {"ab c", 0, {"a", "b", "c"}},
        {"ab c", -40, {"a", "b", "c"}},
        {"", -1, {""}},
        {std::string(100000, 'x'), 60000, {std::string(60000, 'x'), std::string(40000, 'x')}},
    };
    for (const auto& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.text.substr(0, 40);
}

TEST(TextWrap, TextBeyondTheMostLinesEndsInAnEllipsisThatFits)
{
    const struct {
        std::string text;
        int width;
        size_t most;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 9, 2, {"one two", "three"}},
        {"one two three four", 9, 2, {"one two", "three~"}},
        {"abcdefghij", 4, 2, {"abcd", "efg~"}},
        {"first\n\nthird", 20, 2, {"first", "~"}},
        // Nor does the ellipsis follow a space.
        {"abc d ee", 5, 1, {"abc~"}},
        {"ab c", -1, 2, {"a", "~"}},
        {std::string(100000, 'x'), 10, 3, {std::string(10, 'x'), std::string(10, 'x'), std::string(9, 'x') + "~"}},
        {std::string(100000, 'x'), 0, 2, {"x", "~"}},
        {std::string(50000, '\n'), 10, 2, {"", "~"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Wrapped(c.text, c.width, c.most), c.lines) << c.text.substr(0, 40);
}

// Glyphs without width put a long word on one line; pixels past 32 bits still compare.
TEST(TextWrap, WidthsOfAnySizeBreakWhereTheyMust)
{
    const auto zeroWidthDots = [](std::u32string_view text) {
        int64_t width = 0;
        for (char32_t c : text) width += c == U'.' ? 0 : 1;
        return width;
    };
    const std::string dots(200000, '.');
    EXPECT_EQ(Wrapped("a" + dots + "bc", 2, SIZE_MAX, zeroWidthDots),
              (std::vector<std::string>{"a" + dots + "b", "c"}));
    const auto huge = [](std::u32string_view text) { return static_cast<int64_t>(text.size()) * 3'000'000'000; };
    EXPECT_EQ(Wrapped("abcde", 2'000'000'000, SIZE_MAX, huge), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Wrapped("abcde", 2'000'000'000, 2, huge), (std::vector<std::string>{"a", "~"}));
}

}  // namespace
