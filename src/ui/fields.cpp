/*
 * Handles input and drawing for the kit's fields, menu rows and tooltips in one call per frame.
 * SliderField works in two modes, chosen by the typing id in the kit state: normally it submits an
 * invisible bar, turns a drag or arrow key into a value and draws the result; after a double-click
 * TypedEntry takes the bar's place until the entry ends. Both modes pass a candidate through
 * SliderValue before comparing and storing it. The kit state holds a single typing id, so starting
 * an entry in one field ends the one in another.
 */
#include "ui/fields.hpp"

#include "ui/animation.hpp"
#include "ui/control.hpp"
#include "ui/fonts.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/ink_backing.hpp"
#include "ui/kit_state.hpp"
#include "ui/number_format.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

constexpr float TooltipSize = 17.28f;
constexpr float SearchSize = 24.96f;
constexpr const char* TypedCharacters = "0123456789.+-eE";

// The value a slider takes for a candidate: clamped, snapped to the step from Min, rounded
// for integers.
float SliderValue(const SliderSpec& spec, float v)
{
    // std::clamp needs its bounds in order, and Max may lie below Min. Steps count from Min, not
    // from zero: with Min 1 and Step 0.5, 2.3 lies 2.6 steps up, rounds to 3 steps and becomes
    // 2.5.
    v = std::clamp(v, std::min(spec.Min, spec.Max), std::max(spec.Min, spec.Max));
    if (spec.Step > 0) v = std::round((v - spec.Min) / spec.Step) * spec.Step + spec.Min;
    if (spec.Integer) v = std::round(v);
    return v;
}

// The number as typed entry starts with it: units and percent signs dropped.
void StartTyping(KitState& kit, ImGuiID bar, const SliderSpec& spec, float value)
{
    // The cut bounds the copy below; the buffer needs room for these 63 characters and a closing
    // zero.
    std::string text = FormatNumber(spec.Format, value, spec.Integer).substr(0, 63);
    // Keeps the leading run of number characters, so "12.5 px" gives "12.5". If no other character
    // occurs, the search returns npos and the whole text stays.
    text = text.substr(0, text.find_first_not_of(TypedCharacters));
    kit.TypingId = bar;
    kit.FocusTyping = true;
    std::memset(kit.TypingText, 0, sizeof kit.TypingText);
    std::memcpy(kit.TypingText, text.data(), text.size());
}

// Typed entry: true when the field's value changed.
bool TypedEntry(KitState& kit, ImVec2 position, ImVec2 size, const SliderSpec& spec, float& value)
{
    const float s = Scale;
    const float pad = 17.6f * s;
    const float yCentre = position.y + size.y / 2;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(position, ImVec2(position.x + size.x, position.y + size.y), Palette.Fill,
                            spec.Rounding * s);
    DrawTextFit(drawList, position.x + pad, position.x + size.x / 2, yCentre, spec.Label, Palette.Text, BodySize, true,
                false);

    PushFont(BodySize, true);
    const float boxWidth = 80 * s;
    // Text height plus the frame padding of 4 * s pushed below, once above and once below the
    // text: the height ImGui gives the input, so the box is centred and the underline meets its
    // lower edge.
    const float h = ImGui::GetFontSize() + 8 * s;
    const ImVec2 box(position.x + size.x - pad - boxWidth, position.y + (size.y - h) / 2);
    ImGui::SetCursorScreenPos(box);
    ImGui::PushItemWidth(boxWidth);
    BackTextBox(boxWidth);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, Palette.Text);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 4 * s));
    // The focus request applies to the next item, so it comes right before the input. Clearing the
    // flag limits it to the first frame; repeated, it would pull the focus back whenever the user
    // clicks elsewhere.
    if (kit.FocusTyping) {
        kit.FocusTyping = false;
        ImGui::SetKeyboardFocusHere();
    }
    // With EnterReturnsTrue the result means Enter, not an edit, so the value stays as it was
    // while the user types.
    const bool entered = ImGui::InputText(
        "##typed", kit.TypingText, sizeof kit.TypingText,
        ImGuiInputTextFlags_CharsScientific | ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    const bool left = ImGui::IsItemDeactivated();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(4);
    ImGui::PopItemWidth();
    PopFont();
    drawList->AddLine(ImVec2(box.x, box.y + h), ImVec2(box.x + boxWidth, box.y + h), Palette.Text, 2 * s);

    const bool escaped = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    // Enter commits, and so does leaving the box by a click elsewhere or Tab. Leaving it with
    // Escape ends the entry and keeps the old value; while the box is still in use, nothing
    // happens.
    if (!entered && !(left && !escaped)) {
        if (left) kit.TypingId = 0;
        return false;
    }
    kit.TypingId = 0;
    char* end = nullptr;
    const float typed = std::strtof(kit.TypingText, &end);
    // Text that holds no number leaves end at the start, and "1e99" overflows to infinity; both
    // close the entry with the value unchanged.
    if (end == kit.TypingText || !std::isfinite(typed)) return false;
    const float next = SliderValue(spec, typed);
    const bool changed = next != value;
    value = next;
    return changed;
}

