/*
 * Draws the More sheet, the Screenshot sheet and the shortcut rows at a known corner, clicks or
 * drags at computed points, and compares the calls recorded by the test host with the expected
 * ones. The points are sums of row heights, gaps and button widths, so a change to the layout has
 * to be repeated here. Where a step depends on an earlier choice, the test writes that choice into
 * the model before the next frame. Recorded calls pile up within a test, which is why they are
 * cleared between steps.
 */
#include "launcher/tray/sheet_fixture.hpp"
#include "platform/key_codes.hpp"
#include "support/ui_harness.hpp"
#include "ui/palette.hpp"

#include <gmock/gmock.h>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps what a drag had sent and stored while the button was still down, so that a test can tell
// live changes from those made on release.
class MoreSheetTest : public SheetTest {
protected:
    MoreSheetTest()
    {
        // DrawSheet uses States[1] when inCard is set and States[0] otherwise, so both need the
        // tab that holds the sliders.
        Overlay().moreTab = MenuTab;
        States[1].moreTab = MenuTab;
    }
    // Under the one-row tab bar (48 high): the launcher row over the game, then the "Menu"
    // heading, then the size and opacity sliders side by side.
    float SlidersTop() const { return corner.y + 48 + 14.4f + (inCard ? 0 : 52.8f + 8.8f) + 30 + 8.8f; }
    // The first frame puts the sheet's windows there to be hovered. The press gets a frame of its
    // own at the start point, so that the move arrives as a drag of a slider already held. The
    // values are copied before the button goes up, and the last frame lets the sheet handle the
    // release.
    void DragAcross(ImVec2 from, ImVec2 to)
    {
        const auto draw = DrawSheet(MoreSheet);
        ui.Frame(draw);
        ui.MoveMouse(from);
        ui.MouseDown();
        ui.Frame(draw);
        ui.MoveMouse(to);
        ui.Frame(draw);
        ui.Frame(draw);
        during = host.Actions();
        duringOpacity = Overlay().menuOpacity;
        duringSize = Overlay().sizePercent;
        ui.MouseUp();
        ui.Frame(draw);
    }
    std::vector<std::string> during;
    float duringOpacity = 0;
    int duringSize = 0;
};

TEST_F(MoreSheetTest, TheOpacitySliderAppliesAtOnceAndSendsOnRelease)
{
    const float cell = corner.x + 295.6f + 8.8f;
    // Outside the card the sliders start at 20 + 48 + 14.4 + 61.6 + 38.8 = 182.8, which puts the
    // middle of their 52.8 high row at 209.2.
    const float y = SlidersTop() + 26.4f;
    DragAcross(ImVec2(cell + 0.5f * 295.6f, y), ImVec2(cell + 0.75f * 295.6f, y));
    EXPECT_THAT(during, IsEmpty());
    // Three quarters along gives 0.8, as a straight scale from 0.2 to 1 would: 0.2 + 0.8 x 0.75.
    // The tray already holds the value here although nothing has been sent.
    EXPECT_NEAR(duringOpacity, 0.8f, 0.011f);
    ASSERT_EQ(host.CallsOf("SetMenuOpacity").size(), 1u);
    EXPECT_NEAR(Overlay().menuOpacity, 0.8f, 0.011f);
}

TEST_F(MoreSheetTest, TheSizeSliderTakesItsValueOnlyOnRelease)
{
    const float y = SlidersTop() + 26.4f;
    // 75 + 125 x 0.6 = 150
    DragAcross(ImVec2(corner.x + 0.3f * 295.6f, y), ImVec2(corner.x + 0.6f * 295.6f, y));
    EXPECT_THAT(during, IsEmpty());
    // The press at 0.3 stands for about 112 and the held drag for 150, so 100 shows that neither
    // was stored before the release.
    EXPECT_EQ(duringSize, 100);
    EXPECT_TRUE(host.CallsOf("SetMenuSize").size() == 1u);
    EXPECT_NEAR(Overlay().sizePercent, 150, 1);
}

TEST_F(MoreSheetTest, TheCardHasNoLauncherOrSizeRows)
{
    // Over the game the launcher row's first button asks for the Games page.
    const float launcherY = corner.y + 48 + 14.4f + 26.4f;
    float gamesX = 0;
    ui.Frame([&] {
        // The launcher buttons are right-aligned, so the centre of the first one is found by
        // taking all their widths and gaps off the right edge and adding half its own width.
        const float buttons = ui::ButtonWidth("Games", ui::Quiet) + ui::ButtonWidth("Settings", ui::Quiet) +
                              ui::ButtonWidth("Messages", ui::Quiet) + 3 * 6.4f;
        gamesX = corner.x + width - buttons + ui::ButtonWidth("Games", ui::Quiet) / 2;
    });
    ClickSheet(ImVec2(gamesX, launcherY), MoreSheet);
    EXPECT_EQ(launcher::CurrentContext().pendingPage, GamesPage);
    // The page request stays in the shared context, so it is reset here to let the last check
    // speak for the card alone.
    launcher::CurrentContext().pendingPage = NoPage;

    // In the card the opacity slider is the first row under the heading.
    inCard = true;
    const float y = SlidersTop() + 26.4f;
    // The same drag that moves the size slider over the game now lands in the first column of the
    // card, at y = 121.2 + 26.4 = 147.6, and has to move the opacity instead.
    DragAcross(ImVec2(corner.x + 0.5f * 295.6f, y), ImVec2(corner.x + 0.75f * 295.6f, y));
    EXPECT_EQ(host.CallsOf("SetMenuOpacity").size(), 1u);
    EXPECT_THAT(host.CallsOf("SetMenuSize"), IsEmpty());
    EXPECT_EQ(launcher::CurrentContext().pendingPage, NoPage);
    inCard = false;
}

