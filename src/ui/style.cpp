/*
 * Fills an ImGui style record with sizes and colours, and reads or writes single colours by slot.
 * SlotIndex sends each access either into the record or, at -1, into the process-wide KeptColours.
 * BaseStyle clears both stores before writing its own table; ApplyTheme runs it first and then
 * overwrites most slots from the palette, so the order of the two decides the result. Scale and
 * Palette are read during the call, so a change to either shows only once the style is applied
 * again.
 */
#include "ui/style.hpp"

#include "ui/palette.hpp"

namespace ui {

namespace {

// 1.86's slot of each named colour; -1 for the slots the kit keeps itself.
constexpr int SlotIndex[] = {
    ImGuiCol_Text,
    ImGuiCol_TextDisabled,
    ImGuiCol_WindowBg,
    ImGuiCol_PopupBg,
    ImGuiCol_Border,
    ImGuiCol_FrameBg,
    ImGuiCol_FrameBgHovered,
    ImGuiCol_FrameBgActive,
    ImGuiCol_ScrollbarGrab,
    ImGuiCol_ScrollbarGrabHovered,
    ImGuiCol_ScrollbarGrabActive,
    ImGuiCol_CheckMark,
    ImGuiCol_SliderGrab,
    ImGuiCol_SliderGrabActive,
    ImGuiCol_Button,
    ImGuiCol_ButtonHovered,
    ImGuiCol_ButtonActive,
    ImGuiCol_Header,
    ImGuiCol_HeaderHovered,
    ImGuiCol_HeaderActive,
    ImGuiCol_Separator,
    -1,
    ImGuiCol_TextSelectedBg,
    -1,
    ImGuiCol_DragDropTarget,
    ImGuiCol_NavHighlight,
    ImGuiCol_ModalWindowDimBg,
};
// Checks the length only. The entries must also stand in the order of StyleColor, since the
// enumerator's value is the index; two swapped entries would still compile and colour the wrong
// slots.
static_assert(sizeof(SlotIndex) / sizeof(SlotIndex[0]) == static_cast<size_t>(StyleColor::Count));

// The slots 1.86 lacks cannot live in its style record; they are kept once for the process,
// which is enough because every window applies its theme before it draws.
ImU32 KeptColours[static_cast<int>(StyleColor::Count)];

struct BaseColour {
    StyleColor Slot;
    ImU32 Colour;
};

// Packed with alpha in the top byte, then blue, green and red: 0x5AF5F4F4 has alpha 0x5A, 90 of
// 255, so about 35% opaque.
constexpr BaseColour BaseColours[] = {
    {StyleColor::Text, 0xFFF5F4F4},
    {StyleColor::TextDisabled, 0xFF938A8A},
    {StyleColor::WindowBg, 0xFF0C0B0B},
    {StyleColor::PopupBg, 0xFC161414},
    {StyleColor::Border, 0xFF262323},
    {StyleColor::FrameBg, 0xFF161414},
    {StyleColor::FrameBgHovered, 0xFF1E1B1B},
    {StyleColor::FrameBgActive, 0xFF1E1B1B},
    {StyleColor::ScrollbarGrab, 0xFF262323},
    {StyleColor::ScrollbarGrabHovered, 0xFF403A3A},
    {StyleColor::ScrollbarGrabActive, 0xFF403A3A},
    {StyleColor::CheckMark, 0xFFFFFFFF},
    {StyleColor::SliderGrab, 0xFFF5F4F4},
    {StyleColor::SliderGrabActive, 0xFFFFFFFF},
    {StyleColor::Button, 0xFF161414},
    {StyleColor::ButtonHovered, 0xFF1E1B1B},
    {StyleColor::ButtonActive, 0xFF262323},
    {StyleColor::Header, 0xFF161414},
    {StyleColor::HeaderHovered, 0xFF1E1B1B},
    {StyleColor::HeaderActive, 0xFF262323},
    {StyleColor::Separator, 0xFF262323},
    {StyleColor::TextLink, 0xFFFFFFFF},
    {StyleColor::TextSelectedBg, 0x5AF5F4F4},
    {StyleColor::InputTextCursor, 0xFFF5F4F4},
    {StyleColor::DragDropTarget, 0xFFF5F4F4},
    {StyleColor::NavCursor, 0xFFF5F4F4},
    {StyleColor::ModalWindowDimBg, 0x78000000},
};

// Palette colour of a slot, with an alpha factor (1 for none).
struct ThemeColour {
    StyleColor Slot;
    // A pointer to a member instead of a colour, so the table stays constant while ApplyTheme
    // reads whatever Palette holds at that moment.
    ImU32 PaletteColors::*Colour;
    float Alpha;
};

// WindowBg and ModalWindowDimBg have no entry: ApplyTheme clears the first itself, and the second
// keeps its base colour.
constexpr ThemeColour ThemeColours[] = {
    {StyleColor::Text, &PaletteColors::Text, 1},
    {StyleColor::TextDisabled, &PaletteColors::MutedText, 1},
    {StyleColor::PopupBg, &PaletteColors::Surface, 1},
    {StyleColor::Border, &PaletteColors::Text, 0.10f},
    {StyleColor::FrameBg, &PaletteColors::Fill, 1},
    {StyleColor::FrameBgHovered, &PaletteColors::FillHover, 1},
    {StyleColor::FrameBgActive, &PaletteColors::FillHover, 1},
    {StyleColor::ScrollbarGrab, &PaletteColors::FillActive, 1},
    {StyleColor::ScrollbarGrabHovered, &PaletteColors::Text, 0.43f},
    {StyleColor::ScrollbarGrabActive, &PaletteColors::Text, 0.43f},
    {StyleColor::CheckMark, &PaletteColors::Text, 1},
    {StyleColor::SliderGrab, &PaletteColors::Text, 1},
    {StyleColor::SliderGrabActive, &PaletteColors::Text, 1},
    {StyleColor::Button, &PaletteColors::Fill, 1},
    {StyleColor::Header, &PaletteColors::Fill, 1},
    {StyleColor::ButtonHovered, &PaletteColors::FillHover, 1},
    {StyleColor::HeaderHovered, &PaletteColors::FillHover, 1},
    {StyleColor::ButtonActive, &PaletteColors::FillActive, 1},
    {StyleColor::HeaderActive, &PaletteColors::FillActive, 1},
    {StyleColor::Separator, &PaletteColors::Text, 0.12f},
    {StyleColor::TextLink, &PaletteColors::Text, 1},
    {StyleColor::InputTextCursor, &PaletteColors::Text, 1},
    {StyleColor::DragDropTarget, &PaletteColors::Text, 1},
    {StyleColor::NavCursor, &PaletteColors::Text, 1},
    {StyleColor::TextSelectedBg, &PaletteColors::Text, 0.18f},
};

}  // namespace

// For a kept slot the style argument is left untouched, so two style records share one value
// there. Count is no valid slot: it would index past the end of the table.
void SetStyleColor(ImGuiStyle& style, StyleColor slot, ImU32 colour)
{
    const int index = SlotIndex[static_cast<int>(slot)];
    if (index < 0) {
        KeptColours[static_cast<int>(slot)] = colour;
    } else {
        style.Colors[index] = ImGui::ColorConvertU32ToFloat4(colour);
    }
}

ImU32 GetStyleColor(const ImGuiStyle& style, StyleColor slot)
{
    const int index = SlotIndex[static_cast<int>(slot)];
    if (index < 0) return KeptColours[static_cast<int>(slot)];
    return ImGui::ColorConvertFloat4ToU32(style.Colors[index]);
}

void BaseStyle(ImGuiStyle& style)
{
    // Sizes are computed from constants and not scaled in place, so repeated calls do not
    // compound. Fields not assigned here keep what the record already held.
    const float s = Scale;
    style.Alpha = 1;
    style.DisabledAlpha = 0.45f;
    style.WindowPadding = ImVec2(0, 0);
    style.WindowRounding = 12 * s;
    style.WindowBorderSize = 1;
    style.WindowMinSize = ImVec2(1, 1);
    style.ChildRounding = 8 * s;
    style.ChildBorderSize = 1;
    style.PopupRounding = 10 * s;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(10 * s, 6 * s);
    style.FrameRounding = 6 * s;
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(8 * s, 8 * s);
    style.ItemInnerSpacing = ImVec2(8 * s, 6 * s);
    style.IndentSpacing = 16 * s;
    style.ScrollbarSize = 8 * s;
    style.ScrollbarRounding = 4 * s;
    style.GrabMinSize = 10 * s;
    style.GrabRounding = 4 * s;
    style.TabRounding = 6 * s;

    for (ImVec4& colour : style.Colors) colour = ImVec4(0, 0, 0, 0);
    // The loop above cannot reach the kept slots, so this one clears them too; a slot dropped from
    // BaseColours then turns transparent instead of keeping an earlier colour.
    for (int slot = 0; slot < static_cast<int>(StyleColor::Count); ++slot) {
        SetStyleColor(style, static_cast<StyleColor>(slot), 0);
    }
    for (const BaseColour& base : BaseColours) SetStyleColor(style, base.Slot, base.Colour);
}

void ApplyTheme(ImGuiStyle& style)
{
    BaseStyle(style);
    const float s = Scale;
    style.FrameRounding = 8 * s;
    style.PopupRounding = 12 * s;
    style.GrabRounding = 4 * s;
    style.ScrollbarSize = 6 * s;

    // BaseStyle has just set an opaque background; clearing it lets what lies behind an ImGui
    // window show through.
    SetStyleColor(style, StyleColor::WindowBg, 0);
    for (const ThemeColour& theme : ThemeColours) {
        SetStyleColor(style, theme.Slot, WithAlpha(Palette.*theme.Colour, theme.Alpha));
    }
}

}  // namespace ui
