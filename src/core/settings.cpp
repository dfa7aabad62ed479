/*
 * Loads and saves the options of Corvanta.ini through tables whose rows tie a key to a member of
 * Settings, so that reading and writing walk the same rows. LoadSettings takes the text from the
 * file, or from two older files when it is missing, and parses it into a document that the three
 * loaders read in turn. Shortcuts and GENERAL rows add their missing keys to that document, while
 * HOST rows leave it alone; this decides whether the file is written back. SaveSettings reads the
 * file again and sets every row on top of it.
 */
#include "core/settings.hpp"
#include "platform/escaped_text.hpp"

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
// The two literals join into one list, so the comma that ends the first one is what separates the
// far plane from the next definition.
constexpr const char* DefaultDefinitions =
    "LUMIVANE_DEPTH_LINEARIZATION_FAR_PLANE=1000.0,LUMIVANE_DEPTH_INPUT_IS_UPSIDE_DOWN=0,"
    "LUMIVANE_DEPTH_INPUT_IS_REVERSED=0,LUMIVANE_DEPTH_INPUT_IS_LOGARITHMIC=0";

std::string DefaultPresetPath(const SettingsFolders& folders)
{
    // With an error code, exists returns false instead of throwing when the folder cannot be
    // examined, and LumivanePreset.ini is then the default.
    std::error_code error;
    const bool generic = std::filesystem::exists(folders.dataFolder / "presets" / "GenericPreset1.ini", error);
    return generic ? "presets/GenericPreset1.ini" : "presets/LumivanePreset.ini";
}

void LoadShortcuts(IniDocument& document, Settings& settings)
{
    for (const ShortcutSetting& row : ShortcutTable) {
        Shortcut& shortcut = settings.*row.shortcut;
        // The default goes in first, because ParseShortcut leaves its output unchanged on failure:
        // a missing or invalid value then needs no further step. An empty default fails to parse
        // and leaves the shortcut as it was constructed.
        ParseShortcut(row.defaultText, shortcut);
        std::string value;
        if (!document.Get("INPUT", row.keyName, value)) {
            document.Set("INPUT", row.keyName, row.defaultText);
            continue;
        }
        // The menu key cannot be empty; any other shortcut may be left without keys.
        if (value.empty() && row.shortcut != &Settings::ToggleKey) {
            // This clears the default set above. An empty ToggleKey does not come here: it goes on
            // to ParseShortcut, which rejects empty text, so Home stays and the warning is logged.
            shortcut = {};
            continue;
        }
        if (ParseShortcut(value, shortcut)) continue;
        // CompareKey=F12 is reported with "F7 is used", while DebugInfoKey=F12, whose default is
        // empty, is reported with "it is left without keys". The invalid text itself is not
        // replaced in the document here.
        const std::string outcome = row.defaultText[0] == '\0' ? std::string("it is left without keys")
                                                               : std::string(row.defaultText) + " is used";
        LogToMessages(LogWarning, "%s=%s in Corvanta.ini is not a valid shortcut, so %s.", platform::Said(row.keyName),
                      platform::Name(value), platform::Said(outcome));
    }
}

// How a row of the GENERAL section is read and written.
enum class GeneralKind { PathList, Definitions, Path };

// The kind decides which one of the three member pointers is followed, so a row must set the
// pointer that belongs to its kind; the other two stay null.
struct GeneralSetting {
    const char* key;
    GeneralKind kind;
    const char* defaultText;  // null: the default depends on the data folder
    std::vector<std::filesystem::path> Settings::*paths = nullptr;
    std::vector<Definition> Settings::*definitions = nullptr;
    std::filesystem::path Settings::*path = nullptr;
};

constexpr GeneralSetting GeneralTable[] = {
    {.key = "EffectSearchPaths",
     .kind = GeneralKind::PathList,
     .defaultText = DefaultEffectSearchPaths,
     .paths = &Settings::EffectSearchPaths},
    {.key = "TextureSearchPaths",
     .kind = GeneralKind::PathList,
     .defaultText = DefaultTextureSearchPaths,
     .paths = &Settings::TextureSearchPaths},
    {.key = "PreprocessorDefinitions",
     .kind = GeneralKind::Definitions,
     .defaultText = DefaultDefinitions,
     .definitions = &Settings::PreprocessorDefinitions},
    {.key = "PresetPath", .kind = GeneralKind::Path, .defaultText = nullptr, .path = &Settings::PresetPath},
};

