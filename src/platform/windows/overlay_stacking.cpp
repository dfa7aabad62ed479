/*
 * Works out, from a bottom-to-top list of shown windows, how the overlay must move and which parts
 * of the game are covered from above. Nothing here calls the window system: a caller takes the
 * placement from PlanOverlayPlacement, passes it to LoweringWatch::Undone before making it, and
 * acts on both answers. FrontParts reads the same stack, for the case where the overlay cannot go
 * under those windows.
 */
#include "platform/windows/overlay_stacking.hpp"

#include <algorithm>

namespace platform {

namespace {

// Position in the stack; -1 when not shown.
long IndexOf(const std::vector<WindowHandle>& stack, WindowHandle window)
{
    const auto found = std::find(stack.begin(), stack.end(), window);
    return found == stack.end() ? -1 : static_cast<long>(found - stack.begin());
}

// The order without the overlay, so that moving the overlay alone never counts as a change.
std::vector<WindowHandle> Others(const OverlayStacking& now)
{
    std::vector<WindowHandle> others = now.stack;
    others.erase(std::remove(others.begin(), others.end(), now.overlay), others.end());
    return others;
}

}  // namespace

// Directly above the game means directly under the window that lies next above it, or at the
// top when none does.
OverlayPlacement PlanOverlayPlacement(const OverlayStacking& now)
{
    const long game = IndexOf(now.stack, now.game);
    const long overlay = IndexOf(now.stack, now.overlay);
    if (game < 0 || overlay == game + 1) return {};
    // Being anywhere above the game is enough here, so an overlay higher up is left alone.
    if (now.leavesOutFront) return overlay > game ? OverlayPlacement{} : OverlayPlacement{OverlayMove::Top};
    long next = game + 1;
    if (next == overlay) ++next;
    if (next >= static_cast<long>(now.stack.size())) return {OverlayMove::Top};
    // In a stack of game, dialog, overlay, next is 1 and the overlay 2, so it is lowered under the
    // dialog; in overlay, game, dialog it is raised to the same place and lowers is false.
    return {OverlayMove::Under, now.stack[next], overlay > next};
}

bool LoweringWatch::Undone(const OverlayStacking& now, const OverlayPlacement& placement)
{
    if (placement.move == OverlayMove::Top) Forget();
    std::vector<WindowHandle> others = Others(now);
    if (placement.move != OverlayMove::Under || !placement.lowers) {
        // The remembered order outlives a placement that lowers nothing only while the other
        // windows keep it.
        if (lastLowering_ != others) Forget();
        return false;
    }
    if (lastLowering_ == others) return true;
    lastLowering_ = std::move(others);
    loweredUnder_ = placement.sibling;
    return false;
}

std::vector<WindowRect> FrontParts(const OverlayStacking& now, const std::map<WindowHandle, WindowRect>& bounds,
                                   const WindowRect& game)
{
    std::vector<WindowRect> parts;
    const long gameIndex = IndexOf(now.stack, now.game);
    if (gameIndex < 0) return parts;
    for (size_t i = static_cast<size_t>(gameIndex) + 1; i < now.stack.size(); ++i) {
        const auto found = bounds.find(now.stack[i]);
        if (now.stack[i] == now.overlay || found == bounds.end()) continue;
        const WindowRect& window = found->second;
        const int32_t left = std::max(window.x, game.x), top = std::max(window.y, game.y);
        const int32_t right = std::min(window.x + window.width, game.x + game.width);
        const int32_t bottom = std::min(window.y + window.height, game.y + game.height);
        // A game at x 100, 800 wide, under a window at x 50, 200 wide, gives left 100 and right
        // 250: a part at x 0, 150 wide. Windows that only touch the game's edge give nothing.
        if (right > left && bottom > top) parts.push_back({left - game.x, top - game.y, right - left, bottom - top});
    }
    return parts;
}

}  // namespace platform
