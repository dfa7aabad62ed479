/*
 * Draws the sheet that tunes one effect. TuneSheet looks up state.tuneEffect in the frame's list,
 * draws the header and acts on its buttons, then collects notes, categories, settings and
 * definitions as Fields, which LayoutFields places within a height limit. Edits go to the Host by
 * tile index, while undo closures keep the effect's id and look the index up again, since the list
 * may differ when they run. The height used is returned, or 0 when the effect is not in the list.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace launcher::tray {

namespace {

using ui::BodySize;
constexpr float BoxHeight = 41.6f;

// Text made of blanks alone gives an empty string; without that test substr would throw on npos.
std::string TrimBlanks(const std::string& text)
{
    const char* blanks = " \r\n\t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Each category stands where its first setting stands: settings in A, B, A give A, B. TuneSheet
// then gathers scattered settings of one category under a single heading.
std::vector<std::string> CategoriesInOrder(const std::vector<EffectSetting>& settings)
{
    std::vector<std::string> categories;
    for (const EffectSetting& setting : settings) {
        if (std::find(categories.begin(), categories.end(), setting.category) == categories.end()) {
            categories.push_back(setting.category);
        }
    }
    return categories;
}

// The draw function runs later, when the field is laid out, so it holds its own copy of the
// definition and the Host pointer rather than a reference to the caller's frame.
Field DefinitionField(Frame& frame, unsigned tile, size_t row, const DefinitionRow& definition)
{
    Field field;
    field.height = 52.8f * ui::Scale;
    field.span = 1;
    Host* host = frame.host;
    field.draw = [host, tile, row, definition](ImVec2 corner, ImVec2 size) {
        const float s = ui::Scale;
        // Each row uses the same "##label" and "##value" names, so the definition's name keeps
        // their ids apart.
        ImGui::PushID(definition.name.c_str());
        DrawRowCard(corner, size);
        // The box takes the right half and the label what is left. At scale 1 a card 400 wide has
        // a box of 200 starting at 194.4, and the label runs from 17.6 to 184.8.
        const float boxWidth = std::floor(size.x / 2);
        const float boxLeft = corner.x + size.x - 5.6f * s - boxWidth;
        const float labelRight = boxLeft - 9.6f * s;
        const float labelLeft = corner.x + 17.6f * s;
        ui::DrawTextFit(ImGui::GetWindowDrawList(), labelLeft, labelRight, corner.y + size.y / 2, definition.name,
                        ui::Palette.Text, BodySize, false, false);
        // Only a name too wide for its space gets a tooltip. Drawn text is no ImGui item, so an
        // invisible button supplies one to hover, at least 1 wide because ImGui does not take zero
        // or negative sizes as plain widths.
        if (ui::MeasureText(definition.name, BodySize, false).x > labelRight - labelLeft) {
            ImGui::SetCursorScreenPos(ImVec2(labelLeft, corner.y));
            ImGui::InvisibleButton("##label", ImVec2(std::max(1.0f, labelRight - labelLeft), size.y));
            ui::Tooltip(definition.name);
        }
        ui::PushFont(BodySize, false);
        // ImGui makes a frame as high as the font plus twice the padding, so half the difference
        // gives the box its height: a font of 16 at scale 1 needs 12.8 above and below to reach
        // 41.6.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(12 * s, std::max(0.0f, (BoxHeight * s - ImGui::GetFontSize()) / 2)));
        ImGui::SetCursorScreenPos(ImVec2(boxLeft, corner.y + (size.y - ImGui::GetFrameHeight()) / 2));
        ImGui::PushItemWidth(boxWidth);
        ui::BackTextBox(boxWidth);
        char text[256] = {};
        // The buffer starts zeroed and its last byte is never written, so the text stays
        // terminated. It is refilled on each draw; while the box is being edited ImGui keeps its
        // own copy.
        std::strncpy(text, definition.value.c_str(), sizeof text - 1);
        const bool entered =
            ImGui::InputTextWithHint("##value", definition.effect_value.c_str(), text, sizeof text,
                                     ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::PopItemWidth();
        ImGui::PopStyleVar();
        ui::PopFont();
        // Unchanged text is not sent, because applying a value makes the effects compile again.
        if (entered && definition.value != text) host->SetDefinition(tile, row, text);
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        // The whole card takes the right click, not just the box, and an empty value stands for
        // the effect's own.
        const bool inside =
            mouse.x >= corner.x && mouse.y >= corner.y && mouse.x < corner.x + size.x && mouse.y < corner.y + size.y;
        if (ImGui::IsWindowHovered() && inside && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
            host->SetDefinition(tile, row, "");
        }
        ImGui::PopID();
    };
    return field;
}

void ResetOneSetting(Frame& frame, unsigned tile, const std::string& id, size_t index, const EffectSetting& setting)
{
    // The copy is made before the reset, as setting refers to the list entry that the reset may
    // overwrite.
    const EffectSetting saved = setting;
    ShowUndo("Reset " + setting.label, [id, index, saved](Frame& later) {
        if (!later.effects) return;
        if (const auto found = FindEffect(*later.effects, id)) later.host->SetEffectSetting(*found, index, saved);
    });
    frame.host->ResetEffectSettings(tile, index);
}

}  // namespace

float TuneSheet(Frame& frame, ImVec2 corner, float width, float limit)
{
    State& state = Current();
    const float s = ui::Scale;
    if (!frame.effects) return 0;
    const std::optional<unsigned> found = FindEffect(*frame.effects, state.tuneEffect);
    if (!found) return 0;
    const unsigned tile = *found;
    const EffectEntry& effect = frame.effects->tiles[tile];
    Host& host = *frame.host;
    const EffectSettingsList* list = host.EffectSettings(tile);
    const std::string text = list && !list->title.empty() ? list->title : effect.file;
    const bool anyResettable = list && std::any_of(list->settings.begin(), list->settings.end(),
                                                   [](const EffectSetting& setting) { return setting.resettable; });
    // The index from SheetHeader counts only the buttons present: 0 is Reset when a setting can be
    // reset, otherwise Remove. The clicked button is therefore told by its label.
    std::vector<Action> buttons;
    if (anyResettable) buttons.push_back({"Reset", ui::Quiet});
    buttons.push_back({"Remove", ui::Quiet});
    buttons.push_back({"Done", ui::Primary});
    float headerHeight = 0;
    const int clicked = SheetHeader(frame, corner, width, effect.name, text, buttons, &headerHeight, false);
    const std::string label = clicked >= 0 ? buttons[static_cast<size_t>(clicked)].label : "";
    const std::string id = effect.id;
    if (label == "Reset") {
        // Nothing is reset yet; the id waits in the State while the Confirm sheet asks.
        state.resetTarget = id;
        OpenConfirm(ResetEffectQuestion, TuneSheetKind);
    } else if (label == "Remove") {
        host.RemoveEffect(tile);
        // Undo enables the effect again and does nothing if its id is no longer listed.
        ShowUndo("Removed " + effect.name, [id](Frame& later) {
            if (!later.effects) return;
            if (const auto index = FindEffect(*later.effects, id)) later.host->SetEffectEnabled(*index, true);
        });
        CloseSheet();
    } else if (label == "Done") {
        CloseSheet();
    }
    headerHeight += 14.4f * s;
    if (!list) return headerHeight;

    const Grid grid = MakeGrid(width, frame.sideDocked ? width : 288 * s);
    // The hash uses the id with a fixed seed, so an effect keeps its colour when its place in the
    // list changes.
    const ImU32 accent = ui::AccentColor(ImHashStr(id.c_str(), 0, 0));
    std::vector<Field> fields;
    if (effect.did_not_compile) {
        fields.push_back(Note("This effect did not compile.", ui::Palette.Danger, width));
        // One file can have several problems, and each adds its own note.
        for (const EffectProblem& problem : frame.effects->problems)
            if (problem.file == effect.file) fields.push_back(Note(problem.messages, ui::Palette.MutedText, width));
    } else if (effect.failed) {
        fields.push_back(Note("This effect could not start on the graphics card.", ui::Palette.Danger, width));
    }
    // Pushed before any id is made, so that two effects with a category of the same name remember
    // separately whether it is open. It is popped only after LayoutFields, so fields drawn there
    // take their ids in this scope too.
    ImGui::PushID(id.c_str());
    ImGuiStorage* storage = ImGui::GetStateStorage();
    if (!effect.did_not_compile && list->settings.empty() && list->definitions.empty()) {
        fields.push_back(Note("This effect has no settings.", ui::Palette.MutedText, width));
    }
    // The fields get pointers to these two, so they must outlive the layout, and HoverSettings
    // reads them only after it.
    SettingSlot pressed;
    SettingSlot hovered;
    for (const std::string& category : CategoriesInOrder(list->settings)) {
        if (!category.empty()) {
            const ImGuiID key = ImGui::GetID(category.c_str());
            // The search cannot fail, since the category came from this same list.
            const auto first = std::find_if(list->settings.begin(), list->settings.end(),
                                            [&](const EffectSetting& setting) { return setting.category == category; });
            // The first setting's category_closed decides only until the storage holds a value for
            // the key; after that the stored one wins. Settings without a category have no heading
            // and are always shown.
            const bool open = storage->GetBool(key, !first->category_closed);
            fields.push_back(Category(TrimBlanks(category), storage, key, open));
            if (!open) continue;
        }
        for (size_t i = 0; i < list->settings.size(); ++i) {
            const EffectSetting& setting = list->settings[i];
            if (setting.category != category) continue;
            if (setting.spacing > 0) fields.push_back(Space(12 * s * static_cast<float>(setting.spacing)));
            if (!setting.text.empty()) fields.push_back(Note(setting.text, ui::Palette.MutedText, width));
            // The callbacks hold a pointer to the frame and the reset one a reference to the list
            // entry, so the fields must not be kept beyond this call.
            Frame* at = &frame;
            fields.push_back(SettingField(
                "", setting, static_cast<unsigned>(i), accent, grid,
                [at, tile, i](const EffectSetting& row) { at->host->SetEffectSetting(tile, i, row); },
                [at, tile, id, i, &setting] { ResetOneSetting(*at, tile, id, i, setting); }, &pressed, &hovered));
        }
    }
    if (!list->definitions.empty()) {
        const ImGuiID key = ImGui::GetID("##definitions");
        // Definitions start closed, unlike categories, which follow their first setting.
        const bool open = storage->GetBool(key, false);
        fields.push_back(Category("Preprocessor definitions", storage, key, open));
        if (open) {
            fields.push_back(
                Note("Enter applies a value, and the effects compile again. Right-click one to go back to "
                     "the effect's own.",
                     ui::Palette.MutedText, width));
            for (size_t i = 0; i < list->definitions.size(); ++i) {
                fields.push_back(DefinitionField(frame, tile, i, list->definitions[i]));
            }
        }
    }
    const float share = frame.sideDocked ? 0.26f : 0.38f;
    // The fields get the smaller of the room left and a share of the display. At scale 1,
    // undocked, with a limit of 600, a header of 80 and a display 1080 high, that is min(510.4,
    // 410.4) = 410.4. The floor of 60 wins even when less room is left.
    const float fieldsLimit =
        std::max(60 * s, std::min(limit - headerHeight - 9.6f * s, share * ImGui::GetIO().DisplaySize.y));
    const float used = LayoutFields("##settings", fields, grid, ImVec2(corner.x, corner.y + headerHeight),
                                    ImVec2(width, 0), fieldsLimit);
    ImGui::PopID();
    host.HoverSettings(tile, pressed, hovered);
    return headerHeight + used;
}

}  // namespace launcher::tray
