/*
 * Builds two blocks of tray settings: the keyboard shortcut rows and the fields for add-ons. Both
 * fill a list of Field objects whose draw and change callbacks run later, so those callbacks hold
 * pointers and indices rather than references to locals. ShortcutRows lays out its own list, and
 * its rows report back through one shared flag that is read after layout. AddonFields just appends
 * to the caller's list. Edits are handed to the host, while the model is only read here.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/buttons.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace launcher::tray {

namespace {

using ui::RowHeight;
constexpr float BoxRadius = 11.2f;

// The recording box's colours, 0xRRGGBB.
constexpr uint32_t Rainbow[] = {0xFF4860, 0xFF9E36, 0xF8E44C, 0x54DE7A, 0x3EC6FF, 0x546EFF, 0xBA5CFF};

ImU32 Opaque(uint32_t rgb)
{
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}

// Approximates a smooth gradient with 24 flat vertical slices, each clipped to the same rounded
// outline so that the box keeps its round corners.
void RecordingFill(ImDrawList* drawList, ImVec2 min, ImVec2 max)
{
    const float s = ui::Scale;
    const ui::Polygon outline = ui::RoundRectPoints(min, max, BoxRadius * s);
    const int slices = 24;
    const float width = (max.x - min.x) / slices;
    for (int i = 0; i < slices; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / slices * 6;
        // The cap keeps k + 1 inside the seven colours. Slice 0 gives t = 0.125, an eighth of the
        // way from colour 0 to colour 1; slice 23 gives t = 5.875, which blends colours 5 and 6.
        const int k = std::min(static_cast<int>(std::floor(t)), 5);
        const ImU32 colour = ui::LerpColor(Opaque(Rainbow[k]), Opaque(Rainbow[k + 1]), t - static_cast<float>(k));
        const float x = min.x + static_cast<float>(i) * width;
        // The extra half pixel makes neighbouring slices overlap, so no thin gap shows between
        // them.
        ui::FillRoundRectClipped(drawList, ImVec2(x, min.y), ImVec2(x + width + 0.5f, max.y), 0, outline, colour);
    }
}

// The callback keeps the address of frame, so the frame must still exist when the field is drawn.
// Rows share overKeyBox and may only set it to true; clearing it would undo what another row
// found.
Field ShortcutField(Frame& frame, size_t row, std::shared_ptr<bool> overKeyBox)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    Frame* at = &frame;
    field.draw = [at, row, overKeyBox](ImVec2 corner, ImVec2 size) {
        State& state = Current();
        Frame& frame = *at;
        const ShortcutRow& shortcut = frame.model->shortcuts[row];
        const float s = ui::Scale;
        ImGui::PushID(static_cast<int>(row));
        DrawRowCard(corner, size);
        const bool recording = frame.model->capturing_shortcut == static_cast<int>(row);
        const bool clearable = !shortcut.keys.empty() && !shortcut.is_menu_key;
        // Space for the clear button moves the key box left. At scale 1 in a card 400 wide, the
        // box starts at 186 with the button and at 224.4 without it.
        const float room = clearable ? 6.4f * s + 32 * s : 0;
        const ImVec2 boxSize(170 * s, 40 * s);
        const ImVec2 boxMin(corner.x + size.x - room - 5.6f * s - boxSize.x, corner.y + (size.y - boxSize.y) / 2);
        const ImVec2 boxMax(boxMin.x + boxSize.x, boxMin.y + boxSize.y);
        DrawRowLabel(corner, size, boxMin.x - 9.6f * s, shortcut.action, shortcut.description);

        ImGui::SetCursorScreenPos(boxMin);
        if (ImGui::InvisibleButton("keys", boxSize)) {
            // Clicking the box that is recording sends -1 to stop; clicking a different box sends
            // its own row. captureFromMore remembers that the capture began here, which
            // ShortcutRows checks before cancelling.
            frame.host->CaptureShortcut(recording ? -1 : static_cast<int>(row));
            state.captureFromMore = !recording;
        }
        const bool hovered = ImGui::IsItemHovered();
        if (hovered) {
            *overKeyBox = true;
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        // Vertices from here up to the pulse belong to the box and its text. The card and label
        // come earlier and the clear button later, so they stay still.
        const int mark = drawList->VtxBuffer.Size;
        if (recording)
            RecordingFill(drawList, boxMin, boxMax);
        else
            drawList->AddRectFilled(boxMin, boxMax, hovered ? ui::Palette.PrimaryHover : ui::Palette.Text,
                                    BoxRadius * s);
        const float middle = (boxMin.y + boxMax.y) / 2;
        const std::string text = recording ? "Press keys..." : shortcut.keys.empty() ? "Not set" : shortcut.keys;
        const ImU32 colour = recording               ? IM_COL32(0, 0, 0, 255)
                             : shortcut.keys.empty() ? ui::WithAlpha(ui::Palette.InverseText, ui::QuietLineAlpha)
                                                     : ui::Palette.InverseText;
        ui::DrawTextFit(drawList, boxMin.x + 8 * s, boxMax.x - 8 * s, middle, text, colour, 19.2f, true, true);
        if (recording) {
            const float p = static_cast<float>(std::fmod(ImGui::GetTime(), 1.8) / 1.8);
            // Grows from 1 to 1.06 halfway through the 1.8 second cycle and returns to 1, so the
            // loop repeats without a jump.
            const float pulse = 1 + 0.03f * (1 - std::cos(2 * IM_PI * p));
            ui::TransformVertices(drawList, mark, ImVec2((boxMin.x + boxMax.x) / 2, middle), pulse, 0, ImVec2(0, 0), 1);
        }
        if (clearable) {
            const ImVec2 button(corner.x + size.x - 5.6f * s - 32 * s, corner.y + (size.y - 32 * s) / 2);
            if (ui::RoundIconButton("clear", button, ui::Cross, "Leave unassigned", false, 32, 0)) {
                frame.host->ClearShortcut(row);
            }
        }
        ImGui::PopID();
    };
    return field;
}

}  // namespace

float ShortcutRows(Frame& frame, ImVec2 corner, float width, float limit, const Grid& grid)
{
    State& state = Current();
    const Model& model = *frame.model;
    const float s = ui::Scale;
    const ImU32 muted = ui::Palette.MutedText;
    auto overKeyBox = std::make_shared<bool>(false);
    std::vector<Field> fields;
    fields.push_back(Note("Click a shortcut, then press the keys you want. They work right away.", muted, width));
    // A row index puts the error beneath that row and its warning; a value equal to the number of
    // shortcuts puts it after the whole list.
    const size_t errorAfter = ShortcutErrorPlace(model);
    const auto error = [&] { return Note(model.shortcut_error, ui::Palette.Danger, width); };
    for (size_t row = 0; row < model.shortcuts.size(); ++row) {
        fields.push_back(ShortcutField(frame, row, overKeyBox));
        if (!model.shortcuts[row].warning.empty())
            fields.push_back(Note(model.shortcuts[row].warning, ui::Palette.Warning, width));
        if (row == errorAfter) fields.push_back(error());
    }
    if (errorAfter == model.shortcuts.size()) fields.push_back(error());
    fields.push_back(Actions(
        "reset shortcuts", "", {{"Reset to defaults", ui::Quiet}},
        [](int) { OpenConfirm(ResetShortcutsQuestion, MoreSheetKind); }, width));
    const float share = frame.sideDocked ? 0.26f : 0.38f;
    // At scale 1 on a screen 1080 high, undocked and with a limit of 600, this is min(590.4,
    // 410.4) = 410.4. The floor of 60 wins when the limit is tiny.
    const float fieldsLimit = std::max(60 * s, std::min(limit - 9.6f * s, share * ImGui::GetIO().DisplaySize.y));
    const float used = LayoutFields("##shortcuts", fields, grid, corner, ImVec2(width, 0), fieldsLimit);
    // Has to follow LayoutFields, because drawing the rows sets the flag. A press on a key box
    // must not cancel here: its button acts on release, and could then start the capture again
    // instead of stopping it.
    if (model.capturing_shortcut >= 0 && state.captureFromMore && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
        !*overKeyBox) {
        frame.host->CaptureShortcut(-1);
        state.captureFromMore = false;
    }
    return used;
}

void AddonFields(Frame& frame, const Grid& grid, std::vector<Field>& fields)
{
    if (!frame.model->addons) return;
    const std::vector<AddonEntry>& addons = *frame.model->addons;
    Host* host = frame.host;
    for (size_t n = 0; n < addons.size(); ++n) {
        const AddonEntry& addon = addons[n];
        // Skipped entries still count in n, so the indices passed to the host match the full
        // add-on list.
        if (addon.state != 3 || (addon.settings.empty() && !addon.has_controls)) continue;
        fields.push_back(Heading(addon.name));
        for (size_t i = 0; i < addon.settings.size(); ++i) {
            const EffectSetting& setting = addon.settings[i];
            // A heading appears whenever the category differs from the previous setting's, so
            // settings of one category need to be adjacent to share a single heading.
            if (!setting.category.empty() && (i == 0 || setting.category != addon.settings[i - 1].category)) {
                fields.push_back(Heading(setting.category));
            }
            fields.push_back(SettingField(
                addon.id, setting, static_cast<unsigned>(i), ui::Palette.Track, grid,
                [host, n, i](const EffectSetting& row) { host->SetAddonSetting(n, i, row); }, nullptr, nullptr,
                nullptr));
        }
        if (!addon.has_controls) continue;
        const std::vector<EffectSetting>* controls = host->AddonSettings(n);
        if (!controls) continue;
        for (size_t i = 0; i < controls->size(); ++i) {
            // The suffix keeps controls apart from settings, since both number their fields from 0
            // under the same add-on.
            fields.push_back(SettingField(
                addon.id + "/controls", (*controls)[i], static_cast<unsigned>(i), ui::Palette.Track, grid,
                [host, n, i](const EffectSetting& row) { host->SetAddonControl(n, i, row); }, nullptr, nullptr,
                nullptr));
        }
    }
}

}  // namespace launcher::tray
