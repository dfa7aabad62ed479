/*
 * Drives the button, the toggle switch and the segmented choice frame by frame and judges them by
 * what they draw. A draw lambda in each test submits the widget and takes its result; the harness
 * runs that lambda for plain frames and during simulated clicks. Parts of a widget are found by
 * the palette colour of their vertices, which gives their presence, position and width. Springs
 * and blends advance with the frames, so a resting position is read only after enough of them.
 */
#include "support/ui_harness.hpp"
#include "ui/buttons.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Button, ADisabledButtonNeverClicksHoversOrHolds)
{
    UiHarness ui;
    bool clicked = false;
    UiHarness::Item item;
    const auto draw = [&] {
        // Button stands left of the ||, so it is still submitted in frames after a click was
        // recorded; the other way round it would be skipped.
        clicked = ui::Button("Delete##preset", ImVec2(20, 20), 40, ui::Secondary, false) || clicked;
        item = UiHarness::LastItem();
    };
    ui.Frame(draw);
    const ImVec2 centre((item.Min.x + item.Max.x) / 2, 40);
    ui.Click(centre, draw);
    ui.DoubleClick(centre, draw);
    EXPECT_FALSE(clicked);
    EXPECT_FALSE(item.Hovered);
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    // Faded whole, fill and text at 40 % of their alpha, so that it does not look ready to press.
    EXPECT_FALSE(ui.VerticesOfColour(ui::WithAlpha(ui::Palette.Fill, 0.4f)).empty());
    EXPECT_FALSE(ui.VerticesOfColour(ui::WithAlpha(ui::Palette.Text, 0.4f)).empty());
}

TEST(Button, ClicksShowTheHeldColourAndSpringBack)
{
    UiHarness ui;
    bool clicked = false;
    UiHarness::Item item;
    float width = 0;
    const auto draw = [&] {
        // Overwritten each frame, unlike a collected flag: the click must be reported in the very
        // frame after MouseUp.
        clicked = ui::Button("Save", ImVec2(20, 20), 40, ui::Primary);
        item = UiHarness::LastItem();
        width = ui::ButtonWidth("Save", ui::Primary);
    };
    ui.Frame(draw);
    EXPECT_FLOAT_EQ(item.Max.x - item.Min.x, width);
    EXPECT_FALSE(ui.VerticesOfColour(ui::Palette.Text).empty()) << "primary at rest";

    ui.MoveMouse(ImVec2(item.Min.x + 5, 40));
    ui.MouseDown();
    ui.Frame(draw);
    EXPECT_TRUE(item.Active);
    EXPECT_FALSE(ui.VerticesOfColour(ui::Palette.PrimaryHover).empty()) << "held and hovered";
    ui.MoveMouse(ImVec2(600, 600));
    ui.Frame(draw);
    EXPECT_TRUE(ui.VerticesOfColour(ui::Palette.PrimaryHover).empty()) << "held after the pointer left";
    // Back over the button before the release, because the click is expected from letting go on
    // it.
    ui.MoveMouse(ImVec2(item.Min.x + 5, 40));
    ui.Frame(draw);
    ui.MouseUp();
    ui.Frame(draw);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);

    // After the release the press scale springs back past 1 before it settles.
    float largest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        ui.Frame(draw);
        // The pointer stays on the button, so its fill keeps the hover colour and these bounds
        // measure the button's width.
        largest = std::max(largest, UiHarness::Bounds(ui.VerticesOfColour(ui::Palette.PrimaryHover)).GetWidth());
    }
    ui.Frames(60, draw);
    const float rest = UiHarness::Bounds(ui.VerticesOfColour(ui::Palette.PrimaryHover)).GetWidth();
    EXPECT_GT(largest, rest + 0.5f);
}

TEST(ToggleSwitch, TheKnobSpringsPastItsEndAndTheTrackBlends)
{
    UiHarness ui;
    bool on = false;
    const ImVec2 at(100, 100);
    const auto draw = [&] {
        if (ui::ToggleSwitch("##hdr", at, on)) on = !on;
    };
    const auto knobX = [&] { return UiHarness::Bounds(ui.VerticesOfColour(ui::Palette.Surface)).GetCenter().x; };
    ui.Frame(draw);
    EXPECT_NEAR(knobX(), at.x + 16, 0.01f);

    ui.Click(ImVec2(500, 500), draw);  // elsewhere: nothing changes
    EXPECT_FALSE(on);
    on = true;
    float furthest = 0;
    bool blended = false;
    for (int frame = 0; frame < 40; ++frame) {
        ui.Frame(draw);
        furthest = std::max(furthest, knobX());
        // Four frames in, no vertex has the exact Text colour yet.
        if (frame == 3) blended = ui.VerticesOfColour(ui::Palette.Text).empty();
    }
    // The knob's centre rests 16 from either end of the 54.4 wide track: at x 116 when off and at
    // 100 + 54.4 - 16 = 138.4 when on.
    const float end = at.x + 54.4f - 16;
    EXPECT_GT(furthest, end + 1) << "the spring overshoots";
    EXPECT_NEAR(knobX(), end, 0.01f);
    EXPECT_TRUE(blended) << "the track is between its colours while the fill blends";
    EXPECT_FALSE(ui.VerticesOfColour(ui::Palette.Text).empty()) << "on: the track in Text";
}

TEST(SegmentedChoice, ClickedSegmentAndTheThumbSlidingInDesignUnits)
{
    UiHarness ui;
    const std::vector<std::string> options = {"Light", "Dark", "System"};
    int current = 0;
    const ImVec2 at(50, 50);
    const auto draw = [&] {
        const int clicked = ui::SegmentedChoice("theme", at, options, current, true);
        if (clicked >= 0) current = clicked;
    };
    float width = 0;
    ui.Frame([&] {
        draw();
        width = ui::SegmentedChoiceWidth(options, true);
    });
    const ImRect thumb0 = UiHarness::Bounds(ui.VerticesOfColour(ui::Palette.Text));
    ui.Click(ImVec2(at.x + width - 20, at.y + 20), draw);
    EXPECT_EQ(current, 2);
    ui.Frames(60, draw);
    const ImRect thumb2 = UiHarness::Bounds(ui.VerticesOfColour(ui::Palette.Text));
    // The thumb's new left edge lies beyond its old right edge, so it has left the first segment
    // altogether.
    EXPECT_GT(thumb2.Min.x, thumb0.Max.x);
    EXPECT_NEAR(thumb2.Max.x, at.x + width - 3.2f, 1.0f) << "antialiased edges lie half a pixel in";

    current = -1;
    ui.MoveMouse(ImVec2(600, 600));
    ui.Frame(draw);
    EXPECT_TRUE(ui.VerticesOfColour(ui::Palette.Text).empty()) << "no thumb without a current segment";
    ui.Click(ImVec2(at.x + 20, at.y + 20), draw);
    EXPECT_EQ(current, 0) << "clicks still count";
}

}  // namespace
