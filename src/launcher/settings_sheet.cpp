/*
 * Draws the settings page and passes what the user changes to the Host. Values come from the
 * Model, which is only read here; the open tab, the typed frame rate and the capture flag live in
 * ViewState between frames. DrawSettingsTabs settles which tab is open and draws the Done button,
 * and DrawSettingsSheet draws that tab's rows and returns their height. DrawPerformanceSettings
 * serves both the settings for all games and those of one game, told apart by the game index and
 * key. Many Model fields are optional, and an unset one leaves its row out.
 */
#include "launcher/launcher_sheets.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/view_text.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace launcher {

namespace {

// The order is that of the buttons in the frame rate row, so a clicked index picks its value here
// and IndexOf goes the other way. 0 means following the game.
constexpr int FrameRates[3] = {0, 120, 60};
// In percent, in the order of the resolution buttons.
constexpr int EffectResolutions[3] = {100, 75, 50};
// These limits apply to typed rates only. The presets bypass them, which lets 0 through.
constexpr int LowestCustomRate = 30;
constexpr int HighestCustomRate = 500;
using ui::Black;

// The numbers identify a tab and are kept in settingsTab. They are not positions in the row,
// because SettingsTabs can leave tabs out: without Performance and Shortcuts, Discord is second
// but still 3.
enum SettingsTab : int { GeneralTab = 0, PerformanceTab = 1, ShortcutsTab = 2, DiscordTab = 3, AboutTab = 4 };

// Gives -1 for a value that is not listed, which the callers read as a custom rate or as no button
// chosen.
int IndexOf(const int* values, int count, int value)
{
    for (int i = 0; i < count; ++i)
        if (values[i] == value) return i;
    return -1;
}

void CloseRateEntry()
{
    // rateGame holds the key of the game whose custom field was opened by a click. Clearing it
    // does not hide the field of a game whose limit is no preset, since DrawPerformanceSettings
    // opens that one anyway.
    Views().rateGame.reset();
}

// The caller must have checked that menu_size_percent is set, as it is read here without a test.
void DrawMenuSizeRow(RowLayout& layout, Host& host, const Model& model)
{
    const float minus = ui::ButtonWidth("-##menu", ui::Secondary);
    const float plus = ui::ButtonWidth("+##menu", ui::Secondary);
    // The control is the minus button, 72 units for the percentage and the plus button. The same
    // sum is used to reserve the space and to place the parts from the left.
    const float control = 72 * S() + minus + plus;
    const ImRect cell = DrawSettingRow(
        layout, "Menu size", "On top of the size that follows the game's window. Changes right away.", control);
    ImGui::PushID("menu size");
    const float left = cell.Max.x - 5.6f * S() - control;
    const float y = cell.GetCenter().y - 18 * S();
    // The Host gets a step of -1 or 1, not a percentage, and the Model says whether each direction
    // is still possible.
    if (ui::Button("-##menu", ImVec2(left, y), 36 * S(), ui::Secondary, model.can_shrink_menu)) host.StepMenuSize(-1);
    ui::DrawTextFit(ImGui::GetWindowDrawList(), left + minus, left + minus + 72 * S(), cell.GetCenter().y,
                    std::to_string(*model.menu_size_percent) + "%", ui::Palette.Text, 19.2f, true, true);
    if (ui::Button("+##menu", ImVec2(left + minus + 72 * S(), y), 36 * S(), ui::Secondary, model.can_grow_menu))
        host.StepMenuSize(1);
    ImGui::PopID();
}

void DrawLinkButtons(RowLayout& layout, const Model& model, Host& host)
{
    std::vector<float> widths;
    // The first pass only counts lines, because the height must be reserved before anything is
    // drawn. Its wrapping rule has to match the one in the drawing loop, or buttons would leave
    // the reserved cell.
    int lines = 1;
    float x = 0;
    for (const std::string& link : model.links) {
        const float width = ui::ButtonWidth(link.c_str(), ui::Secondary);
        if (x > 0 && x + width > layout.width) {
            ++lines;
            x = 0;
        }
        x += width + 6.4f * S();
    }
    const ImRect cell =
        layout.Place(static_cast<float>(lines) * 36 * S() + static_cast<float>(lines - 1) * 6.4f * S(), 0);
    ImVec2 at = cell.Min;
    for (size_t i = 0; i < model.links.size(); ++i) {
        const float width = ui::ButtonWidth(model.links[i].c_str(), ui::Secondary);
        if (at.x > cell.Min.x && at.x + width > cell.Min.x + layout.width)
            at = ImVec2(cell.Min.x, at.y + (36 + 6.4f) * S());
        // The index keeps links with equal labels apart, and the Host opens a link by the same
        // index.
        ImGui::PushID(static_cast<int>(i));
        if (ui::Button(model.links[i].c_str(), at, 36 * S(), ui::Secondary)) host.OpenLink(i);
        ImGui::PopID();
        at.x += width + 6.4f * S();
    }
}

void DrawShortcutSettings(RowLayout& layout, Host& host, const Model& model)
{
    ViewState& views = Views();
    DrawNoteRow(layout, "Click a shortcut, then press the keys you want. They work right away.", ui::Palette.MutedText);
    // Gathers over all rows whether the mouse is on a shortcut field, for the click outside that
    // is judged at the end.
    bool onPill = false;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // An index places the error under that row, and the number of shortcuts places it below the
    // last one.
    const size_t errorAfter = ShortcutErrorPlace(model);
    for (size_t i = 0; i < model.shortcuts.size(); ++i) {
        const ShortcutRow& row = model.shortcuts[i];
        const bool capturing = model.capturing_shortcut == static_cast<int>(i);
        // The menu key gets no clear button, and an unassigned shortcut has nothing to clear.
        const bool clearable = !row.is_menu_key && !row.keys.empty();
        // The room for the clear button and its gap moves the field left by 38.4 units, so the two
        // do not overlap.
        const float clear = clearable ? 6.4f * S() + 32 * S() : 0;
        ImGui::PushID(static_cast<int>(i));
        const ImRect cell = DrawSettingRow(layout, row.action, row.description, 170 * S() + clear);
        const ImVec2 pill(cell.Max.x - 5.6f * S() - clear - 170 * S(), cell.GetCenter().y - 20 * S());
        ImGui::SetCursorScreenPos(pill);
        // Marks where this field's vertices begin, so that the pulse can scale the fill and the
        // text together once they are drawn.
        const int first = drawList->VtxBuffer.Size;
        const bool clicked = ImGui::InvisibleButton("keys", ImVec2(170 * S(), 40 * S()));
        const bool hovered = ImGui::IsItemHovered();
        onPill = onPill || hovered;
        if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const ImVec2 end(pill.x + 170 * S(), pill.y + 40 * S());
        if (capturing) {
            DrawRainbowFill(drawList, pill, end, 11.2f * S(), 1);
            ui::DrawTextFit(drawList, pill.x + 8 * S(), end.x - 8 * S(), pill.y + 20 * S(), "Press keys...", Black,
                            19.2f, true, true);
            // The cosine runs once in 1.8 seconds: the field is at scale 1 at the start, 1 + 0.03
            // * 2 = 1.06 after 0.9 seconds, and back at 1 at the end.
            const double period = 1.8;
            const float pulse =
                1 +
                0.03f * (1 - static_cast<float>(std::cos(2 * IM_PI * std::fmod(ImGui::GetTime(), period) / period)));
            ui::TransformVertices(drawList, first, ImVec2((pill.x + end.x) / 2, (pill.y + end.y) / 2), pulse, 0,
                                  ImVec2(0, 0), 1);
        } else {
            drawList->AddRectFilled(pill, end, hovered ? ui::Palette.PrimaryHover : ui::Palette.Text, 11.2f * S());
            const bool set = !row.keys.empty();
            ui::DrawTextFit(drawList, pill.x + 8 * S(), end.x - 8 * S(), pill.y + 20 * S(), set ? row.keys : "Not set",
                            set ? ui::Palette.InverseText : ui::WithAlpha(ui::Palette.InverseText, ui::QuietLineAlpha),
                            19.2f, true, true);
        }
        if (clicked) {
            // A click on the field being captured stops the capture, and a click on another one
            // moves it there. -1 stands for no capture.
            host.CaptureShortcut(capturing ? -1 : static_cast<int>(i));
            views.capturingShortcut = !capturing;
        }
        if (clearable &&
            ui::RoundIconButton("clear", ImVec2(cell.Max.x - 5.6f * S() - 32 * S(), cell.GetCenter().y - 16 * S()),
                                ui::Cross, "Leave unassigned", false, 32, 0))
            host.ClearShortcut(i);
        ImGui::PopID();
        if (!row.warning.empty()) DrawNoteRow(layout, row.warning, ui::Palette.Warning);
        if (i == errorAfter) DrawNoteRow(layout, model.shortcut_error, ui::Palette.Danger);
    }
    // The error then belongs to no single row, or to a list without rows, so the loop has not
    // drawn it.
    if (errorAfter == model.shortcuts.size()) DrawNoteRow(layout, model.shortcut_error, ui::Palette.Danger);
    if (ButtonsRow(layout, "reset shortcuts", "", {{"Reset to defaults", ui::Quiet, true}}, "") == 0) {
        views.confirmKind = 1;
        // The page to go back to after confirming. If the confirmation is already requested,
        // NoPage is kept instead, so it cannot return to itself.
        views.confirmReturn = views.pageRequest == ConfirmPage ? NoPage : views.pageRequest;
        views.pageRequest = ConfirmPage;
    }
    // A press outside every field ends the capture, but only one that was started from this view.
    // A press on a field is left to its button above, which acts on release; ending the capture
    // here too would make that release start it again.
    if (model.capturing_shortcut >= 0 && views.capturingShortcut && ImGui::IsMouseClicked(0) && !onPill) {
        host.CaptureShortcut(-1);
        views.capturingShortcut = false;
    }
}

}  // namespace

