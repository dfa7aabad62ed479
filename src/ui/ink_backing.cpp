#include "ui/ink_backing.hpp"

#include "ui/palette.hpp"

#include <algorithm>

namespace ui {

float PanelAlphaBelow = 1.0f;

namespace {

bool IsPanelInk(ImU32 ink)
{
    const ImU32 colour = ink & ~IM_COL32_A_MASK;
    for (ImU32 own : {Palette.Text, Palette.MutedText, Palette.Danger, Palette.Warning})
        if (colour == (own & ~IM_COL32_A_MASK)) return true;
    return false;
}

}  // namespace

float PlateAlpha(float panelAlpha)
{
    const float through = 1 - std::clamp(panelAlpha, 0.0f, 1.0f);
    if (through <= 1 - LeastInkGround) return 0;
    return 1 - (1 - LeastInkGround) / through;
}

ImU32 PlateColor(ImU32 ink)
{
    const float plate = PlateAlpha(PanelAlphaBelow);
    if (plate <= 0 || !IsPanelInk(ink)) return 0;
    const float inkAlpha = static_cast<float>(ink >> IM_COL32_A_SHIFT) / 255.0f;
    const ImU32 colour = WithAlpha(Palette.Panel | IM_COL32_A_MASK, plate * std::min(1.0f, inkAlpha / QuietLineAlpha));
    return (colour & IM_COL32_A_MASK) == 0 ? 0 : colour;
}

void BackInk(ImDrawList* drawList, ImVec2 min, ImVec2 max, ImU32 ink, float rounding)
{
    const ImU32 plate = PlateColor(ink);
    if (plate != 0) drawList->AddRectFilled(min, max, plate, rounding);
}

void BackTextBox(float width)
{
    const ImVec2 min = ImGui::GetCursorScreenPos();
    BackInk(ImGui::GetWindowDrawList(), min, ImVec2(min.x + width, min.y + ImGui::GetFrameHeight()), Palette.Text,
            ImGui::GetStyle().FrameRounding);
}

}  // namespace ui
