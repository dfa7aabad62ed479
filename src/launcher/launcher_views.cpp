/*
 * Runs one frame of the launcher's views for a given InterfaceState and keeps the selected game in
 * step with the Model. DrawLauncherViews makes the state current, then draws either the launcher
 * window or the tray overlay, followed by the sheets in both cases. Views, ViewMode and the
 * animation helpers read through the current context, so a state has to be current before they are
 * called.
 */
#include "launcher/launcher_views.hpp"

#include "launcher/interface_state.hpp"
#include "launcher/tray/tray.hpp"
#include "ui/animation.hpp"
#include "ui/fonts.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"

#include <imgui_internal.h>

namespace launcher {

namespace {

bool HasGame(const Model& model, const std::string& key)
{
    return FindGameRow(model, key).has_value();
}

// Selecting, as SelectGame does, but from the selection pass.
void Select(const std::string& key)
{
    ViewState& views = Views();
    views.selectedGame = key;
    views.nameEditGame.clear();
    views.rateGame.reset();
    views.namingMode = 0;
    ui::SnapAnimation(ViewAnimationId("page"), 0);
}

}  // namespace

ViewState& Views()
{
    return CurrentContext().window->views;
}

int ViewMode()
{
    return CurrentContext().window->mode;
}

InterfaceState& CurrentInterfaceState()
{
    return *CurrentContext().window;
}

void UseInterfaceState(InterfaceState& state)
{
    CurrentContext() = InterfaceContext{&state};
}

ImGuiID ViewAnimationId(const char* name)
{
    return ui::AnimationId(ViewMode() == 1 ? MenuSeed : WindowSeed, name);
}

float AnimateView(const char* name, float target, float duration, int easing, float delay)
{
    return ui::Animate(ViewAnimationId(name), target, duration, easing, delay);
}

std::optional<size_t> FindGameRow(const Model& model, const std::string& key)
{
    for (size_t i = 0; i < model.games.size(); ++i)
        if (model.games[i].executable == key) return i;
    return std::nullopt;
}

void SelectGame(const GameEntry& game)
{
    Select(game.executable);
}

// After the first pass, a game not seen before takes the selection, the last in the list if
// several arrive together. Otherwise a lost selection falls to the first running game, then to the
// first in the list, then to an empty key.
void SyncSelectedGame(const Model& model)
{
    ViewState& views = Views();
    std::optional<std::string> arrived;
    for (const GameEntry& game : model.games) {
        // Keys are not taken out here, so a game removed and added back does not count as an
        // arrival.
        const bool fresh = views.knownGames.insert(game.executable).second;
        if (fresh && views.selectionMade) {
            arrived = game.executable;
            views.newGames.insert(game.executable);
        }
    }
    const bool firstPass = !views.selectionMade;
    views.selectionMade = true;
    if (arrived) {
        Select(*arrived);
    } else if (firstPass || !HasGame(model, views.selectedGame)) {
        std::string choice;
        for (const GameEntry& game : model.games) {
            if (game.running) {
                choice = game.executable;
                break;
            }
        }
        if (choice.empty() && !model.games.empty()) choice = model.games.front().executable;
        // Select also drops a name being edited and restarts the page fade, so an unchanged choice
        // must not reach it.
        if (choice != views.selectedGame) Select(choice);
    }
    if (!views.nameEditGame.empty() && !HasGame(model, views.nameEditGame)) views.nameEditGame.clear();
}

void ResetViewState(InterfaceState& state)
{
    if (state.mode == 1) state.tray = tray::State();
    state.views = ViewState();
}

bool DrawLauncherViews(const Model& model, Host& host, float scale, InterfaceState& state)
{
    ui::SetTheme(model.dark_menu);
    const ContextScope window(InterfaceContext{&state}, scale);
    if (state.mode == 0) {
        ui::ApplyTheme(ImGui::GetStyle());
        SyncSelectedGame(model);
        ui::PushFont(19.2f, false);
        DrawLauncherWindow(model, host);
        DrawSheets(model, host);
        ui::PopFont();
        return true;
    }
    ViewState& views = Views();
    const bool modalOpen = views.sheetOpen || views.pageRequest != NoPage || model.picker.has_value();
    const int request = tray::DrawOverlay(model, host, scale, modalOpen, state.tray);
    SyncSelectedGame(model);
    // Values outside 1 to 4 leave a request already waiting untouched.
    if (request >= GamesPage && request <= MessagesPage) views.pageRequest = request;
    // ApplyTheme writes to ImGui's global style, so over the game the style is put back once the
    // sheets are drawn.
    const ImGuiStyle saved = ImGui::GetStyle();
    ui::ApplyTheme(ImGui::GetStyle());
    ui::PushFont(19.2f, false);
    DrawSheets(model, host);
    ui::PopFont();
    ImGui::GetStyle() = saved;
    return !(model.menu_closing && state.tray.tuckedAway && views.sheetShown == 0);
}

}  // namespace launcher
