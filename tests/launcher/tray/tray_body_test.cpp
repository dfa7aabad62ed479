/*
 * Checks the panel that carries the tray: where it docks, which edge holds the bar, how its size
 * handle scales it, and how long the undo pill stays. The tests drag with a simulated mouse and
 * read the position or size that the recording host was given. Nothing stores those values, so a
 * test that goes on from a drop calls StorePosition, which copies them into the model as a real
 * host's answer would arrive. Grab points are measured from the drawn panel, so a frame has to be
 * drawn first.
 */
#include "launcher/tray/tray_fixture.hpp"

#include <gmock/gmock.h>

#include <cstdio>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Reads one of the two numbers behind a recorded call's name: for "SetMenuPosition 0.5 0.8", field
// 1 gives 0.8. The field must be 0 or 1, and a number the call lacks reads as 0.
float Number(const std::string& call, int field)
{
    float values[2] = {0, 0};
    std::sscanf(call.c_str(), "%*s %f %f", &values[0], &values[1]);
    return values[field];
}

}  // namespace

class PanelTest : public TrayTest {
protected:
    // Drags the grab strip along the panel's top edge (the bar is at the bottom) so that the mouse
    // ends at the point.
    void DropAt(ImVec2 point)
    {
        const ImRect panel = Panel();
        // 12 below the top edge lies inside the strip. With the bar on top the strip is at the
        // other edge, and this helper would miss it.
        Drag(ImVec2(panel.GetCenter().x, panel.Min.y + 12), point);
    }
    // What the Host would store comes back through the Model.
    void StorePosition()
    {
        // Takes the last call, so at least one drop must have been recorded since the calls were
        // cleared.
        const std::string call = host.CallsOf("SetMenuPosition").back();
        model.menu_x = Number(call, 0);
        model.menu_y = Number(call, 1);
        Settle();
    }
    // Below and right of the bar, which takes the handle's part that it overlaps.
    ImVec2 SizeGrab() const { return ImVec2(Panel().Max.x - 9, Panel().Max.y - 9); }
};

TEST_F(PanelTest, DroppingNearASideDocksThePanel)
{
    Settle();
    // 89 and 91 lie on either side of the docking limit. The first stores exactly 0, which makes
    // the panel 304 wide and sets it 20 from the edge.
    DropAt(ImVec2(89, 500));
    ASSERT_EQ(host.CallsOf("SetMenuPosition").size(), 1u);
    EXPECT_EQ(Number(host.CallsOf("SetMenuPosition")[0], 0), 0.0f);
    EXPECT_EQ(Overlay().menuX, 0.0f);
    StorePosition();
    EXPECT_NEAR(Panel().GetWidth(), 304, 0.5f);
    EXPECT_NEAR(Panel().Min.x, 20, 0.5f);

    host.Calls.clear();
    DropAt(ImVec2(91, 500));
    ASSERT_EQ(host.CallsOf("SetMenuPosition").size(), 1u);
    // A free panel never stores less than 0.01 here, because 0 would be read back as docked.
    EXPECT_GE(Number(host.CallsOf("SetMenuPosition")[0], 0), 0.01f);
    StorePosition();
    EXPECT_NEAR(Panel().GetWidth(), 992, 0.5f);
    // Centred near x 91, a panel 992 wide would begin far left of the display, so it is held at
    // the edge.
    EXPECT_NEAR(Panel().Min.x, 0, 0.5f);

    host.Calls.clear();
    DropAt(ImVec2(1280 - 89, 500));
    EXPECT_EQ(Number(host.CallsOf("SetMenuPosition")[0], 0), 1.0f);
}

TEST_F(PanelTest, TheAutoButtonsFollowTheHalfOfTheDisplay)
{
    // Stored positions: 0.49 puts the bar on top, 0.5 at the bottom.
    model.menu_x = 0.5f;
    model.menu_y = 0.49f;
    Settle();
    // The stored fraction marks the middle of the bar: 0.49 of 800 is 392, and the panel's edge
    // lies a margin of 16 and half a bar, 24, beyond it, at 352.
    EXPECT_NEAR(Panel().Min.y, 0.49f * 800 - 16 - 24, 0.5f);
    model.menu_y = 0.5f;
    Settle();
    EXPECT_NEAR(Panel().Max.y, 0.5f * 800 + 24 + 16, 0.5f);

    // Drops: in the upper 42 % the bar goes on top and the stored fraction stays below 0.5.
    DropAt(ImVec2(640, 0.41f * 800));
    EXPECT_LE(Number(host.CallsOf("SetMenuPosition").back(), 1), 0.49f);
    StorePosition();
    // Now the bar is on top and the strip at the bottom edge.
    const ImRect panel = Panel();
    // Drags directly, as DropAt takes hold of the top edge, where the bar is now.
    Drag(ImVec2(panel.GetCenter().x, panel.Max.y - 12), ImVec2(640, 0.43f * 800));
    // The drop at 344 is only 0.43 of the height, yet at least 0.5 has to be stored. A stored 0.43
    // would put the bar back on top when it is read.
    EXPECT_GE(Number(host.CallsOf("SetMenuPosition").back(), 1), 0.5f);
}

TEST_F(PanelTest, ReleasingTheStripWithoutMovingStoresThePositionAgain)
{
    model.menu_x = 0.5f;
    model.menu_y = 0.8f;
    Settle();
    // The drag starts and ends at one point. The position must survive the way to pixels and back,
    // or each click on the strip would shift the panel a little.
    Drag(ImVec2(640, Panel().Min.y + 12), ImVec2(640, Panel().Min.y + 12), 1);
    ASSERT_EQ(host.CallsOf("SetMenuPosition").size(), 1u);
    EXPECT_NEAR(Number(host.CallsOf("SetMenuPosition")[0], 0), 0.5f, 0.001f);
    EXPECT_NEAR(Number(host.CallsOf("SetMenuPosition")[0], 1), 0.8f, 0.001f);
}

