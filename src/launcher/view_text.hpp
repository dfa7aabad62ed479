#pragma once

// Text drawn at the kit's design sizes, the way every launcher view writes it.

#include <imgui.h>

#include <string_view>

#include "ui/palette.hpp"

namespace launcher {

// Design sizes are multiplied by it when drawn.
inline float S()
{
    return ui::Scale;
}

// Sizes are design sizes (the kit multiplies them by the interface scale).
float TextWidth(std::string_view text, float size, bool bold);
float TextHeight(float size, bool bold);
// Wrapped at the width; the height.
float WrappedHeight(std::string_view text, float size, bool bold, float width);
float DrawWrapped(ImDrawList* drawList, ImVec2 position, float width, std::string_view text, ImU32 colour, float size,
                  bool bold);

}  // namespace launcher