// A missing GENERAL key is added with its default; an empty preset path counts as missing.
void LoadGeneral(IniDocument& document, const SettingsFolders& folders, Settings& settings)
{
    for (const GeneralSetting& row : GeneralTable) {
        std::string value;
        const bool present = document.Get("GENERAL", row.key, value);
        // Only the preset path treats empty text as missing. An empty search path list or
        // definition list counts as the user's choice and is parsed as it stands.
        if (!present || (row.kind == GeneralKind::Path && value.empty())) {
            // A null defaultText must not reach std::string, so the row without a fixed default
            // asks DefaultPresetPath, which looks at the disk.
            value = row.defaultText ? row.defaultText : DefaultPresetPath(folders);
            // The document gets the text before it is resolved, so the file keeps the short form,
            // such as presets/LumivanePreset.ini.
            document.Set("GENERAL", row.key, value);
        }
        switch (row.kind) {
        case GeneralKind::PathList: settings.*row.paths = ParsePathList(value, folders); break;
        case GeneralKind::Definitions: settings.*row.definitions = ParseDefinitions(value); break;
        case GeneralKind::Path: settings.*row.path = ResolveSettingsPath(value, folders); break;
        }
    }
}

void SaveGeneral(const Settings& settings, const SettingsFolders& folders, IniDocument& document)
{
    for (const GeneralSetting& row : GeneralTable) {
        std::string value;
        switch (row.kind) {
        case GeneralKind::PathList: value = JoinPathList(settings.*row.paths, folders); break;
        case GeneralKind::Definitions: value = JoinDefinitions(settings.*row.definitions); break;
        case GeneralKind::Path: value = SettingsPathText(settings.*row.path, folders); break;
        }
        document.Set("GENERAL", row.key, value);
    }
}

// How a row of the HOST section is read and written. Flags come in two kinds: on unless "0",
// and off unless "1"; both are written as "0" or "1".
enum class HostKind { OnUnlessZero, OffUnlessOne, Scale, Place, Integer, Choice, Text };

// As with GeneralSetting, the kind says which members are used: flag for the two flag kinds,
// number for Scale and Place, integer for Integer and Choice. A Place row covers two keys at once,
// so both coordinates are read and written together.
struct HostSetting {
    const char* key;
    HostKind kind;
    bool Settings::*flag = nullptr;
    float Settings::*number = nullptr;
    int Settings::*integer = nullptr;
    std::string Settings::*text = nullptr;
    SettingRange range{};             // Scale: the range; Choice: the highest choice in high
    const char* pairedKey = nullptr;  // Place: the key of the second coordinate
    float Settings::*pairedNumber = nullptr;
};

// In the order the keys are added to a new file.
constexpr HostSetting HostTable[] = {
    {.key = "AutoSavePresets", .kind = HostKind::OnUnlessZero, .flag = &Settings::AutoSavePresets},
    {.key = "SkipTitleBar", .kind = HostKind::OnUnlessZero, .flag = &Settings::SkipTitleBar},
    {.key = "MenuScale", .kind = HostKind::Scale, .number = &Settings::MenuScale, .range = MenuScaleRange},
    {.key = "MenuX",
     .kind = HostKind::Place,
     .number = &Settings::MenuX,
     .pairedKey = "MenuY",
     .pairedNumber = &Settings::MenuY},
    {.key = "MenuButtons", .kind = HostKind::Choice, .integer = &Settings::MenuButtons, .range = {0, 2}},
    {.key = "MenuOpacity", .kind = HostKind::Scale, .number = &Settings::MenuOpacity, .range = MenuOpacityRange},
    {.key = "SmallTiles", .kind = HostKind::OffUnlessOne, .flag = &Settings::SmallTiles},
    {.key = "ScreenshotEffects", .kind = HostKind::OnUnlessZero, .flag = &Settings::ScreenshotEffects},
    {.key = "ScreenshotOriginal", .kind = HostKind::OffUnlessOne, .flag = &Settings::ScreenshotOriginal},
    {.key = "ScreenshotTwoFiles", .kind = HostKind::OffUnlessOne, .flag = &Settings::ScreenshotTwoFiles},
    {.key = "MenuHints", .kind = HostKind::OnUnlessZero, .flag = &Settings::MenuHints},
    {.key = "DarkMenu", .kind = HostKind::OnUnlessZero, .flag = &Settings::DarkMenu},
    {.key = "DebugInfo", .kind = HostKind::OffUnlessOne, .flag = &Settings::DebugInfo},
    {.key = "DebugInfoX",
     .kind = HostKind::Place,
     .number = &Settings::DebugInfoX,
     .pairedKey = "DebugInfoY",
     .pairedNumber = &Settings::DebugInfoY},
    {.key = "DebugInfoSize", .kind = HostKind::Integer, .integer = &Settings::DebugInfoSize},
    {.key = "DebugInfoLines", .kind = HostKind::Text, .text = &Settings::DebugInfoLines},
    {.key = "DiscordPresence", .kind = HostKind::OnUnlessZero, .flag = &Settings::DiscordPresence},
    {.key = "CheckForUpdates", .kind = HostKind::OnUnlessZero, .flag = &Settings::CheckForUpdates},
    {.key = "KeepEffectsVisible", .kind = HostKind::OnUnlessZero, .flag = &Settings::KeepEffectsVisible},
};

