#pragma once

// The ImGui style the kit derives from the palette, so that stock ImGui widgets (text fields,
// scrollbars, popups) match the kit's own.

#include <imgui.h>

namespace ui {

// Colour slots by their names in current ImGui. ImGui 1.86 has 53 slots in another order and
// lacks two of these: the kit keeps TextLink itself (ui::TextLink draws with it) and
// InputTextCursor too, though 1.86 draws its text cursor in the text colour regardless.
// NavCursor is 1.86's NavHighlight.
enum class StyleColor {
    Text,
    TextDisabled,
    WindowBg,
    PopupBg,
    Border,
    FrameBg,
    FrameBgHovered,
    FrameBgActive,
    ScrollbarGrab,
    ScrollbarGrabHovered,
    ScrollbarGrabActive,
    CheckMark,
    SliderGrab,
    SliderGrabActive,
    Button,
    ButtonHovered,
    ButtonActive,
    Header,
    HeaderHovered,
    HeaderActive,
    Separator,
    TextLink,
    TextSelectedBg,
    InputTextCursor,
    DragDropTarget,
    NavCursor,
    ModalWindowDimBg,
    Count,
};

void SetStyleColor(ImGuiStyle& style, StyleColor slot, ImU32 colour);
ImU32 GetStyleColor(const ImGuiStyle& style, StyleColor slot);

// The kit's sizes at ui::Scale and a dark base colour set; every other colour transparent.
void BaseStyle(ImGuiStyle& style);
// BaseStyle, then the sizes and colours that follow the palette.
void ApplyTheme(ImGuiStyle& style);

}  // namespace ui
