/*
 * Builds rows of controls in two steps: a factory measures its text and captures values in a draw
 * callback, then LayoutFields assigns every field a cell and runs the callbacks inside a scrolling
 * child. The grid comes first, because Choices and Switched pick their span from its column width
 * and LayoutFields must flow them with the same grid. Heights are fixed when a field is built, so
 * ui::Scale must not change before it is drawn. Fields hold copies of the values they show; a
 * click goes to a callback or to ImGui storage, and shows once the caller builds the fields again.
 */
#include "launcher/tray/tray_fields.hpp"

#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace launcher::tray {

namespace {

using ui::BodySize;
constexpr float HeadingSize = 18.24f;
using ui::RowHeight;
constexpr float CardRadius = 17.6f;
// Used both when drawing a label and when testing whether a row fits, so the two stay in step.
constexpr float LabelInset = 17.6f;

// Size and flag must match those the labels are drawn with, or the fit tests below measure a
// different text.
float LabelWidth(const std::string& label)
{
    return ui::MeasureText(label, BodySize, true).x;
}

std::vector<std::string> Texts(const std::vector<const char*>& options)
{
    return std::vector<std::string>(options.begin(), options.end());
}

}  // namespace

// Fits as many columns of at least the minimum width as it can, then stretches them to fill the
// space. At scale 1, 960 available and a minimum of 300 give (960 + 8.8) / 308.8 = 3.1, so 3
// columns of (960 - 17.6) / 3 = 314.1. When fewer than two fit there is one column of the full
// width, which may be below the minimum.
Grid MakeGrid(float available, float minimumColumn)
{
    const float gap = GridGap * ui::Scale;
    // One gap is added to the available width because n columns have only n - 1 gaps between them.
    const int n = static_cast<int>((available + gap) / (minimumColumn + gap));
    Grid grid;
    grid.columns = n >= 2 ? n : 1;
    grid.width = (available - static_cast<float>(grid.columns - 1) * gap) / static_cast<float>(grid.columns);
    return grid;
}

// Reverses MakeGrid: 3 columns of 314.1 and two gaps of 8.8 give 960 again.
float RowWidth(const Grid& grid)
{
    return static_cast<float>(grid.columns) * grid.width + static_cast<float>(grid.columns - 1) * GridGap * ui::Scale;
}

// Positions are worked out for the whole list before anything is drawn, because BeginChild needs
// the final height. The callbacks run while the list is being walked, so they must not change the
// list itself.
float LayoutFields(const char* childId, const std::vector<Field>& fields, const Grid& grid, ImVec2 corner, ImVec2 size,
                   float limit)
{
    const float gap = GridGap * ui::Scale;
    const float outset = 4 * ui::Scale;
    struct Cell {
        ImVec2 min;
        ImVec2 size;
    };
    std::vector<Cell> cells;
    cells.reserve(fields.size());
    int column = 0;
    float top = 0;
    float tallest = 0;
    const auto newRow = [&] {
        top += tallest + gap;
        column = 0;
        tallest = 0;
    };
    for (const Field& field : fields) {
        // A span wider than the grid shrinks to the whole row, so a field of span 2 still fits a
        // single column.
        const bool spans = field.span != 0 && field.span <= grid.columns;
        const int count = spans ? field.span : grid.columns;
        // A field that doesn't fit in what is left of the row starts the next one and leaves the
        // rest blank: in 3 columns, two fields of span 2 take two rows.
        if (column > 0 && column + count > grid.columns) newRow();
        const float left = static_cast<float>(column) * (grid.width + gap);
        const float width =
            field.span != 0 ? static_cast<float>(count - 1) * gap + static_cast<float>(count) * grid.width : size.x;
        cells.push_back({ImVec2(left, top), ImVec2(width, field.height)});
        column += count;
        tallest = std::max(tallest, field.height);
        if (column >= grid.columns) newRow();
    }
    // A full row has already moved top past its trailing gap, which is taken off here. Full rows
    // of 30 and 52 with a gap of 8.8 leave top at 99.6 and content at 90.8. An empty list would
    // give a negative height, hence the clamp to 0.
    const float content = column >= 1 ? top + tallest : std::max(0.0f, top - gap);
    const float visible = std::max(0.0f, std::min(content, limit));

    // The child is larger than the fields by the outset on every side, so drawing that reaches
    // slightly past a field isn't clipped at the child's edge.
    ImGui::SetCursorScreenPos(ImVec2(corner.x - outset, corner.y - outset));
    ImGui::BeginChild(childId, ImVec2(size.x + 2 * outset, visible + 2 * outset), false, ImGuiWindowFlags_NoScrollbar);
    // Read inside the child, this position includes the scroll offset, so the fields move with
    // scrolling.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 origin(cursor.x + outset, cursor.y + outset);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].draw) continue;
        fields[i].draw(ImVec2(origin.x + cells[i].min.x, origin.y + cells[i].min.y), cells[i].size);
    }
    // Fields are placed by absolute position, so an empty item at the bottom tells ImGui the full
    // content height and with it the scroll range. The extra outset matches the child's own, so
    // content within the limit doesn't scroll.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + content + outset));
    ImGui::Dummy(ImVec2(1, 0));
    // Must be read before EndChild, after which the current window is the parent again.
    ImGuiWindow* child = ImGui::GetCurrentWindow();
    ImGui::EndChild();
    ui::DrawScrollIndicator(child, ui::Palette.FillActive);
    return visible;
}

