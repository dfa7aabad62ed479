#pragma once

// The kit's stroked icons on a 24-unit grid and the disclosure chevron, drawn with ImGui
// primitives so that they scale, turn and take any colour.

#include <imgui.h>

namespace ui {

enum IconKind : int {
    ChevronLeft = 0,
    ChevronRight = 1,
    Plus = 2,
    Cross = 3,
    Check = 4,
    Camera = 5,
    Power = 6,
    Sliders = 7,
    Dots = 8,
    Pulse = 9,
};

// size: pixels the 24-unit grid spans; angle: radians round the centre. Other kinds draw
// nothing.
void DrawIcon(ImDrawList* drawList, int kind, ImVec2 centre, float size, ImU32 colour, float angle = 0);
// The chevron of a collapsible group: pointing down when open, right when closed.
void DrawDisclosureArrow(ImDrawList* drawList, ImVec2 centre, bool open, ImU32 colour);

}  // namespace ui
