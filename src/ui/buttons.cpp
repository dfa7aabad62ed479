/*
 * Draws the kit's buttons, switch and segmented choice in immediate mode. Each control is
 * submitted through SubmitControl first, because its hovered and held state picks the colours that
 * are then painted into the window's draw list. The on, active or current value belongs to the
 * caller: a click is only reported, and the look follows once the caller passes the new value.
 * What lasts between frames here is the tweens, keyed by ids derived from the control, so a
 * control needs a stable id to animate smoothly.
 */
#include "ui/buttons.hpp"

#include "ui/animation.hpp"
#include "ui/control.hpp"
#include "ui/fields.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

namespace ui {

namespace {

constexpr float RoundPress = 0.86f;
constexpr float SwitchPress = 0.92f;
constexpr float IconSize = 20.8f;

// A palette colour, or none.
using PaletteColour = ImU32 PaletteColors::*;

// Fill and Text are indexed by ButtonState. A null Fill entry means no background is drawn, but
// Text is read without a check and must be set for each state. Holding members of the palette
// instead of colours lets the table be constant while the colours are looked up at drawing time.
struct ButtonLook {
    float Padding;
    PaletteColour Fill[3];  // resting, hovered, held
    PaletteColour Text[3];
    float Press;
};

// Indexed by the button kind, so the entries must stay in the order of the constants from
// Secondary to Quiet.
constexpr ButtonLook ButtonLooks[] = {
    {17.6f,
     {&PaletteColors::Fill, &PaletteColors::FillHover, &PaletteColors::Text},
     {&PaletteColors::Text, &PaletteColors::Text, &PaletteColors::InverseText},
     0.94f},
    // Primary: hovered wins over held.
    {20.8f,
     {&PaletteColors::Text, &PaletteColors::PrimaryHover, &PaletteColors::Text},
     {&PaletteColors::InverseText, &PaletteColors::InverseText, &PaletteColors::InverseText},
     0.92f},
    {14.4f,
     {nullptr, &PaletteColors::Fill, &PaletteColors::Fill},
     {&PaletteColors::MutedText, &PaletteColors::Text, &PaletteColors::Text},
     0.93f},
};
constexpr ButtonLook PlainLook = {
    14.4f, {nullptr, nullptr, nullptr}, {&PaletteColors::Text, &PaletteColors::Text, &PaletteColors::Text}, 1.0f};

// An unknown kind falls back to bare text with no fill and no colour change, instead of reading
// past the table.
const ButtonLook& LookOf(int kind)
{
    return kind >= Secondary && kind <= Quiet ? ButtonLooks[kind] : PlainLook;
}

// 0 resting, 1 hovered, 2 held.
int ButtonState(int kind, const Control& control)
{
    // A primary button held under the pointer therefore keeps its hover colour. State 2 is left
    // for one held while not hovered, where the fill is the resting colour again.
    if (kind == Primary) return control.Hovered ? 1 : control.Held ? 2 : 0;
    return control.Held ? 2 : control.Hovered ? 1 : 0;
}

void TooltipIfAny(const char* tooltip)
{
    if (tooltip) Tooltip(tooltip);
}

}  // namespace

// Padding is in design units and scaled here, on both sides of the text. At scale 1, a label 60
// wide with padding 17.6 gives 95.2. Button takes its own width from here, so callers can lay out
// a row with the same numbers.
float ButtonWidth(const char* label, int kind)
{
    return 2 * LookOf(kind).Padding * Scale + MeasureText(VisibleLabel(label), BodySize, true).x;
}

// The height is used as given, in pixels, while the width comes scaled from ButtonWidth.
bool Button(const char* label, ImVec2 position, float height, int kind, bool enabled)
{
    const ButtonLook& look = LookOf(kind);
    const ImVec2 size(ButtonWidth(label, kind), height);
    // The disabled scope covers only the control. ImGui's own dimming does not reach colours
    // handed straight to a draw list, hence the fading by hand below.
    if (!enabled) ImGui::BeginDisabled();
    const Control control = SubmitControl(label, position, size);
    if (!enabled) ImGui::EndDisabled();

    const int state = ButtonState(kind, control);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // A button that is off is faded whole, so that a filled one does not look ready to press.
    const auto faded = [enabled](ImU32 colour) { return enabled ? colour : WithAlpha(colour, 0.4f); };
    if (look.Fill[state]) {
        drawList->AddRectFilled(position, ImVec2(position.x + size.x, position.y + size.y),
                                faded(Palette.*look.Fill[state]), height / 2);
    }
    const ImU32 text = faded(Palette.*look.Text[state]);
    DrawTextFit(drawList, position.x, position.x + size.x, position.y + height / 2, VisibleLabel(label), text, BodySize,
                true, true);
    ApplyPress(control, look.Press);
    return control.Clicked;
}

// The diameter is in design units and scaled here, unlike the height of Button. Being active
// outranks hovering in the choice of fill.
bool RoundIconButton(const char* id, ImVec2 position, int icon, const char* tooltip, bool active, float diameter,
                     float activeAngle)
{
    const float size = diameter * Scale;
    const Control control = SubmitControl(id, position, ImVec2(size, size));
    const ImVec2 centre = control.Centre();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImU32 fill = active ? Palette.Text : control.Hovered ? Palette.FillHover : Palette.Fill;
    drawList->AddCircleFilled(centre, size / 2, fill);
    // The spring carries the icon to about 1.16 times activeAngle before it settles. A button that
    // is already active when first shown starts at its final angle.
    const float turn = Animate(AnimationId(control.Id, "turn"), active ? activeAngle : 0, 0.5f, Spring);
    DrawIcon(drawList, icon, centre, IconSize * Scale, active ? Palette.InverseText : Palette.Text, turn);
    ApplyPress(control, RoundPress);
    TooltipIfAny(tooltip);
    return control.Clicked;
}

// The ring is built from stacked discs: the track, the rainbow over it, then a surface disc 4
// units smaller in radius that hides all but the rim. At scale 1 the radii are 22.4 and 18.4, so
// the drawing order matters.
bool PowerButton(const char* id, ImVec2 position, bool on, const char* tooltip)
{
    const float s = Scale;
    const float size = 44.8f * s;
    const float r = size / 2;
    const Control control = SubmitControl(id, position, ImVec2(size, size));
    const ImVec2 centre = control.Centre();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddCircleFilled(centre, r, Palette.Track, 48);
    const float ring = Animate(AnimationId(control.Id, "ring"), on ? 1.0f : 0.0f, 0.4f, Out);
    const float turn = Animate(AnimationId(control.Id, "turn"), on ? 0.0f : -IM_PI, 0.9f, Out);
    // Once the ring has faded to 0 the rainbow is skipped and the plain track shows at the rim.
    if (ring > 0) DrawRainbowDisc(drawList, centre, r, turn, ring);
    drawList->AddCircleFilled(centre, r - 4 * s, Palette.Surface, 48);
    const float ink = Animate(AnimationId(control.Id, "ink"), on ? 1.0f : 0.0f, 0.3f, Out);
    DrawIcon(drawList, Power, centre, IconSize * s, LerpColor(Palette.MutedText, Palette.Text, ink), 0);
    ApplyPress(control, RoundPress);
    TooltipIfAny(tooltip);
    return control.Clicked;
}

bool ToggleSwitch(const char* id, ImVec2 position, bool on)
{
    const float s = Scale;
    const ImVec2 size(54.4f * s, 32 * s);
    const Control control = SubmitControl(id, position, size);
    const float fill = Animate(AnimationId(control.Id, "fill"), on ? 1.0f : 0.0f, 0.2f, Out);
    // Only the knob uses the spring, which runs past 1 and back. The colour mix eases with Out,
    // which stays within 0 to 1.
    const float slide = Animate(AnimationId(control.Id, "slide"), on ? 1.0f : 0.0f, 0.4f, Spring);
    const ImU32 offColour = control.Hovered ? WithAlpha(Palette.Text, 0.3f) : Palette.FillActive;
    const ImU32 onColour = control.Hovered ? Palette.PrimaryHover : Palette.Text;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(position, ImVec2(position.x + size.x, position.y + size.y),
                            LerpColor(offColour, onColour, fill), size.y / 2);
    // The knob's centre travels between the centres of the track's round ends, at scale 1 from 16
    // to 38.4 units past the left edge.
    const float knobX = position.x + size.y / 2 + (size.x - size.y) * slide;
    drawList->AddCircleFilled(ImVec2(knobX, position.y + size.y / 2), size.y / 2 - 3.2f * s, Palette.Surface, 32);
    ApplyPress(control, SwitchPress);
    return control.Clicked;
}

// Must add up the same paddings as SegmentedChoice: 27.2 for each option and, when framed, 3.2 on
// either side. At scale 1, framed options 40 and 60 wide give 6.4 + 67.2 + 87.2 = 160.8.
float SegmentedChoiceWidth(const std::vector<std::string>& options, bool framed)
{
    float width = framed ? 6.4f * Scale : 0;
    for (const std::string& option : options) width += MeasureText(option, BodySize, true).x + 27.2f * Scale;
    return width;
}

// Returns the index of the option clicked in this frame, which may be the current one, or -1. The
// options are measured first, because the frame and the thumb are drawn beneath the labels and
// need the positions beforehand.
int SegmentedChoice(const char* id, ImVec2 position, const std::vector<std::string>& options, int current, bool framed)
{
    const float s = Scale;
    ImGui::PushID(id);
    const float h = 41.6f * s;
    const float p = framed ? 3.2f * s : 0;
    std::vector<float> widths;
    std::vector<float> starts;
    float x = p;
    for (const std::string& option : options) {
        starts.push_back(x);
        widths.push_back(MeasureText(option, BodySize, true).x + 27.2f * s);
        x += widths.back();
    }
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (framed) {
        drawList->AddRectFilled(position, ImVec2(position.x + 6.4f * s + (x - p), position.y + 2 * p + h), Palette.Fill,
                                16 * s);
    }
    // An index outside the options, such as -1, shows no thumb and highlights no label.
    const bool valid = current >= 0 && current < static_cast<int>(options.size());
    if (valid) {
        // In design units, so that a change of scale does not animate.
        const ImVec2 thumb =
            AnimateVec2(ImGui::GetID("thumb"), ImVec2(starts[current] / s, widths[current] / s), 0.45f, Spring);
        const ImVec2 min(position.x + thumb.x * s, position.y + p);
        drawList->AddRectFilled(min, ImVec2(min.x + thumb.y * s, min.y + h), Palette.Text, 12.8f * s);
    }
    int clicked = -1;
    for (size_t i = 0; i < options.size(); ++i) {
        // The index in the id keeps two options with the same text apart.
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 at(position.x + starts[i], position.y + p);
        const Control control = SubmitControl(options[i].c_str(), at, ImVec2(widths[i], h));
        ImGui::PopID();
        if (control.Clicked) clicked = static_cast<int>(i);
        const ImU32 colour = static_cast<int>(i) == current ? Palette.InverseText
                             : control.Hovered              ? Palette.Text
                                                            : Palette.MutedText;
        DrawTextFit(drawList, at.x, at.x + widths[i], at.y + h / 2, options[i], colour, BodySize, true, true);
    }
    ImGui::PopID();
    return clicked;
}

void HandCursorOnHover()
{
    // Refers to the last item submitted to ImGui, so the call belongs directly after that item.
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

}  // namespace ui
