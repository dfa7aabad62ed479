/*
 * Lays out and runs the tray's top bar: preset stepping and selection, save and discard, compare,
 * screenshot, debug, settings, back and power. TopBarLayout decides which items exist and gives
 * each an x and a row; TopBar draws that list and acts on clicks through the host or by opening
 * sheets. Both work from the same Frame, and the widths measured in the layout must match what the
 * buttons draw. The preset selector also shows a status line, chosen by StatusLine from the state
 * of the effects and the game.
 */
#include "launcher/tray/top_bar.hpp"

#include "core/text_helpers.hpp"
#include "launcher/tray/tray_body.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/control.hpp"
#include "ui/fields.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace launcher::tray {

namespace {

constexpr float RoundButton = 40;
constexpr float StatusLineAlpha = 0.8f;

// The scaled width that the layout reserves for an item. The labels here must be the same as those
// passed to ui::Button in the drawing code, or neighbours would overlap or drift apart.
float ItemWidth(const Frame& frame, int kind)
{
    const float s = ui::Scale;
    switch (kind) {
    case PresetItem: return (frame.sideDocked ? 144 : 240) * s;
    case SaveItem: return ui::ButtonWidth("Save##changes", ui::Primary);
    case DiscardItem: return ui::ButtonWidth("Discard", ui::Quiet);
    case CompareItem: return ui::ButtonWidth("Hold to compare", ui::Secondary);
    // With no menu key the back item is a plain round button; with one it widens to hold the key's
    // pill. BackButton makes the same choice.
    case BackItem: return frame.model->menu_key.empty() ? RoundButton * s : BackButtonWidth(frame.model->menu_key);
    case PowerItem: return 44.8f * s;
    default: return RoundButton * s;
    }
}

// Decides which items take part in the layout. Save and discard need a game with unsaved changes,
// and power needs the effect list, so those pointers may be null here.
bool ItemExists(const Frame& frame, int kind)
{
    switch (kind) {
    case SaveItem:
    case DiscardItem: return frame.game && frame.game->unsaved;
    case CompareItem:
    case ScreenshotItem:
    case BackItem: return !InCard();
    case DebugItem: return !InCard() && frame.model->debug_info.has_value();
    case PowerItem: return frame.effects != nullptr;
    default: return true;
    }
}

// Shifts the items from first to the end of the list by half the free width. It must run before
// items of the next row are appended, or they would move as well.
void CentreRow(std::vector<TopBarItem>& items, size_t first, float rowWidth, float available)
{
    const float shift = (available - rowWidth) / 2;
    for (size_t i = first; i < items.size(); ++i) items[i].x += shift;
}

// Opens the sheet, or closes it when it is the open one.
void ToggleSheet(int kind)
{
    if (Current().sheet == kind)
        CloseSheet();
    else
        OpenSheet(kind, 0);
}

void SaveButton(Frame& frame, ImVec2 at)
{
    const float s = ui::Scale;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // Remembers where the button's vertices begin, so that the transform below moves the button
    // alone and not what was drawn before it.
    const int mark = drawList->VtxBuffer.Size;
    const float height = 40 * s;
    if (ui::Button("Save##changes", at, height, ui::Primary)) frame.host->SavePreset();
    const float pop = ui::Animate(AnimationKey("save pop"), 1, 0.45f, ui::Spring);
    const ImVec2 centre(at.x + ui::ButtonWidth("Save##changes", ui::Primary) / 2, at.y + height / 2);
    // The button grows about its centre from 0.4 of its size to full size. The scale follows the
    // curve freely, while the opacity is held between 0 and 1.
    ui::TransformVertices(drawList, mark, centre, 0.4f + 0.6f * pop, 0, ImVec2(0, 0), std::clamp(pop, 0.0f, 1.0f));
}

}  // namespace