void DrawRowCard(ImVec2 corner, ImVec2 size)
{
    ImGui::GetWindowDrawList()->AddRectFilled(corner, ImVec2(corner.x + size.x, corner.y + size.y), ui::Palette.Fill,
                                              CardRadius * ui::Scale);
}

// With a tooltip, the label area becomes an item with a fixed id, so the caller must have pushed
// an id of its own or rows would collide. The area ends at the right limit and stays clear of the
// control there.
void DrawRowLabel(ImVec2 corner, ImVec2 size, float rightLimit, const std::string& label, const std::string& tooltip)
{
    const float s = ui::Scale;
    ui::DrawTextFit(ImGui::GetWindowDrawList(), corner.x + LabelInset * s, rightLimit, corner.y + size.y / 2, label,
                    ui::Palette.Text, BodySize, true, false);
    if (tooltip.empty()) return;
    ImGui::SetCursorScreenPos(corner);
    // ImGui asserts on an item of zero size, so the width is kept at 1 or more.
    ImGui::InvisibleButton("##label", ImVec2(std::max(1.0f, rightLimit - corner.x), size.y));
    ui::Tooltip(tooltip);
}

Field Heading(const std::string& text)
{
    Field field;
    field.height = 30 * ui::Scale;
    field.draw = [text](ImVec2 p, ImVec2 size) {
        const float s = ui::Scale;
        const float margin = 8 * s;
        // The top 8 units stay empty to set the heading apart from the row above; the text is
        // centred in the remaining 22.
        ui::DrawTextFit(ImGui::GetWindowDrawList(), p.x + 4.8f * s, p.x + size.x, p.y + margin + (size.y - margin) / 2,
                        text, ui::Palette.MutedText, HeadingSize, true, false);
    };
    return field;
}

