/*
 * Moves the tray's panel by dragging and resizes it by a corner handle. While either goes on, the
 * tray's State holds the grab and the frames in between follow it; the host hears of the new
 * position or size when the mouse is released. A drop picks docked left, docked right or free, and
 * stores the place as fractions of the display rather than pixels. Both gestures read ImGui's last
 * item, so their checks must directly follow the item they belong to.
 */
#include "launcher/tray/tray_body.hpp"

#include "ui/animation.hpp"
#include "ui/fields.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/palette.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace launcher::tray {

namespace {

// Lengths here are for scale 1 and get multiplied by ui::Scale where they are used.
constexpr float DockDistance = 90;
constexpr float ScreenMargin = 20;
constexpr float HandleSize = 22.4f;
constexpr float HandleInset = 6;

// Where the panel goes after a drop, and where the stored position puts it from now on.
void Drop(Frame& frame, ImVec2 mouse)
{
    State& state = Current();
    const float s = ui::Scale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const int buttons = frame.model->menu_buttons;
    // Docking goes by the mouse, not the panel's edge. On a display narrow enough for both zones
    // to overlap, left wins.
    const bool left = mouse.x < DockDistance * s;
    const bool right = !left && mouse.x > display.x - DockDistance * s;
    // menu_buttons is 0 for automatic, 1 for top and 2 for bottom; automatic takes the top when
    // the mouse is in the upper 42 percent.
    const bool onTop = buttons == 1 || (buttons == 0 && mouse.y < 0.42f * display.y);
    const float width = left || right ? DockedWidth * s : std::min(FreeWidth * s, 0.94f * display.x);
    // Exactly 0 and 1 mean docked, so a free panel is held to 0.01 to 0.99 and cannot be taken for
    // a docked one.
    const float x = left    ? 0.0f
                    : right ? 1.0f
                            : std::clamp((frame.panelPos.x + frame.panelWidth / 2) / display.x, 0.01f, 0.99f);
    const float h = frame.panelHeight;
    const float bar = frame.barHeight;
    // The inner max covers a panel too tall for the display: both limits then meet at the margin
    // and the top edge stays on screen.
    const float top = std::min(std::max(frame.panelPos.y, ScreenMargin * s),
                               std::max(ScreenMargin * s, display.y - h - ScreenMargin * s));
    // The stored y is the centre of the button bar, not the panel's top, so the bar keeps its
    // place when the panel's height changes.
    const float anchor = onTop ? top + PanelMargin * s + bar / 2 : top + h - PanelMargin * s - bar / 2;
    float y = std::clamp(anchor / display.y, 0.0f, 1.0f);
    // In automatic mode y must agree with the side chosen: a top bar centred at 0.55 is stored as
    // 0.49.
    if (buttons == 0) y = onTop ? std::min(y, 0.49f) : std::max(y, 0.5f);
    state.seenMenuX = state.menuX = x;
    state.seenMenuY = state.menuY = y;
    frame.host->SetMenuPosition(x, y);

    const float centre = left    ? ScreenMargin * s + width / 2
                         : right ? display.x - ScreenMargin * s - width / 2
                                 : x * display.x;
    // Undoes the anchor sum to get the panel's top from the stored y.
    const float newTop = ClampPanelTop(
        onTop ? y * display.y - PanelMargin * s - bar / 2 : y * display.y + bar / 2 + PanelMargin * s - h, h, onTop);
    const float newLeft = std::clamp(centre - width / 2, 0.0f, std::max(0.0f, display.x - width));
    // The offset from the new place back to where the panel was let go, divided by the scale so it
    // is in unscaled units.
    ui::SnapAnimationVec2(AnimationKey("drop"),
                          ImVec2((frame.panelPos.x - newLeft) / s, (frame.panelPos.y - newTop) / s));
}

}  // namespace

