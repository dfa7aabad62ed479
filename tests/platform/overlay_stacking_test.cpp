/*
 * Gives the overlay planner window stacks with made-up handles, so no window system is needed, and
 * compares the move, the sibling and the lowering flag it returns with those expected, both for
 * keeping the overlay with the game and for putting it over everything.
 */
#include <gtest/gtest.h>

#include "platform/overlay_stacking.hpp"

namespace {

using platform::OverlayMove;

constexpr platform::WindowHandle kGame = 1, kOverlay = 2, kOther = 3, kPanel = 4;

TEST(OverlayPlacement, KeepsTheOverlayDirectlyAboveTheGameOrOverEveryWindow)
{
    struct Case {
        const char* what;
        std::vector<platform::WindowHandle> stack;  // bottom to top
        bool overOthers;
        bool keepWithGame;
        OverlayMove move;
        // Rows that expect Stay or Top leave this at 0, so a sibling reported with either of them
        // fails.
        platform::WindowHandle sibling = 0;
        bool lowers = false;  // a compositor must repaint what the overlay showed
    };
    // The sibling of an Under move is the window directly above the game. From game, other, panel,
    // overlay that is kOther, not kPanel, and lowers is true because the overlay drops below
    // windows it covered; from overlay, game, other it rises to the same place, so lowers stays
    // false.
    const Case cases[] = {
        {"keep: already directly above", {kOther, kGame, kOverlay, kPanel}, false, true, OverlayMove::Stay},
        {"keep: a window opened between", {kGame, kOther, kOverlay}, false, true, OverlayMove::Under, kOther, true},
        {"keep: the game was raised to the top", {kOverlay, kOther, kGame}, false, true, OverlayMove::Top},
        {"keep: the game was raised under another", {kOverlay, kGame, kOther}, false, true, OverlayMove::Under, kOther},
        {"keep: from over every window under the window in front",
         {kGame, kOther, kPanel, kOverlay},
         true,
         true,
         OverlayMove::Under,
         kOther,
         true},
        {"keep: overlay not shown yet", {kGame, kOther}, false, true, OverlayMove::Under, kOther},
        {"keep: game not shown", {kOther, kOverlay}, false, true, OverlayMove::Stay},
        {"over: goes over every window once", {kGame, kOverlay, kOther}, false, false, OverlayMove::Top},
        {"over: a window that came over it later is left alone",
         {kGame, kOverlay, kPanel},
         true,
         false,
         OverlayMove::Stay},
        {"over: climbs over a game raised above it", {kOverlay, kOther, kGame}, true, false, OverlayMove::Top},
        {"over: not shown yet", {kGame, kOther}, false, false, OverlayMove::Top},
    };
    for (const Case& c : cases) {
        const platform::OverlayPlacement placement =
            platform::PlanOverlayPlacement({c.stack, kOverlay, kGame, c.overOthers}, c.keepWithGame);
        EXPECT_EQ(placement.move, c.move) << c.what;
        EXPECT_EQ(placement.sibling, c.sibling) << c.what;
        EXPECT_EQ(placement.lowers, c.lowers) << c.what;
    }
}

}  // namespace
