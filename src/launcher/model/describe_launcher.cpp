// The Model of one interface frame, built from the App with the launcher's caches.

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/names.hpp"
#include "app/preset_folders.hpp"
#include "app/shortcut_text.hpp"
#include "core/game_settings.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "core/version.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/describe.hpp"
#include "launcher/model/launcher_state.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "platform/message_window.hpp"
#include "online/discord_presence.hpp"
#include "online/online_settings.hpp"

namespace launcher {

namespace {

// Seconds on the App's clock between two rounds of upkeep in DescribeLauncher. The frames in
// between work with the caches as they are.
constexpr double UpkeepInterval = 2.0;
// How long a removed game can be brought back. After that its saved settings may be cleared for
// good.
constexpr double RemovalKeptSeconds = 8.0;
// Label of the presets in the root folder, which each game can use beside those of its own folder.
constexpr const char* EveryGameTitle = "All games";
// In the place of a picked window's program when its process cannot say which program it runs.
constexpr const char* PickedWindowText = "A window you picked";
constexpr const char* DiscordInviteUrl = "https://discord.gg/corvanta";

// Descriptions of the shortcut rows, in the order of the settings' shortcut table.
constexpr const char* ShortcutDescriptions[] = {
    "Press it again, or Escape, to go back to the game.",
    "Shows the game without effects and stops capturing it.",
    "Shows the game without effects for as long as you hold it.",
    "Saves what you see, without the menu.",
    "Saves the same moment with and without effects.",
    "Switches to the next preset in the game's list.",
    "Switches to the preset before it.",
    "Frame rates and frame times over the game.",
};
// The texts are matched to the shortcut table by index, so a shortcut added without a text stops
// the build here instead of reading past the array. The order is not checked: moving a table row
// means moving its text as well.
static_assert(std::size(ShortcutDescriptions) == ShortcutCount, "one description per shortcut");

bool GameRunning(const App& app, const ::GameEntry& game)
{
    // This test comes first because the handle comparison below reads through attachedWindow.
    if (!app.attachedWindow) return false;
    // A window picked for a listed game is that game only; one picked by hand is its game's also
    // while the game is off, as its settings are.
    if (const ::GameEntry* picked = app.PickedGame()) return picked == &game;
    // Handles are compared because the attached window may be another one than the window picked
    // by hand.
    const bool chosen = app.chosenWindow && app.chosenWindow->handle == app.attachedWindow->handle;
    // A game that is switched off counts as running only through a hand-picked window, and in both
    // cases the attached program's paths must match the game.
    return (game.Enabled || chosen) && GameMatches(game, app.attachedPaths);
}

// Compares the cached rows with the App instead of relying on each change to announce itself.
// SetGameEnabled, for one, refreshes no cache: the differing enabled flag found here is what
// brings the new row.
bool RowsValid(const App& app)
{
    const LauncherState& state = TheLauncherState();
    // The sizes must agree before the loop, which reads both lists with one index. While games are
    // listed, a cache emptied by DescribeGames fails here too.
    if (state.rows_stale || state.game_rows.size() != app.games.size()) return false;
    // The game key and the preset path decide which preset is marked as current and which as the
    // starting one, so a change of either makes the rows out of date.
    if (state.rows_game_key != app.gameKey || state.rows_preset_path != app.runtime.preset_path) return false;
    for (size_t i = 0; i < app.games.size(); ++i) {
        const GameEntry& row = state.game_rows[i];
        const ::GameEntry& game = app.games[i];
        if (row.executable != game.Executable || row.name != game.Name || row.enabled != game.Enabled ||
            row.running != GameRunning(app, game))
            return false;
    }
    return true;
}

// Appends one row for each preset file of the folder. The preset equal to current is marked, and
// the one equal to start is also noted in the game's row, which tells DescribeGame that the
// starting preset has a row already.
void AddPresetRows(GameEntry& row, const std::filesystem::path& folder, const std::string& label,
                   const std::filesystem::path& current, const std::filesystem::path& start)
{
    for (const std::filesystem::path& file : CachedPresetFiles(folder)) {
        PresetRow preset{fx::PathUtf8(file), file.stem().string(), label, SamePath(file, current)};
        // The path is copied here because the next line moves the preset away. An empty start
        // means that no starting preset is looked for.
        if (!start.empty() && SamePath(file, start)) row.start_preset = preset.path;
        row.presets.push_back(std::move(preset));
    }
}

// Fills the parts of a row that can be kept between frames. The unsaved, missing and broken marks
// are left to DescribeGames, which sets them each frame. A name that yields no folder name leaves
// folder empty, and the game then lists the shared presets without any of its own.
GameEntry DescribeGame(App& app, const ::GameEntry& game)
{
    const std::string key = GameFolderName(game.Name);
    GameEntry row;
    row.folder = key.empty() ? "" : fx::PathUtf8(CachedGameFolder(app, key));
    row.executable = game.Executable;
    row.name = game.Name;
    // A program file gives its own icon; any other game shows the "logo.png" of its presets folder.
    row.picture = EndsInExe(game.Executable) || row.folder.empty() ? game.Executable : row.folder;
    row.enabled = game.Enabled;
    row.running = GameRunning(app, game);
    // ReadListedFiles works on a list, so it gets a span of this one game and the first result is
    // taken.
    const LauncherScript script = ReadListedFiles(std::span(&game, 1), &app.scriptStarts).front().script;
    row.unknown_launcher = script.isScript && !script.gameKnown;
    row.settings = GameSettingsFor(app, key);
    row.ui_mask = ReadUiMask(key, app.folders.settings);
    row.detect_ui = ReadDetectUi(key, app.folders.settings);

    std::filesystem::path start;
    // For the game in play the loaded preset counts as the starting one, so the row follows a
    // switch at once. Other games have theirs read from the settings folder.
    if (!key.empty())
        start = EqualsIgnoringAsciiCase(key, app.gameKey) ? app.runtime.preset_path
                                                          : ReadGamePreset(key, app.folders.settings);
    const std::filesystem::path& current = app.runtime.preset_path;
    if (!row.folder.empty()) AddPresetRows(row, CachedGameFolder(app, key), "", current, start);
    AddPresetRows(row, app.folders.presetsRoot, EveryGameTitle, current, start);
    // A starting preset from another folder still gets its row.
    if (row.start_preset.empty() && !start.empty()) {
        // Still empty here means that neither folder held the starting preset. A file Night.ini in
        // a folder Racing gets a row named Night with the label Racing.
        row.start_preset = fx::PathUtf8(start);
        row.presets.push_back({row.start_preset, start.stem().string(), start.parent_path().filename().string(),
                               SamePath(start, current)});
    }
    return row;
}

// Records the game key and preset path that RowsValid compares later, so the two functions must
// use the same fields. The settings for all games are read again here too, and stay as they are
// until the next rebuild.
void RebuildGameRows(App& app)
{
    LauncherState& state = TheLauncherState();
    state.game_rows.clear();
    state.rows_stale = false;
    state.rows_game_key = app.gameKey;
    state.rows_preset_path = app.runtime.preset_path;
    // The empty key selects the settings that belong to no single game.
    state.all_games_settings = GameSettingsFor(app, "");
    for (const ::GameEntry& game : app.games) state.game_rows.push_back(DescribeGame(app, game));
}

// Describes the attached window when it belongs to no listed game. The caller must have checked
// attachedWindow, whose title is read without a test. This row is not cached but built anew for
// each frame that needs it.
GameEntry DescribeUnlistedGame(App& app)
{
    const LauncherState& state = TheLauncherState();
    GameEntry row;
    row.executable = app.attachedExecutable.empty() ? PickedWindowText : app.attachedExecutable;
    row.name = app.attachedWindow->title;
    row.picture = FileNameOf(app.attachedExecutable);
    row.enabled = row.running = row.unlisted = true;
    row.settings = state.all_games_settings;
    row.ui_mask = ReadUiMask("", app.folders.settings);
    row.detect_ui = ReadDetectUi("", app.folders.settings);
    const std::filesystem::path& current = app.runtime.preset_path;
    // No start is passed, because the loaded preset is entered as the starting one at the end.
    AddPresetRows(row, app.folders.presetsRoot, EveryGameTitle, current, {});
    // A preset loaded from outside the root folder has no row yet. It gets one labelled with its
    // own folder's name, so that the current preset can be seen in the list.
    const bool listed =
        std::any_of(row.presets.begin(), row.presets.end(), [](const PresetRow& preset) { return preset.current; });
    if (!current.empty() && !listed)
        row.presets.push_back(
            {fx::PathUtf8(current), current.stem().string(), current.parent_path().filename().string(), true});
    row.start_preset = fx::PathUtf8(current);
    return row;
}

// Puts the listed games first, in the order of app.games, and the unlisted one after them. Row
// numbers therefore equal game indexes, which is what IsCurrentGame and the AppHost methods
// expect.
void DescribeGames(App& app, Model& model)
{
    LauncherState& state = TheLauncherState();
    if (!RowsValid(app)) RebuildGameRows(app);
    // The rows are moved out to spare a copy. A vector that was moved from by assignment has no
    // promised content, so it is cleared to a known state.
    model.games = std::move(state.game_rows);
    state.game_rows.clear();
    // An attached window with an empty game key is one that no listed game claims.
    if (app.attachedWindow && app.gameKey.empty()) model.games.push_back(DescribeUnlistedGame(app));
    for (size_t i = 0; i < model.games.size(); ++i) {
        GameEntry& row = model.games[i];
        // These marks follow the running preset, which can change while RowsValid still accepts
        // the rows. They are set on each row, so a game that is no longer current loses its old
        // ones.
        const bool current = IsCurrentGame(app, i);
        // With automatic saving on, changes are not shown as unsaved.
        row.unsaved = current && app.runtime.preset_changed && !app.settings.AutoSavePresets;
        row.missing = current ? MissingEffectsOfPreset(app) : std::vector<std::string>();
        row.broken = current ? BrokenEffectsOfPreset(app) : std::vector<std::string>();
    }
    model.can_make_presets = true;
    model.preset_folders.push_back({fx::PathUtf8(app.folders.presetsRoot), EveryGameTitle});
    for (const ::GameEntry& game : app.games) {
        const std::string key = GameFolderName(game.Name);
        // A game whose name gives no folder name has no folder to offer.
        if (!key.empty()) model.preset_folders.push_back({fx::PathUtf8(CachedGameFolder(app, key)), game.Name});
    }
    model.preset_error = state.preset_error;
}

// Fills the labels and their actions side by side, so the position of a label also finds its
// action. The actions outlive this call in the launcher state and are replaced on each one.
void DescribeLinks(App& app, Model& model)
{
    auto& actions = TheLauncherState().link_actions;
    actions.clear();
    // The actions run after this function has returned, so they keep a pointer to the App, which
    // must live as long as they can be called.
    App* target = &app;
    const auto add = [&](const char* label, std::function<void()> action) {
        model.links.push_back(label);
        actions.push_back(std::move(action));
    };
    add("Open log", [] { TheLauncherState().open(fx::PathUtf8(LogFilePath())); });
    add("Get help on Discord", [target] { AppHost(*target).OpenUrl(DiscordInviteUrl); });
    add("Data folder", [target] { TheLauncherState().open(fx::PathUtf8(target->folders.dataFolder)); });
    add("Screenshots", [target] { AppHost(*target).OpenScreenshotsFolder(); });
    add("Docs", [target] { AppHost(*target).OpenUrl(ProductPageUrl(CurrentOnlineSettings()) + "/docs"); });
    // Runs before open_error is read, so that whatever it changes there shows in this frame.
    CollectOpenProblem();
    model.open_error = TheLauncherState().open_error;
}

DiscordRow DescribeDiscord(App& app)
{
    DiscordRow row;
    row.enabled = app.settings.DiscordPresence;
    // Returning here also guards the window title read further down.
    if (!app.attachedWindow) {
        row.text = "Shows up once Corvanta is running on a game.";
        return row;
    }
    const PresenceStatus presence = GetPresenceStatus(*TheLauncherState().presence);
    // Tone 1 goes with a shown game and tone 2 with a refusal, while the waiting texts keep the
    // row's default. A code not listed here leaves the text empty.
    switch (presence.code) {
    case 0:
    case 1: row.text = "Connecting to Discord..."; break;
    case 2: row.text = "Waiting for Discord to open."; break;
    case 3:
        row.text = "Showing " + app.attachedWindow->title + " on Discord.";
        row.tone = 1;
        break;
    case 4:
        row.text = "Discord refused it: " + presence.text;
        row.tone = 2;
        break;
    default: break;
    }
    return row;
}

void DescribeSettings(App& app, Model& model)
{
    const Settings& settings = app.settings;
    const LauncherState& state = TheLauncherState();
    model.starts_with_windows = state.starts_with_windows;
    model.starts_with_windows_note = platform::TrayIconShown() ? "Starts in the notification area when you sign in."
                                                               : "Starts minimised when you sign in.";
    model.check_for_updates = settings.CheckForUpdates;
    model.auto_save_presets = settings.AutoSavePresets;
    model.debug_info = settings.DebugInfo;
    model.show_interface_mask = app.maskPreview;
    model.keep_effects_visible = settings.KeepEffectsVisible;
    model.can_copy_screenshots = true;
    model.can_reload_effects = true;
    // Rounded, not cut off: a scale stored as slightly less than 1.15 still reads 115.
    model.menu_size_percent = static_cast<int>(std::lround(settings.MenuScale * 100.0f));
    // The limits lie just inside 0.75 and 2.0, so that float error cannot keep a button alive at
    // the end. At 0.75 the menu can't shrink, at 0.8 it can; at 2.0 it can't grow, at 1.9 it can.
    model.can_shrink_menu = settings.MenuScale > 0.76f;
    model.can_grow_menu = settings.MenuScale < 1.99f;
    model.menu_x = settings.MenuX;
    model.menu_y = settings.MenuY;
    model.menu_buttons = settings.MenuButtons;
    model.menu_opacity = settings.MenuOpacity;
    model.small_tiles = settings.SmallTiles;
    model.screenshot_effects = settings.ScreenshotEffects;
    model.screenshot_original = settings.ScreenshotOriginal;
    model.screenshot_two_files = settings.ScreenshotTwoFiles;
    model.menu_hints = settings.MenuHints;
    // Kept in the order of app.foundGames, since AddDiscoveredGames takes indexes into that list.
    // The picker has a separate list in the launcher state.
    for (const FoundGame& game : app.foundGames)
        model.discovered_games.push_back({game.Name, game.Source, game.Picture});
    model.dark_menu = settings.DarkMenu;
    model.all_games_settings = state.all_games_settings;
    // One index serves both the table and the descriptions. Each table row holds a pointer to a
    // member of Settings, through which its shortcut is read.
    for (size_t i = 0; i < ShortcutCount; ++i) {
        const ShortcutSetting& row = ShortcutTable[i];
        // The row says what the Messages page says, and for as long.
        const std::string warning =
            app.shortcutWarnings.Holds(row.keyName) ? ShortcutHeldSentence(row, settings.*row.shortcut) : "";
        model.shortcuts.push_back(
            {row.description, ShortcutDescriptions[i], FormatShortcut(settings.*row.shortcut), i == 0, warning});
    }
    model.capturing_shortcut = state.capturing_shortcut;
    model.shortcut_error = state.shortcut_error;
    model.shortcut_error_row = state.shortcut_error_row;
}

// Leaves model.picker empty while the picker is closed. While it is open, the windows are listed
// in the order of OpenWindows, because PickWindow takes a position in that list.
void DescribePicker(App& app, Model& model)
{
    LauncherState& state = TheLauncherState();
    if (!state.picker_open) return;
    WindowPicker& picker = model.picker.emplace();
    picker.adding = state.picker_adding;
    // The picker remembers a game by its executable, not by its index, which a removal would
    // shift. If the game has left the list, the picker simply names none.
    const auto game = std::ranges::find(app.games, state.picker_game, &::GameEntry::Executable);
    if (!state.picker_game.empty() && game != app.games.end()) picker.game = game->Name;
    picker.show_found = state.picker_adding && !state.drawing_in_game;
    picker.browse_error = state.browse_error;
    if (picker.show_found)
        for (const FoundGame& game : state.found_games) picker.found.push_back({game.Name, game.Source, game.Picture});
    for (const platform::Window& window : app.OpenWindows()) {
        // The program behind a window is looked up once and then kept by handle, an empty answer
        // included, until StartPicking clears the map.
        auto path = state.window_paths.find(window.handle);
        if (path == state.window_paths.end())
            path = state.window_paths.emplace(window.handle, ProgramToList(app.desktop, window.processId)).first;
        // The name is shown for whatever program was found, but a path that doesn't end in .exe is
        // not offered as a picture.
        picker.windows.push_back({window.title, path->second.empty() ? "" : FileNameOf(path->second),
                                  EndsInExe(path->second) ? path->second : ""});
    }
}

}  // namespace

// Reads the three settings from the settings folder on each call. An empty key gives those for all
// games.
GameSettings GameSettingsFor(App& app, const std::string& key)
{
    GameSettings settings;
    settings.frame_rate_limit = ReadFrameRateLimit(key, app.folders.settings);
    settings.effect_resolution = ReadEffectResolution(key, app.folders.settings);
    settings.hdr_output = ReadHdrOutput(key, app.folders.settings);
    return settings;
}

// Builds the whole model anew for one frame. It also does the launcher's timed work, so it changes
// the App and the launcher state as well as reading them, and the order of the steps matters.
Model DescribeLauncher(App& app)
{
    LauncherState& state = TheLauncherState();
    Model model;
    model.version = CorvantaVersion;
    model.beta = true;
    model.status = DescribeStatus(app);
    DescribeCards(app, model);

    const double now = app.Now();
    // Done before the games are described, so that this frame already uses the refreshed caches.
    if (now - state.upkeep_time > UpkeepInterval) {
        RefreshLauncherCaches();
        WatchAddonsFolder(app);
        state.upkeep_time = now;
    }

    DescribeGames(app, model);
    if (app.attachedWindow) model.effects = DescribeEffects(app);
    DescribeAddonsPage(app, model);

    // Expiry is tested before the removed game is offered. A game removed at 100.0 can still be
    // restored at 108.0, but is forgotten in the first frame after that.
    if (state.removed_game && now - state.removed_time > RemovalKeptSeconds) ForgetRemovedGame(app);
    if (state.removed_game) model.removed_game = RemovedGame{state.removed_index, state.removed_game->Name};

    model.messages = RecentMessages();
    DescribeLinks(app, model);
    model.discord = DescribeDiscord(app);
    DescribeSettings(app, model);
    // A chosen file closes the picker, so it is collected before the picker is described. The
    // games were described earlier, so the new game appears in the next frame.
    CollectBrowsedGame(app);
    DescribePicker(app, model);
    model.rename_error = state.rename_error;
    // The question names a preset only while there are changes that quitting would lose.
    if (app.quitQuestionPending && app.runtime.preset_changed)
        model.quit_preset = app.runtime.preset_path.stem().string();
    return model;
}

}  // namespace launcher