bool ArrowPressed(int& direction)
{
    direction = 0;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow), true)) direction = 1;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow), true)) direction = -1;
    return direction != 0;
}

float ArrowStep(const SliderSpec& spec, float range)
{
    float step = (ImGui::GetIO().KeyShift ? 0.002f : 0.02f) * range;
    if (spec.Integer || spec.Step > 0) {
        // A step smaller than one unit would round back to the value it started from. For an
        // integer range of 10 the plain step is 0.2, so it is raised to 1; copysign keeps it
        // negative when Max is below Min, so that the right arrow still moves towards Max.
        const float unit = spec.Integer && spec.Step < 1 ? 1.0f : spec.Step;
        if (std::abs(step) < unit) step = std::copysign(unit, range);
    }
    return step;
}

void DrawBar(const Control& bar, const SliderSpec& spec, float value, float range, bool dragging)
{
    const float s = Scale;
    const float pad = 17.6f * s;
    const ImVec2 position = bar.Min;
    const ImVec2 size = bar.Size;
    const float rounding = spec.Rounding * s;
    const float yCentre = position.y + size.y / 2;
    // Also holds for a reversed range: Min 10, Max 0 and value 7.5 give -2.5 / -10 = 0.25. An
    // empty range shows no fill instead of dividing by zero.
    const float f = range != 0 ? std::clamp((value - spec.Min) / range, 0.0f, 1.0f) : 0.0f;
    const ImGuiID fillId = AnimationId(bar.Id, "fill");
    float fill = f;
    if (dragging) {
        // While dragging, the fill sits exactly under the pointer, and the tween is kept in step
        // so that the release starts from there.
        SnapAnimation(fillId, f);
    } else {
        fill = std::clamp(Animate(fillId, f, 0.5f, Spring), 0.0f, 1.0f);
    }

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 max(position.x + size.x, position.y + size.y);
    drawList->AddRectFilled(position, max, Palette.Fill, rounding);
    if (fill > 0) {
        ImU32 colour = spec.FillColor;
        if (Palette.DarkTheme && colour != Palette.Track) colour = LerpColor(colour, Palette.Surface, 0.5f);
        const float right = position.x + fill * size.x;
        FillRoundRectClipped(drawList, position, max, rounding,
                             {position, ImVec2(right, position.y), ImVec2(right, max.y), ImVec2(position.x, max.y)},
                             colour);
    }
    const std::string text = FormatNumber(spec.Format, value, spec.Integer);
    const float tw = MeasureText(text, BodySize, true).x;
    if (!spec.Label.empty()) {
        // The label ends short of the number's measured width and a gap, so the two never overlap
        // however long the label is.
        DrawTextFit(drawList, position.x + pad, position.x + size.x - pad - tw - 9.6f * s, yCentre, spec.Label,
                    Palette.Text, BodySize, true, false);
    }
    DrawTextFit(drawList, position.x + std::max(size.x - pad - tw, pad), position.x + size.x - pad + 1, yCentre, text,
                Palette.Text, BodySize, true, spec.Label.empty() && tw < size.x - 2 * pad);
}

}  // namespace

