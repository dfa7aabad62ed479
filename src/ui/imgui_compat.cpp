/*
 * Small widgets and queries built on ImGui 1.86 calls, each run while a window is being filled.
 * The tooltip delay keeps its item, start time and last frame in the kit's state; the others keep
 * nothing and work from ImGui's cursor, active item or last item.
 */
#include "ui/imgui_compat.hpp"

#include "ui/kit_state.hpp"
#include "ui/style.hpp"

#include <imgui_internal.h>

#include <cstring>
#include <string>

namespace ui {

bool IsItemHoveredForShortDelay()
{
    if (!ImGui::IsItemHovered()) return false;
    KitState& kit = CurrentKitState();
    const ImGuiID id = ImGui::GetItemID();
    const int frame = ImGui::GetFrameCount();
    const double now = ImGui::GetTime();
    // Restarts the wait for a new item or after a gap: last seen in frame 10 and asked again in
    // 12, 10 < 11 holds. The caller must therefore ask in each frame.
    if (kit.TooltipItem != id || kit.TooltipFrame < frame - 1) {
        kit.TooltipItem = id;
        kit.TooltipSince = now;
    }
    kit.TooltipFrame = frame;
    return now - kit.TooltipSince >= ShortHoverDelay;
}

bool TextLink(const char* label)
{
    // Text after "##" is left out of the drawing but still counts for the button's ID. Some
    // visible text is needed, as ImGui asserts on a zero-width invisible button.
    const char* end = ImGui::FindRenderedTextEnd(label);
    const ImVec2 size = ImGui::CalcTextSize(label, end);
    // Read before the button, which moves the cursor on.
    const ImVec2 position = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(label, size);
    const bool hovered = ImGui::IsItemHovered();
    const ImU32 colour = GetStyleColor(ImGui::GetStyle(), StyleColor::TextLink);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddText(position, colour, label, end);
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const float y = position.y + size.y - 1;
        drawList->AddLine(ImVec2(position.x, y), ImVec2(position.x + size.x, y), colour);
    }
    return clicked;
}

bool InputTextElideLeft(const char* label, char* buffer, size_t bufferSize, ImGuiInputTextFlags flags)
{
    const bool editing = ImGui::GetActiveID() == ImGui::GetID(label);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 position = ImGui::GetCursorScreenPos();
    const float room = ImGui::CalcItemWidth() - 2 * style.FramePadding.x;
    const bool elide = !editing && ImGui::CalcTextSize(buffer).x > room;
    // ImGui draws the text from its start; while eliding it draws it invisibly and the kit
    // draws the end over it.
    if (elide) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    const bool edited = ImGui::InputText(label, buffer, bufferSize, flags);
    if (!elide) return edited;
    // Popped before the visible text is drawn, so that GetColorU32 gives the real text colour
    // again.
    ImGui::PopStyleColor();

    const float ellipsis = ImGui::CalcTextSize("...").x;
    const char* start = buffer;
    const char* end = buffer + std::strlen(buffer);
    while (start < end && ImGui::CalcTextSize(start, end).x + ellipsis > room) {
        // Drops one whole UTF-8 character: after the lead byte of a two-byte C3 A9, the
        // continuation byte A9 is skipped too. If nothing fits, only the dots remain.
        ++start;
        while (start < end && (static_cast<unsigned char>(*start) & 0xC0) == 0x80) ++start;
    }
    const std::string shown = std::string("...") + start;
    ImGui::GetWindowDrawList()->AddText(ImVec2(position.x + style.FramePadding.x, position.y + style.FramePadding.y),
                                        ImGui::GetColorU32(ImGuiCol_Text), shown.c_str());
    return edited;
}

void AllowOverlapOfLastItem()
{
    ImGui::SetItemAllowOverlap();
}

}  // namespace ui