void MoveMenu(Frame& frame)
{
    State& state = Current();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const ImGuiID item = ImGui::GetItemID();
    if (ImGui::IsItemActivated()) {
        state.movingMenu = true;
        state.moveGrab = ImVec2(mouse.x - frame.panelPos.x, mouse.y - frame.panelPos.y);
        state.movingItem = item;
    }
    // Other items may call this in the same frame; just the one that was grabbed may go on with
    // the move or end it.
    if (!state.movingMenu || state.movingItem != item) return;
    if (ImGui::IsItemActive()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    } else if (ImGui::IsItemDeactivated()) {
        state.movingMenu = false;
        Drop(frame, mouse);
    } else {
        // A control over the strip took the press in the frame it began.
        state.movingMenu = false;
    }
}

// When the panel is taller than the space, the side with the buttons wins. With a height of 700, a
// panel of 800 and scale 1, the top becomes 8 with buttons on top, or -108 without, which puts the
// bottom at 692.
float ClampPanelTop(float top, float panelHeight, bool buttonsOnTop)
{
    const float margin = 8 * ui::Scale;
    const float lowest = ImGui::GetIO().DisplaySize.y - margin - panelHeight;
    return buttonsOnTop ? std::max(margin, std::min(top, lowest)) : std::min(lowest, std::max(top, margin));
}

void SizeHandle(Frame& frame, ImVec2 panelMin, ImVec2 panelMax)
{
    State& state = Current();
    if (InCard() || !frame.model->menu_size_percent) return;
    const float s = ui::Scale;
    // A panel docked right has its right edge fixed, so the handle goes to the left corner.
    const bool atLeft = state.menuX == 1;
    const float size = HandleSize * s;
    const ImVec2 min(atLeft ? panelMin.x + HandleInset * s : panelMax.x - HandleInset * s - size,
                     panelMax.y - HandleInset * s - size);
    ImGui::SetCursorScreenPos(min);
    ImGui::InvisibleButton("##size", ImVec2(size, size));
    if (!frame.buttonsOnTop) ui::AllowOverlapOfLastItem();
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    if (hovered || active) ImGui::SetMouseCursor(atLeft ? ImGuiMouseCursor_ResizeNESW : ImGuiMouseCursor_ResizeNWSE);
    const float mouseX = ImGui::GetIO().MousePos.x;
    if (ImGui::IsItemActivated()) {
        state.sizing = true;
        state.sizeAtGrab = state.sizePercent;
        state.sizeGrabX = mouseX;
        // The point that stays put while the size changes: the docked edge, or the middle of a
        // free panel.
        state.sizeAnchorX = state.menuX == 0   ? panelMin.x
                            : state.menuX == 1 ? panelMax.x
                                               : (panelMin.x + panelMax.x) / 2;
    }
    // The size grows with the mouse's distance from the anchor: grabbed 400 pixels away at 100
    // percent and pulled to 500, it becomes 125. A grab within a pixel of the anchor is ignored,
    // as the division would blow up.
    if (state.sizing && active && std::fabs(state.sizeGrabX - state.sizeAnchorX) > 1) {
        const float percent =
            (mouseX - state.sizeAnchorX) * static_cast<float>(state.sizeAtGrab) / (state.sizeGrabX - state.sizeAnchorX);
        state.sizePercent = std::clamp(static_cast<int>(std::lround(percent)), 75, 200);
    }
    if (state.sizing && ImGui::IsItemDeactivated()) {
        state.sizing = false;
        frame.host->SetMenuSize(state.sizePercent);
    } else if (state.sizing && !active) {
        // The bar over the handle took the press in the frame it began.
        state.sizing = false;
    }
    ui::Tooltip("Drag to make everything bigger or smaller");

    // An arc round the centre of the panel's rounded corner, facing the corner.
    const ImVec2 centre(atLeft ? panelMin.x + PanelRadius * s : panelMax.x - PanelRadius * s,
                        panelMax.y - PanelRadius * s);
    // Angles run clockwise from the right because y points down, so a quarter of pi faces the
    // bottom right corner.
    const float facing = atLeft ? 3 * IM_PI / 4 : IM_PI / 4;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->PathArcTo(centre, PanelRadius * s - HandleInset * s, facing - IM_PI / 4, facing + IM_PI / 4, 12);
    drawList->PathStroke(hovered || active ? ui::Palette.Text : ui::Palette.FillActive, 0, 3.2f * s);
}

}  // namespace launcher::tray
