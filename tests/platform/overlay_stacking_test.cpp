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
        bool overlayAbove;
        bool gameAbove;
        bool keepWithGame;
        std::optional<bool> above;
        OverlayMove move;
    };
    const Case cases[] = {
        {"keep: already directly above", {kOther, kGame, kOverlay, kPanel}, false, false, true, std::nullopt,
         OverlayMove::Stay},
        {"keep: a window opened between", {kGame, kOther, kOverlay}, false, false, true, std::nullopt,
         OverlayMove::AboveGame},
        {"keep: the game was raised", {kOverlay, kOther, kGame}, false, false, true, std::nullopt,
         OverlayMove::AboveGame},
        {"keep: directly above from the upper layer", {kGame, kOverlay}, true, false, true, std::nullopt,
         OverlayMove::Stay},
        {"keep: joins the upper layer of a game kept above", {kOverlay, kGame}, false, true, true, true,
         OverlayMove::AboveGame},
        {"keep: overlay not shown yet", {kGame, kOther}, true, false, true, false, OverlayMove::AboveGame},
        {"over: moves to the upper layer", {kGame, kOverlay}, false, false, false, true, OverlayMove::Top},
        {"over: stays over the game", {kGame, kOther, kOverlay}, true, false, false, std::nullopt,
         OverlayMove::Stay},
        {"over: another window above is left alone", {kGame, kOverlay, kPanel}, true, false, false, std::nullopt,
         OverlayMove::Stay},
        {"over: climbs over a game raised above it", {kOverlay, kOther, kGame}, true, true, false, std::nullopt,
         OverlayMove::Top},
    };
    for (const Case& c : cases) {
        const platform::OverlayPlacement placement =
            platform::PlanOverlayPlacement({c.stack, kOverlay, kGame, c.overlayAbove, c.gameAbove}, c.keepWithGame);
        EXPECT_EQ(placement.above, c.above) << c.what;
        EXPECT_EQ(placement.move, c.move) << c.what;
    }
}

}  // namespace
