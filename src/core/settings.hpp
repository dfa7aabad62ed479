#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/data_folder.hpp"
#include "core/definition.hpp"
#include "core/shortcut.hpp"

// The range of a number setting, kept when it is read and when it is changed.
struct SettingRange {
    float low;
    float high;
};
inline constexpr SettingRange MenuScaleRange{0.75f, 2.0f};
inline constexpr SettingRange MenuOpacityRange{0.2f, 1.0f};

// The options of the sections INPUT, GENERAL and HOST of Corvanta.ini.
struct Settings {
    Shortcut ToggleKey;
    Shortcut OverlayToggleKey;
    Shortcut CompareKey;
    Shortcut ScreenshotKey;
    Shortcut BeforeAfterKey;
    Shortcut NextPresetKey;
    Shortcut PreviousPresetKey;
    Shortcut DebugInfoKey;
    bool AutoSavePresets = true;
    bool SkipTitleBar = true;
    bool DiscordPresence = true;
    bool CheckForUpdates = true;
    bool DebugInfo = false;
    float DebugInfoX = 1.0f;
    float DebugInfoY = 0.0f;
    int DebugInfoSize = 100;
    std::string DebugInfoLines;
    bool KeepEffectsVisible = true;
    float MenuScale = 1.0f;
    float MenuX = -1.0f;  // -1: the menu has no stored place
    float MenuY = -1.0f;
    int MenuButtons = 0;
    float MenuOpacity = 0.6f;
    bool SmallTiles = false;
    bool ScreenshotEffects = true;
    bool ScreenshotOriginal = false;
    bool ScreenshotTwoFiles = false;
    bool MenuHints = true;
    bool DarkMenu = true;
    std::filesystem::path PresetPath;
    std::vector<std::filesystem::path> EffectSearchPaths;
    std::vector<std::filesystem::path> TextureSearchPaths;
    std::vector<Definition> PreprocessorDefinitions;
};

// One shortcut of the settings: the field it fills, the action number by which the program
// names it (also its hotkey id), its INPUT key and default text, whether it stays registered as
// a system-wide hotkey at all times, and the action's name for the user.
struct ShortcutSetting {
    Shortcut Settings::*shortcut;
    int action;
    const char* keyName;
    const char* defaultText;
    bool global;
    const char* description;
};

inline constexpr ShortcutSetting ShortcutTable[] = {
    {&Settings::ToggleKey, 1, "ToggleKey", "Home", false, "Open or close the menu"},
    {&Settings::OverlayToggleKey, 2, "OverlayToggleKey", "Ctrl+F8", true, "Turn effects on or off"},
    {&Settings::CompareKey, 3, "CompareKey", "F7", false, "Hold to compare with the game"},
    {&Settings::ScreenshotKey, 4, "ScreenshotKey", "Ctrl+F9", false, "Screenshot"},
    {&Settings::BeforeAfterKey, 5, "BeforeAfterKey", "Ctrl+F10", false, "Before and after screenshot"},
    {&Settings::NextPresetKey, 6, "NextPresetKey", "Ctrl+PageDown", false, "Next preset"},
    {&Settings::PreviousPresetKey, 7, "PreviousPresetKey", "Ctrl+PageUp", false, "Previous preset"},
    {&Settings::DebugInfoKey, 8, "DebugInfoKey", "", false, "Show or hide debug info"},
};
inline constexpr size_t ShortcutCount = std::size(ShortcutTable);
// The keys of every shortcut, in the order of the table.
using ShortcutKeys = std::array<Shortcut, ShortcutCount>;

// The settings file in the data folder.
std::filesystem::path SettingsFilePath(const SettingsFolders& folders = CurrentSettingsFolders());

// Reads Corvanta.ini, building it from the former settings on the first start, adds every missing
// INPUT and GENERAL key with its default and writes the file back when it added any. A file that
// exists but cannot be read is left alone and the defaults are used.
Settings LoadSettings(const SettingsFolders& folders = CurrentSettingsFolders());
// Writes every option of the record into the file as it is on disk now, keeping all else.
bool SaveSettings(const Settings& settings, const SettingsFolders& folders = CurrentSettingsFolders());