// Tries a single row first, with one group at the left edge and one at the right. A bar docked at
// the side, or one too narrow, gets centred rows that wrap instead. Positions are relative to the
// bar's corner.
std::vector<TopBarItem> TopBarLayout(const Frame& frame)
{
    const float s = ui::Scale;
    const float gap = 8 * s;
    const float available = frame.contentWidth;
    std::vector<TopBarItem> left;
    std::vector<TopBarItem> right;
    float total = 0;
    // The numeric order of the kinds is the order on the bar, and those up to DiscardItem form the
    // left group, so renumbering them would change the layout.
    for (int kind = PreviousItem; kind <= PowerItem; ++kind) {
        if (!ItemExists(frame, kind)) continue;
        TopBarItem item{kind, 0, ItemWidth(frame, kind), 0};
        total += item.width;
        (kind <= DiscardItem ? left : right).push_back(item);
    }
    // There is one gap fewer than there are items. The subtraction cannot wrap below zero, because
    // PreviousItem is present in any layout.
    total += gap * static_cast<float>(left.size() + right.size() - 1);

    std::vector<TopBarItem> items;
    // The extra 16 keeps the two groups visibly apart, on top of the ordinary gap between them.
    if (!frame.sideDocked && available >= 16 * s + total) {
        float x = 0;
        for (TopBarItem item : left) {
            item.x = x;
            x += item.width + gap;
            items.push_back(item);
        }
        float edge = available;
        std::vector<TopBarItem> placed;
        // Placed from the right edge inwards: with 1000 available at scale 1, a last item of 44.8
        // starts at 955.2 and a 40 wide one before it at 907.2. Inserting at the front puts the
        // list back in reading order.
        for (auto item = right.rbegin(); item != right.rend(); ++item) {
            TopBarItem placedItem = *item;
            placedItem.x = edge - placedItem.width;
            edge = placedItem.x - gap;
            placed.insert(placed.begin(), placedItem);
        }
        items.insert(items.end(), placed.begin(), placed.end());
        return items;
    }

    std::vector<TopBarItem> sequence = left;
    std::optional<TopBarItem> compare;
    for (const TopBarItem& item : right) {
        if (item.kind == CompareItem)
            compare = item;
        else
            sequence.push_back(item);
    }
    // Compare goes to the end when wrapping, so the small round buttons stay together.
    if (compare) sequence.push_back(*compare);
    float x = 0;
    int row = 0;
    size_t rowStart = 0;
    for (TopBarItem item : sequence) {
        // With 200 available at scale 1 and widths 40, 144 and 40, the first two end at 192 and
        // the third starts a new row. The size test lets a row's first item through even if it is
        // wider than the bar, so no empty row is made.
        if (items.size() > rowStart && x + item.width > available) {
            // x already includes the gap after the last item, which is taken off so that the row
            // is centred by its visible width.
            CentreRow(items, rowStart, x - gap, available);
            rowStart = items.size();
            x = 0;
            ++row;
        }
        item.x = x;
        item.row = row;
        x += item.width + gap;
        items.push_back(item);
    }
    // The loop centres a row only when the next one begins, so the last row is handled here.
    if (items.size() > rowStart) CentreRow(items, rowStart, x - gap, available);
    return items;
}

