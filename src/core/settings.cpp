#include "core/settings.hpp"

#include <algorithm>
#include <cmath>

#include "core/atomic_file.hpp"
#include "core/ini_document.hpp"
#include "core/log.hpp"
#include "core/number_text.hpp"
#include "core/settings_file.hpp"
#include "core/settings_import.hpp"
#include "core/text_helpers.hpp"

namespace {

constexpr const char* DefaultEffectSearchPaths = "lumivane-shaders/Shaders";
constexpr const char* DefaultTextureSearchPaths = "lumivane-shaders/Textures";
constexpr const char* DefaultDefinitions =
    "LUMIVANE_DEPTH_LINEARIZATION_FAR_PLANE=1000.0,LUMIVANE_DEPTH_INPUT_IS_UPSIDE_DOWN=0,"
    "LUMIVANE_DEPTH_INPUT_IS_REVERSED=0,LUMIVANE_DEPTH_INPUT_IS_LOGARITHMIC=0";

std::string DefaultPresetPath(const SettingsFolders& folders) {
    std::error_code error;
    const bool generic =
        std::filesystem::exists(folders.dataFolder / "presets" / "GenericPreset1.ini", error);
    return generic ? "presets/GenericPreset1.ini" : "presets/LumivanePreset.ini";
}

void LoadShortcuts(IniDocument& document, Settings& settings) {
    for (const ShortcutSetting& row : ShortcutTable) {
        Shortcut& shortcut = settings.*row.shortcut;
        ParseShortcut(row.defaultText, shortcut);
        std::string value;
        if (!document.Get("INPUT", row.keyName, value)) {
            document.Set("INPUT", row.keyName, row.defaultText);
            continue;
        }
        // The menu key cannot be empty; any other shortcut may be left without keys.
        if (value.empty() && row.shortcut != &Settings::ToggleKey) {
            shortcut = {};
            continue;
        }
        if (ParseShortcut(value, shortcut)) continue;
        const std::string outcome = row.defaultText[0] == '\0'
                                        ? std::string("it is left without keys")
                                        : std::string(row.defaultText) + " is used";
        LogToMessages(LogWarning, "%s=%s in Corvanta.ini is not a valid shortcut, so %s.",
                      row.keyName, value.c_str(), outcome.c_str());
    }
}

// The value of a GENERAL key, which is added with its default when missing.
std::string GeneralValue(IniDocument& document, const char* key, const std::string& fallback) {
    std::string value;
    if (!document.Get("GENERAL", key, value)) {
        document.Set("GENERAL", key, fallback);
        value = fallback;
    }
    return value;
}

void LoadGeneral(IniDocument& document, const SettingsFolders& folders, Settings& settings) {
    settings.EffectSearchPaths =
        ParsePathList(GeneralValue(document, "EffectSearchPaths", DefaultEffectSearchPaths), folders);
    settings.TextureSearchPaths = ParsePathList(
        GeneralValue(document, "TextureSearchPaths", DefaultTextureSearchPaths), folders);
    settings.PreprocessorDefinitions =
        ParseDefinitions(GeneralValue(document, "PreprocessorDefinitions", DefaultDefinitions));
    std::string preset;
    if (!document.Get("GENERAL", "PresetPath", preset) || preset.empty()) {
        preset = DefaultPresetPath(folders);
        document.Set("GENERAL", "PresetPath", preset);
    }
    settings.PresetPath = ResolveSettingsPath(preset, folders);
}

// Host options come in two kinds: on unless "0", and off unless "1".
void ReadOnUnlessZero(const IniDocument& document, const char* key, bool& field) {
    std::string value;
    if (document.Get("HOST", key, value)) field = value != "0";
}

void ReadOffUnlessOne(const IniDocument& document, const char* key, bool& field) {
    std::string value;
    if (document.Get("HOST", key, value)) field = value == "1";
}

// Rounded to two decimals and clamped; a text that is not a number counts as 0.
void ReadScale(const IniDocument& document, const char* key, float low, float high, float& field) {
    std::string value;
    if (!document.Get("HOST", key, value)) return;
    double number = std::round(LeadingNumber(value) * 100.0) / 100.0;
    if (std::isnan(number)) number = 0.0;
    field = static_cast<float>(std::clamp(number, static_cast<double>(low), static_cast<double>(high)));
}

// A place on the screen as fractions: both keys must be present and inside 0 to 1.
void ReadPlace(const IniDocument& document, const char* keyX, const char* keyY, float& x, float& y) {
    std::string textX, textY;
    if (!document.Get("HOST", keyX, textX) || !document.Get("HOST", keyY, textY)) return;
    const double valueX = LeadingNumber(textX);
    const double valueY = LeadingNumber(textY);
    const auto inside = [](double value) { return value >= 0.0 && value <= 1.0; };
    if (!inside(valueX) || !inside(valueY)) return;
    x = static_cast<float>(valueX);
    y = static_cast<float>(valueY);
}

void LoadHost(const IniDocument& document, Settings& settings) {
    ReadOnUnlessZero(document, "AutoSavePresets", settings.AutoSavePresets);
    ReadOnUnlessZero(document, "SkipTitleBar", settings.SkipTitleBar);
    ReadOnUnlessZero(document, "DiscordPresence", settings.DiscordPresence);
    ReadOnUnlessZero(document, "CheckForUpdates", settings.CheckForUpdates);
    ReadOffUnlessOne(document, "DebugInfo", settings.DebugInfo);
    ReadOnUnlessZero(document, "KeepEffectsVisible", settings.KeepEffectsVisible);
    ReadScale(document, "MenuScale", 0.75f, 2.0f, settings.MenuScale);
    ReadPlace(document, "MenuX", "MenuY", settings.MenuX, settings.MenuY);
    ReadPlace(document, "DebugInfoX", "DebugInfoY", settings.DebugInfoX, settings.DebugInfoY);
    std::string value;
    if (document.Get("HOST", "DebugInfoSize", value)) settings.DebugInfoSize = LeadingInteger(value);
    document.Get("HOST", "DebugInfoLines", settings.DebugInfoLines);
    if (document.Get("HOST", "MenuButtons", value)) {
        settings.MenuButtons = value == "1" ? 1 : value == "2" ? 2 : 0;
    }
    ReadScale(document, "MenuOpacity", 0.2f, 1.0f, settings.MenuOpacity);
    ReadOffUnlessOne(document, "SmallTiles", settings.SmallTiles);
    ReadOffUnlessOne(document, "ScreenshotOriginal", settings.ScreenshotOriginal);
    // Without the original, a screenshot with effects is the only kind left.
    settings.ScreenshotEffects = true;
    if (settings.ScreenshotOriginal) {
        ReadOnUnlessZero(document, "ScreenshotEffects", settings.ScreenshotEffects);
    }
    ReadOffUnlessOne(document, "ScreenshotTwoFiles", settings.ScreenshotTwoFiles);
    ReadOnUnlessZero(document, "MenuHints", settings.MenuHints);
    ReadOnUnlessZero(document, "DarkMenu", settings.DarkMenu);
}

std::string FirstStartText(const SettingsFolders& folders) {
    const std::string lumivane = ReadFileText(folders.dataFolder / "Lumivane.ini");
    const std::string former = TextToUtf8(ReadFileText(folders.dataFolder / "Halvorind.ini"));
    std::string text = MigrateOldSettings(former, lumivane);
    if (!text.empty()) Log(LogInfo, "Corvanta.ini starts with the settings in Halvorind.ini and Lumivane.ini.");
    return text;
}

void SetFlag(IniDocument& document, const char* key, bool value) {
    document.Set("HOST", key, value ? "1" : "0");
}

}  // namespace