std::vector<std::pair<int, std::string>> SettingsTabs(const Model& model)
{
    // General and About are there in every case, so General can serve as the fallback when the
    // open tab has gone.
    std::vector<std::pair<int, std::string>> tabs = {{GeneralTab, "General"}};
    if (model.all_games_settings) tabs.emplace_back(PerformanceTab, "Performance");
    if (!model.shortcuts.empty()) tabs.emplace_back(ShortcutsTab, "Shortcuts");
    if (model.discord) tabs.emplace_back(DiscordTab, "Discord");
    tabs.emplace_back(AboutTab, "About");
    return tabs;
}

int FrameRateChoice(int limit, bool entryOpen)
{
    const int found = IndexOf(FrameRates, 3, limit);
    // 3 is the Custom button. A limit of 60 gives 2 and 144 gives 3; with the entry open, 60 gives
    // 3 as well, so Custom stays chosen while the user types.
    return entryOpen || found < 0 ? 3 : found;
}

std::optional<int> CustomRateValue(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Text without a leading number, zero and negative numbers give no value, so the old limit
    // stays.
    if (end == text || value <= 0) return std::nullopt;
    // "10" becomes 30, "9999" becomes 500 and "90.5" becomes 90, since strtol stops at the point.
    // The clamp is done in long before the cast, so a number too big for int ends at 500 too.
    return static_cast<int>(std::clamp<long>(value, LowestCustomRate, HighestCustomRate));
}