bool SliderField(const char* id, ImVec2 position, ImVec2 size, const SliderSpec& spec, float& value, bool* rightClicked,
                 bool* active)
{
    ImGui::PushID(id);
    // Has to equal the id SubmitControl's button gets under the same PushID, since TypingId is
    // compared with it.
    const ImGuiID barId = ImGui::GetID("bar");
    KitState& kit = CurrentKitState();
    const float range = spec.Max - spec.Min;
    bool changed = false;
    // Compares after snapping, so pointer movement within one step does not count as a change.
    const auto apply = [&](float candidate) {
        const float next = SliderValue(spec, candidate);
        changed = next != value;
        value = next;
    };

    if (kit.TypingId == barId) {
        changed = TypedEntry(kit, position, size, spec, value);
        if (active) *active = true;
        ImGui::PopID();
        return changed;
    }

    Control bar =
        SubmitControl("bar", position, size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool dragging = bar.Held && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    // The bar resizes horizontally rather than pointing.
    if (bar.Hovered || dragging) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (active) *active = dragging;
    // Asks about the last item submitted, as Tooltip does further down, so no other item may come
    // between the bar and these calls.
    const bool navFocused = ImGui::IsItemFocused();

    int direction = 0;
    // Typing starts with the next frame, as the check above has already run. Testing this before
    // the drag keeps the second press from moving the value to the pointer.
    if (bar.Hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        StartTyping(kit, barId, spec, value);
    } else if (dragging && range != 0) {
        const float t = std::clamp((ImGui::GetIO().MousePos.x - position.x) / size.x, 0.0f, 1.0f);
        apply(spec.Min + range * t);
    } else if ((bar.Hovered || navFocused) && range != 0 && ArrowPressed(direction)) {
        // The arrow changes the value instead of moving the keyboard focus away.
        if (navFocused) ImGui::NavMoveRequestCancel();
        apply(value + ArrowStep(spec, range) * static_cast<float>(direction));
    }
    if (bar.Hovered && spec.ReportRightClick && rightClicked && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        *rightClicked = true;
    }

    DrawBar(bar, spec, value, range, dragging);
    const float live = Animate(AnimationId(bar.Id, "live"), dragging ? 1.015f : 1.0f, 0.3f, Spring);
    // Follows all of the bar's drawing, so the fill and texts grow with it during a drag.
    TransformVertices(ImGui::GetWindowDrawList(), bar.Mark, bar.Centre(), live, 0, ImVec2(0, 0), 1);
    Tooltip(spec.Tooltip);
    ImGui::PopID();
    return changed;
}

bool SearchField(const char* id, const char* hint, char* buffer, size_t bufferSize, ImVec2 position, float width,
                 bool focus)
{
    const float s = Scale;
    const float height = 57.6f * s;
    PushFont(SearchSize, true);
    ImGui::SetCursorScreenPos(position);
    ImGui::PushItemWidth(width);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, Palette.Fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, Palette.FillHover);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, Palette.Fill);
    ImGui::PushStyleColor(ImGuiCol_Text, Palette.Text);
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, Palette.MutedText);
    // ImGui derives the input's height from font and padding, so the padding makes up the
    // difference: at scale 1, a font of 25.6 pixels gets 16 above and below to reach 57.6.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(19.2f * s, std::max(0.0f, (height - ImGui::GetFontSize()) / 2)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 17.6f * s);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    BackTextBox(width);
    if (focus) ImGui::SetKeyboardFocusHere();
    const bool edited = ImGui::InputTextWithHint(id, hint, buffer, bufferSize);
    if (ImGui::IsItemActive()) {
        // The stroke is centred on its path, so insetting the path by half the thickness keeps the
        // outline inside the field; the corner radius shrinks by the same amount.
        const float t = 2.88f * s;
        ImGui::GetWindowDrawList()->AddRect(ImVec2(position.x + t / 2, position.y + t / 2),
                                            ImVec2(position.x + width - t / 2, position.y + height - t / 2),
                                            Palette.Text, 17.6f * s - t / 2, 0, t);
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(5);
    ImGui::PopItemWidth();
    PopFont();
    return edited;
}

bool MenuRow(const char* label, bool enabled, ImU32 colour, bool hasSubmenu)
{
    const float s = Scale;
    const ImVec2 position = ImGui::GetCursorScreenPos();
    const ImVec2 size(216 * s, 35.2f * s);
    ImGui::PushID(label);
    // Submitted for disabled rows as well, so they take up their space in the menu; the return
    // value filters out their clicks.
    const bool pressed = ImGui::InvisibleButton("row", size, ImGuiButtonFlags_MouseButtonLeft);
    const ImGuiID id = ImGui::GetItemID();
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    ImGui::PopID();

    const bool highlighted = enabled && hovered;
    if (highlighted) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // Drawing depends on the tween rather than on the hover, so the highlight fades out after the
    // pointer has left.
    const float h = Animate(id, highlighted ? 1.0f : 0.0f, 0.12f, Linear);
    if (h > 0) {
        const ImU32 fill = highlighted && held ? Palette.FillHover : Palette.Fill;
        drawList->AddRectFilled(position, ImVec2(position.x + size.x, position.y + size.y), WithAlpha(fill, h),
                                11.2f * s);
    }
    const float cy = position.y + size.y / 2;
    // The submenu arrow spans 15.85 to 19.35 units from the right edge, so such a row ends its
    // label at 32 instead of 12.8.
    DrawTextFit(drawList, position.x + 12.8f * s, position.x + size.x - (hasSubmenu ? 32 : 12.8f) * s, cy, label,
                enabled ? colour : Palette.FillActive, BodySize, true, false);
    if (hasSubmenu) {
        const float d = 3.5f * s;
        const float ax = position.x + size.x - 17.6f * s;
        const ImVec2 arrow[3] = {ImVec2(ax - d / 2, cy - d), ImVec2(ax + d / 2, cy), ImVec2(ax - d / 2, cy + d)};
        drawList->AddPolyline(arrow, 3, enabled ? Palette.MutedText : Palette.FillActive, 0, 1.6f * s);
    }
    return enabled && pressed;
}

float PopupAppear()
{
    const ImGuiID id = ImGui::GetID("appear");
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Restarts the fade each time the window appears; the id is made inside the current window, so
    // each popup fades on its own.
    if (window->Appearing) SnapAnimation(id, 0);
    const float v = Animate(id, 1, 0.16f, Out);
    FadeWindow(window, v);
    return v;
}

void Tooltip(const std::string& text)
{
    if (text.empty() || !IsItemHoveredForShortDelay()) return;
    const float s = Scale;
    // ImGui reads the padding and background when the tooltip window begins, so both are pushed
    // before BeginTooltip.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12 * s, 8 * s));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, Palette.Surface);
    ImGui::BeginTooltip();
    PushFont(TooltipSize, false);
    ImGui::PushStyleColor(ImGuiCol_Text, Palette.Text);
    ImGui::PushTextWrapPos(320 * s);
    // Unformatted, so a percent sign in the text is shown as it is.
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    PopFont();
    ImGui::EndTooltip();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace ui
