#pragma once

// What the launcher window and the in-game tray show, as one plain value built afresh for each
// drawn frame. The views and the tray only read it; every change goes back through
// launcher::Host.

#include "core/log.hpp"
#include "core/mask_rect.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

// The status block: whether effects run, on which game, or what is missing.
struct Status {
    int32_t kind = 0;  // 0 waiting (no game shown), 1 running on a game, 2 effects are off
    std::string title;
    std::string detail;
    std::string capture_error;
    std::string window_title;
    std::string picture;
    bool can_pick = false;
    bool window_chosen = false;
    bool effects_missing = false;
    bool effects_on = true;
};

struct Card {
    std::string title;
    std::string text;  // may hold line breaks
    bool highlighted = false;
    float progress = -1;  // 0..1; negative: no bar
    std::vector<std::string> buttons;
};

// One settings row of an effect or an add-on.
struct EffectSetting {
    // 0 switch, 1 list, 2 colour, 3 slider, 4 drag, 5 input; for add-ons only 6 button,
    // 7 label, 8 text, 9 progress.
    int32_t kind = 4;
    bool is_float = true;
    int32_t components = 1;  // 1 to 4
    std::string label;
    std::string tooltip;
    std::string category;
    std::string text;
    std::string items;  // each entry followed by a NUL character
    std::string units;
    int32_t spacing = 0;
    bool category_closed = false;
    bool resettable = true;
    bool has_range = false;
    float min = 0;
    float max = 0;
    float step = 0;
    float float_values[4] = {0, 0, 0, 0};
    int32_t int_values[4] = {0, 0, 0, 0};
};

struct DefinitionRow {
    std::string name;
    std::string value;         // its current value for this effect file
    std::string effect_value;  // the value the effect itself gives it
};

struct EffectSettingsList {
    std::string title;  // the technique's full description
    std::vector<EffectSetting> settings;
    std::vector<DefinitionRow> definitions;
};

// One tile: a technique of the running preset.
struct EffectEntry {
    std::string id;  // the key used in presets
    std::string name;
    std::string file;
    bool enabled = false;
    bool failed = false;           // did not compile, or could not start on the graphics card
    bool did_not_compile = false;  // it keeps its place until it compiles again
    bool listed_off = false;
    std::string tooltip;
    std::string pack;  // empty for an effect directly in "Shaders"
    float gpu_ms = 0;  // 0 when not measured
};

// An effect file that did not compile.
struct EffectProblem {
    std::string file;
    std::string messages;
};

struct EffectList {
    std::vector<EffectEntry> tiles;
    int32_t revision = 0;
    bool effects_on = false;
    bool loading = false;
    size_t compiled = 0;
    size_t total = 0;
    std::vector<EffectProblem> problems;
};

struct AddonEntry {
    std::string id;  // "folder:" + folder name for an installed add-on that is not official
    std::string name;
    std::string description;
    std::string version;
    std::string author;
    std::string icon;
    std::string folder;
    bool official = false;
    bool update_available = false;
    // 0 can be installed, 1 installing, 2 waiting for the trust answer, 3 running, 4 not
    // running, 5 failed.
    int32_t state = 4;
    std::string message;
    float progress = 0;
    bool is_picture_running = false;
    bool off_in_preset = false;
    std::vector<EffectSetting> settings;
    bool has_controls = false;
};

struct PresetRow {
    std::string path;
    std::string name;
    std::string folder;  // empty for the game's own folder, "All games", or a folder's name
    bool current = false;
};

struct GameSettings {
    int32_t frame_rate_limit = 0;  // 0: no limit
    std::optional<int32_t> effect_resolution;
    std::optional<bool> hdr_output;
};

// Under the HDR output switch, which is kept with its stored value for the games' settings files.
inline constexpr const char* HdrOutputNote = "X11 shows every game in SDR, so this changes nothing here.";