void DrawSettingsTabs(const Model& model, Host& host, ImVec2 position, float width, float& height)
{
    ViewState& views = Views();
    const std::vector<std::pair<int, std::string>> tabs = SettingsTabs(model);
    const bool present =
        std::any_of(tabs.begin(), tabs.end(), [&](const auto& tab) { return tab.first == views.settingsTab; });
    // The open tab can vanish when the Model stops offering it, so the choice is settled before
    // anything is drawn.
    if (!present) views.settingsTab = GeneralTab;
    // The tabs share their last line with the Done button, so its width and a gap are taken off.
    // At least 120 units are left for the tabs.
    const float room = std::max(120 * S(), width - ui::ButtonWidth("Done", ui::Primary) - 12.8f * S());
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < tabs.size(); ++i) {
        // Tabs fill a row until the next label would make it wider than the room, then a new row
        // begins. The first tab of a row is added without a test, so a narrow window still shows
        // every tab.
        if (!rows.empty()) {
            std::vector<std::string> labels;
            for (size_t index : rows.back()) labels.push_back(tabs[index].second);
            labels.push_back(tabs[i].second);
            if (ui::SegmentedChoiceWidth(labels, true) <= room) {
                rows.back().push_back(i);
                continue;
            }
        }
        rows.push_back({i});
    }
    // The click is only noted here and applied after the loop, so that all rows are drawn with the
    // same open tab.
    int chosen = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> labels;
        // Stays -1 in the rows that do not hold the open tab, so a click on their first tab also
        // counts as a change.
        int current = -1;
        for (size_t k = 0; k < rows[r].size(); ++k) {
            labels.push_back(tabs[rows[r][k]].second);
            if (tabs[rows[r][k]].first == views.settingsTab) current = static_cast<int>(k);
        }
        // The index of a row's first tab is unique to the row and keeps the equally named controls
        // apart.
        ImGui::PushID(static_cast<int>(rows[r].front()));
        const ImVec2 at(position.x, position.y + static_cast<float>(r) * (41.6f + 2 * 6.4f) * S());
        const int clicked = ui::SegmentedChoice("tabs", at, labels, current, true);
        if (clicked >= 0 && clicked != current) chosen = tabs[rows[r][static_cast<size_t>(clicked)]].first;
        ImGui::PopID();
    }
    // Rows are 41.6 + 12.8 = 54.4 units apart, and the last one drops 6.4 of that: one row takes
    // 48 units and two take 102.4. Done is aligned to the bottom of this height.
    height = std::max(36 * S(), static_cast<float>(rows.size()) * 54.4f * S() - 6.4f * S());
    const float done = ui::ButtonWidth("Done", ui::Primary);
    if (ui::Button("Done", ImVec2(position.x + width - done, position.y + height - 36 * S()), 36 * S(), ui::Primary))
        views.pageRequest = NoPage;
    if (chosen >= 0) {
        // The shortcut fields disappear with their tab, so a capture started there must end, or
        // the next keys would go to a field nobody sees.
        if (views.capturingShortcut) {
            host.CaptureShortcut(-1);
            views.capturingShortcut = false;
        }
        views.settingsTab = chosen;
        CloseRateEntry();
    }
}

