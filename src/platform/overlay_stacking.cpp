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

// Directly above the game means directly under the window that lies next above it. Asking for
// that rather than for "above the game" matters: several window managers take a request to go
// above a sibling as one to go to the top.
OverlayPlacement KeepWithGame(const OverlayStacking& now)
{
    const long game = IndexOf(now.stack, now.game);
    const long overlay = IndexOf(now.stack, now.overlay);
    OverlayPlacement placement;
    if (now.overlayAbove != now.gameAbove) placement.above = now.gameAbove;
    if (game < 0 || overlay == game + 1) return placement;
    long next = game + 1;
    if (next == overlay) ++next;
    const bool nextInOtherLayer =
        next < static_cast<long>(now.stack.size()) && (IndexOf(now.upper, now.stack[next]) >= 0) != now.gameAbove;
    if (next >= static_cast<long>(now.stack.size()) || nextInOtherLayer) {
        placement.move = OverlayMove::Top;
    } else {
        placement.move = OverlayMove::Under;
        placement.sibling = now.stack[next];
    }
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
