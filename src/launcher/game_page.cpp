/*
 * Draws the page of one game: its title and state, the tray card while it runs in the window, its
 * presets, and its settings. DrawGamePage calls DrawPresetList, which lays out the preset tiles,
 * notes and game row from top to bottom, each part starting where the measured height of the
 * previous one ends. Edits in progress live in the shared ViewState, keyed by executable and
 * preset path, so they last across frames. Changes go out through Host, and error texts come back
 * in Model.
 */
#include "launcher/launcher_sheets.hpp"

#include "core/text_helpers.hpp"
#include "launcher/interface_state.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/tray/tray.hpp"
#include "launcher/view_text.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/control.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace launcher {

namespace {

using ui::White;
constexpr ImU32 QuietOnDark = 0xFFBFB8B8;
// With ImGui's default packing an ImU32 reads alpha, blue, green, red from the high byte down, so
// this is red 4A, green DE, blue 80.
constexpr ImU32 RunningGreen = 0xFF80DE4A;
constexpr float TileHeight = 73.6f;

bool EscapePressed()
{
    // The false turns off key repeat, so a held Escape counts once.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

// Several games may be flagged as running, but just the first in the list gets the running layout;
// DrawGamePage treats the others as not running.
bool IsFirstRunning(const Model& model, size_t game)
{
    for (size_t i = 0; i < model.games.size(); ++i)
        if (model.games[i].running) return i == game;
    return false;
}

// A text box without frame colours over a filled, outlined cell; true when Enter was pressed.
bool NameBox(const ImRect& cell, float inset, char* text, size_t size, bool& focus, bool& errorShown)
{
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // The stroke is centred on its path, so the rectangle is drawn half an outline further in to
    // keep the border inside the cell. The corner radius shrinks by the same half.
    const float outline = 2.88f * S();
    drawList->AddRectFilled(cell.Min, cell.Max, ui::Palette.Fill, 8 * S());
    drawList->AddRect(ImVec2(cell.Min.x + outline / 2, cell.Min.y + outline / 2),
                      ImVec2(cell.Max.x - outline / 2, cell.Max.y - outline / 2), ui::Palette.Text,
                      8 * S() - outline / 2, 0, outline);
    ui::PushFont(19.2f, true);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 4 * S()));
    // The input's own frame is made transparent in all three states so that the cell drawn above
    // shows through. These three and the text colour are the four colours popped below.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0);
    ImGui::PushStyleColor(ImGuiCol_Text, ui::Palette.Text);
    const float height = ImGui::GetFontSize() + 8 * S();
    ImGui::SetCursorScreenPos(ImVec2(cell.Min.x + inset, cell.GetCenter().y - height / 2));
    ImGui::SetNextItemWidth(cell.GetWidth() - 2 * inset);
    // The focus request is used up here, so the keyboard is claimed for one frame and the user can
    // leave the box afterwards.
    if (focus) {
        ImGui::SetKeyboardFocusHere();
        focus = false;
    }
    // This has to remain the last item submitted here: the callers ask ImGui about the last item
    // to learn whether the box was left, hovered or active. Enter alone makes it return true, and
    // focusing selects the whole text so typing replaces it.
    const bool entered = ImGui::InputText("##name", text, size,
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    // Typing clears the error, so a refused name is not still marked as wrong while it is being
    // corrected.
    if (ImGui::IsItemEdited()) errorShown = false;
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ui::PopFont();
    return entered;
}

// Draws at position.y + o and then advances o past the line and its gap, so the caller can place
// the next part at the new offset.
void DrawStateLine(const Model& model, const GameEntry& game, bool running, ImVec2 position, float width, bool inWindow,
                   float& o)
{
    const float size = inWindow ? 21.12f : 19.2f;
    const ImU32 quiet = inWindow ? QuietOnDark : ui::Palette.MutedText;
    std::string word, rest;
    ImU32 wordColour = quiet;
    if (running) {
        word = "Running.";
        wordColour = inWindow ? RunningGreen : ui::Palette.Text;
        if (model.status.kind == 1) rest = model.status.detail;
    } else if (game.enabled) {
        word = "Not running.";
        rest = "Effects start when you open it.";
    } else {
        word = "Off.";
        rest = "Corvanta skips it while it's off.";
    }
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float height = TextHeight(size, running);
    const float centre = position.y + o + height / 2;
    // The bold or plain word is measured first because the rest of the sentence starts right after
    // it, in its own colour.
    const float wordWidth = TextWidth(word, size, running);
    ui::DrawTextFit(drawList, position.x, position.x + wordWidth + 1, centre, word, wordColour, size, running, false);
    if (!rest.empty())
        ui::DrawTextFit(drawList, position.x + wordWidth + 5 * S(), position.x + width, centre, rest, quiet, size,
                        false, false);
    o += height + (inWindow ? 22.4f : 14.4f) * S();
}

float DrawHeading(const char* text, ImVec2 position, float width, float lineHeight)
{
    // Measured from the bottom of the line, so the text keeps its distance to what follows: its
    // centre is at 19 in a 30 high line and at 11 in a 22 high one.
    ui::DrawTextFit(ImGui::GetWindowDrawList(), position.x + 4.8f * S(), position.x + width,
                    position.y + lineHeight - 11 * S(), text, ui::Palette.MutedText, 18.24f, true, false);
    return lineHeight;
}

// Must directly follow the name box, since it asks about the last item. A click elsewhere drops
// the typed preset name without calling the host.
void EndNamingOnClickOutside()
{
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) return;
    if (ImGui::IsMouseClicked(0)) Views().namingMode = 0;
}

}  // namespace

