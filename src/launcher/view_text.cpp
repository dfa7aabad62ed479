/*
 * Passes text measuring and drawing on to the kit, giving empty text no height and treating wrap
 * widths below 1 as 1.
 */
#include "launcher/view_text.hpp"

#include "ui/fonts.hpp"
#include "ui/text.hpp"

namespace launcher {

float TextWidth(std::string_view text, float size, bool bold)
{
    return ui::MeasureText(text, size, bold).x;
}

float TextHeight(float size, bool bold)
{
    // The font is pushed only to read its resulting size, and popped again so that ImGui's font
    // stack stays balanced.
    ui::PushFont(size, bold);
    const float height = ImGui::GetFontSize();
    ui::PopFont();
    return height;
}

float WrappedHeight(std::string_view text, float size, bool bold, float width)
{
    if (text.empty()) return 0;
    return ui::MeasureText(text, size, bold, width > 1 ? width : 1).y;
}

float DrawWrapped(ImDrawList* drawList, ImVec2 position, float width, std::string_view text, ImU32 colour, float size,
                  bool bold)
{
    if (text.empty()) return 0;
    return ui::DrawWrappedText(drawList, position, position.x + (width > 1 ? width : 1), text, colour, size, bold);
}

}  // namespace launcher
