/*
 * Checks what the tray remembers between frames and how outside events change it: the Escape key,
 * a change of preset, new menu settings, and an exception from the host. The fixture holds two
 * State objects, the first for the overlay and the second for the card, and the current context
 * points at the first. Helpers such as OpenSheet, ShowUndo and SyncState take no State, so they
 * act on the one in the context. Most tests draw some frames, change the model or the State, draw
 * again and then compare the State and the recorded calls.
 */
#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "platform/key_codes.hpp"

#include <gmock/gmock.h>

#include <stdexcept>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One row of the Escape table: setUp changes the model, the overlay's State or the modal flag, and
// the other fields say what a single key press must leave behind.
struct EscapeCase {
    const char* name;
    std::function<void(launcher::Model&, State&, bool& modalOpen)> setUp;
    int sheetAfter;
    bool returnsToGame;
    bool maskEditingAfter;
};

}  // namespace

// One press undoes one layer: first the mask editor, then a sheet, and only with nothing open does
// it return to the game. A modal sheet, a shortcut capture or a closing menu keeps the key from
// the tray.
TEST_F(TrayTest, EscapeDecisionTable)
{
    const EscapeCase cases[] = {
        {"no sheet returns to the game", [](launcher::Model&, State&, bool&) {}, NoSheet, true, false},
        {"another sheet closes", [](launcher::Model&, State& s, bool&) { s.sheet = MoreSheetKind; },
         NoSheet, false, false},
        {"confirm returns to the sheet that asked",
         [](launcher::Model&, State&, bool&) {
             OpenSheet(PresetsSheetKind, 0);
             // The second argument is the sheet to go back to once the question is gone.
             OpenConfirm(DeletePresetQuestion, PresetsSheetKind);
         },
         PresetsSheetKind, false, false},
        {"confirm opened from nothing closes",
         [](launcher::Model&, State&, bool&) { OpenConfirm(ResetShortcutsQuestion, NoSheet); }, NoSheet,
         false, false},
        {"the mask editor ends first",
         [](launcher::Model&, State& s, bool&) {
             s.maskEditing = true;
             // The sheet stays open under the editor, which shows that one press does not close
             // both.
             s.sheet = MoreSheetKind;
         },
         MoreSheetKind, false, false},
        {"a launcher sheet keeps it",
         [](launcher::Model&, State& s, bool& modal) {
             s.sheet = MoreSheetKind;
             modal = true;
         },
         MoreSheetKind, false, false},
        {"a shortcut capture keeps it", [](launcher::Model& m, State&, bool&) { m.capturing_shortcut = 2; },
         NoSheet, false, false},
        {"a closing menu ignores it", [](launcher::Model& m, State&, bool&) { m.menu_closing = true; },
         NoSheet, false, false},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, because the context points at this very object. Sheets and flags of
        // the case before must not carry over.
        States[0] = State();
        model = MakeModel();
        modalOpen = false;
        Settle(1);
        // Set up after the tray has settled, so the press meets a running tray with just this
        // case's change.
        c.setUp(model, Overlay(), modalOpen);
        // Drops what settling recorded, so the calls counted below come from the key press.
        host.Calls.clear();
        ui.PressKey(shortcut_key::Escape, Draw());
        EXPECT_EQ(Overlay().sheet, c.sheetAfter);
        EXPECT_EQ(host.CallsOf("ReturnToGame").size(), c.returnsToGame ? 1u : 0u);
        EXPECT_EQ(Overlay().maskEditing, c.maskEditingAfter);
    }
}

TEST_F(TrayTest, EscapeIsKeptFromTheTrayWhileAPopupIsOpenOrATextBoxIsActive)
{
    Settle(1);
    // A right click on a tile opens its menu.
    Click(CellCentre(0), 1);
    // An empty name with these two flags asks ImGui for any popup at any level.
    ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    host.Calls.clear();
    ui.PressKey(shortcut_key::Escape, Draw());
    // No sheet is open here, so without the popup this press would have returned to the game.
    EXPECT_THAT(host.CallsOf("ReturnToGame"), IsEmpty());

    // The Add sheet's search box takes the keyboard when the sheet opens.
    host.Calls.clear();
    OpenSheet(AddSheetKind, 0);
    Settle(1);
    // An active item means that the search box really has the keyboard. Without it the press would
    // simply close the sheet, as in the table above.
    ASSERT_NE(ImGui::GetActiveID(), 0u);
    ui.PressKey(shortcut_key::Escape, Draw());
    EXPECT_EQ(Overlay().sheet, AddSheetKind);
    EXPECT_THAT(host.CallsOf("ReturnToGame"), IsEmpty());
}