// Mode 1 names a new preset, 2 a duplicate and 3 a rename; 0 means no naming is going on. One set
// of fields serves all games, so starting a second naming replaces the first.
void StartPresetNaming(int mode, const GameEntry& game, const std::string& preset, const std::string& name,
                       const std::string& ending)
{
    ViewState& views = Views();
    views.namingMode = mode;
    views.namingGame = game.executable;
    views.namingPreset = preset;
    // The text is cut to one byte less than the buffer beforehand, leaving room for the
    // terminator; snprintf alone could cut in the middle of a UTF-8 character.
    std::snprintf(views.nameText, sizeof views.nameText, "%s",
                  CutUtf8KeepingEnding(name, ending, sizeof views.nameText - 1).c_str());
    views.nameFocus = true;
    views.nameErrorShown = false;
}

void DrawPresetNameEntry(Host& host, size_t game, const ImRect& cell)
{
    ViewState& views = Views();
    const bool entered =
        NameBox(cell, 16 * S(), views.nameText, sizeof views.nameText, views.nameFocus, views.nameErrorShown);
    if (entered) {
        bool done = false;
        // The mode is reset only on success. A name the host refuses keeps the box open with its
        // text, takes the focus back and raises the flag that lets DrawPresetList show the model's
        // error.
        if (views.namingMode == 1) done = host.NewPreset(game, views.nameText);
        if (views.namingMode == 2) done = host.DuplicatePreset(game, views.namingPreset, views.nameText);
        if (views.namingMode == 3) done = host.RenamePreset(views.namingPreset, views.nameText);
        if (done) {
            views.namingMode = 0;
        } else {
            views.nameFocus = true;
            views.nameErrorShown = true;
        }
        return;
    }
    // Escape makes the input give up its focus in the same frame, so both tests hold together and
    // naming is cancelled.
    if (ImGui::IsItemDeactivated() && EscapePressed()) {
        views.namingMode = 0;
        return;
    }
    EndNamingOnClickOutside();
}

