/*
 * Drives a slider as a user would, through mouse, arrow keys and typed text, and checks the value
 * it ends with. A Field keeps the caller's side of the slider between frames, and the harness
 * feeds input and runs the frames that draw it. Input takes effect only when a frame is drawn, so
 * a test draws once before pointing at the field and again before reading what changed. The last
 * test checks the number formatting on its own, without a harness.
 */
#include "support/ui_harness.hpp"
#include "ui/fields.hpp"
#include "ui/number_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The bar runs from x 100 to 500, so 4 pixels are 1 % of the range.
const ImVec2 At(100, 100);
const ImVec2 Size(400, 48);

struct Field {
    ui::SliderSpec spec;
    float value = 0;
    bool changed = false;
    bool active = false;

    void Draw()
    {
        // The call stands left of || so that it runs in every frame; the other way round, the
        // slider would no longer be drawn after its first change. changed thus stays true once
        // set, while active is that of the latest frame.
        changed = ui::SliderField("strength", At, Size, spec, value, nullptr, &active) || changed;
    }
};

// A field over the range with its value, as the tables of cases give them.
Field RangeField(float min, float max, bool integer, float step, float value)
{
    Field field;
    field.spec.Min = min;
    field.spec.Max = max;
    field.spec.Integer = integer;
    field.spec.Step = step;
    field.value = value;
    return field;
}

// Where the bar shows the value: a click there drags it to where it is already.
ImVec2 PointAt(const Field& field)
{
    const float range = field.spec.Max - field.spec.Min;
    // The sign of a reversed range cancels out: 5 in 10 to 0 is -5 / -10 = 0.5, or x 300. An empty
    // range would divide by zero, so it takes the middle.
    const float f = range != 0 ? std::clamp((field.value - field.spec.Min) / range, 0.0f, 1.0f) : 0.5f;
    return ImVec2(At.x + Size.x * f, At.y + Size.y / 2);
}

// Double-clicks the field, types and ends with the key; the value afterwards.
float TypeInto(UiHarness& ui, Field& field, const char* text, int finishKey)
{
    const auto draw = [&] { field.Draw(); };
    ui.Frame(draw);
    ui.DoubleClick(PointAt(field), draw);
    ui.Frames(2, draw);  // the box takes the focus, its text selected
    // TypingId is not 0 while the text box is open. This is EXPECT because GoogleTest's ASSERT
    // macros need a function that returns void.
    EXPECT_NE(ui.Kit().TypingId, 0u);
    ui.Type(text, draw);
    ui.PressKey(finishKey, draw);
    EXPECT_EQ(ui.Kit().TypingId, 0u) << "typed entry ends";
    return field.value;
}