std::filesystem::path SettingsFilePath(const SettingsFolders& folders) {
    return folders.dataFolder / "Corvanta.ini";
}

Settings LoadSettings(const SettingsFolders& folders) {
    const std::filesystem::path file = SettingsFilePath(folders);
    std::string text;
    const FileState state = ReadExistingFile(file, text);
    if (state == FileState::Missing) text = FirstStartText(folders);
    if (state == FileState::Unreadable) {
        Log(LogWarning, "Could not read %s, so it is left unchanged.", file.string().c_str());
    }

    IniDocument document = IniDocument::Parse(std::move(text));
    Settings settings;
    LoadShortcuts(document, settings);
    LoadGeneral(document, folders, settings);
    LoadHost(document, settings);

    const bool needsWrite = document.dirty || state == FileState::Missing;
    if (needsWrite && state != FileState::Unreadable) WriteSettingsDocument(file, document);
    return settings;
}

bool SaveSettings(const Settings& settings, const SettingsFolders& folders) {
    const std::filesystem::path file = SettingsFilePath(folders);
    IniDocument document;
    if (!ReadSettingsForEdit(file, document)) return false;

    for (const ShortcutSetting& row : ShortcutTable) {
        document.Set("INPUT", row.keyName, FormatShortcut(settings.*row.shortcut));
    }
    document.Set("GENERAL", "EffectSearchPaths", JoinPathList(settings.EffectSearchPaths, folders));
    document.Set("GENERAL", "TextureSearchPaths", JoinPathList(settings.TextureSearchPaths, folders));
    document.Set("GENERAL", "PresetPath", SettingsPathText(settings.PresetPath, folders));
    document.Set("GENERAL", "PreprocessorDefinitions", JoinDefinitions(settings.PreprocessorDefinitions));

    SetFlag(document, "AutoSavePresets", settings.AutoSavePresets);
    SetFlag(document, "SkipTitleBar", settings.SkipTitleBar);
    document.Set("HOST", "MenuScale", FixedText(settings.MenuScale, 2));
    // Written also when unset (-1), so that a reset place does not bring the old one back.
    document.Set("HOST", "MenuX", FixedText(settings.MenuX, 3));
    document.Set("HOST", "MenuY", FixedText(settings.MenuY, 3));
    document.Set("HOST", "MenuButtons", std::to_string(settings.MenuButtons));
    document.Set("HOST", "MenuOpacity", FixedText(settings.MenuOpacity, 2));
    SetFlag(document, "SmallTiles", settings.SmallTiles);
    SetFlag(document, "ScreenshotEffects", settings.ScreenshotEffects);
    SetFlag(document, "ScreenshotOriginal", settings.ScreenshotOriginal);
    SetFlag(document, "ScreenshotTwoFiles", settings.ScreenshotTwoFiles);
    SetFlag(document, "MenuHints", settings.MenuHints);
    SetFlag(document, "DarkMenu", settings.DarkMenu);
    SetFlag(document, "DebugInfo", settings.DebugInfo);
    document.Set("HOST", "DebugInfoX", FixedText(settings.DebugInfoX, 3));
    document.Set("HOST", "DebugInfoY", FixedText(settings.DebugInfoY, 3));
    document.Set("HOST", "DebugInfoSize", std::to_string(settings.DebugInfoSize));
    document.Set("HOST", "DebugInfoLines", settings.DebugInfoLines);
    SetFlag(document, "DiscordPresence", settings.DiscordPresence);
    SetFlag(document, "CheckForUpdates", settings.CheckForUpdates);
    SetFlag(document, "KeepEffectsVisible", settings.KeepEffectsVisible);
    return WriteSettingsDocument(file, document);
}