TEST_F(TrayTest, APresetChangeEndsATileDragAndClosesTune)
{
    Settle();
    Click(CellCentre(1));
    ASSERT_EQ(Overlay().sheet, TuneSheetKind);
    // Cell 1 is Invert, the second tile of the model. Tune remembers the effect by its id and not
    // by its place in the grid.
    ASSERT_EQ(Overlay().tuneEffect, "Invert@Invert.fx");
    Settle(1);

    ui.MoveMouse(CellCentre(0));
    ui.MouseDown();
    Frame();
    // Moving 30 pixels with the button down is enough to turn the press into a drag.
    ui.MoveMouse(ImVec2(CellCentre(0).x + 30, CellCentre(0).y));
    Frame();
    ASSERT_TRUE(Overlay().dragging);

    // The model switches from B to C in the middle of the drag. The pressed tile belongs to the
    // old preset, so drag and sheet both have to end with the next frame.
    model.games[0].start_preset = "/p/C.ini";
    Frame();
    EXPECT_FALSE(Overlay().dragging);
    EXPECT_EQ(Overlay().pressedTile, "");
    EXPECT_EQ(Overlay().sheet, NoSheet);
    EXPECT_EQ(Overlay().presetName, "C");
    // Carries on to another cell and releases there, which would have moved the effect. No
    // MoveEffect may come of it, as it would reorder the new preset.
    ui.MoveMouse(CellCentre(2));
    Frame();
    ui.MouseUp();
    Frame();
    EXPECT_THAT(host.CallsOf("MoveEffect"), IsEmpty());
}

TEST_F(TrayTest, WithoutAGameThereAreNoTilesAndThePresetKeyIsEmpty)
{
    model.games.clear();
    // The fixture's CellCentre and DotCentre read the model's effects, so they cannot be used from
    // here on.
    model.effects.reset();
    Settle(1);
    EXPECT_TRUE(Overlay().presetKeyKnown);
    EXPECT_EQ(Overlay().presetKey, "");
    EXPECT_TRUE(Overlay().tileRecords.empty());
    // The top bar alone: one 48 row between 25.6 and 16 of padding.
    EXPECT_NEAR(Panel().GetHeight(), 25.6f + 16 + 48, 1);
}

TEST_F(TrayTest, TheModelsMenuSettingsFollowExceptWhileDragged)
{
    model.menu_x = 0.25f;
    model.menu_y = 0.75f;
    model.menu_opacity = 0.5f;
    model.menu_size_percent = 125;
    Frame();
    EXPECT_EQ(Overlay().menuX, 0.25f);
    EXPECT_EQ(Overlay().menuY, 0.75f);
    EXPECT_EQ(Overlay().menuOpacity, 0.5f);
    EXPECT_EQ(Overlay().sizePercent, 125);

    // While these flags are set the overlay's own values win. Otherwise the model's older position
    // and size would pull the panel back under the mouse.
    Overlay().movingMenu = true;
    Overlay().sizing = true;
    model.menu_x = 0.5f;
    model.menu_size_percent = 150;
    // Called by itself, so the result comes from the copying alone, with no drawing around it.
    SyncState(model);
    EXPECT_EQ(Overlay().menuX, 0.25f);
    EXPECT_EQ(Overlay().sizePercent, 125);
}

TEST_F(TrayTest, TheSizeBeingChosenScalesTheWholeTray)
{
    model.menu_size_percent = 100;
    Frame();
    const float height = Panel().GetHeight();
    Overlay().sizing = true;
    // The model still says 100, so a height 1.5 times as large can only come from the size being
    // chosen.
    Overlay().sizePercent = 150;
    Frame();
    EXPECT_NEAR(Panel().GetHeight(), 1.5f * height, 0.5f);
    // Without a size in the model the tray takes its caller's scale, here 1, although 150 was
    // chosen just before.
    model.menu_size_percent.reset();
    Frame();
    EXPECT_NEAR(Panel().GetHeight(), height, 0.5f);
}

