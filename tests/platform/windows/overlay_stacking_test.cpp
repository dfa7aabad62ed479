#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/windows/overlay_stacking.hpp"

namespace {

using platform::OverlayMove;

constexpr platform::WindowHandle kGame = 1, kOverlay = 2, kOther = 3, kPanel = 4;

// Directly above the game, under whatever is stacked above it: a window opened or raised over
// the game, or one kept on top while the game has the focus, which is the same stack.
TEST(OverlayPlacement, KeepsTheOverlayDirectlyAboveTheGame)
{
    struct Case {
        const char* what;
        std::vector<platform::WindowHandle> stack;  // bottom to top
        OverlayMove move;
        platform::WindowHandle sibling = 0;
        bool lowers = false;  // a compositor must repaint what the overlay showed
    };
    const Case cases[] = {
        {"already directly above", {kOther, kGame, kOverlay, kPanel}, OverlayMove::Stay},
        {"a window opened between", {kGame, kOther, kOverlay}, OverlayMove::Under, kOther, true},
        {"the game was raised to the top", {kOverlay, kOther, kGame}, OverlayMove::Top},
        {"the game was raised under a window kept on top", {kOverlay, kGame, kOther}, OverlayMove::Under, kOther},
        {"over every window, under the first above the game",
         {kGame, kOther, kPanel, kOverlay},
         OverlayMove::Under,
         kOther,
         true},
        {"not shown yet", {kGame, kOther}, OverlayMove::Under, kOther},
        {"not shown yet over a game at the top", {kOther, kGame}, OverlayMove::Top},
        {"game not shown", {kOther, kOverlay}, OverlayMove::Stay},
    };
    for (const Case& c : cases) {
        const platform::OverlayPlacement placement = platform::PlanOverlayPlacement({c.stack, kOverlay, kGame});
        EXPECT_EQ(placement.move, c.move) << c.what;
        EXPECT_EQ(placement.sibling, c.sibling) << c.what;
        EXPECT_EQ(placement.lowers, c.lowers) << c.what;
    }
}

// Where the manager shows the overlay over the windows above the game whatever is asked, it is
// never lowered under them, only raised over the game when the game came over it.
TEST(OverlayPlacement, LeavingOutTheWindowsInFrontItOnlyStaysOverTheGame)
{
    const std::pair<std::vector<platform::WindowHandle>, OverlayMove> cases[] = {
        {{kGame, kOther, kOverlay}, OverlayMove::Stay},
        {{kGame, kOverlay, kOther}, OverlayMove::Stay},
        {{kOverlay, kOther, kGame}, OverlayMove::Top},
        {{kGame, kOther}, OverlayMove::Top},
    };
    for (const auto& [stack, move] : cases) {
        platform::OverlayStacking now{stack, kOverlay, kGame};
        now.leavesOutFront = true;
        EXPECT_EQ(platform::PlanOverlayPlacement(now).move, move) << ::testing::PrintToString(stack);
    }
}

// A lowering that has to be made again while the other windows kept their order was undone by the
// manager; one after another window moved, or after the program raised the overlay itself, is new.
TEST(OverlayPlacement, TellsAManagerThatPutsTheOverlayBackOverTheWindowInFront)
{
    const platform::OverlayStacking raisedBack{{kGame, kOther, kOverlay}, kOverlay, kGame};
    const platform::OverlayPlacement lowering = platform::PlanOverlayPlacement(raisedBack);
    ASSERT_TRUE(lowering.lowers);

    platform::LoweringWatch watch;
    EXPECT_FALSE(watch.Undone(raisedBack, lowering));
    EXPECT_FALSE(watch.Undone(raisedBack, {}));  // it held for a while
    EXPECT_TRUE(watch.Undone(raisedBack, lowering));

    platform::LoweringWatch moved;
    EXPECT_FALSE(moved.Undone(raisedBack, lowering));
    const platform::OverlayStacking panelRaised{{kGame, kOther, kPanel, kOverlay}, kOverlay, kGame};
    EXPECT_FALSE(moved.Undone(panelRaised, platform::PlanOverlayPlacement(panelRaised)));

    platform::LoweringWatch raisedByUs;
    EXPECT_FALSE(raisedByUs.Undone(raisedBack, lowering));
    EXPECT_FALSE(raisedByUs.Undone(raisedBack, {OverlayMove::Top}));
    EXPECT_FALSE(raisedByUs.Undone(raisedBack, lowering));

    // The game raised right under the overlay, then the other window raised over both again: the
    // same order as before, but reached by the user, not undone by the manager.
    platform::LoweringWatch userRaised;
    EXPECT_FALSE(userRaised.Undone(raisedBack, lowering));
    EXPECT_EQ(userRaised.LoweredUnder(), kOther);
    EXPECT_FALSE(userRaised.Undone({{kOther, kGame, kOverlay}, kOverlay, kGame}, {}));
    EXPECT_EQ(userRaised.LoweredUnder(), 0u);
    EXPECT_FALSE(userRaised.Undone(raisedBack, lowering));
}

// What the windows above the game cover of it, in the game's own pixels: clipped to the game, and
// nothing of windows below it, beside it or without bounds, nor of the overlay itself.
TEST(OverlayPlacement, FrontPartsAreWhatTheWindowsAboveTheGameCoverOfIt)
{
    const platform::WindowRect game{100, 50, 320, 240};
    constexpr platform::WindowHandle kBeside = 5, kUnknown = 6, kBelow = 7;
    const std::map<platform::WindowHandle, platform::WindowRect> bounds = {
        {kBelow, {0, 0, 1000, 1000}},      {kOverlay, {100, 50, 320, 240}}, {kOther, {60, 170, 200, 400}},
        {kPanel, {300, 100, 50, 40}},      {kBeside, {420, 50, 100, 100}},
    };
    const platform::OverlayStacking now{{kBelow, kGame, kOther, kOverlay, kPanel, kBeside, kUnknown}, kOverlay, kGame};
    const std::vector<platform::WindowRect> expected = {{0, 120, 160, 120}, {200, 50, 50, 40}};
    EXPECT_EQ(platform::FrontParts(now, bounds, game), expected);
    EXPECT_TRUE(platform::FrontParts({{kOther, kOverlay}, kOverlay, kGame}, bounds, game).empty());
}

}  // namespace