// The storage must outlive the field, since a click writes the flipped state to it under the id.
// The arrow keeps the captured state for the rest of that frame.
Field Category(const std::string& text, ImGuiStorage* storage, ImGuiID id, bool open)
{
    Field field;
    field.height = 30 * ui::Scale;
    field.draw = [text, storage, id, open](ImVec2 p, ImVec2 size) {
        const float s = ui::Scale;
        // All categories share one button label, so the id keeps them apart.
        ImGui::PushID(static_cast<int>(id));
        const float textWidth = ui::MeasureText(text, HeadingSize, true).x;
        ImGui::SetCursorScreenPos(p);
        if (ImGui::InvisibleButton("##category",
                                   ImVec2(std::max(1.0f, std::min(size.x, 28 * s + textWidth)), size.y))) {
            storage->SetBool(id, !open);
        }
        const bool hovered = ImGui::IsItemHovered();
        ui::HandCursorOnHover();
        const ImU32 colour = hovered ? ui::Palette.Text : ui::Palette.MutedText;
        const float margin = 8 * s;
        const float centre = p.y + margin + (size.y - margin) / 2;
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        ui::DrawTextFit(drawList, p.x + 4.8f * s, p.x + size.x, centre, text, colour, HeadingSize, true, false);
        ui::DrawDisclosureArrow(drawList, ImVec2(p.x + 28 * s + textWidth - 12 * s, centre), open, colour);
        ImGui::PopID();
    };
    return field;
}

// The width must be the one LayoutFields will give the field: the height is measured for text
// wrapped at that width less 4.8 units on each side, and other wrapping would overflow or leave a
// hole.
Field Note(const std::string& text, ImU32 colour, float width)
{
    const float s = ui::Scale;
    Field field;
    field.height = 4 * s + ui::MeasureText(text, BodySize, false, width - 9.6f * s).y;
    field.draw = [text, colour](ImVec2 p, ImVec2 size) {
        const float s = ui::Scale;
        ui::DrawWrappedText(ImGui::GetWindowDrawList(), ImVec2(p.x + 4.8f * s, p.y + 2 * s), p.x + size.x - 4.8f * s,
                            text, colour, BodySize, false);
    };
    return field;
}

// Takes a row of its own, so the gap between rows comes on top of the height: even Space(0) adds
// one gap.
Field Space(float height)
{
    Field field;
    field.height = height;
    field.draw = [](ImVec2, ImVec2) {};
    return field;
}

Field Progress(const std::string& label, float fraction)
{
    Field field;
    field.height = 34 * ui::Scale;
    field.draw = [label, fraction](ImVec2 p, ImVec2 size) {
        const float s = ui::Scale;
        const float m = 4.8f * s;
        const float t = 4 * s;
        const float yc = p.y + size.y / 2;
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        float w = 0;
        if (!label.empty()) {
            // The label and its 12 unit gap take at most half the row, so a long label can't
            // squeeze out the track.
            w = std::min(size.x / 2, 12 * s + LabelWidth(label));
            ui::DrawTextFit(drawList, p.x + m, p.x + m + w - 12 * s, yc, label, ui::Palette.Text, BodySize, true,
                            false);
        }
        const ImVec2 trackMin(p.x + m + w, yc - t);
        const ImVec2 trackMax(p.x + size.x - m, yc + t);
        drawList->AddRectFilled(trackMin, trackMax, ui::Palette.Fill, t);
        if (fraction > 0) {
            // The fill is never shorter than its two rounded ends: at 1% of a 200 unit track it is
            // 8 units long, not 2. Fractions above 1 fill the track; 0 or less draws no fill.
            const float length = std::max(2 * t, (trackMax.x - trackMin.x) * std::min(1.0f, fraction));
            drawList->AddRectFilled(trackMin, ImVec2(trackMin.x + length, trackMax.y), ui::Palette.Text, t);
        }
    };
    return field;
}

