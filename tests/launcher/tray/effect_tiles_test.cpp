/*
 * Plays mouse input on the grid of effect tiles and checks the recorded host calls and the Overlay
 * state: dots, clicks, drags, the right-click menu and its undo. The fixture's tiles are Bloom,
 * Invert and Vignette, with Vignette off. Calls name an effect by its index in the model, while
 * the helpers count cells, and an add-on's tile in front shifts the cells by one. The model keeps
 * its state after a call, so a tile stays in its cell until a test changes the model.
 */
#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_sheets.hpp"

#include <gmock/gmock.h>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TileTest : public TrayTest {
protected:
    // The popup's row i (rows 35.2 high, 1.6 apart, inside 6.4 of padding).
    ImVec2 MenuRowCentre(int i) const
    {
        // The menu must be open and drawn before this, as back() needs a popup on the stack; hence
        // the Frame() between the right click and the row. Row 1 is centred 6.4 + 36.8 + 17.6 =
        // 60.8 below the popup's top.
        ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        return ImVec2(popup->Pos.x + 6.4f + 100, popup->Pos.y + 6.4f + static_cast<float>(i) * 36.8f + 17.6f);
    }
    void ClickUndo()
    {
        ImGuiWindow* pill = ImGui::FindWindowByName("##undo");
        // A failed ASSERT returns from this helper, not from the test that called it.
        ASSERT_NE(pill, nullptr);
        Click(ImVec2(pill->Pos.x + pill->Size.x - 14, pill->Pos.y + pill->Size.y / 2));
    }
    // The press gets a frame of its own, so that ImGui notes from as the place where the drag
    // began. The button is still down on return: the caller releases it and draws another frame.
    void PressAndMove(ImVec2 from, ImVec2 by)
    {
        ui.MoveMouse(from);
        ui.MouseDown();
        Frame();
        ui.MoveMouse(ImVec2(from.x + by.x, from.y + by.y));
        Frame();
    }
};

TEST_F(TileTest, TheDotTurnsAnEffectOffAndAClickOpensAndClosesItsTune)
{
    Settle();
    Click(DotCentre(1));
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 1 0"));
    EXPECT_EQ(Overlay().sheet, NoSheet);
    Click(CellCentre(1));
    EXPECT_EQ(Overlay().sheet, TuneSheetKind);
    EXPECT_EQ(Overlay().tuneEffect, "Invert@Invert.fx");
    Settle(1);
    Click(CellCentre(1));
    EXPECT_EQ(Overlay().sheet, NoSheet);
}

TEST_F(TileTest, SevenUnitsIsAClickAndMoreIsADrag)
{
    Settle();
    // Seven units still count as a click, so the release opens the tune sheet.
    PressAndMove(CellCentre(0), ImVec2(7, 0));
    EXPECT_FALSE(Overlay().dragging);
    ui.MouseUp();
    Frame();
    EXPECT_EQ(Overlay().sheet, TuneSheetKind);
    EXPECT_EQ(Overlay().tuneEffect, "Bloom@Bloom.fx");

    Settle(1);
    // ImGui keeps mouse positions in whole pixels.
    PressAndMove(CellCentre(0), ImVec2(8, 0));
    EXPECT_TRUE(Overlay().dragging);
    ui.MouseUp();
    Frame();
    EXPECT_FALSE(Overlay().dragging);
    EXPECT_THAT(host.CallsOf("MoveEffect"), IsEmpty());
}

TEST_F(TileTest, DroppingATileOnAnotherCellMovesItAndOnItselfSendsNothing)
{
    Settle();
    Drag(CellCentre(0), CellCentre(0));
    // The tile is carried 50 units away and back, so this is a real drag that ends in its own
    // cell.
    PressAndMove(CellCentre(0), ImVec2(40, 30));
    ui.MoveMouse(CellCentre(0));
    Frame();
    ui.MouseUp();
    Frame();
    EXPECT_THAT(host.CallsOf("MoveEffect"), IsEmpty());

    Settle();
    PressAndMove(CellCentre(0), ImVec2(20, 0));
    ui.MoveMouse(CellCentre(2));
    Frame();
    // dragOrder already shows the new order while the button is down; the host gets a single
    // MoveEffect, with the old and the new index, on release.
    EXPECT_THAT(Overlay().dragOrder, ElementsAre("Invert@Invert.fx", "Vignette@Vignette.fx", "Bloom@Bloom.fx"));
    ui.MouseUp();
    Frame();
    EXPECT_THAT(host.CallsOf("MoveEffect"), ElementsAre("MoveEffect 0 2"));
}

TEST_F(TileTest, WhileEffectsCompileTheTilesIgnoreInput)
{
    model.effects->loading = true;
    model.effects->total = 3;
    Settle();
    Click(DotCentre(0));
    Click(CellCentre(0));
    Click(CellCentre(1), 1);
    PressAndMove(CellCentre(0), ImVec2(40, 0));
    EXPECT_FALSE(Overlay().dragging);
    ui.MouseUp();
    Frame();
    EXPECT_THAT(host.Actions(), IsEmpty());
    EXPECT_EQ(Overlay().sheet, NoSheet);
    // With these flags ImGui ignores the name and looks for an open popup at any level, so this
    // proves that the right click opened no menu.
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
}