// Has to be called inside the ID scope of the preset's tile, because the popup name "actions" is
// the same for each preset and only matches the OpenPopup made under that ID.
void DrawPresetMenu(const Model& model, Host& host, size_t game, const PresetRow& preset)
{
    const GameEntry& row = model.games[game];
    ImGui::SetNextWindowSize(ImVec2(216 * S(), 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.4f * S(), 6.4f * S()));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1.6f * S()));
    // The two style variables are pushed before the popup begins so that they apply to its window,
    // and therefore have to be popped on this early path as well.
    if (!ImGui::BeginPopup("actions")) {
        ImGui::PopStyleVar(2);
        return;
    }
    // A preset without a folder belongs to the game itself, so it goes by the game's name. That
    // title is then left out of the destinations, as the preset is already there.
    const std::string owner = preset.folder.empty() ? row.name : preset.folder;
    ViewState& views = Views();
    if (views.presetMoveList) {
        if (ui::MenuRow("Back", true, ui::Palette.MutedText, false)) views.presetMoveList = false;
        for (const PresetDestination& destination : model.preset_folders) {
            if (destination.title == owner) continue;
            ImGui::PushID(destination.folder.c_str());
            if (ui::MenuRow(destination.title.c_str(), true, ui::Palette.Text, false)) {
                host.MovePreset(preset.path, destination.folder);
                ImGui::CloseCurrentPopup();
            }
            ImGui::PopID();
        }
    } else {
        // The preset in use can be duplicated but not renamed, moved or deleted; the sentence at
        // the bottom of the menu tells the user why.
        const bool changeable = !preset.current;
        if (ui::MenuRow("Duplicate", true, ui::Palette.Text, false)) {
            StartPresetNaming(2, row, preset.path, preset.name, " copy");
            ImGui::CloseCurrentPopup();
        }
        if (ui::MenuRow("Rename", changeable, ui::Palette.Text, false)) {
            StartPresetNaming(3, row, preset.path, preset.name);
            ImGui::CloseCurrentPopup();
        }
        // Switches the same popup to its list of destinations, which is drawn from the next frame
        // on; Back reverses it.
        if (ui::MenuRow("Move to", changeable, ui::Palette.Text, true)) views.presetMoveList = true;
        if (ui::MenuRow("Delete", changeable, ui::Palette.Danger, false)) {
            // Nothing is deleted here: the path is noted and the confirmation page requested. If
            // that page is already the requested one, the return target becomes NoPage, so that
            // confirming cannot lead back to itself.
            views.confirmPreset = preset.path;
            views.confirmKind = 0;
            views.confirmReturn = views.pageRequest == ConfirmPage ? NoPage : views.pageRequest;
            views.pageRequest = ConfirmPage;
            ImGui::CloseCurrentPopup();
        }
        if (!changeable) {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const float height = DrawWrapped(ImGui::GetWindowDrawList(), ImVec2(at.x + 12.8f * S(), at.y), 190.4f * S(),
                                             "Switch to another preset to rename, move or delete this one.",
                                             ui::Palette.MutedText, 17.28f, false);
            // Text drawn straight into the draw list takes no layout space, so the dummy item
            // makes the popup tall enough for it.
            ImGui::Dummy(ImVec2(1, height));
        }
    }
    ui::PopupAppear();
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
}

