#pragma once

// The kit's input fields and popup furniture: the slider field of every numeric setting
// (drag, arrow-key steps, typed entry after a double-click), the search field, popup menu
// rows with their fade-in, and the tooltip every control shows.

#include "ui/palette.hpp"

#include <imgui.h>

#include <string>

namespace ui {

struct SliderSpec {
    std::string Label;
    float Min = 0;
    float Max = 1;  // may be below Min
    bool Integer = false;
    float Step = 0;  // grid from Min that values snap to; 0 or less for none
    // printf format of the value, given an int when Integer, else a double. A format that does
    // not take exactly one such number is replaced by "%d" or "%.3f".
    std::string Format = "%.3f";
    ImU32 FillColor = Palette.Track;
    float Rounding = 17.6f;  // design size
    bool ReportRightClick = false;
    std::string Tooltip;
};

// Sizes in pixels. rightClicked is only ever set to true; active is written every frame
// (true while dragging or typing). True when the value changed.
bool SliderField(const char* id, ImVec2 position, ImVec2 size, const SliderSpec& spec, float& value,
                 bool* rightClicked = nullptr, bool* active = nullptr);
bool SearchField(const char* id, const char* hint, char* buffer, size_t bufferSize, ImVec2 position, float width,
                 bool focus);
// At ImGui's cursor inside a popup; advances it by its size.
bool MenuRow(const char* label, bool enabled, ImU32 colour, bool hasSubmenu);
// Fades the current window in; call right after a popup or menu window begins.
float PopupAppear();
// The text as a tooltip of the last item after the short hover delay; nothing when empty.
void Tooltip(const std::string& text);

}  // namespace ui
