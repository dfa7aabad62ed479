#pragma once

// Where the overlay has to go in the stacking order, decided from where it and the game are, and
// which parts of it the windows in front of the game take when it cannot lie under them.

#include <map>
#include <optional>
#include <vector>

#include "platform/windows/window.hpp"

namespace platform {

struct OverlayStacking {
    std::vector<WindowHandle> stack;  // the shown top-level windows, bottom to top
    WindowHandle overlay = 0;
    WindowHandle game = 0;
    bool overOthers = false;  // raised over everything since it was last kept with the game
    // The window manager shows the overlay over the windows in front of the game whatever is
    // asked: kept with the game, it only stays over the game and leaves those windows out.
    bool leavesOutFront = false;
};

enum class OverlayMove {
    Stay,
    Under,  // directly under the sibling
    Top,
};

struct OverlayPlacement {
    OverlayMove move = OverlayMove::Stay;
    WindowHandle sibling = 0;  // for Under
    bool lowers = false;       // for Under: the overlay lies above the sibling now
};

OverlayPlacement PlanOverlayPlacement(const OverlayStacking& now, bool keepWithGame);

// Tells a window manager that puts the overlay back over the window in front after it was lowered
// under it: the overlay is to be lowered again though no other window changed its place since.
class LoweringWatch {
public:
    // Called with each placement about to be made; true when it lowers the overlay again under
    // the same order of the other windows as the last lowering did.
    bool Undone(const OverlayStacking& now, const OverlayPlacement& placement);
    // The overlay was hidden or raised by the program itself: the next lowering is a new one.
    void Forget() { lastLowering_.reset(); }

private:
    std::optional<std::vector<WindowHandle>> lastLowering_;
};

// The parts of the game that the windows above it in the stack cover, relative to the game's
// corner and clipped to it (where the overlay, which lies over the game, leaves them out). bounds
// holds what each window shows on the screen; a window without bounds covers nothing.
std::vector<WindowRect> FrontParts(const OverlayStacking& now, const std::map<WindowHandle, WindowRect>& bounds,
                                   const WindowRect& game);

}  // namespace platform
