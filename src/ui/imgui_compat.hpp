#pragma once

// What the kit adds to Dear ImGui 1.86 so that the interface can use the newer ImGui's means
// it was designed with. The font layer (bakes at reference sizes, ui::PushFont/ui::PopFont,
// glyph ranges) is in fonts.hpp, the colour slots by name in style.hpp, the key numbers in
// imgui_keys.hpp; GLFW 3.3 lacks the diagonal and all-way resize cursors and the not-allowed
// cursor, for which the window layer shows the arrow.

#include <imgui.h>

#include <cstddef>

namespace ui {

// Newer ImGui's short hover delay for tooltips.
inline constexpr double ShortHoverDelay = 0.15;

// The last item has been hovered for the short delay, timed on the item: hovering another item
// or leaving it for a frame starts the wait again.
bool IsItemHoveredForShortDelay();
// A clickable text in the TextLink colour, underlined while hovered, at ImGui's cursor.
bool TextLink(const char* label);
// A text field that, while not being edited, shows the end of a text too long for it behind
// "..." (long paths stay readable).
bool InputTextElideLeft(const char* label, char* buffer, size_t bufferSize, ImGuiInputTextFlags flags = 0);
// Lets a later item take the hover from the last one (newer ImGui asks before the item).
void AllowOverlapOfLastItem();

}  // namespace ui
