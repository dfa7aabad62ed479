#pragma once

// Where the overlay has to go in the stacking order, decided from where it and the game are, and
// which parts of it the windows above the game take when it cannot lie under them. What is stacked
// above the game decides, not which window has the focus: a window kept on top stays over the game
// while the game has the focus, and the overlay must not hide it then either.

#include <map>
#include <optional>
#include <vector>

#include "platform/windows/window.hpp"

namespace platform {

struct OverlayStacking {
    std::vector<WindowHandle> stack;  // the shown top-level windows, bottom to top
    WindowHandle overlay = 0;
    WindowHandle game = 0;
    // The window manager shows the overlay over the windows above the game whatever is asked: it
    // only stays over the game and leaves those windows out.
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

// Directly above the game, under every window stacked above it.
OverlayPlacement PlanOverlayPlacement(const OverlayStacking& now);

// Tells a window manager that puts the overlay back over the window in front after it was lowered
// under it: the overlay is to be lowered again though no other window changed its place since.
class LoweringWatch {
public:
    // Called with each placement about to be made from the whole stack; true when it lowers the
    // overlay again under the same order of the other windows as the last lowering did. Another
    // order seen in between (the game raised, then the window in front raised again) makes the
    // next lowering a new one.
    bool Undone(const OverlayStacking& now, const OverlayPlacement& placement);
    // The overlay was hidden or raised by the program itself: the next lowering is a new one.
    void Forget()
    {
        lastLowering_.reset();
        loweredUnder_ = 0;
    }
    // The window that the watched lowering put the overlay under; 0 for none. While the overlay
    // stays between the game and it, the other windows cannot have changed their order there.
    WindowHandle LoweredUnder() const { return loweredUnder_; }

private:
    std::optional<std::vector<WindowHandle>> lastLowering_;
    WindowHandle loweredUnder_ = 0;
};

// The parts of the game that the windows above it in the stack cover, relative to the game's
// corner and clipped to it (where the overlay, which lies over the game, leaves them out). bounds
// holds what each window shows on the screen; a window without bounds covers nothing.
std::vector<WindowRect> FrontParts(const OverlayStacking& now, const std::map<WindowHandle, WindowRect>& bounds,
                                   const WindowRect& game);

}  // namespace platform
