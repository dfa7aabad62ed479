/*
 * Draws one effect setting at a time through SettingField and checks which control it becomes, how
 * many columns it asks for and what it sends. DrawField supplies the callbacks: a change goes to
 * the host with the whole row, and a right-click reset goes to it as a recorded call. The tests
 * move the mouse over the drawn cell and read the last row in host.Rows, since a drag may send
 * more than one. Fill colour and ImGui's popup stack tell apart the controls that look alike from
 * the calls alone.
 */
#include "launcher/tray/sheet_fixture.hpp"

#include <gmock/gmock.h>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Kind 3 with a range is drawn as a bar, unless min and max are equal. The values stay at their
// defaults, so tests that need a certain start set it themselves.
launcher::EffectSetting Slider(bool isFloat, float min, float max)
{
    launcher::EffectSetting setting;
    setting.kind = 3;
    setting.is_float = isFloat;
    setting.label = "Strength";
    setting.has_range = true;
    setting.min = min;
    setting.max = max;
    return setting;
}

}  // namespace

class SettingFieldTest : public SheetTest {
protected:
    // The field of the setting drawn in a cell at the corner; changes land in host.Rows.
    std::function<void()> DrawField(const launcher::EffectSetting& setting, ImVec2 at, ImVec2 size, Grid grid)
    {
        // The setting is captured by reference: it has to outlive the returned function, and a
        // test can change it between frames without making a new one. Place, size and grid are
        // copied.
        return [this, &setting, at, size, grid] {
            launcher::CurrentContext().inCard = false;
            launcher::CurrentContext().tray = &States[0];
            const Field field = SettingField(
                "", setting, 0, accent, grid, [this](const launcher::EffectSetting& row) { host.SetEffectSetting(0, 0, row); },
                [this] { host.ResetEffectSettings(0, 0); }, &pressed, &hovered);
            // The span is known before drawing and kept so that tests can check the columns the
            // field asks for.
            span = field.span;
            field.draw(at, size);
        };
    }

    // A colour used for nothing else here, so that its vertices reveal the filled part of a bar.
    ImU32 accent = IM_COL32(0x12, 0x34, 0x56, 0xFF);
    // Both slots live in the fixture because they have to carry over from one frame to the next.
    SettingSlot pressed;
    SettingSlot hovered;
    int span = -1;
};

TEST(NumberFormat, UnitsFollowTheNumberWithPercentSignsDoubled)
{
    launcher::EffectSetting setting;
    EXPECT_EQ(NumberFormat(setting), "%.3f");
    setting.units = "%";
    // The result is a printf format, in which a single percent sign would start another
    // conversion.
    EXPECT_EQ(NumberFormat(setting), "%.3f%%");
    setting.is_float = false;
    setting.units = " px";
    EXPECT_EQ(NumberFormat(setting), "%d px");
}

TEST_F(SettingFieldTest, AnIntegerSliderSendsTheNearestWholeNumber)
{
    const launcher::EffectSetting setting = Slider(false, 0, 10);
    const auto draw = DrawField(setting, ImVec2(0, 100), ImVec2(300, 52.8f), MakeGrid(300, 288));
    ui.Frame(draw);
    ui.MoveMouse(ImVec2(150, 126));
    ui.MouseDown();
    ui.Frame(draw);
    // 78 of 300 is 0.26 of the bar, or 2.6 on a scale of 0 to 10. Rounding gives 3 where cutting
    // off would give 2.
    ui.MoveMouse(ImVec2(78, 126));
    ui.Frame(draw);
    ui.MouseUp();
    ui.Frame(draw);
    ASSERT_FALSE(host.Rows.empty());
    EXPECT_EQ(host.Rows.back().int_values[0], 3);
    EXPECT_EQ(span, 1);
}

TEST_F(SettingFieldTest, AnEmptyRangeIsDrawnAsDragBoxes)
{
    launcher::EffectSetting slider = Slider(true, 0, 1);
    // A value in the middle gives the bar a filled part to find.
    slider.float_values[0] = 0.5f;
    ui.Frame(DrawField(slider, ImVec2(0, 100), ImVec2(300, 52.8f), MakeGrid(300, 288)));
    EXPECT_FALSE(ui.VerticesOfColour(accent).empty());

    launcher::EffectSetting flat = Slider(true, 5, 5);
    ui.Frame(DrawField(flat, ImVec2(0, 100), ImVec2(300, 52.8f), MakeGrid(300, 288)));
    EXPECT_TRUE(ui.VerticesOfColour(accent).empty());
    // A drag box moves by the drag (ImGui leaves an empty range unbounded); a bar would not move.
    const auto draw = DrawField(flat, ImVec2(0, 100), ImVec2(300, 52.8f), MakeGrid(300, 288));
    ui.MoveMouse(ImVec2(250, 126));
    ui.MouseDown();
    ui.Frame(draw);
    ui.MoveMouse(ImVec2(290, 126));
    ui.Frame(draw);
    ui.MouseUp();
    ui.Frame(draw);
    ASSERT_FALSE(host.Rows.empty());
    // The drag covers 40 units at 0.01 each, so 0 becomes 0.4. The value is not pulled to 5,
    // although both ends of the range are 5.
    EXPECT_NEAR(host.Rows.back().float_values[0], 0.4f, 0.001f);
}