TEST_F(PanelTest, TheSizeHandleScalesFromTheAnchorWithinItsLimits)
{
    Settle();
    const float anchor = Panel().GetCenter().x;
    const ImVec2 grab = SizeGrab();
    // The size follows the pointer's distance from the panel's centre line. At 100 percent this is
    // 992 / 2 - 9 = 487, so twice the distance asks for 200 percent.
    const float distance = grab.x - anchor;

    Drag(grab, ImVec2(anchor + 2 * distance, grab.y));
    EXPECT_THAT(host.CallsOf("SetMenuSize"), ElementsAre("SetMenuSize 200"));
    model.menu_size_percent = 100;
    // The grab point was measured at 100 percent and is used again, so the panel has to return to
    // that size before the next drag.
    Overlay().sizePercent = 100;
    Settle();

    host.Calls.clear();
    // Three times the distance would be 300 percent and stops at 200. Half of it, further down,
    // would be 50 and stops at 75.
    Drag(grab, ImVec2(anchor + 3 * distance, grab.y));
    EXPECT_THAT(host.CallsOf("SetMenuSize"), ElementsAre("SetMenuSize 200"));
    Overlay().sizePercent = 100;
    Settle();

    host.Calls.clear();
    Drag(grab, ImVec2(anchor + 0.5f * distance, grab.y));
    EXPECT_THAT(host.CallsOf("SetMenuSize"), ElementsAre("SetMenuSize 75"));
}

TEST_F(PanelTest, TheSizeBeingDraggedDrawsTheTrayAtThatSize)
{
    Settle();
    const ImRect panel = Panel();
    const ImVec2 grab = SizeGrab();
    ui.MoveMouse(grab);
    ui.MouseDown();
    Frame();
    ui.MoveMouse(ImVec2(panel.GetCenter().x + 0.8f * (grab.x - panel.GetCenter().x), grab.y));
    Frame();
    EXPECT_EQ(Overlay().sizePercent, 80);
    // The frame before took in the new size, and this one draws the panel with it.
    Frame();
    EXPECT_NEAR(Panel().GetWidth(), 0.8f * 992, 1.0f);  // whole pixels
    // The host hears of the size only on release, so a drag does not store every size it passes
    // through.
    EXPECT_THAT(host.CallsOf("SetMenuSize"), IsEmpty());
    ui.MouseUp();
    Frame();
    EXPECT_THAT(host.CallsOf("SetMenuSize"), ElementsAre("SetMenuSize 80"));
}

TEST_F(PanelTest, PanelPositionKeepsTheBarOnScreen)
{
    Settle();
    launcher::tray::Frame frame = MakeFrame(model, host);
    frame.panelWidth = 304;
    frame.barHeight = 48;
    // Docked left and right: 20 from the edge.
    Overlay().menuX = 0;
    Overlay().menuY = 0.9f;
    ui.Frame([&] { EXPECT_NEAR(PanelPosition(frame, 200).x, 20, 0.01f); });
    Overlay().menuX = 1;
    // The right edge keeps the same 20: 1280 - 20 - 304 puts the panel at 956.
    ui.Frame([&] { EXPECT_NEAR(PanelPosition(frame, 200).x, 1280 - 20 - 304, 0.01f); });
    // Taller than the display: the bar's edge stays 8 inside.
    frame.buttonsOnTop = true;
    // A panel of 2000 cannot fit into 800, so the end with the bar stays visible and the other
    // runs off the display.
    ui.Frame([&] { EXPECT_NEAR(PanelPosition(frame, 2000).y, 8, 0.01f); });
    frame.buttonsOnTop = false;
    // With the bar at the bottom, y becomes 800 - 8 - 2000 = -1208.
    ui.Frame([&] { EXPECT_NEAR(PanelPosition(frame, 2000).y + 2000, 800 - 8, 0.01f); });
}

TEST_F(PanelTest, TheUndoPillFadesAfterSixSeconds)
{
    Settle();
    int undone = 0;
    ShowUndo("Removed Bloom", [&](launcher::tray::Frame&) { ++undone; });
    Settle(6.0);
    ASSERT_TRUE(static_cast<bool>(Overlay().undoAction));
    ImGuiWindow* pill = ImGui::FindWindowByName("##undo");
    ASSERT_NE(pill, nullptr);
    // ImGui keeps a window after its last use, so finding it proves little. The frame numbers show
    // that it was drawn just now.
    EXPECT_EQ(pill->LastFrameActive, ImGui::GetFrameCount());
    Settle(0.5);
    EXPECT_FALSE(static_cast<bool>(Overlay().undoAction));
    // Fading drops the action without running it.
    EXPECT_EQ(undone, 0);
}

TEST_F(PanelTest, UndoRunsTheActionOnce)
{
    Settle();
    int undone = 0;
    ShowUndo("Removed Bloom", [&](launcher::tray::Frame&) { ++undone; });
    // The pill's window exists only once a frame has drawn it, and its position is needed for the
    // click.
    Frame();
    ImGuiWindow* pill = ImGui::FindWindowByName("##undo");
    Click(ImVec2(pill->Pos.x + pill->Size.x - 14, pill->Pos.y + pill->Size.y / 2));
    EXPECT_EQ(undone, 1);
    // The action is cleared once it has run, so it cannot run a second time.
    EXPECT_FALSE(static_cast<bool>(Overlay().undoAction));
}
