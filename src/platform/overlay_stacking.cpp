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

// Directly above the game means directly under the window that lies next above it, or at the
// top when none does.
OverlayPlacement KeepWithGame(const OverlayStacking& now)
{
    const long game = IndexOf(now.stack, now.game);
    const long overlay = IndexOf(now.stack, now.overlay);
    if (game < 0 || overlay == game + 1) return {};
    long next = game + 1;
    if (next == overlay) ++next;
    if (next >= static_cast<long>(now.stack.size())) return {OverlayMove::Top};
    return {OverlayMove::Under, now.stack[next], overlay > next};
}

// Over the game, the overlay goes over every window once; then it stays there, also under windows
// that come over it later, until the game comes over it.
OverlayPlacement StayOverGame(const OverlayStacking& now)
{
    if (!now.overOthers) return {OverlayMove::Top};
    const long game = IndexOf(now.stack, now.game);
    if (game >= 0 && game > IndexOf(now.stack, now.overlay)) return {OverlayMove::Top};
    return {};
}

}  // namespace

OverlayPlacement PlanOverlayPlacement(const OverlayStacking& now, bool keepWithGame)
{
    return keepWithGame ? KeepWithGame(now) : StayOverGame(now);
}

}  // namespace platform