TEST_F(SettingFieldTest, AThreeComponentSliderChangesOnlyItsOwnComponent)
{
    launcher::EffectSetting setting = Slider(true, 0, 1);
    setting.components = 3;
    setting.float_values[0] = 0.1f;
    setting.float_values[1] = 0.2f;
    setting.float_values[2] = 0.3f;
    const Grid grid = MakeGrid(600, 288);
    const auto draw = DrawField(setting, ImVec2(0, 100), ImVec2(600, 52.8f), grid);
    ui.Frame(draw);
    // Three components need more room than one cell, so the field asks for both columns of the 600
    // wide grid.
    EXPECT_EQ(span, 2);
    // Label 180 wide, then three bars of (600 - 180 - 5.6 - 9.6) / 3 = 135.
    ui.MoveMouse(ImVec2(180 + 135 + 4.8f + 67, 126));
    ui.MouseDown();
    ui.Frame(draw);
    ui.MouseUp();
    ui.Frame(draw);
    ASSERT_FALSE(host.Rows.empty());
    EXPECT_EQ(host.Rows.back().float_values[0], 0.1f);
    // The pointer is 67 into a bar of 135, about half way. Its neighbours are compared exactly
    // because the row has to carry them unchanged.
    EXPECT_NEAR(host.Rows.back().float_values[1], 0.5f, 0.01f);
    EXPECT_EQ(host.Rows.back().float_values[2], 0.3f);
}

TEST_F(SettingFieldTest, AListFitsAsSegmentsOrDropsDownAndOpensUpwardsNearTheBottom)
{
    launcher::EffectSetting list;
    list.kind = 1;
    list.is_float = false;
    list.label = "Mode";
    // Each item ends in a zero byte, so the length is given: 4 + 4 + 6 = 14. Without it the string
    // would stop after the first item.
    list.items = std::string("One\0Two\0Three\0", 14);
    const auto wide = DrawField(list, ImVec2(0, 100), ImVec2(295.6f, 52.8f), MakeGrid(600, 288));
    ui.Frame(wide);
    EXPECT_EQ(span, 1);
    // Segments, right-aligned: the last one is "Three".
    ui.Click(ImVec2(295.6f - 5.6f - 10, 126), wide);
    ASSERT_FALSE(host.Rows.empty());
    EXPECT_EQ(host.Rows.back().int_values[0], 2);
    EXPECT_TRUE(GImGui->OpenPopupStack.empty());
    host.Rows.clear();

    list.items = std::string("First choice\0Second choice\0Third choice\0Fourth choice\0", 52);
    const Grid narrow = MakeGrid(262, 262);
    // The cell ends at 792.8 on a display 800 high, which leaves no room for a list below it.
    const auto draw = DrawField(list, ImVec2(0, 740), ImVec2(262, 52.8f), narrow);
    ui.Frame(draw);
    EXPECT_EQ(span, 1);
    // The box is the right 55 % of the cell; the popup opens above it.
    const float boxLeft = 262 - 5.6f - std::floor(0.55f * 262);
    const float boxTop = 740 + (52.8f - 41.6f) / 2;
    ui.Click(ImVec2(boxLeft + 20, boxTop + 20), draw);
    ui.Frame(draw);
    ASSERT_FALSE(GImGui->OpenPopupStack.empty());
    ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
    // The box starts at 740 + 5.6 = 745.6, and the popup ends 6.4 above that, at 739.2.
    EXPECT_NEAR(popup->Pos.y + popup->Size.y, boxTop - 6.4f, 1);
    EXPECT_NEAR(popup->Pos.x + popup->Size.x, 262 - 5.6f, 1);
    // Picking the second item sends it.
    ui.Click(ImVec2(popup->Pos.x + 40, popup->Pos.y + 6.4f + 36.8f + 17.6f), draw);
    ASSERT_FALSE(host.Rows.empty());
    EXPECT_EQ(host.Rows.back().int_values[0], 1);
}

TEST_F(SettingFieldTest, RightClickResetsOnlyAResettableRow)
{
    launcher::EffectSetting setting = Slider(true, 0, 1);
    setting.resettable = false;
    const auto draw = DrawField(setting, ImVec2(0, 100), ImVec2(300, 52.8f), MakeGrid(300, 288));
    ui.Frame(draw);
    ui.Click(ImVec2(150, 126), draw, 1);
    EXPECT_THAT(host.CallsOf("ResetEffectSettings"), IsEmpty());
    // The row still counts as hovered, so only the reset is held back.
    EXPECT_EQ(hovered, 0u);
    setting.resettable = true;
    ui.Click(ImVec2(150, 126), draw, 1);
    EXPECT_THAT(host.CallsOf("ResetEffectSettings"), ElementsAre("ResetEffectSettings 0 0"));
}