// Rounded to two decimals and clamped; a text that is not a number counts as 0.
float ScaleValue(const std::string& value, float low, float high)
{
    // Scaling by 100 before rounding keeps two decimals: 1.234 becomes 123.4, then 123, then 1.23.
    double number = std::round(LeadingNumber(value) * 100.0) / 100.0;
    // This has to come before the clamp, since comparisons with NaN are false and std::clamp would
    // hand it through. The 0 then rises to the low end, which is 0.75 for MenuScale.
    if (std::isnan(number)) number = 0.0;
    return static_cast<float>(std::clamp(number, static_cast<double>(low), static_cast<double>(high)));
}

// A place on the screen as fractions: both keys must be present and inside 0 to 1.
void ReadPlace(const IniDocument& document, const HostSetting& row, Settings& settings)
{
    std::string textX, textY;
    // Both texts are read before anything is stored, so half a pair changes nothing and the values
    // that Settings starts with remain.
    if (!document.Get("HOST", row.key, textX) || !document.Get("HOST", row.pairedKey, textY)) return;
    const double valueX = LeadingNumber(textX);
    const double valueY = LeadingNumber(textY);
    // NaN fails both comparisons and so counts as outside. The -1 of an unset menu place is
    // outside too, which makes a saved -1 load as unset again.
    const auto inside = [](double value) { return value >= 0.0 && value <= 1.0; };
    if (!inside(valueX) || !inside(valueY)) return;
    settings.*row.number = static_cast<float>(valueX);
    settings.*row.pairedNumber = static_cast<float>(valueY);
}

void ReadHostRow(const IniDocument& document, const HostSetting& row, Settings& settings)
{
    // A place needs two keys and is handled before the single lookup below; its case in the switch
    // is there only to name every kind.
    if (row.kind == HostKind::Place) return ReadPlace(document, row, settings);
    std::string value;
    // A missing key keeps the initial value from Settings and is not added to the document, so it
    // causes no write on load.
    if (!document.Get("HOST", row.key, value)) return;
    switch (row.kind) {
    // Text other than the one tested value falls to the kind's usual side: "yes" turns an
    // OnUnlessZero flag on and leaves an OffUnlessOne flag off.
    case HostKind::OnUnlessZero: settings.*row.flag = value != "0"; break;
    case HostKind::OffUnlessOne: settings.*row.flag = value == "1"; break;
    case HostKind::Scale: settings.*row.number = ScaleValue(value, row.range.low, row.range.high); break;
    case HostKind::Integer: settings.*row.integer = LeadingInteger(value); break;
    case HostKind::Choice: {
        const int choice = LeadingInteger(value);
        // Comparing with the number written back accepts only its plain form. For MenuButtons,
        // whose highest choice is 2, "2" gives 2, while "02", "2x" and "3" give 0.
        const bool known = value == std::to_string(choice) && choice >= 0 && choice <= row.range.high;
        settings.*row.integer = known ? choice : 0;
        break;
    }
    case HostKind::Text: settings.*row.text = value; break;
    case HostKind::Place: break;
    }
}