void DrawCustomRate(RowLayout& layout, Host& host, const GameSettings& settings, std::optional<size_t> game)
{
    ViewState& views = Views();
    ImGui::PushID("custom rate");
    const ImRect cell = layout.Place(52.8f * S(), 0);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(cell.Min, cell.Max, ui::Palette.Fill, 8 * S());
    // The text follows the settings until the field has the keyboard or is about to get it, so
    // typing is not overwritten each frame. A limit of 0 is shown as 60, a usable starting point.
    if (!views.rateActive && !views.rateFocus)
        std::snprintf(views.rateText, sizeof views.rateText, "%d",
                      std::clamp(settings.frame_rate_limit > 0 ? settings.frame_rate_limit : 60, 0, 9999999));
    ui::PushFont(19.2f, true);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(12 * S(), std::max(0.0f, (36 * S() - ImGui::GetFontSize()) / 2)));
    ImGui::SetCursorScreenPos(ImVec2(cell.Min.x + 5.6f * S(), cell.GetCenter().y - 18 * S()));
    ImGui::SetNextItemWidth(84 * S());
    // The focus call applies to the next item, so it must stay directly before the input. The
    // request is cleared to take the keyboard once and not hold it.
    if (views.rateFocus) {
        ImGui::SetKeyboardFocusHere();
        views.rateFocus = false;
    }
    ImGui::InputText("##rate", views.rateText, sizeof views.rateText,
                     ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_AutoSelectAll);
    // Both questions concern the last item submitted, so they are asked before another one is
    // added.
    views.rateActive = ImGui::IsItemActive();
    const bool left = ImGui::IsItemDeactivated();
    ImGui::PopStyleVar();
    ui::PopFont();
    const std::string hint =
        "frames a second, from " + std::to_string(LowestCustomRate) + " to " + std::to_string(HighestCustomRate);
    const float hintX = cell.Min.x + 5.6f * S() + 84 * S() + 12 * S();
    ui::DrawTextFit(drawList, hintX, cell.Max.x - 12 * S(), cell.GetCenter().y, hint, ui::Palette.MutedText, 19.2f,
                    false, false);
    // The value is sent once, in the frame the field loses the keyboard, and not at each key.
    // Leaving with Escape sends nothing.
    if (left && !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        if (const std::optional<int> value = CustomRateValue(views.rateText)) {
            host.SetGameSetting(game, 0, *value);
            // A typed 60 or 120 is a preset, so the entry closes and that button is shown as
            // chosen from then on.
            if (IndexOf(FrameRates, 3, *value) >= 0) CloseRateEntry();
        }
    }
    ImGui::PopID();
}

