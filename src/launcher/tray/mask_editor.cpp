/*
 * Lets the user mark rectangles of the game picture by dragging over it, and hands the changed
 * list to the host. A window over the whole display is built from the game's stored areas: a
 * full-size button catches the drag, the areas with their remove buttons go over it, and the bar
 * with its message and buttons goes on top. That order matters, since a later layer has to take
 * the mouse from those under it. What must outlast a frame, such as the drag's start and the
 * chosen mode, lives in the tray's State.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/buttons.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace launcher::tray {

namespace {

// Once this many areas exist, a drag adds nothing and shows no outline, and the bar's message says
// so.
constexpr size_t MaxAreas = 16;
using ui::BodySize;
constexpr float ButtonHeight = 41.6f;

// A wide dark line under a narrow light one, so the edge shows on bright and dark pictures alike.
// strength scales both alphas: 0.7 gives 84 and 168.
void Outline(ImDrawList* drawList, ImVec2 min, ImVec2 max, float strength)
{
    const float s = ui::Scale;
    drawList->AddRect(min, max, IM_COL32(0, 0, 0, static_cast<int>(120 * strength)), 3.2f * s, 0, 4.8f * s);
    drawList->AddRect(min, max, IM_COL32(255, 255, 255, static_cast<int>(240 * strength)), 3.2f * s, 0, 1.6f * s);
}

// Draws every area with its remove button; returns the area removed this frame, if any.
std::optional<size_t> DrawAreas(const std::vector<MaskRect>& areas, bool dragging)
{
    const float s = ui::Scale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (size_t i = 0; i < areas.size(); ++i) {
        const MaskRect& area = areas[i];
        // Areas are kept as fractions of the display, so they fit any resolution: x 0.25 on a
        // display 1920 wide starts at 480.
        const ImVec2 min(area.x * display.x, area.y * display.y);
        const ImVec2 max((area.x + area.width) * display.x, (area.y + area.height) * display.y);
        drawList->AddRectFilled(min, max, area.scene != 0 ? IM_COL32(255, 255, 255, 0x1E) : IM_COL32(0, 0, 0, 0x5A),
                                3.2f * s);
        drawList->AddRect(min, max, IM_COL32(0, 0, 0, 0x78), 3.2f * s, 0, 4.8f * s);
        drawList->AddRect(min, max, IM_COL32(255, 255, 255, 0xF0), 3.2f * s, 0, 1.6f * s);
        const float side = 25.6f * s;
        // Sits in the top right corner but does not start left of the area: at scale 1 it needs
        // 30.4 pixels, so in an area 20 wide it starts at the left edge and sticks out on the
        // right.
        const ImVec2 button(std::max(min.x, max.x - side - 4.8f * s), min.y + 4.8f * s);
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetCursorScreenPos(button);
        const bool clicked = ImGui::InvisibleButton("##remove", ImVec2(side, side));
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const ImVec2 centre(button.x + side / 2, button.y + side / 2);
        drawList->AddCircleFilled(centre, side / 2, hovered ? ui::Palette.Danger : ui::Palette.Toast);
        ui::DrawIcon(drawList, ui::Cross, centre, 14.4f * s, ui::Palette.ToastText);
        // Returning here leaves the later areas undrawn for this one frame. A click does not count
        // while the drag button is held.
        if (clicked && !dragging) return i;
    }
    return std::nullopt;
}

}  // namespace

void DrawDragRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, float strength)
{
    Outline(drawList, min, max, strength);
}

void InterfaceMaskEditor(Frame& frame)
{
    State& state = Current();
    const float s = ui::Scale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##interface", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(2);
    ImDrawList* drawList = ImGui::GetWindowDrawList();

    // Edits go to a copy; the host gets the whole list at the end of a frame that changed it.
    std::vector<MaskRect> areas = frame.game->ui_mask;
    const bool detect = frame.game->detect_ui;
    // The mode counts just while detection is on, though maskScene keeps its value when detection
    // is off.
    const bool sceneMode = state.maskScene && detect;
    bool changed = false;

    // Submitted before the remove buttons and the bar, and open to overlap, so a press on those
    // goes to them and a press elsewhere starts an area.
    ImGui::SetCursorScreenPos(ImVec2(0, 0));
    ImGui::InvisibleButton("##drag", display);
    ImGui::SetItemAllowOverlap();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (ImGui::IsItemActivated()) state.maskDragStart = mouse;
    const bool dragging = ImGui::IsItemActive();
    // Sorting the two corners lets the drag run in any direction.
    const ImVec2 min(std::min(state.maskDragStart.x, mouse.x), std::min(state.maskDragStart.y, mouse.y));
    const ImVec2 max(std::max(state.maskDragStart.x, mouse.x), std::max(state.maskDragStart.y, mouse.y));
    // Both sides must pass 8 scaled pixels, so a plain click or a slip of the hand adds no area.
    if (ImGui::IsItemDeactivated() && areas.size() < MaxAreas && max.x - min.x > 8 * s && max.y - min.y > 8 * s) {
        MaskRect area;
        area.x = std::clamp(min.x / display.x, 0.0f, 1.0f);
        area.y = std::clamp(min.y / display.y, 0.0f, 1.0f);
        // The far edge is clamped before the subtraction, so the area ends inside the display: a
        // drag from 900 to 1100 on a width of 1000 gives x 0.9 and width 0.1.
        area.width = std::clamp(max.x / display.x, 0.0f, 1.0f) - area.x;
        area.height = std::clamp(max.y / display.y, 0.0f, 1.0f) - area.y;
        area.scene = sceneMode ? 1.0f : 0.0f;
        areas.push_back(area);
        changed = true;
    }
    if (const std::optional<size_t> removed = DrawAreas(areas, dragging)) {
        areas.erase(areas.begin() + static_cast<long>(*removed));
        changed = true;
    }
    // Counted after this frame's adding and removing, so the message and the drag outline follow
    // the new number.
    const bool full = areas.size() >= MaxAreas;
    if (dragging && !full) DrawDragRect(drawList, min, max, 0.7f);

    const char* message = full        ? "That is as many areas as there can be."
                          : sceneMode ? "Drag over what detection took for interface to keep effects on it."
                                      : "Drag over the game's interface to keep effects off it.";
    const float p = 9.6f * s;
    const float gap = 6.4f * s;
    const char* modeLabel = sceneMode ? "Mark interface" : "Mark scene";
    // Includes the gap after the button, so without detection both drop out of the bar's width and
    // of the button positions.
    const float modeWidth = detect ? ui::ButtonWidth(modeLabel, ui::Quiet) + gap : 0;
    const float clearWidth = ui::ButtonWidth("Clear", ui::Quiet);
    const float doneWidth = ui::ButtonWidth("Done", ui::Primary);
    const float width =
        p + p + ui::MeasureText(message, BodySize, true).x + 16 * s + modeWidth + clearWidth + gap + doneWidth + p;
    const float height = ButtonHeight * s + 2 * p;
    const ImVec2 barMin(std::round((display.x - width) / 2), 25.6f * s);
    const ImVec2 barMax(barMin.x + width, barMin.y + height);
    // Takes presses on the bar's bare parts, which would otherwise start an area behind it.
    ImGui::SetCursorScreenPos(barMin);
    ImGui::InvisibleButton("##bar", ImVec2(width, height));
    ImGui::SetItemAllowOverlap();
    ui::DrawSoftShadow(drawList, barMin, barMax, height / 2, 16 * s, 40 * s, 0.45f);
    drawList->AddRectFilled(barMin, barMax, ui::Palette.Panel, height / 2);
    drawList->AddRect(ImVec2(barMin.x + 0.5f, barMin.y + 0.5f), ImVec2(barMax.x - 0.5f, barMax.y - 0.5f),
                      ui::Palette.PanelEdge, height / 2, 0, 1);
    ui::DrawTextFit(drawList, barMin.x + 2 * p, barMax.x, barMin.y + height / 2, message, ui::Palette.Text, BodySize,
                    true, false);
    float x = barMax.x - p - doneWidth - gap - clearWidth - modeWidth;
    const float top = barMin.y + p;
    if (detect) {
        // The label names the mode a click switches to. The new mode shows from the next frame, as
        // sceneMode is already read.
        if (ui::Button(modeLabel, ImVec2(x, top), ButtonHeight * s, ui::Quiet)) state.maskScene = !sceneMode;
        x += modeWidth;
    }
    if (ui::Button("Clear", ImVec2(x, top), ButtonHeight * s, ui::Quiet, !areas.empty())) {
        areas.clear();
        changed = true;
    }
    x += clearWidth + gap;
    if (ui::Button("Done", ImVec2(x, top), ButtonHeight * s, ui::Primary)) state.maskEditing = false;
    ImGui::End();
    if (changed) frame.host->SaveInterfaceMask(frame.gameIndex, areas);
}

}  // namespace launcher::tray
