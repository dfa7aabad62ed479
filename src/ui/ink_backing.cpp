#include "ui/ink_backing.hpp"

#include "ui/kit_state.hpp"
#include "ui/palette.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace ui {

namespace {

int Channel(ImU32 colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

// Whether the colour lies on the blend from a to b (as LerpColor makes it), alpha aside.
bool IsBlend(ImU32 colour, ImU32 a, ImU32 b)
{
    int widest = IM_COL32_R_SHIFT;
    for (int shift : {IM_COL32_G_SHIFT, IM_COL32_B_SHIFT})
        if (std::abs(Channel(b, shift) - Channel(a, shift)) > std::abs(Channel(b, widest) - Channel(a, widest)))
            widest = shift;
    const int span = Channel(b, widest) - Channel(a, widest);
    const float t = span == 0 ? 0.0f : static_cast<float>(Channel(colour, widest) - Channel(a, widest)) / span;
    if (t < 0 || t > 1) return false;
    for (int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
        const float expected = Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t;
        if (std::abs(static_cast<float>(Channel(colour, shift)) - expected) > 1.5f) return false;
    }
    return true;
}

// One of the panel's inks, or a blend of two of them, as a colour passing from one to the other
// (a tile's name as it turns on) is: its plate must not blink out halfway.
bool IsPanelInk(ImU32 ink)
{
    const ImU32 inks[] = {Palette.Text, Palette.MutedText, Palette.Danger, Palette.Warning};
    for (size_t i = 0; i < std::size(inks); ++i)
        for (size_t j = i; j < std::size(inks); ++j)
            if (IsBlend(ink, inks[i], inks[j])) return true;
    return false;
}

// The corners of the plate to round: those on no side that the clip rect cut off, whose edge
// must end square as the cut item's does.
ImDrawFlags UncutCorners(const ImRect& plate, const ImRect& kept)
{
    const bool top = kept.Min.y == plate.Min.y;
    const bool bottom = kept.Max.y == plate.Max.y;
    const bool left = kept.Min.x == plate.Min.x;
    const bool right = kept.Max.x == plate.Max.x;
    ImDrawFlags corners = 0;
    if (top && left) corners |= ImDrawFlags_RoundCornersTopLeft;
    if (top && right) corners |= ImDrawFlags_RoundCornersTopRight;
    if (bottom && left) corners |= ImDrawFlags_RoundCornersBottomLeft;
    if (bottom && right) corners |= ImDrawFlags_RoundCornersBottomRight;
    return corners == 0 ? ImDrawFlags_RoundCornersNone : corners;
}

// Grows the last plate to hold the rectangle as well, when it overlaps that rectangle in the same
// list and colour and the clip rect it was drawn under shows all of the rectangle: lines one under
// the other, or an icon and its label, share one plate, since a plate over another shows as a
// darker band. Each of its corners moves with its side, so its rounding stays as drawn.
bool JoinLastPlate(ImDrawList* drawList, const ImRect& rect, ImU32 plate)
{
    Plate& last = CurrentKitState().LastPlate;
    const ImRect lastRect(last.Min, last.Max);
    if (last.List != drawList || last.Frame != ImGui::GetFrameCount() || last.Colour != plate ||
        last.EndVertex > drawList->VtxBuffer.Size || !lastRect.Overlaps(rect) || !ImRect(last.Clip).Contains(rect))
        return false;
    ImRect joined = lastRect;
    joined.Add(rect);
    const ImVec2 centre = lastRect.GetCenter();
    for (int i = last.FirstVertex; i < last.EndVertex; ++i) {
        ImVec2& pos = drawList->VtxBuffer[i].pos;
        pos.x += pos.x < centre.x ? joined.Min.x - lastRect.Min.x : joined.Max.x - lastRect.Max.x;
        pos.y += pos.y < centre.y ? joined.Min.y - lastRect.Min.y : joined.Max.y - lastRect.Max.y;
    }
    last.Min = joined.Min;
    last.Max = joined.Max;
    return true;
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
    const float plate = PlateAlpha(CurrentKitState().PanelAlphaBelow);
    if (plate <= 0 || !IsPanelInk(ink)) return 0;
    const float inkAlpha = static_cast<float>(ink >> IM_COL32_A_SHIFT) / 255.0f;
    const ImU32 colour = WithAlpha(Palette.Panel | IM_COL32_A_MASK, plate * std::min(1.0f, inkAlpha / QuietLineAlpha));
    return (colour & IM_COL32_A_MASK) == 0 ? 0 : colour;
}

void BackInk(ImDrawList* drawList, ImVec2 min, ImVec2 max, ImU32 ink, float rounding, const ImRect& drawn)
{
    const ImU32 plate = PlateColor(ink);
    if (plate == 0) return;
    // A plate reaches a little past its item, so an item just outside a scroll area's edge would
    // leave an empty band of plate inside it.
    const ImVec4 clip = drawList->_CmdHeader.ClipRect;
    const ImRect clipRect(clip);
    ImRect shown = drawn;
    shown.ClipWithFull(clipRect);
    if (shown.Min.x >= shown.Max.x || shown.Min.y >= shown.Max.y) return;
    const ImRect whole(min, max);
    ImRect kept = whole;
    kept.ClipWithFull(clipRect);
    if (kept.Min.x >= kept.Max.x || kept.Min.y >= kept.Max.y || JoinLastPlate(drawList, kept, plate)) return;
    const int first = drawList->VtxBuffer.Size;
    drawList->AddRectFilled(kept.Min, kept.Max, plate, rounding, UncutCorners(whole, kept));
    CurrentKitState().LastPlate = {drawList, ImGui::GetFrameCount(),   kept.Min, kept.Max, plate,
                                   first,    drawList->VtxBuffer.Size, clip};
}

void BackTextBox(float width)
{
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + width, min.y + ImGui::GetFrameHeight());
    BackInk(ImGui::GetWindowDrawList(), min, max, Palette.Text, ImGui::GetStyle().FrameRounding, ImRect(min, max));
}

}  // namespace ui