void DrawPresetRows(RowLayout& layout, const Model& model, Host& host, size_t game)
{
    const GameEntry& row = model.games[game];
    ViewState& views = Views();
    const bool namingHere = views.namingGame == row.executable;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (const PresetRow& preset : row.presets) {
        const ImRect cell = layout.Place(TileHeight * S(), 1);
        ImGui::PushID(preset.path.c_str());
        // A rename happens in the preset's own tile, while new and duplicated presets are named in
        // the last tile below. The ID is popped before continue to keep the stack balanced.
        if (namingHere && views.namingMode == 3 && views.namingPreset == preset.path) {
            DrawPresetNameEntry(host, game, cell);
            ImGui::PopID();
            continue;
        }
        const bool current = preset.path == row.start_preset;
        ImGui::SetCursorScreenPos(cell.Min);
        // Remembers where this tile's vertices begin, so the press effect below can shrink them
        // without touching earlier tiles.
        const int first = drawList->VtxBuffer.Size;
        // The tile covers the whole cell and is submitted before the dots button. Allowing overlap
        // lets that later, smaller button take the mouse, so opening the menu does not also pick
        // the preset.
        const bool clicked = ImGui::InvisibleButton("preset", cell.GetSize(), ImGuiButtonFlags_AllowItemOverlap);
        ui::AllowOverlapOfLastItem();
        const bool hovered = ImGui::IsItemHovered();
        const bool held = ImGui::IsItemActive();
        if (hovered && !current) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        // One animated value drives both the background and the text colour, so they swap together
        // as a preset becomes the selected one.
        const float on = ui::Animate(ImGui::GetID("on"), current ? 1.0f : 0.0f, 0.25f, ui::Out);
        drawList->AddRectFilled(
            cell.Min, cell.Max,
            ui::LerpColor(hovered && !current ? ui::Palette.FillHover : ui::Palette.Fill, ui::Palette.Text, on),
            8 * S());
        const ImU32 content = ui::LerpColor(ui::Palette.Text, ui::Palette.InverseText, on);
        // The name ends 44 from the right edge: 8 margin, 28 for the dots button and 8 of space.
        // The folder line lies below the button and may run on to 16.
        ui::DrawTextFit(drawList, cell.Min.x + 16 * S(), cell.Max.x - 44 * S(), cell.Min.y + 22 * S(), preset.name,
                        content, 19.2f, true, false);
        ui::DrawTextFit(drawList, cell.Min.x + 16 * S(), cell.Max.x - 16 * S(), cell.Max.y - 18 * S(),
                        preset.folder.empty() ? row.name : preset.folder, ui::WithAlpha(content, ui::QuietLineAlpha),
                        17.28f, false, false);
        const float press = ui::Animate(ImGui::GetID("press"), held && !current ? 0.96f : 1.0f, 0.25f, ui::Spring);
        // Runs before the dots are drawn, so they keep their size while the tile is pressed.
        ui::TransformVertices(drawList, first, cell.GetCenter(), press, 0, ImVec2(0, 0), 1);
        if (clicked && !current) host.UsePreset(game, preset.path);
        const ImVec2 actions(cell.Max.x - 8 * S() - 28 * S(), cell.Min.y + 8 * S());
        ImGui::SetCursorScreenPos(actions);
        if (ImGui::InvisibleButton("##actions", ImVec2(28 * S(), 28 * S()))) {
            // Makes the menu open on its actions even if it was last closed on the list of
            // destinations.
            Views().presetMoveList = false;
            ImGui::OpenPopup("actions");
        }
        const ImVec2 centre(actions.x + 14 * S(), actions.y + 14 * S());
        if (ImGui::IsItemHovered()) drawList->AddCircleFilled(centre, 14 * S(), ui::WithAlpha(content, 0.18f));
        ui::DrawIcon(drawList, ui::Dots, centre, 20 * S(), content);
        DrawPresetMenu(model, host, game, preset);
        ImGui::PopID();
    }
    const ImRect cell = layout.Place(TileHeight * S(), 1);
    ImGui::PushID("##new");
    // The name box takes the place of the New preset tile, so a second naming cannot be started
    // from there meanwhile.
    if (namingHere && (views.namingMode == 1 || views.namingMode == 2)) {
        DrawPresetNameEntry(host, game, cell);
    } else {
        const ui::Control control = ui::SubmitControl("new", cell.Min, cell.GetSize());
        ui::DrawDashedRoundRect(drawList, cell.Min, cell.Max, 8 * S(),
                                control.Hovered ? ui::WithAlpha(ui::Palette.Text, 0.5f) : ui::Palette.FillActive,
                                2.4f * S());
        ui::DrawTextFit(drawList, cell.Min.x, cell.Max.x, cell.GetCenter().y, "New preset",
                        control.Hovered ? ui::Palette.Text : ui::Palette.MutedText, 19.2f, true, true);
        ui::ApplyPress(control, 0.96f);
        if (control.Clicked) StartPresetNaming(1, row, "", "New preset");
    }
    ImGui::PopID();
}

