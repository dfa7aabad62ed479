#include "launcher/launcher_rows.hpp"

#include "launcher/view_text.hpp"
#include "ui/buttons.hpp"
#include "ui/palette.hpp"
#include "ui/text.hpp"

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

constexpr float GapSize = 8.8f;
using ui::RowHeight;
constexpr float SwitchWidth = 54.4f;
constexpr float SwitchHeight = 32;

void CloseLine(RowLayout& layout)
{
    layout.usedHeight += layout.lineHeight + layout.Gap();
    layout.column = 0;
    layout.lineHeight = 0;
}

void FillCell(const ImRect& cell)
{
    ImGui::GetWindowDrawList()->AddRectFilled(cell.Min, cell.Max, ui::Palette.Fill, 8 * S());
}

// A cell one column wide when the content fits one, else the whole line.
ImRect PlaceFitting(RowLayout& layout, float height, float content)
{
    return layout.Place(height, content <= layout.columnWidth ? 1 : 0);
}

}  // namespace

float RowLayout::Gap() const
{
    return GapSize * S();
}

RowLayout RowLayout::Make(ImVec2 position, float width, float minimumColumn)
{
    RowLayout layout;
    layout.left = position.x;
    layout.top = position.y;
    layout.width = width;
    const float gap = GapSize * S();
    layout.columns = std::max(1, static_cast<int>(std::floor((width + gap) / (minimumColumn * S() + gap))));
    layout.columnWidth = (width - static_cast<float>(layout.columns - 1) * gap) / static_cast<float>(layout.columns);
    return layout;
}

ImRect RowLayout::Place(float height, int span)
{
    if (span < 1 || span > columns) span = columns;
    if (column > 0 && span + column > columns) CloseLine(*this);
    const float gap = Gap();
    const float cellWidth =
        span == columns ? width : static_cast<float>(span) * columnWidth + static_cast<float>(span - 1) * gap;
    const ImVec2 min(left + static_cast<float>(column) * (columnWidth + gap), top + usedHeight);
    column += span;
    lineHeight = std::max(lineHeight, height);
    if (column >= columns) CloseLine(*this);
    return ImRect(min, ImVec2(min.x + cellWidth, min.y + height));
}

float RowLayout::Height() const
{
    const float open = column > 0 ? lineHeight + Gap() : 0;
    return std::max(0.0f, usedHeight + open - Gap());
}

ImRect DrawNoteRow(RowLayout& layout, const std::string& text, ImU32 colour)
{
    const float wrap = layout.width - 9.6f * S();
    const ImRect cell = layout.Place(WrappedHeight(text, 19.2f, false, wrap) + 4 * S(), 0);
    DrawWrapped(ImGui::GetWindowDrawList(), ImVec2(cell.Min.x + 4.8f * S(), cell.Min.y + 2 * S()),
                cell.GetWidth() - 9.6f * S(), text, colour, 19.2f, false);
    return cell;
}

ImRect DrawSettingRow(RowLayout& layout, const std::string& title, const std::string& description, float controlWidth)
{
    const float textWidth = std::max(120 * S(), layout.width - (17.6f + 12.8f + 11.2f) * S() - controlWidth);
    const float titleHeight = WrappedHeight(title, 19.2f, true, textWidth);
    const float descriptionHeight = WrappedHeight(description, 17.28f, false, textWidth);
    const float block = titleHeight + descriptionHeight + (description.empty() ? 0 : 2 * S());
    const ImRect cell = layout.Place(std::max(RowHeight * S(), block + 2 * 11.2f * S()), 0);
    FillCell(cell);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float x = cell.Min.x + 17.6f * S();
    const float y = cell.Min.y + (cell.GetHeight() - block) / 2;
    DrawWrapped(drawList, ImVec2(x, y), textWidth, title, ui::Palette.Text, 19.2f, true);
    if (!description.empty())
        DrawWrapped(drawList, ImVec2(x, y + titleHeight + 2 * S()), textWidth, description, ui::Palette.MutedText,
                    17.28f, false);
    return cell;
}