TEST(SliderField, TypedValuesFollowTheApplyRules)
{
    struct Case {
        const char* what;
        float min, max;
        bool integer;
        float step;
        const char* typed;
        float before, after;
    };
    // The snap to steps comes before the rounding to an integer: 2.4 goes to 2.5 and then to 3,
    // where rounding alone would give 2. In the last row 0.6 above Min is 2.4 steps, so two are
    // kept: 1 + 2 x 0.25 = 1.5.
    const Case cases[] = {
        {"reversed range clamps to it", 10, 0, false, 0, "20", 5, 10},
        {"integer with half steps rounds 2.5 away from zero", 0, 10, true, 0.5f, "2.4", 0, 3},
        {"1e3 is clamped", 0, 100, false, 0, "1e3", 50, 100},
        {"letters are no number", 0, 100, false, 0, "abc", 50, 50},
        {"steps snap from Min", 1, 2, false, 0.25f, "1.6", 1, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiHarness ui;
        Field field = RangeField(c.min, c.max, c.integer, c.step, c.before);
        EXPECT_FLOAT_EQ(TypeInto(ui, field, c.typed, shortcut_key::Enter), c.after);
    }
}

TEST(SliderField, EscapeLeavesTypedEntryWithoutAChange)
{
    UiHarness ui;
    Field field;
    field.spec.Max = 100;
    field.value = 40;
    EXPECT_FLOAT_EQ(TypeInto(ui, field, "75", shortcut_key::Escape), 40);
    // As changed adds up over all frames, this also shows that the double-click itself did not
    // move the value.
    EXPECT_FALSE(field.changed);
}

TEST(SliderField, TypedEntryStartsWithTheNumberWithoutItsUnits)
{
    UiHarness ui;
    Field field;
    field.spec.Max = 100;
    field.spec.Format = "%.0f %%";
    field.value = 75;
    const auto draw = [&] { field.Draw(); };
    ui.Frame(draw);
    ui.DoubleClick(PointAt(field), draw);
    EXPECT_STREQ(ui.Kit().TypingText, "75");
    EXPECT_NE(ui.Kit().TypingId, 0u);
    // active is written by Draw, so it takes one more frame to show that the box is open.
    ui.Frame(draw);
    EXPECT_TRUE(field.active) << "typing counts as active";
}

TEST(SliderField, ArrowKeysStepAndShiftStepsFiner)
{
    struct Case {
        const char* what;
        float min, max;
        bool integer;
        float step;
        bool shift;
        int key;
        float before, after;
    };
    // In the reversed row 2 % of a range of -10 is -0.2, hence 4.8. In the integer row the same
    // share would be far below 1, so the step is raised to a whole 1.
    const Case cases[] = {
        {"right arrow: 2 % of the range", 0, 100, false, 0, false, shortcut_key::RightArrow, 50, 52},
        {"shift: 0.2 %", 0, 100, false, 0, true, shortcut_key::RightArrow, 50, 50.2f},
        {"left arrow", 0, 100, false, 0, false, shortcut_key::LeftArrow, 50, 48},
        {"integers move by 1 at least", 0, 10, true, 0.5f, true, shortcut_key::RightArrow, 4, 5},
        {"a reversed range steps down", 10, 0, false, 0, false, shortcut_key::RightArrow, 5, 4.8f},
        {"no range, no step", 3, 3, false, 0, false, shortcut_key::RightArrow, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiHarness ui;
        Field field = RangeField(c.min, c.max, c.integer, c.step, c.before);
        // Nothing is clicked: having the pointer over the field is enough for it to take the arrow
        // keys.
        ui.MoveMouse(ImVec2(At.x + 10, At.y + 10));
        ui.Frame([&] { field.Draw(); });  // ImGui finds the hovered window from the frame before
        // Shift is not released again, which is fine as the next row starts with a harness of its
        // own.
        if (c.shift) ui.KeyDown(shortcut_key::LeftShift);
        ui.PressKey(c.key, [&] { field.Draw(); });
        EXPECT_FLOAT_EQ(field.value, c.after);
    }
}

TEST(SliderField, DraggingSetsTheValueAlongTheBar)
{
    UiHarness ui;
    Field field;
    field.spec.Min = 10;
    field.spec.Max = 0;
    field.value = 10;
    const auto draw = [&] { field.Draw(); };
    ui.Frame(draw);
    ui.MoveMouse(ImVec2(At.x + 100, At.y + 20));
    ui.MouseDown();
    ui.Frame(draw);
    // x 400 is 300 / 400 = 0.75 along the bar, and 10 - 0.75 x 10 = 2.5.
    ui.MoveMouse(ImVec2(At.x + 300, At.y + 20));
    ui.Frame(draw);
    EXPECT_TRUE(field.active);
    EXPECT_FLOAT_EQ(field.value, 2.5f) << "right lowers the value of a reversed range";
    ui.MouseUp();
    ui.Frame(draw);
    EXPECT_FALSE(field.active);
}

TEST(NumberFormat, OnlyFormatsTakingOneNumberAreUsed)
{
    struct Case {
        const char* format;
        bool integer;
        float value;
        const char* text;
    };
    // A format that asks for anything but one number of the right kind is replaced by three
    // decimals, or by a plain integer: printf would read arguments that were not passed for "%s"
    // or "%f %f", and write through one for "%n". Integers round halves away from zero, so 2.5
    // gives 3, whereas printf turns the exact tie 2.25 into 2.2.
    const Case cases[] = {
        {"%.1f px", false, 2.25f, "2.2 px"},  {"%d%%", true, 2.5f, "3%"},     {"%d", true, -2.5f, "-3"},
        {"%s", false, 1.0f, "1.000"},         {"%f %f", false, 1.0f, "1.000"}, {"%n", true, 1.0f, "1"},
        {"%.3f", true, 7.0f, "7"},            {"units", false, 1.0f, "1.000"}, {"%+08.2e", false, 1.0f, "+1.00e+00"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::FormatNumber(c.format, c.value, c.integer), c.text) << c.format;
}

}  // namespace