void DrawGameRow(RowLayout& layout, const Model& model, Host& host, size_t game)
{
    const GameEntry& row = model.games[game];
    ViewState& views = Views();
    const bool editing = views.nameEditGame == row.executable;
    const bool buttons = !editing && !row.unlisted;
    const float rename = ui::ButtonWidth("Rename", ui::Quiet);
    const float remove = ui::ButtonWidth("Remove", ui::Quiet);
    // The room taken by both buttons, the 6.4 gap between them and the 5.6 margin at the right; it
    // is 0 when they are not drawn, and the text may then use that space.
    const float b = buttons ? rename + remove + (6.4f + 5.6f) * S() : 0;
    // The needed width is summed before placing because it decides the cell. If S() is 1, a 100
    // wide name and two 80 wide buttons need 17.6 + 100 + 9.6 + 172 = 299.2, too much for a 288
    // column.
    const float content = 17.6f * S() + TextWidth(row.executable, 19.2f, true) + 9.6f * S() + b;
    ImGui::PushID("executable");
    const ImRect cell = layout.Place(52.8f * S(), !editing && content <= layout.columnWidth ? 1 : 0);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (!editing) {
        drawList->AddRectFilled(cell.Min, cell.Max, ui::Palette.Fill, 8 * S());
        ui::DrawTextFit(drawList, cell.Min.x + 17.6f * S(), cell.Max.x - b - 9.6f * S(), cell.GetCenter().y,
                        row.executable, ui::Palette.Text, 19.2f, true, false);
        if (buttons) {
            const float y = cell.GetCenter().y - 18 * S();
            const float x = cell.Max.x - 5.6f * S() - remove - 6.4f * S() - rename;
            if (ui::Button("Rename", ImVec2(x, y), 36 * S(), ui::Quiet)) {
                views.nameEditGame = row.executable;
                std::snprintf(views.gameNameText, sizeof views.gameNameText, "%s",
                              CutUtf8(row.name, sizeof views.gameNameText - 1).c_str());
                views.gameNameFocus = true;
                views.gameNameErrorShown = false;
            }
            if (ui::Button("Remove", ImVec2(x + rename + 6.4f * S(), y), 36 * S(), ui::Quiet)) host.RemoveGame(game);
            ui::Tooltip("Remove from list");
        }
    } else {
        const bool entered = NameBox(cell, 17.6f * S(), views.gameNameText, sizeof views.gameNameText,
                                     views.gameNameFocus, views.gameNameErrorShown);
        // Enter is checked before deactivation because it also ends the input. In the other order
        // a refused name would close the box instead of showing its error.
        if (entered) {
            if (host.RenameGame(game, views.gameNameText)) {
                views.nameEditGame.clear();
            } else {
                views.gameNameFocus = true;
                views.gameNameErrorShown = true;
            }
        } else if (ImGui::IsItemDeactivated()) {
            // Leaving the box in a way other than Escape still submits the name, unlike preset
            // naming. The result is not looked at, and editing ends either way.
            if (!EscapePressed()) host.RenameGame(game, views.gameNameText);
            views.nameEditGame.clear();
        }
        // Checked again because the branches above may just have ended the edit, in which case the
        // hint is dropped in this same frame.
        if (views.nameEditGame == row.executable) {
            const bool error = views.gameNameErrorShown && !model.rename_error.empty();
            DrawNoteRow(layout, error ? model.rename_error : "Enter saves the name. Esc cancels.",
                        error ? ui::Palette.Danger : ui::Palette.MutedText);
        }
    }
    ImGui::PopID();
}

float DrawPresetList(const Model& model, Host& host, size_t game, ImVec2 position, float width, bool running)
{
    const GameEntry& row = model.games[game];
    ViewState& views = Views();
    float g = 0;
    // While the game runs, the preset section is left out and g stays 0, so the settings heading
    // moves up to the top.
    if (!running) {
        const float buttonWidth = ui::ButtonWidth("Open folder", ui::Quiet);
        ui::DrawTextFit(ImGui::GetWindowDrawList(), position.x + 4.8f * S(), position.x + width - buttonWidth - 8 * S(),
                        position.y + 18 * S(), "Starts with", ui::Palette.MutedText, 18.24f, true, false);
        if (ui::Button("Open folder", ImVec2(position.x + width - buttonWidth, position.y), 36 * S(), ui::Quiet))
            host.OpenPresetsFolder(game);
        RowLayout tiles = RowLayout::Make(ImVec2(position.x, position.y + 42.4f * S()), width, 216);
        DrawPresetRows(tiles, model, host, game);
        // Read after the tiles are placed, because the number of rows depends on the width and the
        // presets; the notes start 8.8 below.
        const float tilesHeight = tiles.Height();
        RowLayout notes =
            RowLayout::Make(ImVec2(position.x, position.y + 42.4f * S() + tilesHeight + 8.8f * S()), width, 288);
        const bool namingHere = views.namingGame == row.executable;
        if (row.presets.empty()) DrawNoteRow(notes, "No presets yet.", ui::Palette.MutedText);
        if (namingHere && views.namingMode == 1)
            DrawNoteRow(notes, "Starts with every effect off.", ui::Palette.MutedText);
        // The model holds one preset error for all games, so it is shown only here, where the
        // naming belongs to this game and its last attempt failed.
        if (namingHere && views.nameErrorShown && views.namingMode != 0 && !model.preset_error.empty())
            DrawNoteRow(notes, model.preset_error, ui::Palette.Danger);
        for (const std::string& sentence : row.broken) DrawNoteRow(notes, sentence, ui::Palette.Warning);
        if (!row.missing.empty()) {
            std::string names;
            for (const std::string& name : row.missing) names += (names.empty() ? "" : ", ") + name;
            DrawNoteRow(notes, "Uses effects that are not installed: " + names + ".", ui::Palette.Warning);
        }
        const float notesHeight = notes.Height();
        // The gap before the notes counts only when there are some. If S() is 1, one row of tiles
        // gives 42.4 + 73.6 + 6.4 = 122.4, and 30 of notes raises it to 161.2.
        g = 42.4f * S() + tilesHeight + (notesHeight > 0 ? 8.8f * S() + notesHeight : 0) + 6.4f * S();
    }
    const float line = (running ? 22 : 30) * S();
    DrawHeading("For this game", ImVec2(position.x, position.y + g), width, line);
    RowLayout layout = RowLayout::Make(ImVec2(position.x, position.y + g + line + 8.8f * S()), width, 288);
    if (!row.unlisted) {
        if (const std::optional<bool> on =
                SwitchRow(layout, "enabled", "Use Corvanta", row.enabled, "Corvanta skips it while it's off."))
            host.SetGameEnabled(game, *on);
    }
    // A window picked for no game runs as its own tile: a game whose window Corvanta did not find
    // is given it from here, and is then shown running.
    const bool unlistedRuns = !model.games.empty() && model.games.back().unlisted && model.games.back().running;
    // ButtonsRow both draws the row and reports the click, so it must come last: the conditions
    // before it decide whether the row appears at all. The single button has index 0.
    if (!running && !row.unlisted && (row.unknown_launcher || unlistedRuns) &&
        ButtonsRow(layout, "launcher", row.unknown_launcher ? "Started by a script" : "Its window",
                   {{"Pick its window", ui::Quiet, true}},
                   row.unknown_launcher
                       ? "If Corvanta doesn't find the game this script starts, pick the game's window once it runs."
                       : "If the window you picked is this game, pick it here to use this game's presets and "
                         "settings.") == 0)
        host.PickWindowFor(game);
    if (!running && row.settings) DrawPerformanceSettings(layout, host, *row.settings, game, row.executable);
    DrawGameRow(layout, model, host, game);
    return g + line + 8.8f * S() + layout.Height();
}

