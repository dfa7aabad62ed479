/*
 * Brackets a control's drawing: SubmitControl takes the input and marks where the vertex buffer
 * ends, the caller draws, then ApplyPress scales what was added since that mark.
 */
#include "ui/control.hpp"

#include "ui/animation.hpp"
#include "ui/shapes.hpp"

#include <imgui_internal.h>

namespace ui {

namespace {

constexpr float PressDuration = 0.25f;

}  // namespace

Control SubmitControl(const char* id, ImVec2 position, ImVec2 size, ImGuiButtonFlags flags)
{
    Control control;
    ImGui::SetCursorScreenPos(position);
    control.Clicked = ImGui::InvisibleButton(id, size, flags);
    control.Id = ImGui::GetItemID();
    control.Hovered = ImGui::IsItemHovered();
    control.Held = ImGui::IsItemActive();
    if (control.Hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Must be read before the caller draws, or its first vertices would miss the press scaling.
    control.Mark = ImGui::GetWindowDrawList()->VtxBuffer.Size;
    control.Min = position;
    control.Size = size;
    return control;
}

void ApplyPress(const Control& control, float pressScale)
{
    // Runs on release too, with target 1, so the control springs back.
    const float scale =
        Animate(AnimationId(control.Id, "press"), control.Held ? pressScale : 1.0f, PressDuration, Spring);
    TransformVertices(ImGui::GetWindowDrawList(), control.Mark, control.Centre(), scale, 0, ImVec2(0, 0), 1);
}

}  // namespace ui
