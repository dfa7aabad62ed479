#pragma once

// Where the overlay has to go in the stacking order, decided from where it and the game are.

#include <vector>

#include "platform/window.hpp"

namespace platform {

struct OverlayStacking {
    std::vector<WindowHandle> stack;  // the shown top-level windows, bottom to top
    WindowHandle overlay = 0;
    WindowHandle game = 0;
    bool overOthers = false;  // raised over everything since it was last kept with the game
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

}  // namespace platform
