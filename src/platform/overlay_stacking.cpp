#include "platform/overlay_stacking.hpp"

#include <algorithm>

namespace platform {

namespace {

// Position in the stack; -1 when not shown.
long IndexOf(const std::vector<WindowHandle>& stack, WindowHandle window)
{
    const auto found = std::find(stack.begin(), stack.end(), window);
    return found == stack.end() ? -1 : static_cast<long>(found - stack.begin());
}

OverlayPlacement KeepWithGame(const OverlayStacking& now)
{
    const long game = IndexOf(now.stack, now.game);
    const long overlay = IndexOf(now.stack, now.overlay);
    if (game >= 0 && overlay == game + 1) return {};
    OverlayPlacement placement;
    if (now.overlayAbove != now.gameAbove) placement.above = now.gameAbove;
    placement.move = OverlayMove::AboveGame;
    return placement;
}

OverlayPlacement StayOverGame(const OverlayStacking& now)
{
    if (!now.overlayAbove) return {true, OverlayMove::Top};
    const long game = IndexOf(now.stack, now.game);
    const long overlay = IndexOf(now.stack, now.overlay);
    if (game >= 0 && game > overlay) return {std::nullopt, OverlayMove::Top};
    return {};
}

}  // namespace

OverlayPlacement PlanOverlayPlacement(const OverlayStacking& now, bool keepWithGame)
{
    return keepWithGame ? KeepWithGame(now) : StayOverGame(now);
}

}  // namespace platform
