#include <gtest/gtest.h>

#include "platform/text_wrap.hpp"

namespace {

// One pixel a character, so that widths read as lengths.
int Length(std::u32string_view text)
{
    return static_cast<int>(text.size());
}

std::vector<std::string> Wrapped(const std::string& text, int width)
{
    std::vector<std::string> lines;
    for (const std::u32string& line : platform::WrapText(platform::CodePointsOf(text), width, Length)) {
        std::string narrow;
        for (char32_t c : line) narrow += c < 0x80 ? static_cast<char>(c) : '#';
        lines.push_back(narrow);
    }
    return lines;
}

TEST(TextWrap, BreaksBetweenWordsThenInsideWordsTooLongForALine)
{
    const struct {
        const char* text;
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
    };
    for (const auto& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.text;
}

}  // namespace
