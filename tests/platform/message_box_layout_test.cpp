// The error message box holds any sentence whole within the screen's work area: the sentence's
// start as many lines as fit, cut with an ellipsis, and the OK button always on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/message_box_layout.hpp"

namespace {

using platform::BoxArea;

// Seven pixels a character, fourteen for one beyond ASCII.
int64_t Measure(std::u32string_view text)
{
    int64_t width = 0;
    for (char32_t c : text) width += c < 0x80 ? 7 : 14;
    return width;
}

constexpr int kLineHeight = 20;

std::string Repeated(const std::string& piece, size_t length)
{
    std::string text;
    while (text.size() < length) text += piece;
    return text.substr(0, length);
}

// The characters of the text without its spaces and line ends, where the box may break lines.
std::u32string Visible(std::u32string_view text)
{
    std::u32string visible;
    for (char32_t c : text)
        if (c != U' ' && c != U'\n') visible += c;
    return visible;
}

bool Inside(const BoxArea& outer, const BoxArea& inner)
{
    return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

TEST(MessageBoxLayout, AnySentenceShowsItsStartWithinTheWorkArea)
{
    const BoxArea screen{0, 0, 1280, 800};
    const BoxArea belowAPanel{0, 32, 1280, 768};
    const BoxArea secondMonitor{1280, 0, 1024, 600};
    const BoxArea tiny{0, 0, 200, 120};
    const struct {
        const char* name;
        std::string text;
        BoxArea workArea;
        bool cut;
    } cases[] = {
        {"short", "Vulkan cannot draw to windows on this system.", screen, false},
        {"path near PATH_MAX", "Corvanta cannot use " + Repeated("/folder", 4000) + ".", screen, true},
        {"8x250 in one word", std::string(2000, 'W'), screen, true},
        {"100,000 in one word", std::string(100000, 'x'), screen, true},
        {"100,000 in words", Repeated("word ", 100000), belowAPanel, true},
        {"100,000 in lines", Repeated("A line.\n", 100000), screen, true},
        {"100,000 beyond ASCII", Repeated("\xC3\xA9\xE2\x82\xAC", 100000), secondMonitor, true},
        {"on a tiny screen", Repeated("word ", 2000), tiny, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u32string text = platform::CodePointsOf(c.text);
        const platform::MessageBoxLayout layout =
            platform::LayOutMessageBox(text, c.workArea, 1.0, kLineHeight, Measure);
        const BoxArea inWindow{0, 0, layout.window.width, layout.window.height};
        EXPECT_TRUE(Inside(c.workArea, layout.window));
        EXPECT_TRUE(Inside(inWindow, layout.button));
        EXPECT_GE(layout.button.y, layout.footerTop);
        ASSERT_FALSE(layout.lines.empty());
        EXPECT_LE(layout.textTop + static_cast<int>(layout.lines.size()) * kLineHeight, layout.footerTop);
        for (const std::u32string& line : layout.lines) EXPECT_LE(layout.textLeft + Measure(line), layout.window.width);
        EXPECT_EQ(layout.lines.back().back() == platform::kEllipsis, c.cut);

        std::u32string shown;
        for (const std::u32string& line : layout.lines) shown += line;
        if (c.cut) shown.pop_back();
        EXPECT_EQ(Visible(text).substr(0, Visible(shown).size()), Visible(shown));
        // A sentence that goes on fills the screen's height, less room for a window manager's frame.
        if (c.cut && c.workArea.height > 200) {
            EXPECT_GT(layout.window.height, c.workArea.height - 120);
        }
    }
}

TEST(MessageBoxLayout, AShortSentenceIsWholeAndTheBoxCentredAtTheDesktopsScale)
{
    const platform::MessageBoxLayout layout = platform::LayOutMessageBox(
        U"Corvanta could not open a window.", BoxArea{0, 0, 2560, 1600}, 2.0, 2 * kLineHeight, Measure);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0], U"Corvanta could not open a window.");
    EXPECT_EQ(layout.window.x * 2 + layout.window.width, 2560);
    EXPECT_EQ(layout.window.y * 2 + layout.window.height, 1600);
    EXPECT_EQ(layout.button.width, 176);
}

}  // namespace
