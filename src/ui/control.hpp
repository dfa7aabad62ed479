#pragma once

// What every kit control does around its own drawing: an invisible ImGui button for input at
// an absolute position, the hand cursor while hovered, and the spring "press" that scales
// everything drawn for the control round its centre while it is held.

#include <imgui.h>

namespace ui {

struct Control {
    ImGuiID Id = 0;
    bool Clicked = false;
    bool Hovered = false;
    bool Held = false;
    int Mark = 0;  // the draw list's vertex count before the control drew
    ImVec2 Min{0, 0};
    ImVec2 Size{0, 0};

    ImVec2 Centre() const { return ImVec2(Min.x + Size.x / 2, Min.y + Size.y / 2); }
};

Control SubmitControl(const char* id, ImVec2 position, ImVec2 size, ImGuiButtonFlags flags = 0);
// Scales what the control drew towards the press scale while it is held.
void ApplyPress(const Control& control, float pressScale);

}  // namespace ui
