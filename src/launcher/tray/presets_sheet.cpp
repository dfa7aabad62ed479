/*
 * Draws the sheet that lists a game's presets and lets the user switch, create, copy, rename, move
 * or delete them. PresetsSheet handles the header buttons, then builds a list of fields whose
 * callbacks draw the rows during layout. The shared State carries what must survive between
 * frames: which name is being edited, a switch or deletion waiting for confirmation, and whether
 * the move list is open. StartRename begins a naming, PresetNameField then replaces the affected
 * tile on each frame, and the host does the real work once Enter is pressed.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "core/text_helpers.hpp"
#include "platform/key_codes.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

namespace launcher::tray {

namespace {

constexpr float PresetRowHeight = 73.6f;
constexpr float CardRadius = 17.6f;

// Kept as a plain int in State::naming. NamingNew and NamingCopy show the text box in the tile at
// the end of the list, while NamingRename shows it in the row whose path equals namingPath.
enum Naming : int { NotNaming = 0, NamingNew = 1, NamingCopy = 2, NamingRename = 3 };

// The game pointer is part of the test, so code behind a true result may use frame.game without
// checking it again.
bool EditingAllowed(const Frame& frame)
{
    return frame.model->can_make_presets && frame.game;
}

void StartNewPreset()
{
    StartRename(NamingNew, "", "New preset");
}

// Draws a dot for each effect tile whose id is in presetEffects, in tile order. The colour is
// derived from a hash of the id, so an effect keeps its colour between frames; disabled ones are
// grey.
void CurrentDots(const Frame& frame, ImVec2 corner, ImVec2 size)
{
    if (!frame.effects) return;
    const State& state = Current();
    const float s = ui::Scale;
    const float radius = 5.6f * s;
    const float y = corner.y + size.y - 16.8f * s;
    float x = corner.x + 16 * s + radius;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (const EffectEntry& tile : frame.effects->tiles) {
        if (!state.presetEffects.count(tile.id)) continue;
        // Stops before a dot would cross the right margin. At scale 1 in a card 216 wide, centres
        // run from 21.6 in steps of 15.2 up to 188.8, which makes 12 dots; the next would end at
        // 209.6, beyond 200.
        if (x + radius > corner.x + size.x - 16 * s) break;
        const ImU32 colour = tile.enabled ? ui::AccentColor(ImHashStr(tile.id.c_str(), 0, 0)) : 0xFFA69A9Au;
        drawList->AddCircleFilled(ImVec2(x, y), radius, colour);
        x += 15.2f * s;
    }
}

// The callback holds pointers to the frame and the preset, so neither may move or be destroyed
// before layout has drawn the field. It also reads frame.game unchecked; PresetsSheet returns
// early when there is no game.
Field PresetRowField(Frame& frame, const PresetRow& preset, bool after)
{
    Field field;
    field.height = PresetRowHeight * ui::Scale;
    field.span = 1;
    Frame* at = &frame;
    const PresetRow* row = &preset;
    field.draw = [at, row, after](ImVec2 corner, ImVec2 size) {
        State& state = Current();
        Frame& frame = *at;
        const float s = ui::Scale;
        // The path makes the ids below distinct for each row, which lets the rows reuse the same
        // button and popup names.
        ImGui::PushID(row->path.c_str());
        if (state.naming == NamingRename && state.namingPath == row->path) {
            PresetNameField(frame, corner, size);
            ImGui::PopID();
            return;
        }
        const bool editing = EditingAllowed(frame);
        const bool current = row->path == frame.game->start_preset;
        ImGui::SetCursorScreenPos(corner);
        const bool clicked = ImGui::InvisibleButton("preset", size);
        // The card's button covers the whole tile. Without this, it would take the mouse from the
        // smaller actions button placed on top of it later.
        if (editing) ui::AllowOverlapOfLastItem();
        // Read before another item is submitted, since the press animation needs the card's own id
        // as its key.
        const ImGuiID item = ImGui::GetItemID();
        const bool hovered = ImGui::IsItemHovered();
        const bool held = ImGui::IsItemActive();
        if (hovered && !current) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const int mark = drawList->VtxBuffer.Size;
        const ImVec2 max(corner.x + size.x, corner.y + size.y);
        const ImU32 card = current ? ui::Palette.Text : hovered ? ui::Palette.FillHover : ui::Palette.Fill;
        drawList->AddRectFilled(corner, max, card, CardRadius * s);
        const ImU32 nameColour = current ? ui::Palette.InverseText : ui::Palette.Text;
        // With editing allowed, the right margin of 44 is the actions button's 28, its distance of
        // 8 from the edge and a gap of 8.
        ui::DrawTextFit(drawList, corner.x + 16 * s, max.x - (editing ? 44 : 16) * s, corner.y + 22 * s, row->name,
                        nameColour, 19.2f, true, false);
        if (current) CurrentDots(frame, corner, size);
        const float press =
            ui::Animate(ui::AnimationId(item, "press"), held && !current ? 0.96f : 1.0f, 0.25f, ui::Spring);
        // Shrinks what was drawn since the mark, meaning the card, name and dots, around the
        // card's centre. The actions button is drawn afterwards and keeps its size.
        ui::TransformVertices(drawList, mark, ImVec2(corner.x + size.x / 2, corner.y + size.y / 2), press, 0,
                              ImVec2(0, 0), 1);
        // The sign is the slide direction: 1 for a preset listed after the current one, -1
        // otherwise.
        if (clicked && !current) SwitchPreset(frame, *row, after ? 1 : -1);
        if (editing) {
            const float side = 28 * s;
            const ImVec2 button(max.x - 8 * s - side, corner.y + 8 * s);
            ImGui::SetCursorScreenPos(button);
            if (ImGui::InvisibleButton("##actions", ImVec2(side, side))) ImGui::OpenPopup("actions");
            const ImVec2 centre(button.x + side / 2, button.y + side / 2);
            if (ImGui::IsItemHovered()) drawList->AddCircleFilled(centre, 14 * s, ui::WithAlpha(nameColour, 0.18f));
            ui::DrawIcon(drawList, ui::Dots, centre, 20 * s, nameColour);
            // Must run before PopID, because the popup was opened under this row's id and is found
            // again only under the same one.
            PresetMenu(frame, *row);
        }
        ImGui::PopID();
    };
    return field;
}

// A null currentRow means there is nothing to copy, so the tile starts a blank preset. Otherwise
// it copies the current one, and the pointer must stay valid until the field is drawn.
Field NewPresetRow(Frame& frame, const PresetRow* currentRow)
{
    Field field;
    field.height = PresetRowHeight * ui::Scale;
    field.span = 1;
    Frame* at = &frame;
    field.draw = [at, currentRow](ImVec2 corner, ImVec2 size) {
        State& state = Current();
        const float s = ui::Scale;
        ImGui::PushID("##new");
        if (state.naming == NamingNew || state.naming == NamingCopy) {
            PresetNameField(*at, corner, size);
            ImGui::PopID();
            return;
        }
        ImGui::SetCursorScreenPos(corner);
        const bool clicked = ImGui::InvisibleButton("new", size);
        const bool hovered = ImGui::IsItemHovered();
        ui::HandCursorOnHover();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const ImVec2 max(corner.x + size.x, corner.y + size.y);
        ui::DrawDashedRoundRect(drawList, corner, max, CardRadius * s,
                                hovered ? ui::WithAlpha(ui::Palette.Text, 0.5f) : ui::Palette.FillActive, 2.4f * s);
        ui::DrawTextFit(drawList, corner.x + 12 * s, max.x - 12 * s, corner.y + size.y / 2,
                        currentRow ? "New preset from this one" : "New preset",
                        hovered ? ui::Palette.Text : ui::Palette.MutedText, 19.2f, true, true);
        if (clicked) {
            if (currentRow)
                StartRename(NamingCopy, currentRow->path, currentRow->name, " copy");
            else
                StartNewPreset();
        }
        ImGui::PopID();
    };
    return field;
}

// The separator goes in front of a name once something has been joined: "A" and "B" give "A, B",
// and an empty list gives an empty string.
std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

void MoveList(Frame& frame, const PresetRow& preset)
{
    if (ui::MenuRow("Back", true, ui::Palette.MutedText, false)) Current().moveListShown = false;
    // A preset with no folder is listed under the game's name, so that name stands in for its
    // folder when the destination it already occupies is left out.
    const std::string from = preset.folder.empty() ? frame.game->name : preset.folder;
    for (const PresetDestination& destination : frame.model->preset_folders) {
        if (destination.title == from) continue;
        if (ui::MenuRow(destination.title.c_str(), true, ui::Palette.Text, false)) {
            frame.host->MovePreset(preset.path, destination.folder);
            ImGui::CloseCurrentPopup();
        }
    }
}

}  // namespace

// Loads the name buffer and resets the flags that PresetNameField uses. nameFocus asks for the
// keyboard once, and clearing nameActive hides an error left from an earlier attempt. For a new
// preset the path is empty.
void StartRename(int naming, const std::string& path, const std::string& name, const std::string& ending)
{
    State& state = Current();
    state.naming = naming;
    state.namingPath = path;
    state.nameFocus = true;
    state.nameActive = false;
    // One byte is held back for the terminator. The buffer is zeroed before the copy, so the text
    // ends properly and nothing of a longer earlier name remains behind it.
    const std::string text = CutUtf8KeepingEnding(name, ending, sizeof state.nameBuffer - 1);
    std::memset(state.nameBuffer, 0, sizeof state.nameBuffer);
    std::memcpy(state.nameBuffer, text.data(), text.size());
}

// Does nothing without a game or when the preset is already the current one. With unsaved changes,
// it stores the target and direction and asks first, so the host is not told to switch yet.
void SwitchPreset(Frame& frame, const PresetRow& preset, int direction)
{
    State& state = Current();
    if (!frame.game || preset.path == frame.game->start_preset) return;
    if (frame.game->unsaved) {
        state.switchTarget = preset.path;
        state.switchSlide = direction;
        OpenConfirm(SaveBeforeSwitch, state.sheet);
        return;
    }
    state.presetSlide = direction;
    frame.host->UsePreset(frame.gameIndex, preset.path);
}

// Has to be called on each frame under the id scope that opened the popup. The two style values
// are pushed before BeginPopup and popped after the block, so they balance even when the popup is
// closed.
void PresetMenu(Frame& frame, const PresetRow& preset)
{
    State& state = Current();
    const float s = ui::Scale;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.4f * s, 6.4f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1.6f * s));
    if (ImGui::BeginPopup("actions")) {
        // The flag is shared by the menus of all rows, so it is reset on opening; otherwise a menu
        // could open on the move list left by another.
        if (ImGui::IsWindowAppearing()) state.moveListShown = false;
        ui::PopupAppear();
        const bool current = preset.current;
        if (state.moveListShown) {
            MoveList(frame, preset);
        } else {
            const ImU32 text = ui::Palette.Text;
            if (ui::MenuRow("Duplicate", true, text, false)) {
                StartRename(NamingCopy, preset.path, preset.name, " copy");
                ImGui::CloseCurrentPopup();
            }
            if (ui::MenuRow("Rename", !current, text, false)) {
                StartRename(NamingRename, preset.path, preset.name);
                ImGui::CloseCurrentPopup();
            }
            // Leaves the popup open; the move list takes the place of these rows on the next
            // frame.
            if (ui::MenuRow("Move to", !current, text, true)) state.moveListShown = true;
            if (ui::MenuRow("Delete", !current, ui::Palette.Danger, false)) {
                // Nothing is deleted here: the path is stored for the confirmation to use.
                state.deleteTarget = preset.path;
                OpenConfirm(DeletePresetQuestion, PresetsSheetKind);
                ImGui::CloseCurrentPopup();
            }
            if (current) {
                const char* note = "Switch to another preset to rename, move or delete this one.";
                const float wrap = 190.4f * s;
                const ImVec2 cursor = ImGui::GetCursorScreenPos();
                const float height =
                    ui::DrawWrappedText(ImGui::GetWindowDrawList(), ImVec2(cursor.x + 12.8f * s, cursor.y + 6.4f * s),
                                        cursor.x + 12.8f * s + wrap, note, ui::Palette.MutedText, 17.28f, false);
                // Text drawn straight into the draw list takes no layout space, so this reserves
                // it. The width of 216 is the 190.4 wrap plus 12.8 on both sides, and the height
                // adds 6.4 above and below.
                ImGui::Dummy(ImVec2(216 * s, 12.8f * s + height));
            }
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar(2);
}

void PresetNameField(Frame& frame, ImVec2 corner, ImVec2 size)
{
    State& state = Current();
    const float s = ui::Scale;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 max(corner.x + size.x, corner.y + size.y);
    drawList->AddRectFilled(corner, max, ui::Palette.Fill, CardRadius * s);
    const float t = 2.88f * s;
    // A stroke is centred on its path, so moving the path in by half the thickness keeps the
    // border inside the card.
    drawList->AddRect(ImVec2(corner.x + t / 2, corner.y + t / 2), ImVec2(max.x - t / 2, max.y - t / 2),
                      ui::Palette.Text, CardRadius * s - t / 2, 0, t);
    ui::PushFont(19.2f, true);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 4 * s));
    ImGui::SetCursorScreenPos(ImVec2(corner.x + 16 * s, corner.y + (size.y - ImGui::GetFrameHeight()) / 2));
    ImGui::PushItemWidth(size.x - 32 * s);
    ui::BackTextBox(size.x - 32 * s);
    // Focus must be requested just before the text box it is meant for. Clearing the flag makes
    // this happen once, instead of pulling the keyboard back on each frame.
    if (state.nameFocus) {
        ImGui::SetKeyboardFocusHere();
        state.nameFocus = false;
    }
    const bool entered = ImGui::InputText("##name", state.nameBuffer, sizeof state.nameBuffer,
                                          ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    // Typing clears nameActive, so the message about the rejected name disappears. This and the
    // queries below refer to the last item, so they must directly follow InputText.
    if (ImGui::IsItemEdited()) state.nameActive = false;
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    // Escape makes the text box give up focus, so both conditions together tell cancelling apart
    // from losing focus in another way.
    const bool escaped = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ui::KeyIndex(shortcut_key::Escape), false);
    ImGui::PopItemWidth();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    ui::PopFont();

    if (entered) {
        bool done = false;
        const std::string name = state.nameBuffer;
        switch (state.naming) {
        case NamingNew: done = frame.host->NewPreset(frame.gameIndex, name); break;
        case NamingCopy: done = frame.host->DuplicatePreset(frame.gameIndex, state.namingPath, name); break;
        case NamingRename: done = frame.host->RenamePreset(state.namingPath, name); break;
        default: break;
        }
        if (done) {
            state.naming = NotNaming;
        } else {
            // Enter ended the editing, so a refused name gets the keyboard back for another try,
            // and nameActive lets PresetsSheet show the host's error.
            state.nameFocus = true;
            state.nameActive = true;
        }
    } else if (escaped || (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !hovered && !active)) {
        state.naming = NotNaming;
    }
}

// Returns the height used, header included. Header clicks are handled before the fields are built,
// so a naming started there shows in the same frame.
float PresetsSheet(Frame& frame, ImVec2 corner, float width, float limit)
{
    State& state = Current();
    const float s = ui::Scale;
    const bool editing = EditingAllowed(frame);
    std::vector<Action> buttons;
    if (editing) buttons.push_back({"New preset", ui::Quiet});
    buttons.push_back({"Open folder", ui::Quiet});
    buttons.push_back({"Done", ui::Primary});
    float y = 0;
    const int clicked = SheetHeader(frame, corner, width, "Presets", "", buttons, &y, false);
    // Compared by label because positions shift: "Done" is at 2 when "New preset" is present and
    // at 1 when it is not. A negative result means no click.
    const std::string label = clicked >= 0 ? buttons[static_cast<size_t>(clicked)].label : "";
    if (label == "New preset") {
        StartNewPreset();
    } else if (label == "Open folder") {
        if (frame.game) frame.host->OpenPresetsFolder(frame.gameIndex);
    } else if (label == "Done") {
        CloseSheet();
    }
    y += 14.4f * s;
    if (!frame.game) return y;
    const GameEntry& game = *frame.game;

    const Grid grid = MakeGrid(width, frame.sideDocked ? width : 216 * s);
    // Stays at the list's size when no path matches. Then no row counts as after the current one,
    // and the new tile gets a null pointer.
    size_t currentIndex = game.presets.size();
    for (size_t i = 0; i < game.presets.size(); ++i) {
        if (game.presets[i].path == game.start_preset) {
            currentIndex = i;
            break;
        }
    }
    std::vector<Field> fields;
    for (size_t i = 0; i < game.presets.size(); ++i) {
        const PresetRow& row = game.presets[i];
        // Relies on presets of one folder being adjacent; a folder that came up again later would
        // get a second heading.
        if (i == 0 || row.folder != game.presets[i - 1].folder) {
            fields.push_back(Heading(row.folder.empty() ? game.name : row.folder));
        }
        fields.push_back(PresetRowField(frame, row, i > currentIndex));
    }
    if (editing) {
        fields.push_back(
            NewPresetRow(frame, currentIndex < game.presets.size() ? &game.presets[currentIndex] : nullptr));
    }
    const ImU32 muted = ui::Palette.MutedText;
    if (game.presets.empty()) {
        fields.push_back(Note(
            editing ? "No presets yet." : "No presets yet. Make one with New preset in the menu while the game runs.",
            muted, width));
    }
    if (state.naming == NamingNew) fields.push_back(Note("Starts with every effect off.", muted, width));
    // The host's error is shown only after a refused name, until the text is edited or another
    // naming starts.
    if (state.nameActive && !frame.model->preset_error.empty()) {
        fields.push_back(Note(frame.model->preset_error, ui::Palette.Danger, width));
    }
    for (const std::string& sentence : game.broken) fields.push_back(Note(sentence, ui::Palette.Warning, width));
    if (!game.missing.empty()) {
        fields.push_back(
            Note("Uses effects that are not installed: " + JoinNames(game.missing) + ".", ui::Palette.Warning, width));
    }
    const float share = frame.sideDocked ? 0.26f : 0.36f;
    // The header's height comes off the limit first. At scale 1, 1080 high and docked, with a
    // limit of 500 and 60 already used, this is min(430.4, 280.8) = 280.8.
    const float fieldsLimit = std::max(60 * s, std::min(limit - y - 9.6f * s, share * ImGui::GetIO().DisplaySize.y));
    return y + LayoutFields("##presets", fields, grid, ImVec2(corner.x, corner.y + y), ImVec2(width, 0), fieldsLimit);
}

}  // namespace launcher::tray