std::optional<bool> SwitchRow(RowLayout& layout, const char* id, const std::string& title, bool value,
                              const std::string& description)
{
    ImRect cell;
    if (!description.empty()) {
        cell = DrawSettingRow(layout, title, description, SwitchWidth * S());
    } else {
        const float content = (17.6f + 9.6f + SwitchWidth + 11.2f) * S() + TextWidth(title, 19.2f, true);
        cell = PlaceFitting(layout, RowHeight * S(), content);
        FillCell(cell);
        ui::DrawTextFit(ImGui::GetWindowDrawList(), cell.Min.x + 17.6f * S(),
                        cell.Max.x - (11.2f + SwitchWidth + 9.6f) * S(), cell.GetCenter().y, title, ui::Palette.Text,
                        19.2f, true, false);
    }
    ImGui::PushID(id);
    const ImVec2 position(cell.Max.x - (11.2f + SwitchWidth) * S(), cell.GetCenter().y - SwitchHeight * S() / 2);
    const bool clicked = ui::ToggleSwitch("switch", position, value);
    ImGui::PopID();
    if (clicked) return !value;
    return std::nullopt;
}

int ChoiceRow(RowLayout& layout, const char* id, const std::string& title, const std::vector<std::string>& options,
              int current)
{
    const float choice = ui::SegmentedChoiceWidth(options, false);
    const float content = (17.6f + 9.6f + 5.6f) * S() + TextWidth(title, 19.2f, true) + choice;
    const ImRect cell = PlaceFitting(layout, RowHeight * S(), content);
    FillCell(cell);
    const float choiceLeft = cell.Max.x - 5.6f * S() - choice;
    ui::DrawTextFit(ImGui::GetWindowDrawList(), cell.Min.x + 17.6f * S(), choiceLeft - 9.6f * S(), cell.GetCenter().y,
                    title, ui::Palette.Text, 19.2f, true, false);
    ImGui::PushID(id);
    const int clicked =
        ui::SegmentedChoice("choices", ImVec2(choiceLeft, cell.Min.y + 5.6f * S()), options, current, false);
    ImGui::PopID();
    return clicked == current ? -1 : clicked;
}

int ButtonsRow(RowLayout& layout, const char* id, const std::string& title, const std::vector<ButtonSpec>& buttons,
               const std::string& description)
{
    float total = 0;
    for (const ButtonSpec& button : buttons) total += ui::ButtonWidth(button.label.c_str(), button.kind) + 6.4f * S();
    ImRect cell;
    float x = 0, y = 0;
    if (!description.empty()) {
        cell = DrawSettingRow(layout, title, description, total);
        x = cell.Max.x - total;
        y = cell.GetCenter().y - 18 * S();
    } else {
        const float content = (17.6f + 9.6f) * S() + TextWidth(title, 19.2f, true) + total;
        const bool secondLine = content > layout.width;
        cell = PlaceFitting(layout, (RowHeight + (secondLine ? 36 + 4 : 0)) * S(), content);
        FillCell(cell);
        if (secondLine) {
            x = cell.Min.x + 5.6f * S();
            y = cell.Max.y - 4 * S() - 36 * S();
        } else {
            x = cell.Max.x - total;
            y = cell.GetCenter().y - 18 * S();
        }
        const float titleRight = secondLine ? cell.Max.x - 17.6f * S() : x - 9.6f * S();
        const float titleY = secondLine ? cell.Min.y + RowHeight * S() / 2 : cell.GetCenter().y;
        if (!title.empty())
            ui::DrawTextFit(ImGui::GetWindowDrawList(), cell.Min.x + 17.6f * S(), titleRight, titleY, title,
                            ui::Palette.Text, 19.2f, true, false);
    }
    int clicked = -1;
    ImGui::PushID(id);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ButtonSpec& button = buttons[i];
        if (ui::Button(button.label.c_str(), ImVec2(x, y), 36 * S(), button.kind, button.enabled))
            clicked = static_cast<int>(i);
        x += ui::ButtonWidth(button.label.c_str(), button.kind) + 6.4f * S();
    }
    ImGui::PopID();
    return clicked;
}

}  // namespace launcher
