/*
 * Turns one effect setting into a Field: a height, a column span and a closure that draws the row
 * later. SettingField picks the builder from the setting's kind, its range and the width at hand.
 * The row closures read the setting through a pointer, so it must stay alive and at the same
 * address until its field has been drawn. An edit is made on a copy that goes to onChange; nothing
 * here writes to the setting itself. Rows built with RowEvents call Report after drawing, which
 * passes the hovered or held row's index to the caller and runs the right-click reset.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace launcher::tray {

namespace {

using ui::BodySize;
using ui::RowHeight;
// Unscaled height of the box inside a row; it is multiplied by ui::Scale where it is used, and
// half of it is the corner radius that gives the drop-down box round ends.
constexpr float BoxHeight = 41.6f;

// The values compared with setting.kind. A number with no case in SettingField's switch is not an
// error: it ends up as a slider or as a ValueRow.
enum SettingKind : int {
    SwitchKind = 0,
    ListKind = 1,
    ColourKind = 2,
    SliderKind = 3,
    DragKind = 4,
    InputKind = 5,
    ButtonKind = 6,
    LabelKind = 7,
    TextKind = 8,
    ProgressKind = 9,
};

// What a row reports after it has drawn: the setting under the pointer, the one held, and a
// right-click reset.
struct RowEvents {
    // Either pointer may be null when the caller does not want that answer, so Report tests each
    // before writing through it.
    SettingSlot* pressed = nullptr;
    SettingSlot* hovered = nullptr;
    unsigned index = 0;
    bool canReset = false;
    std::function<void()> onReset;

    // Tests the whole row rectangle by hand, because a row can hold several ImGui items with gaps
    // between them. The right and bottom edges are left out: a row at x 10 with width 100 covers
    // 10 up to but not including 110, so rows that touch never both claim the pointer.
    void Report(ImVec2 corner, ImVec2 size, bool active) const
    {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const bool inside =
            mouse.x >= corner.x && mouse.y >= corner.y && mouse.x < corner.x + size.x && mouse.y < corner.y + size.y;
        // Without the flag the window would stop counting as hovered while one of its own items is
        // held, and a row would lose its hover in the middle of a drag.
        const bool over = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && inside;
        if (over && hovered) *hovered = index;
        // A control that is held keeps its row pressed even after the pointer has left the
        // rectangle, as happens in a long slider drag; otherwise the left button must be down over
        // the row.
        if (pressed && (active || (over && ImGui::IsMouseDown(ImGuiMouseButton_Left)))) *pressed = index;
        // Testing canReset first matters: SettingField sets it only when onReset holds a function,
        // and calling an empty std::function throws.
        if (over && canReset && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) onReset();
    }
};

// Keeps the count within the four values that ValueRow copies and the loops index: 0 becomes 1 and
// 7 becomes 4.
int Components(const EffectSetting& setting)
{
    return std::clamp(setting.components, 1, 4);
}

// Splits a string that holds its entries one after another with a NUL between them. Empty pieces
// are dropped and take no index, so "Low", NUL, "High", NUL, NUL gives two items. A last entry
// without a closing NUL is still kept, since the end of the string then serves as its end.
std::vector<std::string> ListItems(const std::string& items)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < items.size()) {
        size_t end = items.find('\0', start);
        if (end == std::string::npos) end = items.size();
        if (end > start) found.push_back(items.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// Adds event reporting to a field that was built elsewhere. The old closure is moved into the new
// one before field.draw is assigned, so the wrapper calls the original and not itself. It passes
// false for active, so such a row counts as pressed only while the left button is down over it.
Field WithEvents(Field field, const RowEvents& events)
{
    field.draw = [draw = std::move(field.draw), events](ImVec2 corner, ImVec2 size) {
        draw(corner, size);
        events.Report(corner, size, false);
    };
    return field;
}

ui::SliderSpec SliderSpecOf(const EffectSetting& setting, ImU32 accent, bool canReset)
{
    ui::SliderSpec spec;
    spec.Min = setting.min;
    spec.Max = setting.max;
    spec.Integer = !setting.is_float;
    spec.Format = NumberFormat(setting);
    spec.FillColor = accent;
    // The setting's own tooltip wins; the standard hint mentions the right-click only when a reset
    // can really happen.
    spec.Tooltip = !setting.tooltip.empty() ? setting.tooltip
                   : canReset               ? "Drag, or double-click to type. Right-click resets."
                                            : "Drag, or double-click to type.";
    return spec;
}

// A copy of the setting with component i set from a slider's value.
EffectSetting WithComponent(const EffectSetting& setting, int i, float value)
{
    EffectSetting copy = setting;
    // Sliders work in floats, so whole numbers are rounded to the nearest: 2.6 is stored as 3,
    // where a plain cast would give 2.
    if (copy.is_float)
        copy.float_values[i] = value;
    else
        copy.int_values[i] = static_cast<int32_t>(std::lround(value));
    return copy;
}

float ComponentValue(const EffectSetting& setting, int i)
{
    return setting.is_float ? setting.float_values[i] : static_cast<float>(setting.int_values[i]);
}

// One slider fills the whole row and carries the label itself, so no card or separate label is
// drawn.
Field SingleSlider(const std::string& id, const EffectSetting* setting, const ui::SliderSpec& spec,
                   std::function<void(const EffectSetting&)> onChange, const RowEvents& events)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    field.span = 1;
    ui::SliderSpec single = spec;
    single.Label = setting->label;
    // The closure keeps the pointer and its own copies of the id, spec and callback, because it
    // runs after this function has returned. The value is read anew from the setting at each draw.
    field.draw = [id, setting, single, onChange = std::move(onChange), events](ImVec2 corner, ImVec2 size) {
        // The control is named "value" in each slider row; the row's id on the stack keeps those
        // ImGui ids apart.
        ImGui::PushID(id.c_str());
        float value = ComponentValue(*setting, 0);
        bool active = false;
        // SliderField stands first in the condition so that the slider is drawn even when there is
        // no onChange to call.
        if (ui::SliderField("value", corner, size, single, value, nullptr, &active) && onChange) {
            onChange(WithComponent(*setting, 0, value));
        }
        ImGui::PopID();
        events.Report(corner, size, active);
    };
    return field;
}

// One bar for each component, side by side in a row two columns wide, with the label at the left
// on a shared card.
Field SliderRow(const std::string& id, const EffectSetting* setting, const ui::SliderSpec& spec,
                std::function<void(const EffectSetting&)> onChange, const RowEvents& events)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    field.span = 2;
    ui::SliderSpec bar = spec;
    bar.Rounding = 12.8f;
    // The row draws the label once at the left, so the bars must not repeat it.
    bar.Label.clear();
    field.draw = [id, setting, bar, onChange = std::move(onChange), events](ImVec2 corner, ImVec2 size) {
        const float s = ui::Scale;
        ImGui::PushID(id.c_str());
        DrawRowCard(corner, size);
        const float labelWidth = std::floor(0.3f * size.x);
        DrawRowLabel(corner, size, corner.x + labelWidth - 4 * s, setting->label, setting->tooltip);
        const int n = Components(*setting);
        // Shares out what is left after the label, the right margin and the gaps. At scale 1 with
        // a row of 600 and three bars, the label takes 180 and each bar gets (600 - 180 - 5.6 -
        // 9.6) / 3, about 134.9; the last bar then ends 5.6 short of the row's edge.
        const float width =
            (size.x - labelWidth - 5.6f * s - static_cast<float>(n - 1) * 4.8f * s) / static_cast<float>(n);
        bool active = false;
        for (int i = 0; i < n; ++i) {
            // The bars share one name, so the component number is needed to give each its own id.
            ImGui::PushID(i);
            const ImVec2 at(corner.x + labelWidth + static_cast<float>(i) * (width + 4.8f * s), corner.y + 5.6f * s);
            float value = ComponentValue(*setting, i);
            bool barActive = false;
            if (ui::SliderField("value", at, ImVec2(width, size.y - 11.2f * s), bar, value, nullptr, &barActive) &&
                onChange) {
                onChange(WithComponent(*setting, i, value));
            }
            // Gathers the held state over the bars, so the row reports as pressed whichever of
            // them is being dragged.
            active |= barActive;
            ImGui::PopID();
        }
        ImGui::PopID();
        events.Report(corner, size, active);
    };
    return field;
}

// Draws the open list and sends the pick. It must run under the same id stack as the OpenPopup
// call in DropDownRow, since ImGui derives the popup's id from that stack.
void DropDownPopup(const EffectSetting* setting, const std::vector<std::string>& items, ImVec2 boxMin, ImVec2 boxMax,
                   const std::function<void(const EffectSetting&)>& onChange)
{
    const float s = ui::Scale;
    const int current = setting->int_values[0];
    // Estimates the height before the popup exists, to choose its side: 5 items give 5 * 36.8 +
    // 12.8 = 196.8 at scale 1, while 9 would give 344 and are held to 326.
    const float listHeight = std::min(326 * s, static_cast<float>(items.size()) * 36.8f * s + 12.8f * s);
    // Opens upwards when the list would pass the bottom of the display. The last argument is the
    // pivot: (1, 1) pins the list's lower right corner above the box, (1, 0) its upper right
    // corner below it.
    if (boxMax.y + 6.4f * s + listHeight > ImGui::GetIO().DisplaySize.y) {
        ImGui::SetNextWindowPos(ImVec2(boxMax.x, boxMin.y - 6.4f * s), ImGuiCond_Appearing, ImVec2(1, 1));
    } else {
        ImGui::SetNextWindowPos(ImVec2(boxMax.x, boxMax.y + 6.4f * s), ImGuiCond_Appearing, ImVec2(1, 0));
    }
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 326 * s));
    // Pushed before BeginPopup because a window takes its padding as it begins. The matching pop
    // stands outside the branch, so the stack balances whether or not the popup is open.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.4f * s, 6.4f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1.6f * s));
    if (ImGui::BeginPopup("choices")) {
        ui::PopupAppear();
        for (size_t i = 0; i < items.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            const bool clicked = ui::MenuRow(items[i].c_str(), true, ui::Palette.Text, false);
            ImGui::PopID();
            if (static_cast<int>(i) == current) {
                // Reads the rectangle of the item submitted last, so nothing that submits an item
                // may come between MenuRow and this line.
                const ImRect row = GImGui->LastItemData.Rect;
                ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(row.Max.x - 17.6f * s, (row.Min.y + row.Max.y) / 2),
                                                            3.6f * s, ui::Palette.Text);
                // Scrolls to the current choice only on the frame the list appears; doing so on
                // later frames would fight the user's own scrolling.
                if (ImGui::IsWindowAppearing()) ImGui::SetScrollHereY(0.5f);
            }
            if (!clicked) continue;
            // Picking the item that is already set closes the list without reporting a change.
            if (static_cast<int>(i) != current && onChange) {
                EffectSetting copy = *setting;
                copy.int_values[0] = static_cast<int32_t>(i);
                onChange(copy);
            }
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar(2);
}

// A card with the label at the left and a box at the right that opens the list. With a row of 400
// at scale 1 the box is 220 wide and starts at 174.4, and the label must end by 164.8.
Field DropDownRow(const std::string& id, const EffectSetting* setting, std::vector<std::string> items,
                  std::function<void(const EffectSetting&)> onChange, const RowEvents& events)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    field.span = 1;
    field.draw = [id, setting, items = std::move(items), onChange = std::move(onChange), events](ImVec2 corner,
                                                                                                 ImVec2 size) {
        const float s = ui::Scale;
        ImGui::PushID(id.c_str());
        DrawRowCard(corner, size);
        const float boxWidth = std::floor(0.55f * size.x);
        const ImVec2 boxMin(corner.x + size.x - 5.6f * s - boxWidth, corner.y + (size.y - BoxHeight * s) / 2);
        const ImVec2 boxMax(boxMin.x + boxWidth, boxMin.y + BoxHeight * s);
        DrawRowLabel(corner, size, boxMin.x - 9.6f * s, setting->label, setting->tooltip);
        ImGui::SetCursorScreenPos(boxMin);
        if (ImGui::InvisibleButton("##list", ImVec2(boxWidth, BoxHeight * s))) ImGui::OpenPopup("choices");
        const bool hovered = ImGui::IsItemHovered();
        ui::HandCursorOnHover();
        // Asked after OpenPopup, so the box already shows its open colour on the frame of the
        // click.
        const bool open = ImGui::IsPopupOpen("choices");
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        drawList->AddRectFilled(boxMin, boxMax, hovered || open ? ui::Palette.FillHover : ui::Palette.Fill,
                                BoxHeight * s / 2);
        const int current = setting->int_values[0];
        // An index outside the list, including any index into an empty list, shows as blank text
        // instead of reading past the items.
        const std::string shown =
            current >= 0 && current < static_cast<int>(items.size()) ? items[static_cast<size_t>(current)] : "";
        const float middle = (boxMin.y + boxMax.y) / 2;
        ui::DrawTextFit(drawList, boxMin.x + 14.4f * s, boxMax.x - 32 * s, middle, shown, ui::Palette.Text, BodySize,
                        false, false);
        ui::DrawDisclosureArrow(drawList, ImVec2(boxMax.x - 17.6f * s, middle), true, ui::Palette.MutedText);
        DropDownPopup(setting, items, boxMin, boxMax, onChange);
        // Asked again because a pick inside DropDownPopup may just have closed the list. While it
        // is open the row counts as pressed, wherever the pointer is.
        const bool active = ImGui::IsPopupOpen("choices");
        ImGui::PopID();
        events.Report(corner, size, active);
    };
    return field;
}

// Typed numbers, a colour editor or drag boxes on copies of the values.
bool ValueControl(const EffectSetting& setting, float* floats, int32_t* ints)
{
    const int n = Components(setting);
    const std::string format = NumberFormat(setting);
    // Colours are edited as floats and the ints stay untouched. A count other than 3 gets the
    // four-value editor with an alpha bar, which is why floats must have room for four.
    if (setting.kind == ColourKind) {
        return n == 3 ? ImGui::ColorEdit3("##value", floats)
                      : ImGui::ColorEdit4("##value", floats, ImGuiColorEditFlags_AlphaBar);
    }
    // ImGui reads the untyped pointer according to this type, so both must be chosen by the same
    // is_float test.
    const ImGuiDataType type = setting.is_float ? ImGuiDataType_Float : ImGuiDataType_S32;
    void* data = setting.is_float ? static_cast<void*>(floats) : static_cast<void*>(ints);
    if (setting.kind == InputKind)
        return ImGui::InputScalarN("##value", type, data, n, nullptr, nullptr, format.c_str());
    // A step of zero or less would make dragging useless, so 0.01 stands in for it.
    const float speed = setting.step > 0 ? setting.step : 0.01f;
    // Null bounds tell ImGui to leave the value unlimited.
    if (!setting.has_range)
        return ImGui::DragScalarN("##value", type, data, n, speed, nullptr, nullptr, format.c_str());
    if (setting.is_float) {
        return ImGui::DragScalarN("##value", type, data, n, speed, &setting.min, &setting.max, format.c_str());
    }
    // The bounds must have the same type as the data they limit, so the float limits are turned
    // into integers first; a maximum of 10.9 becomes 10.
    const int32_t low = static_cast<int32_t>(setting.min);
    const int32_t high = static_cast<int32_t>(setting.max);
    return ImGui::DragScalarN("##value", type, data, n, speed, &low, &high, format.c_str());
}

// The general row, for typed numbers, colours and values without a usable range. ValueControl
// edits local arrays, and only an edit turns them into a changed copy of the setting.
Field ValueRow(const std::string& id, const EffectSetting* setting, std::function<void(const EffectSetting&)> onChange,
               const RowEvents& events)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    field.span = Components(*setting) > 1 || setting->kind == ColourKind ? 2 : 1;
    // The width choice is stored in the closure at build time, because the local field is gone by
    // the time it draws.
    field.draw = [id, setting, wide = field.span == 2, onChange = std::move(onChange), events](ImVec2 corner,
                                                                                               ImVec2 size) {
        const float s = ui::Scale;
        ImGui::PushID(id.c_str());
        DrawRowCard(corner, size);
        const float valueWidth = std::floor((wide ? 0.65f : 0.55f) * size.x);
        const float left = corner.x + size.x - 5.6f * s - valueWidth;
        DrawRowLabel(corner, size, left - 9.6f * s, setting->label, setting->tooltip);
        ui::PushFont(BodySize, false);
        // Pads the text so that the frame comes out BoxHeight tall: a font size of 20 at scale 1
        // gives (41.6 - 20) / 2 = 10.8 above and below. The font has to be pushed first, as
        // GetFontSize depends on it, and a font taller than the box gets no padding.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(12 * s, std::max(0.0f, (BoxHeight * s - ImGui::GetFontSize()) / 2)));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8 * s, 8 * s));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(6 * s, 6 * s));
        ImGui::SetCursorScreenPos(ImVec2(left, corner.y + (size.y - ImGui::GetFrameHeight()) / 2));
        ImGui::PushItemWidth(valueWidth);
        ui::BackTextBox(valueWidth);
        float floats[4];
        int32_t ints[4];
        std::copy(std::begin(setting->float_values), std::end(setting->float_values), floats);
        std::copy(std::begin(setting->int_values), std::end(setting->int_values), ints);
        const bool edited = ValueControl(*setting, floats, ints);
        // Must directly follow the control, as it asks about the last item. ImGui groups the boxes
        // of a control with several values, so this covers each of them.
        const bool active = ImGui::IsItemActive();
        ImGui::PopItemWidth();
        ImGui::PopStyleVar(3);
        ui::PopFont();
        if (edited && onChange) {
            EffectSetting copy = *setting;
            std::copy(floats, floats + 4, copy.float_values);
            std::copy(ints, ints + 4, copy.int_values);
            onChange(copy);
        }
        ImGui::PopID();
        events.Report(corner, size, active);
    };
    return field;
}

}  // namespace

// Builds a printf format from the value's type and its units. A percent sign in the units is
// doubled, since a single one would start another conversion: a float with the unit "%" gives
// "%.3f%%", which prints 50 as 50.000%.
std::string NumberFormat(const EffectSetting& setting)
{
    std::string format = setting.is_float ? "%.3f" : "%d";
    for (char c : setting.units) {
        format += c;
        if (c == '%') format += '%';
    }
    return format;
}

Field SettingField(const std::string& idPrefix, const EffectSetting& setting, unsigned index, ImU32 accent,
                   const Grid& grid, std::function<void(const EffectSetting&)> onChange, std::function<void()> onReset,
                   SettingSlot* pressed, SettingSlot* hovered)
{
    const float s = ui::Scale;
    const std::string id = idPrefix + "/" + std::to_string(index);
    // Worked out before onReset is moved into the events on the next line; after the move the test
    // would no longer tell.
    const bool canReset = setting.resettable && static_cast<bool>(onReset);
    const RowEvents events{pressed, hovered, index, canReset, std::move(onReset)};
    const EffectSetting* row = &setting;
    switch (setting.kind) {
    // Headings, notes and progress bars are returned without RowEvents, so they report no hover
    // and offer no reset.
    case LabelKind: return Heading(setting.label);
    case TextKind: return Note(setting.label, ui::Palette.MutedText, RowWidth(grid));
    case ProgressKind: return Progress(setting.label, setting.float_values[0]);
    case SwitchKind:
        return WithEvents(Switched(
                              id, setting.label, setting.int_values[0] != 0,
                              [row, onChange](bool on) {
                                  // The copy is taken when the switch is flipped, not when the
                                  // field is built, so it carries the values the setting has at
                                  // that moment.
                                  EffectSetting copy = *row;
                                  copy.int_values[0] = on ? 1 : 0;
                                  if (onChange) onChange(copy);
                              },
                              setting.tooltip, grid),
                          events);
    // A press sends the setting unchanged; the call itself is the message. This row does not
    // report hover or reset either.
    case ButtonKind:
        return Actions(
            id, "", {{setting.label.c_str(), ui::Secondary}},
            [row, onChange](int) {
                if (onChange) onChange(*row);
            },
            RowWidth(grid));
    case ListKind: {
        std::vector<std::string> items = ListItems(setting.items);
        std::vector<std::string> labels(items.begin(), items.end());
        // The width a row of segments would need: margin, bold label, gap, segments, margin. With
        // a label of 100 and segments of 400 at scale 1 that is 532.8, which fits across two
        // columns of 300 but not in a single one, where the drop-down is used.
        const float needed = 17.6f * s + ui::MeasureText(setting.label, BodySize, true).x + 9.6f * s +
                             ui::SegmentedChoiceWidth(labels, false) + 5.6f * s;
        const float available = grid.columns >= 2 ? 2 * grid.width + GridGap * s : grid.width;
        if (!items.empty() && available >= needed) {
            std::vector<const char*> options;
            for (const std::string& item : items) options.push_back(item.c_str());
            return WithEvents(Choices(
                                  id, setting.label, options, setting.int_values[0],
                                  [row, onChange](int picked) {
                                      EffectSetting copy = *row;
                                      copy.int_values[0] = picked;
                                      if (onChange) onChange(copy);
                                  },
                                  setting.tooltip, grid),
                              events);
        }
        return DropDownRow(id, row, std::move(items), std::move(onChange), events);
    }
    default: break;
    }
    const bool sliderKind = setting.kind == SliderKind || setting.kind == DragKind;
    // A drag setting with a real range is shown as a slider too. When the maximum does not exceed
    // the minimum there is no length to slide along, so the setting falls through to ValueRow.
    if (sliderKind && setting.has_range && setting.max > setting.min) {
        const ui::SliderSpec spec = SliderSpecOf(setting, accent, canReset);
        if (Components(setting) == 1) return SingleSlider(id, row, spec, std::move(onChange), events);
        return SliderRow(id, row, spec, std::move(onChange), events);
    }
    return ValueRow(id, row, std::move(onChange), events);
}

}  // namespace launcher::tray