TEST_F(MoreSheetTest, ACustomFrameRateIsClampedAndAChoiceValueSelectsTheChoice)
{
    Overlay().moreTab = GameTab;
    model.games[0].settings->frame_rate_limit = 90;
    const auto draw = DrawSheet(MoreSheet);
    ui.Frame(draw);
    // A limit of 90 is none of the offered choices, so it appears as text in the custom box.
    EXPECT_STREQ(Overlay().customRateText, "90");
    // The custom row sits under the frame-rate choice, its box 5.6 in.
    const ImVec2 box(corner.x + 5.6f + 42, corner.y + 48 + 14.4f + 52.8f + 8.8f + 26.4f);
    ui.Click(box, draw);
    ui.Type("20", draw);
    ui.PressKey(shortcut_key::Enter, draw);
    // 20 is raised to the lowest rate, 30. It also shows that typing replaces the old text,
    // because 20 inserted into 90 would give a number far above 30.
    EXPECT_THAT(host.Actions(), ElementsAre("SetGameSetting 0 0 30"));
    host.Calls.clear();
    ui.Click(box, draw);
    ui.Type("120", draw);
    ui.PressKey(shortcut_key::Enter, draw);
    EXPECT_THAT(host.Actions(), ElementsAre("SetGameSetting 0 0 120"));
    // 120 is itself a choice, so it is sent unchanged and the custom row goes away.
    EXPECT_FALSE(Overlay().customRateShown);
}

class ShotSheetTest : public SheetTest {
protected:
    // The centre of the switch at the right end of a column's cell: x is 277.2 for column 0 and
    // 581.6 for column 1. FieldsTop() needs the header height, so HeaderButton has to run first.
    ImVec2 Switch(int column) const
    {
        return ImVec2(corner.x + static_cast<float>(column) * (295.6f + 8.8f) + 295.6f - 11.2f - 27.2f,
                      FieldsTop() + 26.4f);
    }
};

TEST_F(ShotSheetTest, AScreenshotAlwaysHoldsAPicture)
{
    // Called for the header height it stores; the returned centre is not needed.
    HeaderButton("Screenshot", "", {{"Take screenshot", ui::Primary}}, 0);
    ClickSheet(Switch(0), ShotSheet);
    // Option 9 follows screenshot_effects and option 10 screenshot_original. Turning off the only
    // picture turns the other one on in the same click.
    EXPECT_THAT(host.Actions(), ElementsAre("SetOption 9 0", "SetOption 10 1"));
    host.Calls.clear();
    ClickSheet(Switch(1), ShotSheet);
    // The model still has effects on, so adding the original needs no second call.
    EXPECT_THAT(host.Actions(), ElementsAre("SetOption 10 1"));

    model.screenshot_effects = false;
    model.screenshot_original = true;
    host.Calls.clear();
    ClickSheet(Switch(1), ShotSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("SetOption 10 0", "SetOption 9 1"));
}

TEST_F(ShotSheetTest, BothPicturesChooseSideBySideOrTwoFiles)
{
    HeaderButton("Screenshot", "", {{"Take screenshot", ui::Primary}}, 0);
    const ImVec2 secondRowEnd(corner.x + width - 12, FieldsTop() + 52.8f + 8.8f + 26.4f);
    // With one kind of picture the folder row follows the switches.
    ClickSheet(secondRowEnd, ShotSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("OpenScreenshotsFolder"));
    host.Calls.clear();
    model.screenshot_original = true;
    ClickSheet(secondRowEnd, ShotSheet);
    // The same point no longer opens the folder, because the choice between one file and two now
    // has this row and leaves its right end empty.
    EXPECT_THAT(host.Actions(), IsEmpty());
    // "Both" takes the first column of that row; its last segment is "Two pictures".
    ClickSheet(ImVec2(corner.x + 295.6f - 12, secondRowEnd.y), ShotSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("SetOption 11 1"));
}

TEST_F(ShotSheetTest, CopyOnlyWhereItIsSupported)
{
    ClickSheet(HeaderButton("Screenshot", "", {{"Take screenshot", ui::Primary}}, 0), ShotSheet);
    // The number tells whether to copy: 0 saves the picture, and 1 is sent by the Copy button
    // further down.
    EXPECT_THAT(host.Actions(), ElementsAre("TakeScreenshot 0"));
    EXPECT_GT(Overlay().shutterTime, 0);
    model.can_copy_screenshots = true;
    host.Calls.clear();
    // The list has to match the header as drawn, because the place of a button follows from the
    // widths of all of them. Copy comes first once it is supported.
    ClickSheet(HeaderButton("Screenshot", "", {{"Copy", ui::Quiet}, {"Take screenshot", ui::Primary}}, 0), ShotSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("TakeScreenshot 1"));
}