// The option texts are copied, so their pointers needn't outlive this call.
Field Choices(const std::string& id, const std::string& label, const std::vector<const char*>& options, int current,
              std::function<void(int)> onChange, const std::string& tooltip, const Grid& grid)
{
    const float s = ui::Scale;
    const std::vector<std::string> texts = Texts(options);
    const float choiceWidth = ui::SegmentedChoiceWidth(texts, false);
    Field field;
    field.height = RowHeight * s;
    // One column if inset, label, gap, control and right margin fit, otherwise two. A label of 100
    // and a control of 180 need 312.8 units: span 1 in a column of 314.1, span 2 in one of 300.
    field.span = grid.width >= LabelInset * s + LabelWidth(label) + 9.6f * s + choiceWidth + 5.6f * s ? 1 : 2;
    field.draw = [id, label, texts, choiceWidth, current, onChange = std::move(onChange), tooltip](ImVec2 p,
                                                                                                   ImVec2 size) {
        const float s = ui::Scale;
        ImGui::PushID(id.c_str());
        DrawRowCard(p, size);
        const float h = 41.6f * s;
        const ImVec2 at(p.x + size.x - 5.6f * s - choiceWidth, p.y + (size.y - h) / 2);
        DrawRowLabel(p, size, at.x - 9.6f * s, label, tooltip);
        const int picked = ui::SegmentedChoice("choices", at, texts, current, false);
        // Picking the current option again doesn't call back.
        if (picked >= 0 && picked != current && onChange) onChange(picked);
        ImGui::PopID();
    };
    return field;
}

Field Switched(const std::string& id, const std::string& label, bool value, std::function<void(bool)> onChange,
               const std::string& tooltip, const Grid& grid)
{
    const float s = ui::Scale;
    Field field;
    field.height = RowHeight * s;
    // Same test as in Choices, with a switch 54.4 units wide and a right margin of 11.2.
    field.span = grid.width >= LabelInset * s + LabelWidth(label) + 9.6f * s + 54.4f * s + 11.2f * s ? 1 : 2;
    field.draw = [id, label, value, onChange = std::move(onChange), tooltip](ImVec2 p, ImVec2 size) {
        const float s = ui::Scale;
        ImGui::PushID(id.c_str());
        DrawRowCard(p, size);
        const ImVec2 at(p.x + size.x - 11.2f * s - 54.4f * s, p.y + (size.y - 32 * s) / 2);
        DrawRowLabel(p, size, at.x - 9.6f * s, label, tooltip);
        if (ui::ToggleSwitch("switch", at, value) && onChange) onChange(!value);
        ImGui::PopID();
    };
    return field;
}

// Puts the buttons beside the label if both fit the width, otherwise on a second line below it.
// The label pointers in the actions are kept as they are, so their text must stay valid until the
// field is drawn.
Field Actions(const std::string& id, const std::string& label, const std::vector<Action>& actions,
              std::function<void(int)> onClick, float width)
{
    const float s = ui::Scale;
    float buttons = 0;
    // Each button counts a gap after it; the last one's gap serves as the right margin. Buttons of
    // 100 and 80 take 192.8 units.
    for (const Action& action : actions) buttons += ui::ButtonWidth(action.label, action.kind) + 6.4f * s;
    const bool oneLine = width >= LabelInset * s + LabelWidth(label) + 9.6f * s + buttons;
    Field field;
    field.height = (oneLine ? RowHeight : RowHeight + 41.6f + 4) * s;
    field.draw = [id, label, actions, onClick = std::move(onClick), buttons, oneLine](ImVec2 p, ImVec2 size) {
        const float s = ui::Scale;
        ImGui::PushID(id.c_str());
        DrawRowCard(p, size);
        if (!label.empty()) {
            ui::DrawTextFit(ImGui::GetWindowDrawList(), p.x + LabelInset * s, p.x + size.x - (oneLine ? buttons : 0),
                            p.y + 26.4f * s, label, ui::Palette.Text, BodySize, true, false);
        }
        float x = oneLine ? p.x + size.x - buttons : p.x + 5.6f * s;
        const float y = oneLine ? p.y + 5.6f * s : p.y + 48.8f * s;
        for (size_t i = 0; i < actions.size(); ++i) {
            if (ui::Button(actions[i].label, ImVec2(x, y), 41.6f * s, actions[i].kind) && onClick) {
                onClick(static_cast<int>(i));
            }
            // Must advance by the same amounts as the sum above, or the right-aligned buttons miss
            // the card's edge.
            x += ui::ButtonWidth(actions[i].label, actions[i].kind) + 6.4f * s;
        }
        ImGui::PopID();
    };
    return field;
}

}  // namespace launcher::tray
