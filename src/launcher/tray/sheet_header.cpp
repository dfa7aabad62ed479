/*
 * Draws the head of a sheet: a heading, an optional text and a row of buttons, and returns the
 * index of the button clicked in this frame, or -1. The sizes are measured first, because the
 * layout depends on whether the text still has room beside the buttons. The total height goes out
 * through the height pointer, which may be null, so that the caller can place its content below.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/buttons.hpp"
#include "ui/palette.hpp"
#include "ui/text.hpp"

#include <algorithm>

namespace launcher::tray {

namespace {

constexpr float ButtonHeight = 41.6f;
constexpr float ButtonGap = 6.4f;
constexpr float TextSize = 19.2f;

float TextHeight(const std::string& text, float size, bool bold, float wrap)
{
    return text.empty() ? 0.0f : ui::MeasureText(text, size, bold, wrap).y;
}

}  // namespace

int SheetHeader(Frame& frame, ImVec2 corner, float width, const std::string& heading, const std::string& text,
                const std::vector<Action>& buttons, float* height, bool wrapHeading)
{
    const float s = ui::Scale;
    float buttonsWidth = 0;
    // Each button adds its width and one gap, and the gap after the last is taken off again. With
    // no buttons that would leave -6.4 at scale 1, hence the floor of zero.
    for (const Action& button : buttons) buttonsWidth += ui::ButtonWidth(button.label, button.kind) + ButtonGap * s;
    buttonsWidth = std::max(0.0f, buttonsWidth - ButtonGap * s);
    float textWidth = width - buttonsWidth - 12.8f * s;
    // At scale 1 a width of 500 with 250 of buttons leaves 237.2 for text, so both share a line;
    // at 400 only 137.2 is left, and the buttons move below the text, which gets the full width.
    const bool beside = textWidth >= 160 * s;
    if (!beside) textWidth = width;

    const float headingSize = frame.sideDocked ? 26.88f : 34.56f;
    const float headingHeight = TextHeight(heading, headingSize, true, wrapHeading ? textWidth : -1);
    const float gap = !heading.empty() && !text.empty() ? 4.8f * s : 0;
    const float textHeight = TextHeight(text, TextSize, false, textWidth);
    const float block = headingHeight + gap + textHeight;
    const float total =
        beside ? std::max(ButtonHeight * s, block) : block + (buttons.empty() ? 0 : 9.6f * s + ButtonHeight * s);
    // Side by side, the text block and the buttons share their bottom edge, so a short text sits
    // lower when the buttons are taller.
    const float blockTop = beside ? corner.y + total - block : corner.y;

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (wrapHeading) {
        ui::DrawWrappedText(drawList, ImVec2(corner.x, blockTop), corner.x + textWidth, heading, ui::Palette.Text,
                            headingSize, true);
    } else {
        ui::DrawTextFit(drawList, corner.x, corner.x + textWidth, blockTop + headingHeight / 2, heading,
                        ui::Palette.Text, headingSize, true, false);
    }
    if (!text.empty()) {
        ui::DrawWrappedText(drawList, ImVec2(corner.x, blockTop + headingHeight + gap), corner.x + textWidth, text,
                            ui::Palette.MutedText, TextSize, false);
    }
    int clicked = -1;
    float x = corner.x + width - buttonsWidth;
    const float top = corner.y + total - ButtonHeight * s;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (ui::Button(buttons[i].label, ImVec2(x, top), ButtonHeight * s, buttons[i].kind)) {
            clicked = static_cast<int>(i);
        }
        x += ui::ButtonWidth(buttons[i].label, buttons[i].kind) + ButtonGap * s;
    }
    if (height) *height = total;
    return clicked;
}

}  // namespace launcher::tray