TEST_F(TileTest, SoloThenUndoRestoresEveryEffect)
{
    Settle();
    Click(CellCentre(1), 1);
    Frame();
    Click(MenuRowCentre(1));
    // Vignette is off and Invert on already, so solo sends a call for Bloom alone, and undo has
    // that one to take back.
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 0 0"));
    EXPECT_EQ(Overlay().undoLabel, "Only Invert is on");
    host.Calls.clear();
    ClickUndo();
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 0 1"));
}

TEST_F(TileTest, SoloOfAnEffectThatIsOffTurnsItOnAndUndoTurnsItOffAgain)
{
    model.addons = std::vector<launcher::AddonEntry>(1);
    (*model.addons)[0].id = "upscaler";
    (*model.addons)[0].name = "Upscaler";
    (*model.addons)[0].is_picture_running = true;
    Settle();
    // Cell 0 is the add-on, then Bloom, Invert, Vignette.
    Click(CellCentre(3), 1);
    Frame();
    Click(MenuRowCentre(1));
    // The others go off before the chosen effect comes on, and undo keeps this order with the
    // values turned round. The last number runs the other way for an add-on: 1 stops it here and 0
    // brings it back.
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 0 0", "SetEffectEnabled 1 0", "SetAddonActive 0 1",
                                            "SetEffectEnabled 2 1"));
    host.Calls.clear();
    ClickUndo();
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 0 1", "SetEffectEnabled 1 1", "SetAddonActive 0 0",
                                            "SetEffectEnabled 2 0"));
}

TEST_F(TileTest, SoloOfTheOnlyEffectOnIsDisabled)
{
    // This leaves Bloom as the one effect on, so solo would change nothing and its row takes no
    // click.
    model.effects->tiles[1].enabled = false;
    model.effects->tiles[1].listed_off = true;
    Settle();
    Click(CellCentre(0), 1);
    Frame();
    Click(MenuRowCentre(1));
    EXPECT_THAT(host.Actions(), IsEmpty());
}

TEST_F(TileTest, TheMenuMovesFirstAndLastAndRemovesWithUndo)
{
    Settle();
    Click(CellCentre(1), 1);
    Frame();
    Click(MenuRowCentre(2));
    Click(CellCentre(1), 1);
    Frame();
    Click(MenuRowCentre(3));
    Click(CellCentre(1), 1);
    Frame();
    // Rows 2 and 3 move the tile to the first and last place, and row 5 removes it. Invert was on,
    // so undoing the removal sends it as enabled.
    Click(MenuRowCentre(5));
    EXPECT_THAT(host.Actions(), ElementsAre("MoveEffect 1 0", "MoveEffect 1 2", "RemoveEffect 1"));
    host.Calls.clear();
    ClickUndo();
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 1 1"));
}

TEST_F(TileTest, ResetSettingsAsksFirst)
{
    Settle();
    Click(CellCentre(2), 1);
    Frame();
    Click(MenuRowCentre(4));
    EXPECT_EQ(Overlay().sheet, ConfirmSheetKind);
    EXPECT_EQ(Overlay().confirmKind, ResetEffectQuestion);
    // resetTarget keeps the effect's id for the answer; the menu row itself sends nothing.
    EXPECT_EQ(Overlay().resetTarget, "Vignette@Vignette.fx");
    EXPECT_THAT(host.Actions(), IsEmpty());
}

TEST_F(TileTest, TheAddTileAndAddOnTilesOpenTheirSheets)
{
    model.addons = std::vector<launcher::AddonEntry>(1);
    (*model.addons)[0].id = "upscaler";
    (*model.addons)[0].is_picture_running = true;
    (*model.addons)[0].off_in_preset = true;
    (*model.addons)[0].state = 3;
    (*model.addons)[0].has_controls = true;
    Settle();
    // The add-on takes cell 0 and the effects 1 to 3, which puts the add tile in cell 4. A second
    // click on either kind of tile closes the sheet it opened.
    Click(CellCentre(4));
    EXPECT_EQ(Overlay().sheet, AddSheetKind);
    Settle(1);
    Click(CellCentre(4));
    EXPECT_EQ(Overlay().sheet, NoSheet);

    Settle(1);
    Click(CellCentre(0));
    EXPECT_EQ(Overlay().sheet, MoreSheetKind);
    EXPECT_EQ(Overlay().moreTab, AddonsTab);
    Settle(1);
    Click(CellCentre(0));
    EXPECT_EQ(Overlay().sheet, NoSheet);
    Settle(1);
    Click(DotCentre(0));
    EXPECT_THAT(host.Actions(), ElementsAre("SetAddonActive 0 0"));
}

TEST_F(TileTest, LeavingTilesFadeOutAndNewOnesEnter)
{
    Settle();
    EXPECT_EQ(Overlay().tileRecords.size(), 3u);
    model.effects->tiles.erase(model.effects->tiles.begin() + 1);
    Frame();
    EXPECT_EQ(Overlay().tileRecords.size(), 2u);
    // The model has lost Invert by now, so the leaving tile draws from its own copy of the record
    // until the fade ends.
    ASSERT_EQ(Overlay().leavingTiles.size(), 1u);
    EXPECT_EQ(Overlay().leavingTiles[0].record.label, "Invert");
    Settle(0.5);
    EXPECT_TRUE(Overlay().leavingTiles.empty());
}