float DrawGamePage(const Model& model, Host& host, size_t game, ImVec2 position, float width, bool inWindow)
{
    const GameEntry& row = model.games[game];
    const bool running = row.running && IsFirstRunning(model, game);
    // Scopes the widgets by executable, so equal names such as "enabled" stay apart between games.
    ImGui::PushID(row.executable.c_str());
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float titleSize = inWindow ? 61.44f : 34.56f;
    const float titleHeight = TextHeight(titleSize, true);
    ui::DrawTextFit(drawList, position.x, position.x + width, position.y + titleHeight / 2, row.name,
                    inWindow ? White : ui::Palette.Text, titleSize, true, false);
    float o = titleHeight * 0.9f + (inWindow ? 11.2f : 4.8f) * S();
    DrawStateLine(model, row, running, position, width, inWindow, o);
    if (inWindow && running)
        o += tray::DrawInCard(model, host, ImVec2(position.x, position.y + o), width, CurrentInterfaceState().tray) +
             14.4f * S();
    const float p = inWindow ? 19.2f * S() : 0;
    if (inWindow) {
        // The panel belongs behind the list, but its height is known only once the list is drawn.
        // The list therefore goes to channel 1 and the panel to channel 0, which the merge puts
        // underneath. ImGui does not support nested splits, so code called in between must not
        // split this draw list again.
        drawList->ChannelsSplit(2);
        drawList->ChannelsSetCurrent(1);
    }
    const float list =
        DrawPresetList(model, host, game, ImVec2(position.x + p, position.y + o + p), width - 2 * p, running);
    if (inWindow) {
        drawList->ChannelsSetCurrent(0);
        const ImVec2 min(position.x, position.y + o);
        const ImVec2 max(position.x + width, position.y + o + list + 2 * p);
        drawList->AddRectFilled(min, max, ui::Palette.Panel, 12 * S());
        // The half pixel inset centres the one pixel line on whole pixels, which keeps the edge
        // sharp and inside the panel.
        drawList->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), ui::Palette.PanelEdge,
                          12 * S());
        drawList->ChannelsMerge();
    }
    ImGui::PopID();
    // The height used from position.y down, with the panel's padding above and below the list.
    return o + list + 2 * p;
}

}  // namespace launcher
