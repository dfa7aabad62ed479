// The status block and the cards: what the program is doing, and the buttons that go with it.

#include <utility>

#include "app/app.hpp"
#include "core/data_folder.hpp"
#include "core/log.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/describe.hpp"
#include "launcher/model/launcher_state.hpp"
#include "online/online_settings.hpp"
#include "online/self_update.hpp"

namespace launcher {

namespace {

constexpr double ChosenWindowCheckInterval = 0.5;

using Actions = std::vector<std::function<void()>>;

// A card and its actions grow together, so that action j of card i is button j's.
void AddCard(Model& model, Card card, Actions actions)
{
    model.cards.push_back(std::move(card));
    TheLauncherState().card_actions.push_back(std::move(actions));
}

// Copies the address into the closure, because the button is pressed after the card sources it
// came from may be gone. The App is held by reference and must outlive the stored action.
std::function<void()> OpenPage(App& app, const std::string& page)
{
    return [&app, page] { AppHost(app).OpenUrl(page); };
}

// Adds at most one card, and none while the version is empty. When canInstall is false the install
// status is not looked at: the user is sent to the page. Otherwise the status picks between a
// download with a bar, a running Setup, a failure and the plain offer.
void AddUpdateCard(App& app, Model& model, const CardSources& sources)
{
    const std::string& v = sources.update.version;
    if (v.empty()) return;
    model.update_version = v;
    LauncherState& state = TheLauncherState();
    UpdateState* update = state.update;
    // Captures only the service's pointer and reads the online settings when pressed, so a setting
    // changed after the card was built still counts.
    const auto start = [update] { StartUpdateInstall(*update, CurrentOnlineSettings()); };
    const std::string& page = sources.update.page;
    if (!sources.update.canInstall) {
        AddCard(model,
                {"Corvanta " + v + " is available",
                 "Download the new Setup and run it. Your presets and settings stay.",
                 true,
                 -1,
                 {"Download"}},
                {OpenPage(app, page)});
        return;
    }
    switch (sources.updateInstall.status) {
    case 1:
        AddCard(model,
                {"Updating to Corvanta " + v, "Downloading Setup", false, sources.updateInstall.progress, {"Cancel"}},
                {[update] { CancelUpdateInstall(*update); }});
        break;
    case 2:
        // There is no button in this state, yet AddCard still stores an empty action list;
        // skipping it would shift the actions of every later card by one.
        AddCard(model,
                {"Updating to Corvanta " + v,
                 "Setup is installing it. Corvanta closes and starts again when it is done.",
                 false,
                 -1,
                 {}},
                {});
        break;
    case 3:
        AddCard(model,
                {"Corvanta " + v + " was not installed",
                 sources.updateInstall.message,
                 true,
                 -1,
                 {"Try again", "Release page"}},
                {start, OpenPage(app, page)});
        break;
    default:
        AddCard(model,
                {"Corvanta " + v + " is available",
                 "Corvanta downloads its Setup, installs it and starts again. Your presets and settings stay.",
                 true,
                 -1,
                 {"Update", "What's new"}},
                {start, OpenPage(app, page)});
        break;
    }
}

// After an install, where to find what it brought, which the title does not say.
std::string TryTheEffects(App& app)
{
    const std::string keys = app.ShortcutText(1);
    return keys.empty() ? "Open the page of a game while it runs to try them."
                        : "Press " + keys + " in a game to open the menu and try them.";
}

// The order of the tests decides which single card appears: a running install first, then the
// result of a finished one, and only then the offer to download. A finished install therefore
// keeps showing its result even if effects are still not found.
void AddInstallerCard(App& app, Model& model, const CardSources& sources)
{
    // Nothing can be installed into another user's install; the start said so once.
    if (!app.folders.dataFolderWritable) return;
    const InstallerStatus& installer = sources.installer;
    // Set only past the folder check, so where the data folder cannot be written the optional
    // stays empty, which differs from false, the value during an install.
    model.can_download_effects = !installer.running;
    const auto download = [&app] { StartEffectsDownload(app); };
    if (installer.running) {
        std::string text = installer.message;
        if (!installer.detail.empty()) text += "\n" + installer.detail;
        AddCard(model, {"Installing effects", text, false, installer.progress, {"Cancel"}},
                {[&app] { app.installer.CancelAndWait(); }});
        return;
    }
    if (installer.finished) {
        Card card;
        // The title depends on the main error alone. With no error and one skipped item "A", the
        // card says "Effects are installed", adds the line "Skipped A" and still offers "Try
        // again", because the button appears when any of the four results reports trouble.
        card.title = installer.error.empty() ? "Effects are installed" : "Installing effects failed";
        card.text = installer.error.empty() ? TryTheEffects(app) : installer.error;
        // Which parts did not arrive, each once: the log keeps these off the Messages page.
        for (const std::string& item : installer.skipped) card.text += "\nSkipped " + item;
        for (const std::string& item : installer.skippedPresets) card.text += "\nSkipped the preset " + item;
        if (!installer.presetsError.empty()) card.text += "\nThe presets were not installed: " + installer.presetsError;
        if (!installer.error.empty() || !installer.skipped.empty() || !installer.skippedPresets.empty() ||
            !installer.presetsError.empty())
            card.buttons.push_back("Try again");
        // The action stays even without its button.
        AddCard(model, std::move(card), {download});
        return;
    }
    if (!sources.effectsInstalled) {
        AddCard(model,
                {"Effects are not installed yet",
                 "Corvanta runs Lumivane's effects. Download every package from Lumivane's official list and the "
                 "presets made for Corvanta into the data folder.",
                 true,
                 -1,
                 {"Download effects and presets"}},
                {download});
    }
}

// Needs app.chosenWindow to be set, since it is dereferenced without a test. The answer is reused
// until the interval has passed: after a check at 10.0, a call at 10.3 returns the stored answer
// and one at 10.5 asks the desktop again. This spares a desktop query in each frame.
bool ChosenWindowExists(App& app)
{
    LauncherState& state = TheLauncherState();
    const double now = app.Now();
    if (now - state.chosen_window_checked >= ChosenWindowCheckInterval) {
        state.chosen_window_checked = now;
        state.chosen_window_exists = app.desktop.IsWindowOfProcess(*app.chosenWindow);
    }
    return state.chosen_window_exists;
}

}  // namespace

// The first state that applies gives the title: effects off, then attached to a game, then waiting
// for a chosen window, then waiting for any game. The two waiting states leave kind at 0. Missing
// effects are handled last, because they may replace the title and detail already written.
Status DescribeStatus(App& app)
{
    Status status;
    const bool attached = app.attachedWindow.has_value();
    if (attached)
        status.window_title = app.attachedWindow->title;
    else if (app.chosenWindow)
        status.window_title = app.chosenWindow->title;
    // This is the game's folder as UTF-8 text, looked up through the cache so that the folder is
    // not worked out again in each frame.
    if (attached && !app.gameKey.empty()) status.picture = fx::PathUtf8(CachedGameFolder(app, app.gameKey));
    status.capture_error = app.captureProblem;
    status.effects_on = app.overlayOn;

    bool chosenGone = false;
    if (!app.overlayOn) {
        status.kind = 2;
        status.title = "Effects off";
        const std::string keys = app.ShortcutText(2);
        status.detail = keys.empty() ? "Turn them back on below." : "Turn them back on below, or press " + keys + ".";
    } else if (attached) {
        status.kind = 1;
        status.title = "Running on " + app.attachedWindow->title;
        status.detail = "Press " + app.ShortcutText(1) + " in the game to open the menu.";
    } else if (app.chosenWindow) {
        status.title = "Waiting for " + app.chosenWindow->title;
        chosenGone = !ChosenWindowExists(app);
        status.detail =
            chosenGone ? "Its window closed. Pick its new window." : "Return to the game to see the effects.";
    } else {
        status.title = "Waiting for a game";
        const bool anyEnabled =
            std::any_of(app.games.begin(), app.games.end(), [](const ::GameEntry& game) { return game.Enabled; });
        status.detail = anyEnabled ? "Open one of your games." : "Open a game, then click + at the top to add it.";
    }
    // The chosen window is checked only in the waiting branch above. While effects are off or a
    // game is attached, chosenGone stays false, so a chosen window then keeps can_pick false.
    status.can_pick = !app.chosenWindow || chosenGone;
    status.window_chosen = app.chosenWindow.has_value();

    // A running install hides the notice, since its own card tells the progress. Otherwise the
    // flag is raised even while a game is attached, but the title is replaced only when effects
    // are on and there is neither an attached nor a chosen window, so more useful text is not
    // lost.
    if (!app.installer.Status().running && !app.EffectsInstalled()) {
        const bool canDownload = app.folders.dataFolderWritable;
        status.effects_missing = canDownload;
        if (!attached && !app.chosenWindow && app.overlayOn) {
            status.title = "Effects are not installed yet";
            // Where they cannot be added, what the user can do about the folder.
            status.detail = canDownload
                                ? "Corvanta runs Lumivane's effects. Download them and the presets made for Corvanta."
                                : UnwritableFolderRemedy(app.folders.dataFolder, "to add them");
        }
    }
    return status;
}

// Takes all the outside state the cards depend on into one plain value, so that DescribeCards can
// also be given sources made by hand.
CardSources GatherCardSources(App& app)
{
    LauncherState& state = TheLauncherState();
    CardSources sources;
    sources.update = GetUpdateStatus(*state.update);
    sources.updateInstall = GetInstallProgress(*state.update);
    sources.loading = app.runtime.IsLoading();
    sources.compiled = app.runtime.progress_done;
    sources.toCompile = app.runtime.progress_total;
    sources.installer = app.installer.Status();
    sources.effectsInstalled = app.EffectsInstalled();
    return sources;
}

// The stored actions are emptied before any card is added, so the Model passed in must have no
// cards yet; otherwise card i would no longer match action list i. The cards appear in the order
// update, compiling, installer.
void DescribeCards(App& app, Model& model, const CardSources& sources)
{
    TheLauncherState().card_actions.clear();
    AddUpdateCard(app, model, sources);
    if (sources.loading) {
        // With 3 of 12 compiled the bar stands at 0.25. A total of 0 gives 0 and avoids dividing
        // zero by zero; as 0 is not negative, an empty bar is still drawn.
        const float progress = sources.toCompile == 0
                                   ? 0.0f
                                   : static_cast<float>(sources.compiled) / static_cast<float>(sources.toCompile);
        AddCard(model,
                {"Compiling effects",
                 std::to_string(sources.compiled) + " of " + std::to_string(sources.toCompile),
                 false,
                 progress,
                 {}},
                {});
    }
    AddInstallerCard(app, model, sources);
}

void DescribeCards(App& app, Model& model)
{
    DescribeCards(app, model, GatherCardSources(app));
}

void StartEffectsDownload(App& app)
{
    if (!app.folders.dataFolderWritable) return;
    // Starts at once when the preset has no unsaved changes or when they are saved automatically.
    // With unsaved changes and automatic saving off, nothing is downloaded and the user gets a
    // message naming the preset.
    if (!app.runtime.preset_changed || app.settings.AutoSavePresets) {
        app.installer.Start();
        return;
    }
    LogToMessages(LogWarning, "Save or discard the changes to %s in the menu before downloading effects.",
                  platform::Name(app.runtime.preset_path.stem().string()));
}

}  // namespace launcher