void DrawPerformanceSettings(RowLayout& layout, Host& host, const GameSettings& settings, std::optional<size_t> game,
                             const std::string& key)
{
    ViewState& views = Views();
    // The field is open when the user asked for it for this key, or when the limit is no preset,
    // such as 144. The settings for all games use an empty key, which still differs from an unset
    // rateGame.
    const bool open =
        (views.rateGame && *views.rateGame == key) || IndexOf(FrameRates, 3, settings.frame_rate_limit) < 0;
    const int clicked = ChoiceRow(layout, "rate", "Frame rate", {"Follow game", "120 FPS", "60 FPS", "Custom"},
                                  FrameRateChoice(settings.frame_rate_limit, open));
    // The index is also the place in FrameRates. Setting 0 is the frame rate, 1 the effect
    // resolution and 2 the HDR output.
    if (clicked >= 0 && clicked <= 2) {
        CloseRateEntry();
        host.SetGameSetting(game, 0, FrameRates[clicked]);
    } else if (clicked == 3) {
        // Custom changes no limit by itself; it only opens the field and asks for the keyboard.
        // The limit changes when a number has been entered.
        views.rateGame = key;
        views.rateFocus = true;
    }
    // open was worked out before the click, so the click is weighed again: a preset hides the
    // field in this same frame and Custom shows it without waiting for the next.
    if ((open && clicked < 0) || clicked == 3) DrawCustomRate(layout, host, settings, game);
    DrawNoteRow(layout, "The most frames a second Corvanta shows. A lower limit leaves more of the GPU to the game.",
                ui::Palette.MutedText);
    if (settings.effect_resolution) {
        const int chosen = ChoiceRow(layout, "resolution", "Effect resolution", {"100%", "75%", "50%"},
                                     IndexOf(EffectResolutions, 3, *settings.effect_resolution));
        if (chosen >= 0) host.SetGameSetting(game, 1, EffectResolutions[chosen]);
        DrawNoteRow(
            layout,
            "Effects run on a smaller picture that FSR upscales to the game's size. Lower is faster and softer, "
            "and screenshots get smaller.",
            ui::Palette.MutedText);
    }
    if (settings.hdr_output) {
        if (const std::optional<bool> on = SwitchRow(layout, "hdr", "HDR output", *settings.hdr_output, HdrOutputNote))
            host.SetGameSetting(game, 2, *on ? 1 : 0);
    }
}