class ShortcutRowsTest : public SheetTest {
protected:
    ShortcutRowsTest()
    {
        // One row for each case of the clear button: the menu key, which has keys but cannot be
        // cleared, an assigned shortcut, and one without keys.
        model.shortcuts = {{"Open or close the menu", "", "Home", true, ""},
                           {"Turn effects on or off", "", "Ctrl+F8", false, ""},
                           {"Show or hide debug info", "", "", false, ""}};
        ui.Frame([&] {
            rowsTop = corner.y + 4 +
                      ui::MeasureText("Click a shortcut, then press the keys you want. They work right away.", 19.2f,
                                      false, width - 9.6f)
                          .y +
                      8.8f;
        });
    }
    std::function<void()> Draw()
    {
        return [this] {
            launcher::CurrentContext().inCard = false;
            launcher::CurrentContext().tray = &States[0];
            launcher::tray::Frame frame = MakeFrame(model, host);
            ShortcutRows(frame, corner, width, 2000, MakeGrid(width, width));
        };
    }
    float RowCentre(size_t row) const { return rowsTop + static_cast<float>(row) * (52.8f + 8.8f) + 26.4f; }
    // The key box's centre: 170 wide, 5.6 left of the clear button's room.
    ImVec2 KeyBox(size_t row) const
    {
        // A clear button pushes the key box 38.4 to the left: its centre is at 491 in row 1 but at
        // 529.4 in rows 0 and 2.
        const bool clearable = !model.shortcuts[row].keys.empty() && !model.shortcuts[row].is_menu_key;
        return ImVec2(corner.x + width - (clearable ? 38.4f : 0) - 5.6f - 85, RowCentre(row));
    }
    ImVec2 ClearButton(size_t row) const { return ImVec2(corner.x + width - 5.6f - 16, RowCentre(row)); }
    void ClickRows(ImVec2 at)
    {
        ui.Frame(Draw());
        ui.Click(at, Draw());
    }
    float rowsTop = 0;
};

TEST_F(ShortcutRowsTest, KeyBoxesStartSwitchAndStopRecording)
{
    ClickRows(KeyBox(1));
    EXPECT_THAT(host.Actions(), ElementsAre("CaptureShortcut 1"));
    EXPECT_TRUE(Overlay().captureFromMore);
    model.capturing_shortcut = 1;
    host.Calls.clear();
    ClickRows(KeyBox(0));
    // Moving to another row sends just the new index, with no stop in between.
    EXPECT_THAT(host.Actions(), ElementsAre("CaptureShortcut 0"));
    model.capturing_shortcut = 0;
    host.Calls.clear();
    ClickRows(KeyBox(0));
    // Clicking the box that is already recording stops it, which is sent as -1.
    EXPECT_THAT(host.Actions(), ElementsAre("CaptureShortcut -1"));
    EXPECT_FALSE(Overlay().captureFromMore);
}

TEST_F(ShortcutRowsTest, AClickElsewhereStopsARecordingStartedHere)
{
    ClickRows(KeyBox(2));
    model.capturing_shortcut = 2;
    host.Calls.clear();
    // This point is on the label of another row, outside every key box.
    ClickRows(ImVec2(corner.x + 30, RowCentre(1)));
    EXPECT_THAT(host.Actions(), ElementsAre("CaptureShortcut -1"));
    EXPECT_FALSE(Overlay().captureFromMore);
}

// Keys that another program holds are named under their row in the warning colour.
TEST_F(ShortcutRowsTest, AWarningIsShownUnderItsRow)
{
    const auto warningDrawn = [] { return DrawnInColour(ui::Palette.Warning); };
    ui.Frame(Draw());
    // Without a warning nothing in the rows has this colour, so a later match can come only from
    // the warning.
    EXPECT_FALSE(warningDrawn());
    model.shortcuts[1].warning = "Ctrl+F8 is used by another program, so it cannot turn effects on or off.";
    ui.Frame(Draw());
    EXPECT_TRUE(warningDrawn());
    // The row itself stays where it was.
    ClickRows(KeyBox(1));
    EXPECT_THAT(host.Actions(), ElementsAre("CaptureShortcut 1"));
}

TEST_F(ShortcutRowsTest, OnlyAnAssignedOptionalShortcutCanBeCleared)
{
    // Without a clear button the key box reaches the place where it would be.
    ClickRows(ClearButton(0));
    ClickRows(ClearButton(2));
    // At x = 598.4 the click is inside the wide key box, which runs from 444.4 to 614.4. In row 1
    // the box ends at 576, so the same place belongs to the clear button.
    EXPECT_THAT(host.Actions(), ElementsAre("CaptureShortcut 0", "CaptureShortcut 2"));
    host.Calls.clear();
    ClickRows(ClearButton(1));
    EXPECT_THAT(host.Actions(), ElementsAre("ClearShortcut 1"));
}
