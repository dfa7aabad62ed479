/*
 * Draws a tile face into a window draw list inside a harness frame, then judges the result from
 * the vertices that carry a given colour. Colour is how the tests tell the name, ripple and dot
 * apart, so each expectation depends on the exact packed value, alpha included.
 */
#include "support/ui_harness.hpp"
#include "ui/tile_face.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(TileFace, ANameTooLongForTheCardEndsItsLastLineInAnEllipsis)
{
    UiHarness ui;
    ui::TileFace face;
    face.Name = "Screen Space Ambient Occlusion Deluxe";
    const ImVec2 min(100, 100);
    float line = 0;
    // The line height is read in a frame of its own because the card's bottom edge is computed
    // from it before the face is drawn.
    ui.Frame([&] {
        ui::PushFont(16.896f, true);
        line = ImGui::GetFontSize() * 1.1f;
        ui::PopFont();
    });
    // Room for three lines above the bottom margin, and a card narrow enough for four.
    const ImVec2 max(min.x + 90, min.y + 8 + 3.5f * line + 8);
    ui.Frame([&] { ui::DrawTileFace(ImGui::GetWindowDrawList(), min, max, face); });

    std::map<int, std::vector<ImDrawVert>> rows;
    const std::vector<ImDrawVert> glyphs = ui.VerticesOfColour(ui::Palette.MutedText);
    for (size_t i = 0; i + 3 < glyphs.size(); i += 4) {
        // Each glyph is a quad of four vertices; corners 0 and 2 are diagonal, so their mean y is
        // its vertical centre. Dividing by the line height gives a row key, and the ordered map
        // puts the lowest row last.
        rows[static_cast<int>((glyphs[i].pos.y + glyphs[i + 2].pos.y) / 2 / line)].push_back(glyphs[i]);
    }
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<ImDrawVert>& last = rows.rbegin()->second;
    ASSERT_GE(last.size(), 4u);
    // Equal glyphs share atlas coordinates, so matching uv.x identifies repeated dots without
    // decoding text.
    const ImVec2 dot = last[last.size() - 1].uv;
    EXPECT_EQ(last[last.size() - 2].uv.x, dot.x);
    EXPECT_EQ(last[last.size() - 3].uv.x, dot.x);
    EXPECT_NE(last[last.size() - 4].uv.x, dot.x) << "three dots end the last line";
    EXPECT_LE(UiHarness::Bounds(glyphs).Max.y, max.y - 8 + 1) << "the name sits on the bottom margin";
}

TEST(TileFace, RippleCoversTheCardAndGreysWhenOff)
{
    UiHarness ui;
    ui::TileFace face;
    face.Name = "Bloom";
    face.Accent = ui::AccentColor(3);
    face.Ripple = 1;
    face.Emphasis = 1;
    const ImVec2 min(10, 10);
    const ImVec2 max(130, 100);
    ui.Frame([&] { ui::DrawTileFace(ImGui::GetWindowDrawList(), min, max, face); });
    const ImRect ripple = UiHarness::Bounds(ui.VerticesOfColour(face.Accent));
    EXPECT_NEAR(ripple.Min.x, min.x, 1.0f);
    EXPECT_NEAR(ripple.Max.y, max.y, 1.0f);
    EXPECT_FALSE(ui.VerticesOfColour(0xFF000000).empty()) << "black ink on the bright ripple";

    // Ripple and Accent stay set from the first frame, so only Off can account for the accent
    // disappearing.
    face.Off = 1;
    ui.Frame([&] { ui::DrawTileFace(ImGui::GetWindowDrawList(), min, max, face); });
    // Weighted sum of the accent's green, red and blue: 130.98 + 25.2 + 13.42 = 169.6, truncated
    // to 169.
    const int grey = static_cast<int>(0xDE * 0.59f + 0x54 * 0.3f + 0x7A * 0.11f);
    EXPECT_FALSE(ui.VerticesOfColour(IM_COL32(grey, grey, grey, 77)).empty()) << "grey at 30 % alpha";
    EXPECT_TRUE(ui.VerticesOfColour(face.Accent).empty());
}

TEST(TileFace, MissingEffectsShowHatchAndAFaintDot)
{
    UiHarness ui;
    ui::TileFace face;
    face.Name = "Gone";
    face.Missing = true;
    // A full ripple would normally paint the accent, which makes its absence below meaningful.
    face.Ripple = 1;
    face.Accent = ui::AccentColor(0);
    face.DotFill = 1;
    ui.Frame([&] { ui::DrawTileFace(ImGui::GetWindowDrawList(), {0, 0}, {120, 90}, face); });
    EXPECT_TRUE(ui.VerticesOfColour(face.Accent).empty()) << "no ripple";
    EXPECT_FALSE(ui.VerticesOfColour(ui::Palette.MutedText).empty()) << "the name in MutedText";
    EXPECT_FALSE(ui.VerticesOfColour(IM_COL32(0, 0, 0, 38)).empty()) << "the dot at 15 % strength";
}

}  // namespace
