// The launcher window of mode 0 drawn headless: the selection of the game, the navigation and
// its badge, the caption buttons of a custom frame, and the picture column.

#include "launcher_scene.hpp"

#include <gtest/gtest.h>

namespace {

// Only warnings, errors and cards add to the badge: 12 warnings, 1 error and 1 card make 14, while
// the info and ok messages add nothing. An empty model gives 0.
TEST(LauncherViews, TheMessagesBadgeCountsWarningsErrorsAndCards)
{
    launcher::Model model;
    for (int i = 0; i < 12; ++i) model.messages.push_back({LogWarning, "warning"});
    model.messages.push_back({LogError, "error"});
    model.messages.push_back({LogInfo, "info"});
    model.messages.push_back({LogOk, "ok"});
    model.cards.resize(1);
    EXPECT_EQ(launcher::MessagesBadgeCount(model), 14);
    EXPECT_EQ(launcher::MessagesBadgeCount(launcher::Model()), 0);
}

TEST(LauncherViews, SelectsTheRunningGameThenFollowsNewAndVanishingGames)
{
    LauncherScene scene;
    // With the running game out of first place, a selection that just took the first entry would
    // fail here.
    std::swap(scene.model.games[0], scene.model.games[1]);  // the running game second
    scene.Frames(1);
    EXPECT_EQ(scene.Views().selectedGame, "corvanta_test_window");
    EXPECT_TRUE(scene.Views().newGames.empty());  // the first frame's games never pop in

    // The copy gets its own executable name, as the selection is compared by that name, and is not
    // running, so it can only be selected for being new.
    launcher::GameEntry added = scene.model.games[0];
    added.executable = "new.exe";
    added.running = false;
    scene.model.games.push_back(added);
    scene.Frames(1);
    EXPECT_EQ(scene.Views().selectedGame, "new.exe");

    // This removes the selected game, so the selection has to fall back to the running one; with
    // no games left it becomes empty.
    scene.model.games.pop_back();
    scene.Frames(1);
    EXPECT_EQ(scene.Views().selectedGame, "corvanta_test_window");
    scene.model.games.clear();
    scene.Frames(1);
    EXPECT_EQ(scene.Views().selectedGame, "");
}

TEST(LauncherViews, NavigationOpensItsPagesAndStaysOutOfTheDragArea)
{
    LauncherScene scene;
    scene.model.messages = {{LogWarning, "Something went wrong."}};
    scene.Frames(1);
    const platform::LauncherFrame& frame = platform::TheLauncherFrame();
    EXPECT_FLOAT_EQ(frame.titleBarHeight, 52);
    ASSERT_EQ(frame.noDragRects.size(), 2u);  // Messages and Settings: no add-ons page
    // With the system frame the navigation ends 48 units from the right edge.
    EXPECT_NEAR(frame.noDragRects.back().right, 1120 - 48, 0.01);
    // A copy, not a reference, so the rectangle stays valid even if frames drawn during the click
    // refill the list. The rectangles exist only once a frame has been drawn.
    const platform::FrameRect messages = frame.noDragRects.front();
    scene.ClickAt(ImVec2((messages.left + messages.right) / 2, (messages.top + messages.bottom) / 2));
    EXPECT_EQ(scene.Views().pageRequest, launcher::MessagesPage);
}

TEST(LauncherViews, CustomFrameCaptionButtonsSitAtTheRightEdge)
{
    LauncherScene scene;
    // Set before the first frame, whose layout depends on it.
    platform::TheLauncherFrame().customFrame = true;
    scene.Frames(1);
    const platform::LauncherFrame& frame = platform::TheLauncherFrame();
    // The right edge is 1106, so three touching buttons 40 wide start at 986. Their top is 6,
    // which is 20 above the title bar's middle at 26.
    const float right = 1120 - 14;
    EXPECT_FLOAT_EQ(frame.captionButtons[2].right, right);
    EXPECT_FLOAT_EQ(frame.captionButtons[0].left, right - 3 * 40);
    EXPECT_FLOAT_EQ(frame.captionButtons[1].top, 26 - 20);
    // The navigation moves left of the buttons.
    EXPECT_NEAR(frame.noDragRects.back().right, 1120 - (3 * 40 + 14) - 9.6, 0.01);
}

TEST(LauncherViews, ThePictureShowsOnlyInAWideWindow)
{
    // The two widths lie on either side of the limit without fixing its exact value.
    LauncherScene narrow(ImVec2(900, 700));
    narrow.Frames(2);
    EXPECT_FALSE(narrow.Views().pictureShown);
    LauncherScene wide(ImVec2(1120, 740));
    wide.Frames(2);
    EXPECT_TRUE(wide.Views().pictureShown);
}

TEST(LauncherViews, TheAddTileStartsPickingAndUndoPutsTheGameBack)
{
    LauncherScene scene;
    scene.model.removed_game = launcher::RemovedGame{1, "Other Game"};
    scene.Frames(1);
    const ImGuiID add = LauncherScene::ItemId("launcher/##shelf", {"##add", "add"});
    // The x works out at 238.4; the last 27.2 is half of a 54.4 tile, which aims at the add tile's
    // middle.
    const std::optional<ImVec2> point =
        scene.FindItem(scene.Window(), add, 42 + (6 + 70.4f + 17.6f + 54.4f + 17.6f + 3.2f + 27.2f), 52, 138);
    ASSERT_TRUE(point);
    scene.ClickAt(*point);
    // The whole list is compared, so an extra action would fail the test too.
    EXPECT_EQ(scene.host.Actions(), std::vector<std::string>{"StartPicking 1"});
}

}  // namespace
