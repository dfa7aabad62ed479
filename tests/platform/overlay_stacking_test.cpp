#include <gtest/gtest.h>

#include "platform/overlay_stacking.hpp"

namespace {

using platform::OverlayMove;

constexpr platform::WindowHandle kGame = 1, kOverlay = 2, kOther = 3, kPanel = 4;

TEST(OverlayPlacement, KeepsTheOverlayDirectlyAboveTheGameOrOverItsLayer)
{
    struct Case {
        const char* what;
        std::vector<platform::WindowHandle> stack;  // bottom to top
        std::vector<platform::WindowHandle> upper;
        bool overlayAbove;
        bool gameAbove;
        bool keepWithGame;
        std::optional<bool> above;
        OverlayMove move;
        platform::WindowHandle sibling = 0;
    };
    const Case cases[] = {
        {"keep: already directly above",
         {kOther, kGame, kOverlay, kPanel},
         {kPanel},
         false,
         false,
         true,
         std::nullopt,
         OverlayMove::Stay},
        {"keep: a window opened between",
         {kGame, kOther, kOverlay},
         {},
         false,
         false,
         true,
         std::nullopt,
         OverlayMove::Under,
         kOther},
        {"keep: the game was raised to the top",
         {kOverlay, kOther, kGame},
         {},
         false,
         false,
         true,
         std::nullopt,
         OverlayMove::Top},
        {"keep: the game was raised under another",
         {kOverlay, kGame, kOther},
         {},
         false,
         false,
         true,
         std::nullopt,
         OverlayMove::Under,
         kOther},
        {"keep: the game was raised under a panel",
         {kOverlay, kGame, kPanel},
         {kPanel},
         false,
         false,
         true,
         std::nullopt,
         OverlayMove::Top},
        {"keep: directly above, leaves the upper layer",
         {kGame, kOverlay},
         {kOverlay},
         true,
         false,
         true,
         false,
         OverlayMove::Stay},
        {"keep: from the upper layer under the window in front",
         {kGame, kOther, kPanel, kOverlay},
         {kPanel, kOverlay},
         true,
         false,
         true,
         false,
         OverlayMove::Under,
         kOther},
        {"keep: joins the upper layer of a game kept above",
         {kOverlay, kGame},
         {kGame},
         false,
         true,
         true,
         true,
         OverlayMove::Top},
        {"keep: overlay not shown yet", {kGame, kOther}, {}, true, false, true, false, OverlayMove::Under, kOther},
        {"keep: game not shown", {kOther, kOverlay}, {}, false, false, true, std::nullopt, OverlayMove::Stay},
        {"over: moves to the upper layer", {kGame, kOverlay}, {}, false, false, false, true, OverlayMove::Top},
        {"over: stays over the game",
         {kGame, kOther, kOverlay},
         {kOverlay},
         true,
         false,
         false,
         std::nullopt,
         OverlayMove::Stay},
        {"over: another window above is left alone",
         {kGame, kOverlay, kPanel},
         {kOverlay, kPanel},
         true,
         false,
         false,
         std::nullopt,
         OverlayMove::Stay},
        {"over: climbs over a game raised above it",
         {kOverlay, kOther, kGame},
         {kOverlay, kGame},
         true,
         true,
         false,
         std::nullopt,
         OverlayMove::Top},
    };
    for (const Case& c : cases) {
        const platform::OverlayPlacement placement = platform::PlanOverlayPlacement(
            {c.stack, c.upper, kOverlay, kGame, c.overlayAbove, c.gameAbove}, c.keepWithGame);
        EXPECT_EQ(placement.above, c.above) << c.what;
        EXPECT_EQ(placement.move, c.move) << c.what;
        EXPECT_EQ(placement.sibling, c.sibling) << c.what;
    }
}

}  // namespace