void LoadHost(const IniDocument& document, Settings& settings)
{
    // All rows are read before the screenshot flags are compared, because ScreenshotEffects stands
    // before ScreenshotOriginal in the table. With both at 0 in the file, ScreenshotEffects ends
    // up true.
    for (const HostSetting& row : HostTable) ReadHostRow(document, row, settings);
    // Without the original, a screenshot with effects is the only kind left.
    if (!settings.ScreenshotOriginal) settings.ScreenshotEffects = true;
}

// Places are written also when unset (-1), so that a reset place does not bring the old one back.
void SaveHost(const Settings& settings, IniDocument& document)
{
    for (const HostSetting& row : HostTable) {
        switch (row.kind) {
        case HostKind::OnUnlessZero:
        case HostKind::OffUnlessOne: document.Set("HOST", row.key, settings.*row.flag ? "1" : "0"); break;
        // Two decimals match the rounding in ScaleValue, so a value that was loaded is written
        // back unchanged.
        case HostKind::Scale: document.Set("HOST", row.key, FixedText(settings.*row.number, 2)); break;
        case HostKind::Place:
            document.Set("HOST", row.key, FixedText(settings.*row.number, 3));
            document.Set("HOST", row.pairedKey, FixedText(settings.*row.pairedNumber, 3));
            break;
        case HostKind::Integer:
        case HostKind::Choice: document.Set("HOST", row.key, std::to_string(settings.*row.integer)); break;
        case HostKind::Text: document.Set("HOST", row.key, settings.*row.text); break;
        }
    }
}

// Gives the text for a first Corvanta.ini. When neither older file has a usable value the text is
// empty, nothing is logged, and LoadSettings fills an empty document with defaults.
std::string FirstStartText(const SettingsFolders& folders)
{
    const std::string lumivane = ReadIniText(folders.dataFolder / "Lumivane.ini");
    // Only this text is converted, as MigrateOldSettings expects the former settings to be UTF-8
    // already.
    const std::string former = TextToUtf8(ReadIniText(folders.dataFolder / "Halvorind.ini"));
    std::string text = MigrateOldSettings(former, lumivane);
    if (!text.empty()) Log(LogInfo, "Corvanta.ini starts with the settings in Halvorind.ini and Lumivane.ini.");
    return text;
}

}  // namespace

std::filesystem::path SettingsFilePath(const SettingsFolders& folders)
{
    return folders.dataFolder / "Corvanta.ini";
}

Settings LoadSettings(const SettingsFolders& folders)
{
    const std::filesystem::path file = SettingsFilePath(folders);
    std::string text;
    const FileState state = ReadIniFile(file, text, kSettingsLeftOut);
    if (state == FileState::Missing) text = FirstStartText(folders);
    if (state == FileState::Unreadable) {
        Log(LogWarning, "Could not read %s, so it is left unchanged.", platform::Name(file));
    }

    IniDocument document = IniDocument::Parse(std::move(text));
    Settings settings;
    LoadShortcuts(document, settings);
    LoadGeneral(document, folders, settings);
    LoadHost(document, settings);

    // Migrated text may already hold every key that the loaders would add, so a missing file is
    // written even when the document is not dirty.
    const bool needsWrite = document.dirty || state == FileState::Missing;
    // The loaders add their defaults to the document in these two states as well, which makes it
    // dirty. Without this check those defaults would replace the contents of a file that was not
    // taken in.
    const bool kept = state == FileState::Unreadable || state == FileState::Refused;
    // The result is ignored on purpose of the load: the settings are returned and used whether or
    // not the file could be written.
    if (needsWrite && !kept) WriteSettingsDocument(file, document);
    return settings;
}

bool SaveSettings(const Settings& settings, const SettingsFolders& folders)
{
    const std::filesystem::path file = SettingsFilePath(folders);
    IniDocument document;
    // Starting from the file on disk keeps sections that Settings does not hold, such as
    // PERFORMANCE and GAMEPRESETS. When the file cannot be used for an edit, nothing is written.
    if (!ReadSettingsForEdit(file, document)) return false;

    for (const ShortcutSetting& row : ShortcutTable) {
        // A shortcut whose key has no text is written as an empty value, which LoadShortcuts reads
        // back as no keys, except for ToggleKey.
        document.Set("INPUT", row.keyName, FormatShortcut(settings.*row.shortcut));
    }
    SaveGeneral(settings, folders, document);
    SaveHost(settings, document);
    return WriteSettingsDocument(file, document);
}
