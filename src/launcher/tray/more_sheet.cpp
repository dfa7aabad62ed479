/*
 * Draws the settings sheet with its tabs for the game, the menu, the shortcuts and the add-ons.
 * The tabs on offer are worked out first, then the bar is drawn and may change the chosen one, and
 * then that tab's rows are gathered as Field values and laid out in one call; the shortcuts go
 * through their own function instead. Rows act through callbacks that pass a change to the host or
 * alter the tray's State. These outlive the function that makes them, so they hold copies, or a
 * pointer to the frame, which must live until the layout returns.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "platform/key_codes.hpp"
#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace launcher::tray {

namespace {

using ui::RowHeight;
constexpr float TabHeight = 41.6f;
// In the order of the row's buttons, since a picked index reads its value here. 0 stands for
// following the game, and the Custom button is index 3, one past the end.
constexpr int FrameRates[] = {0, 120, 60};
// Must keep the order of the 100%, 75% and 50% buttons, for the same reason.
constexpr int Resolutions[] = {100, 75, 50};
constexpr int LowestRate = 30;
constexpr int HighestRate = 500;
// Indexed by the tab constants, so the order here has to match their values.
constexpr const char* TabLabels[] = {"Game", "Menu", "Shortcuts", "Add-ons"};

bool AddonHasSettings(const AddonEntry& addon)
{
    return addon.state == 3 && (!addon.settings.empty() || addon.has_controls);
}

// The order here is the order on screen and also decides which way the sheet slides. The menu tab
// has no condition, so the list is not empty and taking its front is valid.
std::vector<int> AvailableTabs(const Frame& frame)
{
    const Model& model = *frame.model;
    std::vector<int> tabs;
    if (frame.game && frame.game->settings) tabs.push_back(GameTab);
    tabs.push_back(MenuTab);
    if (!model.shortcuts.empty()) tabs.push_back(ShortcutsTab);
    if (model.addons && std::any_of(model.addons->begin(), model.addons->end(), AddonHasSettings)) {
        tabs.push_back(AddonsTab);
    }
    return tabs;
}

// Gives -1 for a value not in the list: among the frame rates 60 is at 2, while 144 gives -1 and
// is shown as Custom.
template <size_t N>
int PositionOf(const int (&values)[N], int value)
{
    for (size_t i = 0; i < N; ++i) {
        if (values[i] == value) return static_cast<int>(i);
    }
    return -1;
}

// The tab rows and the Done button; returns the bar's height.
float TabBar(const std::vector<int>& tabs, ImVec2 corner, float width)
{
    State& state = Current();
    const float s = ui::Scale;
    // Room left beside the Done button, with a floor so that a very narrow sheet still gets a
    // usable limit.
    const float limit = std::max(120 * s, width - ui::ButtonWidth("Done", ui::Primary) - 12.8f * s);
    std::vector<std::vector<int>> rows;
    // Fills rows greedily: the last row is measured with the next tab added, and a new row begins
    // if that is too wide. A tab too wide by itself still gets a row, because the test comes
    // before it is placed.
    for (int tab : tabs) {
        std::vector<std::string> labels;
        if (!rows.empty()) {
            for (int other : rows.back()) labels.push_back(TabLabels[other]);
            labels.push_back(TabLabels[tab]);
        }
        if (rows.empty() || ui::SegmentedChoiceWidth(labels, true) > limit) rows.emplace_back();
        rows.back().push_back(tab);
    }
    int picked = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        std::vector<std::string> labels;
        // Stays -1 in a row without the chosen tab, so that row shows no selection.
        int current = -1;
        for (size_t i = 0; i < rows[k].size(); ++i) {
            labels.push_back(TabLabels[rows[k][i]]);
            if (rows[k][i] == state.moreTab) current = static_cast<int>(i);
        }
        // Each row uses the same "tabs" name, so the position of its first tab keeps their IDs
        // apart.
        const size_t first = static_cast<size_t>(std::find(tabs.begin(), tabs.end(), rows[k][0]) - tabs.begin());
        ImGui::PushID(static_cast<int>(first));
        const ImVec2 at(corner.x, corner.y + static_cast<float>(k) * (TabHeight + 6.4f + 6.4f) * s);
        const int clicked = ui::SegmentedChoice("tabs", at, labels, current, true);
        ImGui::PopID();
        if (clicked >= 0) picked = rows[k][static_cast<size_t>(clicked)];
    }
    // At scale 1 one row comes to 48 and two rows to 102.4.
    const float height = std::max(TabHeight * s, static_cast<float>(rows.size()) * (TabHeight + 12.8f) * s - 6.4f * s);
    const float doneWidth = ui::ButtonWidth("Done", ui::Primary);
    if (ui::Button("Done", ImVec2(corner.x + width - doneWidth, corner.y + height - TabHeight * s), TabHeight * s,
                   ui::Primary)) {
        CloseSheet();
    }
    // The direction must be worked out before moreTab changes: 1 when the new tab lies further
    // right, -1 when further left. The same sheet is then opened again to play the slide.
    if (picked >= 0 && picked != state.moreTab) {
        const auto position = [&](int tab) { return std::find(tabs.begin(), tabs.end(), tab) - tabs.begin(); };
        const float slide = position(picked) > position(state.moreTab) ? 1.0f : -1.0f;
        state.moreTab = picked;
        OpenSheet(MoreSheetKind, slide);
    }
    return height;
}

// The drawing callback keeps a pointer to the frame and reads the limit when it runs, so the frame
// must outlive the field.
Field CustomRateRow(Frame& frame)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    Frame* at = &frame;
    field.draw = [at](ImVec2 corner, ImVec2 size) {
        State& state = Current();
        Frame& frame = *at;
        const float s = ui::Scale;
        const int limit = frame.game->settings->frame_rate_limit;
        ImGui::PushID("custom rate");
        DrawRowCard(corner, size);
        // The text follows the stored limit just while nobody is editing, or typing would be
        // overwritten. With no limit set, it offers 60.
        if (!state.customRateActive && !state.customRateFocus) {
            std::snprintf(state.customRateText, sizeof state.customRateText, "%d", limit == 0 ? 60 : limit);
        }
        ui::PushFont(19.2f, true);
        // ImGui makes the box as tall as the font plus twice this padding, so the padding is
        // chosen to reach 41.6 scaled pixels.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(12 * s, std::max(0.0f, (41.6f * s - ImGui::GetFontSize()) / 2)));
        const float boxWidth = 84 * s;
        ImGui::SetCursorScreenPos(ImVec2(corner.x + 5.6f * s, corner.y + (size.y - ImGui::GetFrameHeight()) / 2));
        ImGui::PushItemWidth(boxWidth);
        ui::BackTextBox(boxWidth);
        // Focus is asked for once, after Custom is picked, and must come before the text box
        // because ImGui gives it to the next item.
        if (state.customRateFocus) {
            state.customRateFocus = false;
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::InputText("##rate", state.customRateText, sizeof state.customRateText,
                         ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_AutoSelectAll);
        // These queries are about the last item, so they must stay ahead of any other item.
        state.customRateActive = ImGui::IsItemActive();
        const bool left = ImGui::IsItemDeactivated();
        ImGui::PopItemWidth();
        ImGui::PopStyleVar();
        ui::PopFont();
        const std::string range =
            "frames a second, from " + std::to_string(LowestRate) + " to " + std::to_string(HighestRate);
        ui::DrawTextFit(ImGui::GetWindowDrawList(), corner.x + 5.6f * s + boxWidth + 12 * s, corner.x + size.x - 12 * s,
                        corner.y + size.y / 2, range, ui::Palette.MutedText, 19.2f, false, false);
        // Leaving the box saves the number, but leaving it with Escape does not.
        if (left && !ImGui::IsKeyPressed(ui::KeyIndex(shortcut_key::Escape), false)) {
            const long typed = std::strtol(state.customRateText, nullptr, 10);
            // Empty text or a zero parses to 0 and is dropped, and the old limit comes back into
            // the box.
            if (typed > 0) {
                // Out of range numbers are pulled in, not refused: 5 becomes 30 and 900 becomes
                // 500.
                const int value = static_cast<int>(std::clamp<long>(typed, LowestRate, HighestRate));
                frame.host->SetGameSetting(frame.gameIndex, 0, value);
                // A typed 120 or 60 has its own button, so the custom row closes. Index 0 cannot
                // occur, as the value is at least 30.
                if (PositionOf(FrameRates, value) > 0) state.customRateShown = false;
            }
        }
        ImGui::PopID();
    };
    return field;
}

// Needs a game with settings; the game tab is offered just when both are there.
void GameFields(Frame& frame, const Grid& grid, float width, std::vector<Field>& fields)
{
    State& state = Current();
    const GameSettings& settings = *frame.game->settings;
    Host* host = frame.host;
    const size_t game = frame.gameIndex;
    const ImU32 muted = ui::Palette.MutedText;
    const int position = PositionOf(FrameRates, settings.frame_rate_limit);
    // Custom is shown when the user opened it or when the stored limit has no button of its own.
    const int rate = state.customRateShown || position < 0 ? 3 : position;
    fields.push_back(Choices(
        "rate", "Frame rate", {"Follow game", "120 FPS", "60 FPS", "Custom"}, rate,
        [host, game](int picked) {
            State& current = Current();
            // Picking Custom sends nothing to the host; the old limit holds until a number is
            // entered.
            if (picked == 3) {
                current.customRateShown = true;
                current.customRateFocus = true;
                return;
            }
            current.customRateShown = false;
            // The second argument chooses the setting: 0 is the frame rate, 1 the effect
            // resolution, 2 HDR output and 3 interface detection.
            host->SetGameSetting(game, 0, FrameRates[picked]);
        },
        "", grid));
    if (rate == 3) fields.push_back(CustomRateRow(frame));
    fields.push_back(Note("The most frames a second Corvanta shows. A lower limit leaves more of the GPU to the game.",
                          muted, width));
    // This value and the HDR one may be absent, and then their rows are left out. A value present
    // but false still gets its switch.
    if (settings.effect_resolution) {
        fields.push_back(Choices(
            "resolution", "Effect resolution", {"100%", "75%", "50%"},
            PositionOf(Resolutions, *settings.effect_resolution),
            [host, game](int picked) { host->SetGameSetting(game, 1, Resolutions[picked]); }, "", grid));
        fields.push_back(
            Note("Effects run on a smaller picture that FSR upscales to the game's size. Lower is faster "
                 "and softer, and screenshots get smaller.",
                 muted, width));
    }
    if (settings.hdr_output) {
        fields.push_back(Switched(
            "hdr", "HDR output", *settings.hdr_output,
            [host, game](bool on) { host->SetGameSetting(game, 2, on ? 1 : 0); }, "", grid));
        fields.push_back(Note(HdrOutputNote, muted, width));
    }
    // The card in the launcher's game page ends here, without the rows for marking and detecting
    // the interface.
    if (InCard()) return;
    const size_t areas = frame.game->ui_mask.size();
    const std::string text =
        areas == 0 ? "Game interface" : "Game interface: " + std::to_string(areas) + (areas == 1 ? " area" : " areas");
    // Setting this flag starts the mask editor's work; its Done button clears it again.
    fields.push_back(Actions(
        "interface", text, {{"Mark", ui::Quiet}}, [](int) { Current().maskEditing = true; }, width));
    fields.push_back(
        Note("Mark the game's own interface, such as a health bar or the chat, and effects leave it as the "
             "game drew it.",
             muted, width));
    fields.push_back(Switched(
        "detect", "Detect the game's interface", frame.game->detect_ui,
        [host, game](bool on) { host->SetGameSetting(game, 3, on ? 1 : 0); }, "", grid));
}

// A whole-percent slider whose dragging flag is the row's own, kept across frames. True when the
// value should reach the host: the drag ended, or a click or a key changed it.
bool PercentSlider(const char* id, const char* label, float min, float max, ImVec2 corner, ImVec2 size, float& value,
                   bool& dragging, bool* changed = nullptr)
{
    ui::SliderSpec spec;
    spec.Label = label;
    spec.Min = min;
    spec.Max = max;
    spec.Integer = true;
    spec.Format = "%d%%";
    spec.FillColor = ui::Palette.Track;
    bool active = false;
    const bool moved = ui::SliderField(id, corner, size, spec, value, nullptr, &active);
    if (changed) *changed = moved;
    // dragging still holds last frame's state here, so it must be updated afterwards. Held:
    // active, not settled. Released: no longer active but dragging was true, so settled once. A
    // key press moves the value without a drag and settles at once.
    const bool settled = !active && (dragging || moved);
    dragging = active;
    return settled;
}

Field SizeRow(Frame& frame)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    field.span = 1;
    Host* host = frame.host;
    field.draw = [host](ImVec2 corner, ImVec2 size) {
        State& state = Current();
        // During a drag the value lives in sizeSliderValue, and sizePercent stays as it was until
        // the drag ends. This keeps the size from changing under the slider being dragged.
        float value = state.sizeSliderActive ? state.sizeSliderValue : static_cast<float>(state.sizePercent);
        if (PercentSlider("size", "Size", 75, 200, corner, size, value, state.sizeSliderActive)) {
            state.sizePercent = static_cast<int>(std::lround(value));
            host->SetMenuSize(state.sizePercent);
        } else if (state.sizeSliderActive) {
            state.sizeSliderValue = value;
        }
    };
    return field;
}

Field OpacityRow(Frame& frame)
{
    Field field;
    field.height = RowHeight * ui::Scale;
    field.span = 1;
    Host* host = frame.host;
    field.draw = [host](ImVec2 corner, ImVec2 size) {
        State& state = Current();
        // Stored as a fraction, shown as a percentage: 0.2 is 20. Unlike the size, it changes in
        // the State while dragging, and the host gets it once, at the end.
        float value = state.menuOpacity * 100;
        bool changed = false;
        const bool settled =
            PercentSlider("opacity", "Opacity", 20, 100, corner, size, value, state.opacitySliderActive, &changed);
        if (changed) state.menuOpacity = value / 100;
        if (settled) host->SetMenuOpacity(state.menuOpacity);
    };
    return field;
}

void MenuFields(Frame& frame, const Grid& grid, float width, std::vector<Field>& fields)
{
    const Model& model = *frame.model;
    Host* host = frame.host;
    if (!InCard()) {
        std::vector<Action> pages = {{"Games", ui::Quiet}, {"Settings", ui::Quiet}};
        // Runs parallel to pages: a button's index picks its request, so an entry must be added to
        // both or to neither.
        std::vector<int> requests = {GamesPage, SettingsPage};
        if (model.addons) {
            pages.push_back({"Add-ons", ui::Quiet});
            requests.push_back(AddonsPage);
        }
        pages.push_back({"Messages", ui::Quiet});
        requests.push_back(MessagesPage);
        // The callback takes its own copy of requests, because the local list is gone by the time
        // a button is clicked.
        fields.push_back(Actions(
            "launcher", "Corvanta", pages, [requests](int i) { CurrentContext().pendingPage = requests[i]; }, width));
    }
    fields.push_back(Heading("Menu"));
    if (!InCard() && model.menu_size_percent) fields.push_back(SizeRow(frame));
    fields.push_back(OpacityRow(frame));
    fields.push_back(Choices(
        "theme", "Theme", {"Light", "Dark"}, model.dark_menu ? 1 : 0,
        [host](int picked) { host->SetOption(DarkMenuOption, picked == 1); }, "", grid));
    fields.push_back(Choices(
        "tiles", "Tiles", {"Regular", "Small"}, Current().smallTiles ? 1 : 0,
        [host](int picked) {
            // Updates the State as well as the host, so the tiles need not wait for the option to
            // come back through the model.
            Current().smallTiles = picked == 1;
            host->SetOption(SmallTilesOption, picked == 1);
        },
        "", grid));
    if (!InCard()) {
        // The button order gives the values of menu_buttons that a drop reads: 0, 1 and 2.
        fields.push_back(Choices(
            "buttons", "Buttons", {"Auto", "Top", "Bottom"}, model.menu_buttons,
            [host](int picked) { host->SetMenuButtons(picked); },
            "Auto puts them at the top while the menu is in the top part of the game.", grid));
    }
    if (model.debug_info) {
        fields.push_back(Switched(
            "debug", "Show debug info", *model.debug_info, [host](bool on) { host->SetOption(DebugInfoOption, on); },
            "Frame rates and frame times over the game. Move and resize it while the menu is "
            "open.",
            grid));
    }
    if (model.show_interface_mask) {
        fields.push_back(Switched(
            "uimask", "Show the interface mask", *model.show_interface_mask,
            [host](bool on) { host->SetOption(InterfaceMaskOption, on); },
            "Tints what effects leave as the game drew it.", grid));
    }
    fields.push_back(Heading("Presets"));
    fields.push_back(Switched(
        "autosave", "Save changes automatically", model.auto_save_presets,
        [host](bool on) { host->SetOption(AutoSavePresetsOption, on); },
        "Turn off to try changes first, then save or discard them.", grid));
    if (model.can_reload_effects) {
        fields.push_back(Actions(
            "reload", "Reload effects", {{"Reload", ui::Quiet}}, [host](int) { host->ReloadEffects(); }, width));
    }
}

}  // namespace

// limit is the height available from corner down, and the result is the height used, tab bar
// included.
float MoreSheet(Frame& frame, ImVec2 corner, float width, float limit)
{
    State& state = Current();
    const float s = ui::Scale;
    const std::vector<int> tabs = AvailableTabs(frame);
    // The stored tab may have gone since the last draw, as when no add-on has settings any more.
    // This must come before the bar, which looks up the tab's position.
    if (std::find(tabs.begin(), tabs.end(), state.moreTab) == tabs.end()) state.moreTab = tabs.front();
    const float y = TabBar(tabs, corner, width) + 14.4f * s;
    const Grid grid = MakeGrid(width, frame.sideDocked ? width : 288 * s);
    const ImVec2 content(corner.x, corner.y + y);
    // Read after the bar, so a tab picked in this frame shows its own rows at once.
    const int tab = state.moreTab;
    if (tab == ShortcutsTab) return y + ShortcutRows(frame, content, width, limit - y, grid);
    std::vector<Field> fields;
    if (tab == GameTab)
        GameFields(frame, grid, width, fields);
    else if (tab == MenuTab)
        MenuFields(frame, grid, width, fields);
    else
        AddonFields(frame, grid, fields);
    // Gives each tab its own ID scope, so that state ImGui keeps for one tab's rows is not carried
    // over to another's.
    ImGui::PushID(tab);
    const float share = frame.sideDocked ? 0.26f : 0.38f;
    // The rows get the smaller of the space left and a share of the display, but at least 60
    // scaled pixels. On a display 1080 high the share is 410.4, or 280.8 when docked at a side.
    const float fieldsLimit = std::max(60 * s, std::min(limit - y - 9.6f * s, share * ImGui::GetIO().DisplaySize.y));
    const float used = LayoutFields("##more", fields, grid, content, ImVec2(width, 0), fieldsLimit);
    ImGui::PopID();
    return y + used;
}

}  // namespace launcher::tray