struct GameEntry {
    // For the row of an unlisted running game, a window the player picked: its program's path, or
    // "A window you picked" when its process does not say.
    std::string executable;
    std::string name;
    std::string picture;
    std::string folder;
    bool enabled = false;
    bool running = false;
    bool unlisted = false;
    bool unknown_launcher = false;  // a launcher script that execs no program written out in full
    std::vector<PresetRow> presets;
    std::string start_preset;
    bool unsaved = false;
    std::vector<std::string> missing;
    // For the current game: a sentence for each effect its preset uses that did not compile,
    // with the first error, such as "Bloom.fx did not compile: Bloom.fx(7, 1): error X3000: ...".
    std::vector<std::string> broken;
    std::optional<GameSettings> settings;
    std::vector<MaskRect> ui_mask;
    bool detect_ui = false;
};

struct PresetDestination {
    std::string folder;
    std::string title;
};

struct RemovedGame {
    size_t index = 0;
    std::string name;
};

struct ShortcutRow {
    std::string action;
    std::string description;
    std::string keys;  // empty when unbound
    bool is_menu_key = false;
    // While another program holds the keys, as the Messages page says: "Ctrl+F9 is used by
    // another program, so it cannot take a screenshot."; empty otherwise.
    std::string warning;
};

struct DiscordRow {
    bool enabled = false;
    std::string text;
    int32_t tone = 0;  // 0 neutral, 1 good, 2 problem
};

struct PickRow {
    std::string text;
    std::string detail;
    std::string picture;
};

struct WindowPicker {
    bool adding = false;
    std::string game;  // the name of the listed game whose window is picked, else empty
    std::vector<PickRow> windows;
    std::vector<PickRow> found;
    bool show_found = false;
    std::string browse_error;  // why "Choose a file" opened no dialog
};

struct Model {
    std::string version;
    bool beta = false;
    std::string update_version;
    Status status;
    std::vector<Card> cards;
    std::vector<GameEntry> games;
    std::optional<RemovedGame> removed_game;
    bool can_make_presets = false;
    std::vector<PresetDestination> preset_folders;
    std::string preset_error;
    std::optional<EffectList> effects;
    std::string menu_key;
    bool menu_closing = false;
    std::string quit_preset;
    std::vector<LogEntry> messages;
    std::vector<std::string> links;
    std::string open_error;  // why the last link or folder did not open
    std::optional<bool> starts_with_windows;
    // What a start at sign-in does: it waits in the notification area where one holds the
    // program's icon, else it is minimised.
    std::string starts_with_windows_note;
    bool auto_save_presets = true;
    std::optional<int> menu_size_percent;
    bool can_shrink_menu = false;
    bool can_grow_menu = false;
    float menu_x = -1;
    float menu_y = -1;
    int menu_buttons = 0;  // 0 Auto, 1 Top, 2 Bottom
    float menu_opacity = 1;
    bool small_tiles = false;
    bool screenshot_effects = true;
    bool screenshot_original = false;
    bool screenshot_two_files = false;
    bool can_copy_screenshots = false;
    bool dark_menu = false;
    bool menu_hints = false;
    std::optional<bool> keep_effects_visible;
    std::optional<bool> check_for_updates;
    std::optional<GameSettings> all_games_settings;
    std::optional<bool> debug_info;
    std::optional<bool> show_interface_mask;
    std::optional<bool> can_download_effects;
    bool can_reload_effects = false;
    std::vector<ShortcutRow> shortcuts;
    int capturing_shortcut = -1;
    std::string shortcut_error;
    // The row whose captured keys were refused: the error is shown under it, where the user
    // looks; -1 shows it after the rows.
    int shortcut_error_row = -1;
    std::optional<DiscordRow> discord;
    std::optional<std::vector<AddonEntry>> addons;
    std::string addons_notice;
    // Why nothing can be installed or added to the add-ons folder; empty when it can.
    std::string addons_refusal;
    // Why the add-ons folder did not open when the user last asked.
    std::string addons_open_error;
    std::optional<WindowPicker> picker;
    std::vector<PickRow> discovered_games;
    std::string rename_error;
};

// The shortcut row after which the shortcut error is shown: its own row, the number of rows
// for after them all, or past that when there is no error.
inline size_t ShortcutErrorPlace(const Model& model)
{
    if (model.shortcut_error.empty()) return model.shortcuts.size() + 1;
    const size_t row = static_cast<size_t>(model.shortcut_error_row);
    return model.shortcut_error_row >= 0 && row < model.shortcuts.size() ? row : model.shortcuts.size();
}

}  // namespace launcher
