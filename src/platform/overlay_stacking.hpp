#pragma once

// Where the overlay has to go in the stacking order, decided from where it and the game are.

#include <optional>
#include <vector>

#include "platform/window.hpp"

namespace platform {

struct OverlayStacking {
    std::vector<WindowHandle> stack;  // the shown top-level windows, bottom to top
    std::vector<WindowHandle> upper;  // those of them known to be in the layer above normal windows
    WindowHandle overlay = 0;
    WindowHandle game = 0;
    bool overlayAbove = false;  // in the layer above normal windows
    bool gameAbove = false;
};

enum class OverlayMove {
    Stay,
    Under,  // directly under the sibling
    Top,    // to the top of its layer
};

struct OverlayPlacement {
    std::optional<bool> above;  // the layer the overlay moves to, when it changes
    OverlayMove move = OverlayMove::Stay;
    WindowHandle sibling = 0;  // for Under
};

OverlayPlacement PlanOverlayPlacement(const OverlayStacking& now, bool keepWithGame);

}  // namespace platform