TEST_F(TrayTest, TheTrayPutsBackTheContextAndScaleOfItsCaller)
{
    model.menu_size_percent = 100;
    Overlay().sizing = true;
    Overlay().sizePercent = 150;
    ui.Frame([&] {
        // The caller's context differs from the overlay's in its State, its card mark, its pending
        // page and its scale, so anything the tray failed to put back would show.
        const launcher::ContextScope caller({nullptr, &States[1], true, GamesPage}, 0.9f);
        DrawOverlay(model, host, 1.0f, false);
        EXPECT_FLOAT_EQ(ui::Scale, 0.9f);
        EXPECT_EQ(launcher::CurrentContext().tray, &States[1]);
        EXPECT_TRUE(launcher::CurrentContext().inCard);
        EXPECT_EQ(launcher::CurrentContext().pendingPage, GamesPage);
        // The card uses the same State as the caller, so here the scale is the telling check.
        DrawInCard(model, host, ImVec2(100, 100), 600);
        EXPECT_FLOAT_EQ(ui::Scale, 0.9f);
        EXPECT_EQ(launcher::CurrentContext().tray, &States[1]);
    });
}

TEST_F(TrayTest, TheCardAndTheOverlayKeepSeparateState)
{
    Settle(1);
    Overlay().sheet = MoreSheetKind;
    // The overlay has its More sheet open while the card is drawn. With a shared State the sheet
    // would appear in the card too.
    ui.Frame([&] { DrawInCard(model, host, ImVec2(100, 100), 600); });
    EXPECT_EQ(States[1].sheet, NoSheet);
    EXPECT_EQ(States[0].sheet, MoreSheetKind);
    EXPECT_FALSE(States[1].playOpen);
    // The card neither reports comparing nor handles Escape.
    host.Calls.clear();
    // Calls is compared as a whole, so even a SetComparing report from the card would fail the
    // test.
    ui.PressKey(shortcut_key::Escape, [&] { DrawInCard(model, host, ImVec2(100, 100), 600); });
    EXPECT_THAT(host.Calls, IsEmpty());
}

namespace {

// Throws from the Host in the middle of the tiles, inside the tray's window and a tile's id.
class ThrowingHost : public RecordingHost {
public:
    // Reached by a click on a tile's dot, which switches the effect.
    void SetEffectEnabled(size_t, bool) override { throw std::bad_function_call(); }
};

}  // namespace

TEST_F(TrayTest, AnExceptionWhileDrawingEndsAtTheTraysEdgeAndTheFrameStillEnds)
{
    ThrowingHost throwing;
    const auto draw = [&] { DrawOverlay(model, throwing, 1.0f, false); };
    ui.RunFor(2, draw);
    // A copy, because GetStyle returns a reference to the live style and comparing that with
    // itself would prove nothing.
    const ImGuiStyle before = ImGui::GetStyle();
    const size_t fonts = ui.Kit().FontStack.size();
    // The exception leaves the tiles while fonts and style may still be pushed. DrawOverlay must
    // stop it and undo those pushes, or they would leak into whatever the caller draws next.
    ui.Click(DotCentre(0), draw);
    EXPECT_EQ(ui.Kit().FontStack.size(), fonts);
    EXPECT_EQ(ImGui::GetStyle().Alpha, before.Alpha);
    // The next frames draw the tray again.
    ui.RunFor(1, draw);
    EXPECT_EQ(ImGui::FindWindowByName("##tray")->LastFrameActive, ImGui::GetFrameCount());
    // The overlay still reports that nothing is being compared.
    EXPECT_THAT(throwing.CallsOf("SetComparing 0").size(), ::testing::Gt(0u));
}

TEST_F(TrayTest, EmptyCallbacksAndUndoActionsDoNothing)
{
    Settle(1);
    // A null action would leave a pill whose button does nothing, so no pill is made and its
    // window is never created.
    ShowUndo("Nothing to undo", nullptr);
    Settle(0.5);
    EXPECT_EQ(ImGui::FindWindowByName("##undo"), nullptr);
    // The first field has a height of 30 but no function to draw it.
    std::vector<Field> fields = {Field{30, 0, nullptr}, Heading("After")};
    float height = 0;
    ui.Frame([&] { height = LayoutFields("##fields", fields, MakeGrid(400, 100), ImVec2(10, 10), ImVec2(400, 0), 500); });
    // The field without a function still takes its space: 30, a gap of 8.8 and 30 for the heading
    // make 68.8.
    EXPECT_NEAR(height, 30 + 8.8f + 30, 0.01f);
}
