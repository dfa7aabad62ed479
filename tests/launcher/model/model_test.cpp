// The Model built from App states: status block, cards, games and presets, settings values and
// the caches that rows are borrowed from.

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <imgui_internal.h>

#include "core/temp_folder.hpp"
#include "launcher/interface/interface_frame.hpp"
#include "launcher/launcher_fixture.hpp"
#include "support/local_http_server.hpp"
#include "support/test_files.hpp"
#include "support/ui_harness.hpp"
#include "support/zip_builder.hpp"

namespace {

using launcher::Model;
using testing_support::ReadAll;

TEST_F(LauncherTest, StatusTitleAndDetailFollowTheAppState)
{
    app.games.push_back({"game.exe", "Game", true});
    ParseShortcut("Ctrl+F8", app.settings.OverlayToggleKey);
    ParseShortcut("Home", app.settings.ToggleKey);
    // The state names choose the setup in the loop. A kind of 0 is waiting, 1 is running and 2 is
    // effects off.
    const struct {
        const char* state;
        int kind;
        const char* title;
        const char* detail;
    } cases[] = {
        {"waiting", 0, "Waiting for a game", "Open one of your games."},
        {"off", 2, "Effects off", "Turn them back on below, or press Ctrl+F8."},
        {"attached", 1, "Running on Game Window", "Press Home in the game to open the menu."},
        {"chosen", 0, "Waiting for Chosen", "Return to the game to see the effects."},
        {"chosen gone", 0, "Waiting for Chosen", "Its window closed. Pick its new window."},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left in the launcher's state, so the order of the cases
        // does not matter.
        launcher::ResetLauncherState();
        const std::string state = c.state;
        app.overlayOn = state != "off";
        app.attachedWindow.reset();
        app.chosenWindow.reset();
        desktop.windows.clear();
        if (state == "attached") Attach("Game Window", "/games/game.exe");
        // Both chosen cases pick window 7, but only "chosen" puts it on the desktop. In "chosen
        // gone" it is missing from the list, which counts as closed.
        if (state.starts_with("chosen")) {
            app.chosenWindow = platform::Window{7, "Chosen", 70};
            if (state == "chosen") desktop.windows.push_back(*app.chosenWindow);
        }
        const launcher::Status status = launcher::DescribeStatus(app);
        EXPECT_EQ(status.kind, c.kind) << c.state;
        EXPECT_EQ(status.title, c.title) << c.state;
        EXPECT_EQ(status.detail, c.detail) << c.state;
        // Picking is offered unless the chosen window is still there; once it has closed, the user
        // needs to pick again.
        EXPECT_EQ(status.can_pick, state != "chosen") << c.state;
        EXPECT_EQ(status.window_chosen, state.starts_with("chosen")) << c.state;
    }

    // The only game is now disabled, so there is nothing to wait for and the text tells how to add
    // a game.
    app.games[0].Enabled = false;
    app.chosenWindow.reset();
    app.overlayOn = true;
    // The control that adds a game is the + tile on the shelf at the top.
    EXPECT_EQ(launcher::DescribeStatus(app).detail, "Open a game, then click + at the top to add it.");
    app.overlayOn = false;
    // Without a key for the effects, the sentence must leave out the part about pressing one.
    app.settings.OverlayToggleKey = Shortcut();
    EXPECT_EQ(launcher::DescribeStatus(app).detail, "Turn them back on below.");
}

TEST_F(LauncherTest, MissingEffectsReplaceTheWaitingTitleOnly)
{
    // Removing this one effect file is enough for the effects to count as missing.
    std::filesystem::remove(data.path() / "Shaders" / "Found.fx");
    launcher::Status status = launcher::DescribeStatus(app);
    EXPECT_TRUE(status.effects_missing);
    EXPECT_EQ(status.title, "Effects are not installed yet");
    EXPECT_EQ(status.detail, "Corvanta runs Lumivane's effects. Download them and the presets made for Corvanta.");

    // A running game takes the title back, but the flag stays set so that the interface can still
    // offer the download.
    Attach("Game Window", "/games/game.exe");
    status = launcher::DescribeStatus(app);
    EXPECT_TRUE(status.effects_missing);
    EXPECT_EQ(status.title, "Running on Game Window");
}

TEST_F(LauncherTest, CardsAndTheirButtons)
{
    // The sources are plain values, so the cards can be tested without a network, an installer or
    // a real update.
    launcher::CardSources sources;
    sources.effectsInstalled = true;
    sources.update = {"0.8.0", "https://example.test/release", true};
    // The update's status runs from offered (0) through cancellable (1) and no longer cancellable
    // (2) to failed (3). A progress of -1 means that the card has none to show.
    const struct {
        int status;
        bool canInstall;
        const char* title;
        std::vector<std::string> buttons;
        float progress;
    } cases[] = {
        {0, true, "Corvanta 0.8.0 is available", {"Update", "What's new"}, -1},
        {1, true, "Updating to Corvanta 0.8.0", {"Cancel"}, 0.5f},
        {2, true, "Updating to Corvanta 0.8.0", {}, -1},
        {3, true, "Corvanta 0.8.0 was not installed", {"Try again", "Release page"}, -1},
        {0, false, "Corvanta 0.8.0 is available", {"Download"}, -1},
    };
    for (const auto& c : cases) {
        sources.update.canInstall = c.canInstall;
        // The progress and the failure text are passed in all cases, but only status 1 may show
        // the 0.5.
        sources.updateInstall = {c.status, 0.5f, "The download failed."};
        Model model;
        launcher::DescribeCards(app, model, sources);
        ASSERT_EQ(model.cards.size(), 1u) << c.title;
        EXPECT_EQ(model.update_version, "0.8.0");
        EXPECT_EQ(model.cards[0].title, c.title);
        EXPECT_EQ(model.cards[0].buttons, c.buttons) << c.title;
        EXPECT_EQ(model.cards[0].progress, c.progress) << c.title;
        // The actions are kept apart from the Model, at the same card and button index.
        // RunCardAction finds them there, so the two lists have to match.
        EXPECT_EQ(launcher::TheLauncherState().card_actions[0].size(), c.buttons.size()) << c.title;
    }

    // "What's new" opens the page the network gave; "Cancel" reaches the update's cancel flag.
    sources.update.canInstall = true;
    sources.updateInstall = {0, 0, ""};
    Model model;
    launcher::DescribeCards(app, model, sources);
    host.RunCardAction(0, 1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/release"});
    sources.updateInstall.status = 1;
    // Describing the cards again replaces the stored actions, so button 0 is now "Cancel" and no
    // longer "Update".
    launcher::DescribeCards(app, model, sources);
    host.RunCardAction(0, 0);
    EXPECT_TRUE(update.cancel);
    // A button and a card that do not exist: both calls must return without doing anything.
    host.RunCardAction(0, 5);
    host.RunCardAction(7, 0);
}

TEST_F(LauncherTest, InstallerCardsListSkippedPackages)
{
    launcher::CardSources sources;
    sources.effectsInstalled = true;
    sources.installer.finished = true;
    sources.installer.message = "Effects and presets are installed.";
    ASSERT_TRUE(ParseShortcut("Home", app.settings.ToggleKey));
    Model model;
    launcher::DescribeCards(app, model, sources);
    ASSERT_EQ(model.cards.size(), 1u);
    EXPECT_EQ(model.cards[0].title, "Effects are installed");
    // The body says what the title does not: where to find them.
    const std::string body = "Press Home in a game to open the menu and try them.";
    EXPECT_EQ(model.cards[0].text, body);
    EXPECT_TRUE(model.cards[0].buttons.empty());
    // This card has an action but no button, so here the action list is longer than the button
    // list. Code that walks the buttons must not rely on equal lengths.
    EXPECT_EQ(launcher::TheLauncherState().card_actions[0].size(), 1u);

    // Anything skipped adds a line of its own and brings the "Try again" button, while the title
    // still reports success.
    sources.installer.skipped = {"Pack A: could not be downloaded", "Pack B: bad checksum"};
    model = Model();
    launcher::DescribeCards(app, model, sources);
    EXPECT_EQ(model.cards[0].text, body + "\nSkipped Pack A: could not be downloaded\nSkipped Pack B: bad checksum");
    EXPECT_EQ(model.cards[0].buttons, std::vector<std::string>{"Try again"});
    // The presets are a part of their own: the card says which of them did not arrive, or why none did.
    sources.installer.skipped.clear();
    sources.installer.presetsError = "Could not download the list.";
    model = Model();
    launcher::DescribeCards(app, model, sources);
    EXPECT_EQ(model.cards[0].title, "Effects are installed");
    EXPECT_EQ(model.cards[0].text, body + "\nThe presets were not installed: Could not download the list.");
    EXPECT_EQ(model.cards[0].buttons, std::vector<std::string>{"Try again"});
    // The text has several lines again, so the check below cuts it at the first line break and
    // compares only the opening sentence.
    sources.installer.skipped = {"Pack A: could not be downloaded", "Pack B: bad checksum"};
    // Without a key for the menu, the running game's page holds it.
    app.settings.ToggleKey = Shortcut();
    model = Model();
    launcher::DescribeCards(app, model, sources);
    EXPECT_EQ(model.cards[0].text.substr(0, model.cards[0].text.find('\n')),
              "Open the page of a game while it runs to try them.");

    // Clears the outcome, then lets an installation and a compilation run at the same time. They
    // get a card each, with the compilation first.
    sources.installer = {};
    sources.installer.running = true;
    sources.installer.message = "Downloading";
    sources.installer.detail = "Pack A";
    sources.installer.progress = 0.25f;
    sources.loading = true;
    sources.compiled = 3;
    sources.toCompile = 12;
    model = Model();
    launcher::DescribeCards(app, model, sources);
    ASSERT_EQ(model.cards.size(), 2u);
    EXPECT_EQ(model.cards[0].title, "Compiling effects");
    EXPECT_EQ(model.cards[0].text, "3 of 12");
    // 3 of 12 is 0.25, which a float holds exactly, so a plain comparison is enough.
    EXPECT_EQ(model.cards[0].progress, 0.25f);
    EXPECT_EQ(model.cards[1].title, "Installing effects");
    EXPECT_EQ(model.cards[1].text, "Downloading\nPack A");
    EXPECT_EQ(model.cards[1].buttons, std::vector<std::string>{"Cancel"});
    // False means that the download exists but cannot start now, as one is running. The case below
    // without an installer gives true.
    EXPECT_EQ(model.can_download_effects, false);

    // Default sources say that no effects are installed and nothing is running, which gives the
    // highlighted card that offers them.
    sources = {};
    model = Model();
    launcher::DescribeCards(app, model, sources);
    ASSERT_EQ(model.cards.size(), 1u);
    EXPECT_EQ(model.cards[0].title, "Effects are not installed yet");
    EXPECT_TRUE(model.cards[0].highlighted);
    EXPECT_EQ(model.can_download_effects, true);
}

TEST_F(LauncherTest, DownloadWaitsForUnsavedPresetChanges)
{
    app.runtime.preset_path = Preset("Mine.ini");
    app.runtime.preset_changed = true;
    // The changes exist only in memory while automatic saving is off, so DownloadEffects has to
    // refuse before the installer starts.
    app.settings.AutoSavePresets = false;
    host.DownloadEffects();
    EXPECT_FALSE(app.installer.Status().running);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Save or discard the changes to Mine in the menu before downloading effects."});
}

// In another user's install nothing can be downloaded: no card, button or setting offers it, and
// the status says how the user gets effects of their own.
TEST_F(LauncherTest, AnotherUsersInstallOffersNoDownload)
{
    std::filesystem::remove(data.path() / "Shaders" / "Found.fx");
    // The effects are missing here as well, but effects_missing stays false because it goes with
    // an offer to download them.
    app.folders.dataFolderWritable = false;
    const launcher::Status status = launcher::DescribeStatus(app);
    EXPECT_FALSE(status.effects_missing);
    EXPECT_EQ(status.title, "Effects are not installed yet");
    EXPECT_EQ(status.detail, "Install Corvanta for yourself with its setup to add them.");
    Model model;
    // In a folder that can be written, the same default sources give the card "Effects are not
    // installed yet".
    launcher::DescribeCards(app, model, {});
    EXPECT_TRUE(model.cards.empty());
    // No value at all, unlike the false of a running download: the setting is left out instead of
    // being disabled.
    EXPECT_FALSE(model.can_download_effects.has_value());
    host.DownloadEffects();
    EXPECT_FALSE(app.installer.Status().running);
    // Neither running nor finished shows that the request never reached the installer, not even as
    // a failure.
    EXPECT_FALSE(app.installer.Status().finished);
}

// The installer's outcome is one entry on the Messages page, its card, which says which parts
// arrived and which did not; a retry that installs everything leaves nothing of a failure behind.
TEST_F(LauncherTest, EachInstallerOutcomeIsOneCardThatARetryReplaces)
{
    // What the server offers, by path. The test adds to it between steps while the handler may
    // read it on another thread, hence the lock.
    std::map<std::string, std::string> files;
    std::mutex filesLock;
    testing_support::LocalHttpServer server([&](const std::string& path) {
        std::lock_guard<std::mutex> guard(filesLock);
        const auto found = files.find(path);
        // A path that is not in the map gets a 404, which is how the second step loses Gone.ini.
        return found == files.end() ? testing_support::Reply(404, "") : testing_support::Reply(200, found->second);
    });
    files["/good.zip"] = testing_support::BuildZip({{"Pack/Shaders/Good.fx", "// good"}});
    files["/list.ini"] =
        "[Good]\nDownloadUrl=" + server.Url("/good.zip") + "\nInstallPath=lumivane-shaders\\Shaders\\Good\n";
    files["/presets/Blue%20Stripes.ini"] = "[Blue]\n";  // as the server is asked for it
    // Gone.ini is listed with its right checksum from the start, so the second step fails only
    // because the file is not served. Nothing in the list has to change for the third.
    files["/presets/downloads.ini"] =
        "[Blue Stripes.ini]\nsha256=" + Sha256Hex("[Blue]\n") + "\n[Gone.ini]\nsha256=" + Sha256Hex("[Gone]\n") + "\n";
    ASSERT_TRUE(ParseShortcut("Home", app.settings.ToggleKey));
    const std::string body = "Press Home in a game to open the menu and try them.";
    // The sources are set outside this test's own objects, so they are kept here and put back
    // after the loop.
    const InstallSources before = CurrentInstallSources();
    // The steps depend on their order: the second and third start from the card of the step
    // before, so that card must have "Try again" as its first button.
    const struct {
        std::string step;
        std::string list;  // the package list's address
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
    } steps[] = {
        {"offline", "http://127.0.0.1:1/list.ini", "Installing effects failed",
         "Could not download http://127.0.0.1:1/list.ini: the server could not be reached. Check your connection.",
         {"Try again"}},
        {"one preset missing", server.Url("/list.ini"), "Effects are installed",
         body + "\nSkipped the preset Gone.ini: Could not download " + server.Url("/presets/Gone.ini") +
             ": the server answered 404.",
         {"Try again"}},
        {"everything there", server.Url("/list.ini"), "Effects are installed", body, {}},
    };
    for (const auto& step : steps) {
        if (step.step == "everything there") {
            std::lock_guard<std::mutex> guard(filesLock);
            // Has to be there before the retry starts, and the lock covers it as the server is
            // already running.
            files["/presets/Gone.ini"] = "[Gone]\n";
        }
        // The third value is the same in all steps; only the address of the list differs between
        // the first step and the others.
        SetInstallSources({step.list, server.Url("/presets"), false});
        // The first run is the download the user asks for; each next one the card's "Try again".
        if (step.step == "offline")
            host.DownloadEffects();
        else
            host.RunCardAction(0, 0);
        // The installer works in the background, so the test polls it. After 60 seconds the loop
        // gives up and the assertion below fails, where an endless wait would hang the whole run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (app.installer.Status().running && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(app.installer.Status().finished) << step.step;

        const Model model = Frame();
        // Still a single card after a retry: the new outcome has taken the place of the old one.
        ASSERT_EQ(model.cards.size(), 1u) << step.step;
        EXPECT_EQ(model.cards[0].title, step.title) << step.step;
        EXPECT_EQ(model.cards[0].text, step.text) << step.step;
        EXPECT_EQ(model.cards[0].buttons, step.buttons) << step.step;
        // The outcome must not be reported a second time as a message beside the card.
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{}) << step.step;
    }
    SetInstallSources(before);
    // The space was asked for as %20, but the file on disk has the plain name.
    EXPECT_EQ(ReadAll(app.folders.presetsRoot / "Blue Stripes.ini"), "[Blue]\n");
    EXPECT_EQ(ReadAll(app.folders.presetsRoot / "Gone.ini"), "[Gone]\n");
}

TEST_F(LauncherTest, MenuScaleGivesPercentAndFlags)
{
    const struct {
        float scale;
        int percent;
        bool shrink;
        bool grow;
    } cases[] = {{0.75f, 75, false, true}, {2.0f, 200, true, false}, {1.0f, 100, true, true}, {1.245f, 125, true, true}};
    for (const auto& c : cases) {
        app.settings.MenuScale = c.scale;
        const Model model = Frame();
        EXPECT_EQ(model.menu_size_percent, c.percent) << c.scale;
        EXPECT_EQ(model.can_shrink_menu, c.shrink) << c.scale;
        EXPECT_EQ(model.can_grow_menu, c.grow) << c.scale;
    }
}

TEST_F(LauncherTest, SettingsRowsShortcutsAndDefaults)
{
    // The screenshot key is the only one this test sets, so that one row can be checked with its
    // keys as well as its texts.
    ParseShortcut("Ctrl+F9", app.settings.ScreenshotKey);
    const Model model = Frame();
    EXPECT_EQ(model.version, "0.7.1-beta.6");
    EXPECT_TRUE(model.beta);
    EXPECT_TRUE(model.can_make_presets);
    EXPECT_TRUE(model.can_reload_effects);
    EXPECT_TRUE(model.addons.has_value());
    EXPECT_TRUE(model.games.empty());
    // With no games listed, the folder for all games is still there, so presets have a place from
    // the start.
    ASSERT_EQ(model.preset_folders.size(), 1u);
    EXPECT_EQ(model.preset_folders[0].title, "All games");
    // No menu key is set in this test, and the Model says so with an empty text.
    EXPECT_EQ(model.menu_key, "");
    EXPECT_FALSE(model.menu_closing);
    // The order of the rows is fixed. Other tests and the Host's shortcut calls use the same
    // positions, with the menu key at 0 and the screenshot at 3.
    ASSERT_EQ(model.shortcuts.size(), 8u);
    EXPECT_EQ(model.shortcuts[0].action, "Open or close the menu");
    EXPECT_TRUE(model.shortcuts[0].is_menu_key);
    EXPECT_EQ(model.shortcuts[3].action, "Screenshot");
    EXPECT_EQ(model.shortcuts[3].description, "Saves what you see, without the menu.");
    EXPECT_EQ(model.shortcuts[3].keys, "Ctrl+F9");
    EXPECT_EQ(model.links, (std::vector<std::string>{"Open log", "Get help on Discord", "Data folder", "Screenshots", "Docs"}));
    // The row is there even without a running game and then says when the presence will show.
    ASSERT_TRUE(model.discord);
    EXPECT_EQ(model.discord->text, "Shows up once Corvanta is running on a game.");
    // No notification area holds the icon here: a start at sign-in is minimised instead.
    EXPECT_EQ(model.starts_with_windows_note, "Starts minimised when you sign in.");
}

TEST_F(LauncherTest, DiscordRowFollowsThePresence)
{
    Attach("Game Window", "/games/game.exe");
    const struct {
        int code;
        const char* text;
        // The tone is 0 for a state that is still waiting, 1 for success and 2 for a refusal.
        int tone;
    } cases[] = {{1, "Connecting to Discord...", 0},
                 {2, "Waiting for Discord to open.", 0},
                 {3, "Showing Game Window on Discord.", 1},
                 {4, "Discord refused it: Not allowed", 2}};
    for (const auto& c : cases) {
        // The reason is passed for all four codes, but only code 4 may put it in the text.
        presence.status = {c.code, "Not allowed"};
        const Model model = Frame();
        EXPECT_EQ(model.discord->text, c.text);
        EXPECT_EQ(model.discord->tone, c.tone);
    }
}

TEST_F(LauncherTest, UnlistedRunningGameGetsOneRowThatIsNeverCached)
{
    // The listed program differs from the attached one, so the running game cannot be matched to
    // this row.
    app.games.push_back({"listed.exe", "Listed", true});
    Preset("Every.ini");
    const std::filesystem::path elsewhere = data.path() / "elsewhere" / "Outside.ini";
    std::filesystem::create_directories(elsewhere.parent_path());
    WriteFileAtomically(elsewhere, "Techniques=\n");
    // The preset in use lies outside the presets folder. It still has to appear in the list, or
    // the row could not show what is running.
    app.runtime.preset_path = elsewhere;
    Attach("Some Window", "/opt/other/other.bin");

    const Model model = Frame();
    // The unlisted game comes after the listed ones, so the listed games keep their indices.
    ASSERT_EQ(model.games.size(), 2u);
    const launcher::GameEntry& row = model.games[1];
    // Its settings row shows the program, as a listed game's does.
    EXPECT_EQ(row.executable, "/opt/other/other.bin");
    EXPECT_EQ(row.name, "Some Window");
    EXPECT_EQ(row.picture, "other.bin");
    EXPECT_TRUE(row.unlisted && row.running && row.enabled);
    // A game that is not listed has no presets folder of its own.
    EXPECT_EQ(row.folder, "");
    ASSERT_EQ(row.presets.size(), 2u);
    EXPECT_EQ(row.presets[0].name, "Every");
    EXPECT_EQ(row.presets[0].folder, "All games");
    EXPECT_EQ(row.presets[1].name, "Outside");
    // A preset from outside is labelled with the name of the folder it lies in.
    EXPECT_EQ(row.presets[1].folder, "elsewhere");
    EXPECT_TRUE(row.presets[1].current);
    EXPECT_EQ(row.start_preset, elsewhere.string());
    // Only the listed game is back in the cache. A cached row for the unlisted game would outlive
    // the window it describes.
    EXPECT_EQ(launcher::TheLauncherState().game_rows.size(), 1u);
    EXPECT_FALSE(model.games[0].running);

    // A process that does not say which program it runs is still named in the player's words.
    app.attachedExecutable.clear();
    EXPECT_EQ(Frame().games[1].executable, "A window you picked");
}

// A launcher script whose game cannot be told is marked, so that its page can say so.
TEST_F(LauncherTest, AGameListedByAScriptThatExecsNoProgramWrittenOutIsMarked)
{
    const std::string known = (data.path() / "known").string(), unknown = (data.path() / "unknown").string();
    WriteFileAtomically(known, "#!/bin/sh\nexec /opt/game/game \"$@\"\n");
    // The program comes from a variable that is set only when the script runs, so reading the
    // script cannot tell which game it starts. The first script writes the path out.
    WriteFileAtomically(unknown, "#!/bin/sh\nexec \"$GAME_PROGRAM\" \"$@\"\n");
    // The third entry names the program itself and no script, so there is nothing to mark.
    app.games = {{known, "Known", true}, {unknown, "Unknown", true}, {"/opt/game/game", "Plain", true}};
    const Model model = Frame();
    ASSERT_EQ(model.games.size(), 3u);
    EXPECT_FALSE(model.games[0].unknown_launcher);
    EXPECT_TRUE(model.games[1].unknown_launcher);
    EXPECT_FALSE(model.games[2].unknown_launcher);
}

TEST_F(LauncherTest, AStartingPresetFromAnotherFolderGetsItsOwnRow)
{
    app.games.push_back({"game.exe", "Game", true});
    Preset("Game/Own.ini");
    Preset("Shared.ini");
    // This preset lies in the folder of a game that is not listed. Only the entry written below
    // connects it with Game.
    const std::filesystem::path other = Preset("Other Game/Borrowed.ini");
    WriteGamePreset("Game", other, app.folders.settings);

    const Model model = Frame();
    ASSERT_EQ(model.games.size(), 1u);
    const launcher::GameEntry& row = model.games[0];
    // The order is the game's own presets, then those for all games, then the starting preset from
    // elsewhere.
    ASSERT_EQ(row.presets.size(), 3u);
    EXPECT_EQ(row.presets[0].name, "Own");
    // An empty folder label means that the preset comes from the game's own folder.
    EXPECT_EQ(row.presets[0].folder, "");
    EXPECT_EQ(row.presets[1].folder, "All games");
    EXPECT_EQ(row.presets[2].name, "Borrowed");
    EXPECT_EQ(row.presets[2].folder, "Other Game");
    EXPECT_EQ(row.start_preset, other.string());
    EXPECT_EQ(row.folder, (app.folders.presetsRoot / "Game").string());
    // "All games" and Game, and nothing for Other Game: its folder exists on disk, but no listed
    // game has that name.
    ASSERT_EQ(model.preset_folders.size(), 2u);
    EXPECT_EQ(model.preset_folders[1].title, "Game");
}

TEST_F(LauncherTest, GameRowsAreRebuiltOnlyWhenGamesOrPresetsChange)
{
    app.games.push_back({"game.exe", "Game", true});
    // Fills the cache while the game has no presets, so the file written next is not noticed yet.
    Frame();
    Preset("Game/Late.ini");
    // The preset lists are cached until the next upkeep.
    EXPECT_TRUE(Frame().games[0].presets.empty());
    app.games[0].Name = "Renamed";
    // The new name makes the cached row stale. It is rebuilt for the folder "Renamed", which holds
    // no presets.
    EXPECT_TRUE(Frame().games[0].presets.empty()) << "a new name has its own folder";
    app.games[0].Name = "Game";
    // Stands for the regular upkeep: it drops the cached lists, and the next frame reads the
    // folder again and finds Late.ini.
    launcher::RefreshLauncherCaches();
    EXPECT_EQ(Frame().games[0].presets.size(), 1u);

    // A frame whose Model is not given back leaves an empty cache, which the next frame refills.
    const Model lost = launcher::DescribeLauncher(app);
    EXPECT_TRUE(launcher::TheLauncherState().game_rows.empty());
    EXPECT_EQ(Frame().games.size(), 1u);
}

TEST_F(LauncherTest, UnsavedShowsOnlyWithoutAutoSave)
{
    app.games.push_back({"game.exe", "Game", true});
    Attach("Game", "/games/game.exe");
    app.runtime.preset_changed = true;
    // With automatic saving the change will be written without the user, so there is nothing to
    // warn about.
    app.settings.AutoSavePresets = true;
    EXPECT_FALSE(Frame().games[0].unsaved);
    app.settings.AutoSavePresets = false;
    EXPECT_TRUE(Frame().games[0].unsaved);
}

TEST_F(LauncherTest, WindowPickerRowsLookPathsUpOncePerWindow)
{
    // Windows are joined to processes by the last number, the process id. There is no process 13,
    // so the third window's program stays unknown and its detail is empty.
    desktop.windows = {{1, "Game One", 11}, {2, "Tool", 12}, {3, "Closed", 13}};
    desktop.processes = {{11, "/games/one.exe", "", "/games/one.exe"}, {12, "/usr/bin/tool", "", "/usr/bin/tool"}};
    host.StartPicking(false);
    Model model = Frame();
    ASSERT_TRUE(model.picker);
    ASSERT_EQ(model.picker->windows.size(), 3u);
    EXPECT_EQ(model.picker->windows[0].detail, "one.exe");
    EXPECT_EQ(model.picker->windows[0].picture, "/games/one.exe");
    EXPECT_EQ(model.picker->windows[1].detail, "tool");
    // The tool in /usr/bin is listed by its file name but gets no picture.
    EXPECT_EQ(model.picker->windows[1].picture, "");
    EXPECT_EQ(model.picker->windows[2].detail, "");
    EXPECT_FALSE(model.picker->show_found);

    // The path changes after the window's first lookup. The old one must stay, because the lookup
    // is not repeated while the picker is open.
    desktop.processes[0].executable = "/moved/one.exe";
    EXPECT_EQ(Frame().picker->windows[0].picture, "/games/one.exe");
    host.ClosePicker();
    EXPECT_FALSE(Frame().picker);
}

TEST_F(LauncherTest, ARemovalIsForgottenAfterEightSeconds)
{
    app.games.push_back({"a.exe", "Alpha", true});
    host.RemoveGame(0);
    Model model = Frame();
    ASSERT_TRUE(model.removed_game);
    EXPECT_EQ(model.removed_game->name, "Alpha");
    // Moves the test's clock past the eight seconds, so the time for undoing a removal runs out
    // without a real wait.
    simulatedNow += 8.5;
    EXPECT_FALSE(Frame().removed_game);
}

TEST_F(LauncherTest, DrawingThatThrowsStillReturnsTheRows)
{
    app.games.push_back({"game.exe", "Game", true});
    testing::internal::CaptureStderr();
    // The exception must not leave RunInterfaceFrame. It becomes a log line, and the rows borrowed
    // for the frame go back to the cache.
    launcher::RunInterfaceFrame(app, false, [](Model&, launcher::Host&) { throw std::runtime_error("No room left."); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Drawing the launcher failed: No room left."), std::string::npos) << log;
    EXPECT_EQ(launcher::TheLauncherState().game_rows.size(), 1u);
    // The flag has to be cleared after a failed frame too, or later code would believe that it is
    // still drawing in the game.
    EXPECT_FALSE(launcher::TheLauncherState().drawing_in_game);

    bool inGame = false;
    // A frame drawn in the game after the failed one. Its Model has the game again, and the flag
    // is set while the drawing function runs.
    launcher::RunInterfaceFrame(app, true, [&](Model& model, launcher::Host&) {
        inGame = launcher::TheLauncherState().drawing_in_game;
        EXPECT_EQ(model.games.size(), 1u);
    });
    EXPECT_TRUE(inGame);
}

TEST_F(LauncherTest, DrawingThatThrowsLeavesTheImGuiFrameBalanced)
{
    UiHarness ui;
    int windowsAfter = 0, idsAfter = 0, colorsAfter = 0;
    testing::internal::CaptureStderr();
    ui.Frame([&] {
        // An ID of the test's own is open around the call, so the recovery must stop at the depth
        // it found and not empty the stacks.
        ImGui::PushID("frame");
        const int windows = GImGui->CurrentWindowStack.Size;
        const int ids = GImGui->CurrentWindow->IDStack.Size;
        launcher::RunInterfaceFrame(app, true, [](Model&, launcher::Host&) {
            // Opens a window, a child, an ID, a colour and a group, and the throw skips the calls
            // that would close them. ImGui needs these in pairs, so RunInterfaceFrame has to close
            // them itself.
            ImGui::Begin("Sheet");
            ImGui::BeginChild("Rows");
            ImGui::PushID("row");
            ImGui::PushStyleColor(ImGuiCol_Text, 0xFF0000FFu);
            ImGui::BeginGroup();
            throw std::logic_error("A row index was out of range.");
        });
        windowsAfter = GImGui->CurrentWindowStack.Size - windows;
        idsAfter = GImGui->CurrentWindow->IDStack.Size - ids;
        // The test pushes no colour of its own, so the whole size must be 0, while the other two
        // are compared with their depth before the call.
        colorsAfter = GImGui->ColorStack.Size;
        // Fits only if the recovery left the test's ID in place.
        ImGui::PopID();
    });
    const std::string log = testing::internal::GetCapturedStderr();
    // A frame in the game is logged as "the menu", one in the launcher's window as "the launcher".
    EXPECT_NE(log.find("Drawing the menu failed: A row index was out of range."), std::string::npos) << log;
    EXPECT_EQ(windowsAfter, 0);
    EXPECT_EQ(idsAfter, 0);
    EXPECT_EQ(colorsAfter, 0);
    // The next frames run as usual.
    ui.Frames(2, [&] { launcher::RunInterfaceFrame(app, false, [](Model&, launcher::Host&) {}); });
}

TEST_F(LauncherTest, QuitQuestionNamesAChangedPreset)
{
    app.runtime.preset_path = Preset("Night.ini");
    app.quitQuestionPending = true;
    // The question can be open without unsaved changes, and then it names no preset.
    EXPECT_EQ(Frame().quit_preset, "");
    app.runtime.preset_changed = true;
    EXPECT_EQ(Frame().quit_preset, "Night");
    host.CancelQuit();
    EXPECT_FALSE(app.quitQuestionPending);
}

TEST_F(LauncherTest, LinksOpenOnlySecureAddresses)
{
    Frame();
    // The index is the place in the Model's links: 1 is the Discord help, 4 the docs and 3 the
    // screenshots folder. There is no link 9, so four calls open three things.
    host.OpenLink(1);
    host.OpenLink(4);
    host.OpenLink(3);
    host.OpenLink(9);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].starts_with("https://"));
    EXPECT_TRUE(opened[1].starts_with("https://"));
    EXPECT_EQ(opened[2], app.folders.screenshots.string());
    // Opening the screenshots also creates the folder, as it may not exist before the first
    // screenshot.
    EXPECT_TRUE(std::filesystem::is_directory(app.folders.screenshots));

    opened.clear();
    for (const char* target : {"file:///etc/passwd", "http://example.test", "/usr/bin/xterm", "--help", "HTTPS://x"})
        host.OpenUrl(target);
    host.OpenUrl("https://example.test/page");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/page"});
    EXPECT_EQ(MessageTexts().size(), 5u);
    EXPECT_EQ(MessageTexts()[0], "Corvanta does not open file:///etc/passwd, since it is not a secure web address.");
}

// Without xdg-open the reason shows under the links, where the user clicked, until the next try.
TEST_F(LauncherTest, ALinkThatDoesNotOpenSaysWhyUnderTheLinks)
{
    // The fixture's own function only records what is opened. A new state brings the real one
    // back, since this test is about how that one fails.
    launcher::TheLauncherState().open = launcher::LauncherState().open;
    const TempFolder emptyBin;
    // Copied into a string, because setenv may invalidate the text that getenv points to.
    const std::string path = std::getenv("PATH");
    // An empty folder as the whole PATH means that xdg-open cannot be found, whether or not the
    // machine has it.
    setenv("PATH", emptyBin.path().c_str(), 1);
    EXPECT_EQ(Frame().open_error, "");
    host.OpenLink(3);
    const std::string problem = "Opening links and folders needs xdg-open, which is not installed.";
    EXPECT_EQ(Frame().open_error, problem);
    // Asked a second time on purpose: the reason has to survive further frames and not vanish
    // after the first.
    EXPECT_EQ(Frame().open_error, problem);
    // The environment belongs to the whole process, so the tests that run after this one need the
    // old PATH.
    setenv("PATH", path.c_str(), 1);
}

}  // namespace