float DrawSettingsSheet(const Model& model, Host& host, ImVec2 position, float width)
{
    ViewState& views = Views();
    RowLayout layout = RowLayout::Make(position, width, 288);
    // Keeps the ids of one tab's controls apart from those of another, so no control inherits
    // state when the tab changes.
    ImGui::PushID(views.settingsTab);
    // Hands a value to the Host only when SwitchRow returns one, so an untouched switch sends
    // nothing.
    const auto option = [&](const char* id, const char* title, bool value, const char* description, Option optionId) {
        if (const std::optional<bool> on = SwitchRow(layout, id, title, value, description))
            host.SetOption(optionId, *on);
    };
    switch (views.settingsTab) {
    case GeneralTab:
        if (model.starts_with_windows)
            option("start", "Start when you sign in", *model.starts_with_windows,
                   model.starts_with_windows_note.c_str(), StartWithSystemOption);
        option("shown", "Show effects", model.status.effects_on,
               "Turn off to see the game without them and stop capturing it.", ShowEffectsOption);
        option("autosave", "Save changes automatically", model.auto_save_presets,
               "Turn off to try changes first, then save or discard them.", AutoSavePresetsOption);
        if (model.keep_effects_visible)
            option("keep", "Keep effects visible when another window is in front", *model.keep_effects_visible,
                   "Effects stay over the game while another window, such as a chat or a browser, is in front of it.",
                   KeepEffectsVisibleOption);
        if (model.check_for_updates)
            option("updates", "Check for updates", *model.check_for_updates,
                   "Asks GitHub for a newer version when Corvanta starts. Applies from the next start.",
                   CheckForUpdatesOption);
        if (const int theme = ChoiceRow(layout, "theme", "Theme", {"Light", "Dark"}, model.dark_menu ? 1 : 0);
            theme >= 0)
            host.SetOption(DarkMenuOption, theme == 1);
        if (model.menu_size_percent) DrawMenuSizeRow(layout, host, model);
        if (ButtonsRow(layout, "reload", "Reload effects", {{"Reload", ui::Quiet, true}},
                       "Compiles every effect again, such as after you change one.") == 0)
            host.ReloadEffects();
        // Two answers in one field: unset leaves the row out, while false shows it with the button
        // disabled.
        if (model.can_download_effects && ButtonsRow(layout, "download", "Download effects and presets again",
                                                     {{"Download", ui::Quiet, *model.can_download_effects}},
                                                     "Gets every package from Lumivane's list again, such as ones that "
                                                     "were skipped. Your presets are kept.") == 0)
            host.DownloadEffects();
        break;
    case PerformanceTab:
        DrawNoteRow(layout, "For every game without its own settings. A game's page changes its own.",
                    ui::Palette.MutedText);
        // No game index and an empty key make this the entry for all games.
        if (model.all_games_settings)
            DrawPerformanceSettings(layout, host, *model.all_games_settings, std::nullopt, "");
        if (model.debug_info)
            option("debug", "Show debug info", *model.debug_info,
                   "Frame rates and frame times over the game. Move and resize it while the menu is open.",
                   DebugInfoOption);
        if (model.show_interface_mask)
            option("uimask", "Show the interface mask", *model.show_interface_mask,
                   "Tints what effects leave as the game drew it.", InterfaceMaskOption);
        break;
    case ShortcutsTab: DrawShortcutSettings(layout, host, model); break;
    case DiscordTab:
        if (model.discord) {
            option("presence", "Show on Discord", model.discord->enabled,
                   "Your Discord profile shows the game Corvanta is running on, with its icon and your preset.",
                   DiscordPresenceOption);
            if (model.discord->enabled && !model.discord->text.empty()) {
                const int tone = model.discord->tone;
                // Tones 1 to 3 are plain text, warning and danger; another number is drawn muted,
                // so an unknown tone still shows its text.
                DrawNoteRow(layout, model.discord->text,
                            tone == 1   ? ui::Palette.Text
                            : tone == 2 ? ui::Palette.Warning
                            : tone == 3 ? ui::Palette.Danger
                                        : ui::Palette.MutedText);
            }
        }
        break;
    // The About tab, and also the landing place for a value that matches no other case.
    default:
        DrawNoteRow(layout, "Corvanta " + model.version, ui::Palette.Text);
        if (!model.update_version.empty())
            DrawNoteRow(layout, "Corvanta " + model.update_version + " is available.", ui::Palette.MutedText);
        if (!model.links.empty()) DrawLinkButtons(layout, model, host);
        if (!model.open_error.empty()) DrawNoteRow(layout, model.open_error, ui::Palette.Danger);
        break;
    }
    ImGui::PopID();
    // The height is known only after the rows are placed, since optional rows and notes change it.
    return layout.Height();
}

}  // namespace launcher