// Draws the items at the places given by TopBarLayout and returns whether the compare button is
// being held in this frame.
bool TopBar(Frame& frame, ImVec2 corner, const std::vector<TopBarItem>& items)
{
    State& state = Current();
    const Model& model = *frame.model;
    const float s = ui::Scale;
    if (!InCard()) {
        ImGui::SetCursorScreenPos(corner);
        // The drag area covers the whole bar and is submitted first; allowing overlap lets the
        // buttons submitted after it still take the mouse.
        ImGui::InvisibleButton("##move", ImVec2(frame.contentWidth, frame.barHeight));
        ImGui::SetItemAllowOverlap();
        MoveMenu(frame);
    }
    const bool saveExists =
        std::any_of(items.begin(), items.end(), [](const TopBarItem& item) { return item.kind == SaveItem; });
    // Resets the animation on the frame the save button comes into being, before SaveButton reads
    // it, so that it pops in each time changes appear.
    if (saveExists && !state.saveShown) ui::SnapAnimation(AnimationKey("save pop"), 0);
    state.saveShown = saveExists;

    bool held = false;
    for (const TopBarItem& item : items) {
        const float top = corner.y + (BarRow + BarRowGap) * s * static_cast<float>(item.row);
        const float centre = top + BarRow * s / 2;
        const ImVec2 round(corner.x + item.x, centre - RoundButton * s / 2);
        switch (item.kind) {
        case PreviousItem:
            if (ui::RoundIconButton("previous", round, ui::ChevronLeft, "Previous preset", false, RoundButton, 0)) {
                StepPreset(frame, -1);
            }
            break;
        case PresetItem: PresetSelector(frame, ImVec2(corner.x + item.x, top), item.width); break;
        case NextItem:
            if (ui::RoundIconButton("next", round, ui::ChevronRight, "Next preset", false, RoundButton, 0)) {
                StepPreset(frame, 1);
            }
            break;
        case SaveItem: SaveButton(frame, round); break;
        case DiscardItem:
            // The button is drawn first and the sheet tested after, so it stays visible while a
            // question is open but a click then does nothing.
            if (ui::Button("Discard", round, RoundButton * s, ui::Quiet) && state.sheet != ConfirmSheetKind) {
                OpenConfirm(DiscardChanges, state.sheet);
            }
            break;
        case CompareItem:
            ui::Button("Hold to compare", round, RoundButton * s, ui::Secondary);
            // Asks about the item submitted just before it, so it must stay directly after the
            // button.
            held = ImGui::IsItemActive();
            ui::Tooltip("Hold to see the game without effects");
            break;
        case ScreenshotItem:
            if (ui::RoundIconButton("screenshot", round, ui::Camera, "Screenshot", state.sheet == ShotSheetKind,
                                    RoundButton, 0)) {
                ToggleSheet(ShotSheetKind);
            }
            break;
        case DebugItem: {
            // The item is laid out only when debug_info has a value; the fallback to false keeps
            // this line valid without one.
            const bool on = model.debug_info.value_or(false);
            if (ui::RoundIconButton("debug info", round, ui::Pulse, on ? "Hide debug info" : "Show debug info", on,
                                    RoundButton, 0)) {
                frame.host->SetOption(DebugInfoOption, !on);
            }
            break;
        }
        case MoreItem:
            if (ui::RoundIconButton("more", round, ui::Sliders, "Performance and settings",
                                    state.sheet == MoreSheetKind, RoundButton, IM_PI / 3)) {
                ToggleSheet(MoreSheetKind);
            }
            break;
        case BackItem:
            if (BackButton("back", round, model.menu_key)) frame.host->ReturnToGame();
            break;
        case PowerItem: {
            const bool on = frame.effects && frame.effects->effects_on;
            if (ui::PowerButton("power", ImVec2(round.x, centre - 22.4f * s), on,
                                on ? "Turn all effects off" : "Turn effects back on")) {
                frame.host->SetOption(EffectsOnOption, !on);
            }
            break;
        }
        default: break;
        }
    }
    return held;
}

float BackButtonWidth(const std::string& keyText)
{
    const float s = ui::Scale;
    // Room for the pill, 6.4 on either side of it, 20.8 for the cross and 9.6 at the end. A pill
    // of 30 at scale 1 gives 73.2, with the cross centred at 53.2 in BackButton.
    return ui::PillWidth(keyText) + 2 * 6.4f * s + 20.8f * s + 9.6f * s;
}

bool BackButton(const char* id, ImVec2 corner, const std::string& keyText)
{
    const float s = ui::Scale;
    if (keyText.empty()) {
        return ui::RoundIconButton(id, corner, ui::Cross, "Back to the game", false, RoundButton, 0);
    }
    const float height = RoundButton * s;
    const ui::Control control = ui::SubmitControl(id, corner, ImVec2(BackButtonWidth(keyText), height));
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 max(corner.x + control.Size.x, corner.y + height);
    drawList->AddRectFilled(corner, max, control.Hovered ? ui::Palette.FillHover : ui::Palette.Fill, height / 2);
    ui::DrawPill(drawList, ImVec2(corner.x + 6.4f * s, corner.y + 6.4f * s), height - 12.8f * s, keyText,
                 ui::Palette.Text, ui::Palette.InverseText);
    ui::DrawIcon(drawList, ui::Cross,
                 ImVec2(corner.x + 6.4f * s + ui::PillWidth(keyText) + 6.4f * s + 10.4f * s, corner.y + height / 2),
                 18 * s, ui::Palette.Text);
    ui::ApplyPress(control, 0.94f);
    ui::Tooltip("Back to the game");
    return control.Clicked;
}

// One button with two lines of text, the preset's name above the status. It toggles the presets
// sheet and keeps its background while that sheet is open.
void PresetSelector(Frame& frame, ImVec2 corner, float width)
{
    const State& state = Current();
    const float s = ui::Scale;
    const ui::Control control = ui::SubmitControl("preset", corner, ImVec2(width, BarRow * s));
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (control.Hovered || state.sheet == PresetsSheetKind) {
        drawList->AddRectFilled(corner, ImVec2(corner.x + width, corner.y + BarRow * s), ui::Palette.Fill, 17.6f * s);
    }
    // The line under the name first: the name's plate joins the line's plate, which then stays
    // put while the name slides in after a change of preset.
    const Status status = StatusLine(frame);
    const bool statusWhole = ui::DrawTextFit(drawList, corner.x + 8 * s, corner.x + width - 8 * s, corner.y + 35 * s,
                                             status.text, status.colour, 17.28f, false, true);
    // Taken after the status line is drawn, so the slide and fade below touch only the name.
    const int nameMark = drawList->VtxBuffer.Size;
    ui::DrawTextFit(drawList, corner.x + 14.4f * s, corner.x + width - 14.4f * s, corner.y + 16.5f * s,
                    state.presetName, ui::Palette.Text, 24.96f, true, true);
    // Runs from 0 to 1 over 0.4 seconds after the name changed. The name starts up to 25.6 to the
    // side, depending on presetSlide, and ends at its own place fully opaque.
    const float e = ui::Ease(ui::Out, static_cast<float>((ImGui::GetTime() - state.presetNameChangedAt) / 0.4));
    ui::TransformVertices(drawList, nameMark, corner, 1, 0,
                          ImVec2(25.6f * s * static_cast<float>(state.presetSlide) * (1 - e), 0), e);
    ui::ApplyPress(control, 0.96f);
    // A long line, such as a compiler's error, is cut to fit; the pointer shows all of it.
    ui::Tooltip(statusWhole ? "Presets" : status.text);
    if (!control.Clicked) return;
    if (state.sheet == PresetsSheetKind)
        CloseSheet();
    else
        OpenSheet(PresetsSheetKind, 0);
}

// Picks one message, and the order of the tests is their priority: loading hides everything else,
// and unsaved changes hide broken or missing effects.
Status StatusLine(const Frame& frame)
{
    // The panel's smallest text, drawn thin: quieter than the name above it, yet darker than the
    // muted colour, so that it reads at the least menu size, also on the hovered button.
    const ImU32 quiet = ui::WithAlpha(ui::Palette.Text, StatusLineAlpha);
    const EffectList* effects = frame.effects;
    if (effects && effects->loading) {
        // An empty tile list means there is nothing to count yet, so the progress figures are left
        // out.
        if (effects->tiles.empty()) return {"Loading effects", quiet};
        return {"Compiling effects " + std::to_string(effects->compiled) + " of " + std::to_string(effects->total),
                quiet};
    }
    if (effects && !effects->effects_on) return {"Effects are off", quiet};
    if (frame.game && frame.game->unsaved) return {"Changes are not saved", quiet};
    if (frame.game && !frame.game->broken.empty()) return {frame.game->broken.front(), ui::Palette.Warning};
    if (frame.game && !frame.game->missing.empty()) return {"Uses effects that are not installed", ui::Palette.Warning};
    if (effects && frame.tileCount > 0) {
        return {
            std::to_string(frame.tilesOn) + " of " + CountOf(static_cast<size_t>(frame.tileCount), "effect") + " on",
            quiet};
    }
    return {"", quiet};
}

// Moves to a neighbouring preset and wraps round at both ends. Without a game or presets it does
// nothing, which also keeps the modulo below from dividing by zero.
void StepPreset(Frame& frame, int step)
{
    if (!frame.game || frame.game->presets.empty()) return;
    const std::vector<PresetRow>& presets = frame.game->presets;
    const int n = static_cast<int>(presets.size());
    // Used when the current preset is not in the list: a step of 1 then lands on the first entry,
    // and a step of -1 on the last.
    int i = step > 0 ? -1 : 0;
    for (int k = 0; k < n; ++k) {
        if (presets[static_cast<size_t>(k)].path == frame.game->start_preset) {
            i = k;
            break;
        }
    }
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // modulo: from 0 with step -1 among 5 presets, -1 becomes 4.
    const int target = ((i + step) % n + n) % n;
    SwitchPreset(frame, presets[static_cast<size_t>(target)], step);
}

}  // namespace launcher::tray
