/*
 * Turns single settings of the INI document into typed values and back. The readers fetch a text
 * from the section PerformanceSection names, or from GAMEPRESETS, and convert it, putting a
 * default where it is absent or unusable; three of them go through InheritedValue to fall back on
 * the shared section. The writers convert to text and pass through WriteValue, one load and one
 * save for each value. ClearGameSettings and MoveGameSettings instead change several keys in one
 * loaded document and save once, if at all. UiMaskText and ParseUiMask are the two directions of
 * the mask's text form.
 */
#include "core/game_settings.hpp"

#include <algorithm>

#include "core/atomic_file.hpp"
#include "core/ini_document.hpp"
#include "core/number_text.hpp"
#include "core/settings.hpp"
#include "core/settings_file.hpp"
#include "core/text_helpers.hpp"

namespace {

IniDocument ReadDocument(const SettingsFolders& folders)
{
    return IniDocument::Parse(ReadIniText(SettingsFilePath(folders)));
}

// The value for every game, replaced by the game's own value when that is set and not empty.
bool InheritedValue(const IniDocument& document, const std::string& game, const char* key, std::string& value)
{
    bool found = document.Get("PERFORMANCE", key, value);
    std::string own;
    // An empty own value counts as not set, and ClearGameSettings depends on this: it stores empty
    // texts instead of removing keys. The own text goes into a separate string so that an empty
    // one cannot overwrite the shared value already in place.
    if (!game.empty() && document.Get(PerformanceSection(game), key, own) && !own.empty()) {
        value = own;
        found = true;
    }
    return found;
}

// When the document cannot be read for editing, the change is dropped without a signal to the
// caller, and the file is not written from an incomplete document.
void WriteValue(const SettingsFolders& folders, const std::string& section, const char* key, const std::string& value)
{
    const std::filesystem::path file = SettingsFilePath(folders);
    IniDocument document;
    if (!ReadSettingsForEdit(file, document)) return;
    document.Set(section, key, value);
    WriteSettingsDocument(file, document);
}

bool EndsWith(const std::string& text, std::string_view suffix)
{
    // The size test has to come first, since the unsigned subtraction would wrap around for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "%f,%f,%f,%f": white space may precede each number, each comma follows its number directly,
// and anything after the fourth number is ignored.
bool ParseMaskItem(const std::string& item, MaskRect& rect)
{
    float numbers[4];
    std::size_t position = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t used = 0;
        // With "0.1,0.2,0.5,0.5" the first number uses 3 characters, so position 3 must hold the
        // comma and the next number starts at 4.
        numbers[i] = static_cast<float>(LeadingNumber(std::string_view(item).substr(position), &used));
        if (used == 0) return false;
        position += used;
        // Leaving before the comma test lets the item end right after its fourth number.
        if (i == 3) break;
        if (position >= item.size() || item[position] != ',') return false;
        ++position;
    }
    // Comparing with a negated "greater than" also turns away NaN, which "<= 0" would let through.
    // The corner itself is not checked, so x and y may be negative.
    if (!(numbers[2] > 0.0f) || !(numbers[3] > 0.0f)) return false;
    // The rectangle is assigned only here, so a rejected item leaves the caller's untouched. The
    // suffix is looked for at the very end of the item: "0,0,1,1,scene" gives 1, "0,0,1,1,scene2"
    // gives 0.
    rect = {numbers[0], numbers[1], numbers[2], numbers[3], EndsWith(item, ",scene") ? 1.0f : 0.0f};
    return true;
}

}  // namespace

std::string PerformanceSection(const std::string& game)
{
    return game.empty() ? "PERFORMANCE" : "PERFORMANCE." + game;
}

int ReadFrameRateLimit(const std::string& game, const SettingsFolders& folders)
{
    std::string value;
    const int limit = InheritedValue(ReadDocument(folders), game, "FrameRateLimit", value) ? LeadingInteger(value) : 0;
    // Zero, negative and missing values mean no limit; others are pulled into the range, so 10
    // gives 30 and 900 gives 500.
    return limit > 0 ? std::clamp(limit, 30, 500) : 0;
}

int ReadEffectResolution(const std::string& game, const SettingsFolders& folders)
{
    std::string value;
    const int percent =
        InheritedValue(ReadDocument(folders), game, "EffectResolution", value) ? LeadingInteger(value) : 100;
    // A value outside the range is discarded, not clamped: 10 gives 100, not 25.
    return percent >= 25 && percent <= 100 ? percent : 100;
}

bool ReadHdrOutput(const std::string& game, const SettingsFolders& folders)
{
    std::string value;
    return InheritedValue(ReadDocument(folders), game, "HdrOutput", value) && LeadingInteger(value) != 0;
}

// Not inherited: with a game name, the shared section is not consulted. Just the exact text "1"
// turns it on, unlike ReadHdrOutput, which accepts any leading integer other than 0.
bool ReadDetectUi(const std::string& game, const SettingsFolders& folders)
{
    std::string value;
    return ReadDocument(folders).Get(PerformanceSection(game), "DetectUi", value) && value == "1";
}

std::vector<MaskRect> ReadUiMask(const std::string& game, const SettingsFolders& folders)
{
    std::string value;
    if (!ReadDocument(folders).Get(PerformanceSection(game), "UiMask", value)) return {};
    return ParseUiMask(value);
}

std::filesystem::path ReadGamePreset(const std::string& game, const SettingsFolders& folders)
{
    std::string value;
    if (!ReadDocument(folders).Get("GAMEPRESETS", game, value) || value.empty()) return {};
    return ResolveSettingsPath(value, folders);
}

void WriteFrameRateLimit(const std::string& game, int framesPerSecond, const SettingsFolders& folders)
{
    // The same clamp as in ReadFrameRateLimit, so a stored limit reads back unchanged. No limit is
    // stored as "0", which is not empty and therefore overrides a shared limit for this game.
    const int stored = framesPerSecond > 0 ? std::clamp(framesPerSecond, 30, 500) : 0;
    WriteValue(folders, PerformanceSection(game), "FrameRateLimit", std::to_string(stored));
}

// The percentage is stored as given; ReadEffectResolution applies the range, so a stored 150 reads
// back as 100.
void WriteEffectResolution(const std::string& game, int percent, const SettingsFolders& folders)
{
    WriteValue(folders, PerformanceSection(game), "EffectResolution", std::to_string(percent));
}

void WriteHdrOutput(const std::string& game, bool on, const SettingsFolders& folders)
{
    WriteValue(folders, PerformanceSection(game), "HdrOutput", on ? "1" : "0");
}

void WriteDetectUi(const std::string& game, bool on, const SettingsFolders& folders)
{
    WriteValue(folders, PerformanceSection(game), "DetectUi", on ? "1" : "0");
}

void WriteUiMask(const std::string& game, const std::vector<MaskRect>& rects, const SettingsFolders& folders)
{
    WriteValue(folders, PerformanceSection(game), "UiMask", UiMaskText(rects));
}

// The game's name is the key here, not part of the section, so clearing or moving the PERFORMANCE
// values leaves this entry alone.
void WriteGamePreset(const std::string& game, const std::filesystem::path& preset, const SettingsFolders& folders)
{
    WriteValue(folders, "GAMEPRESETS", game.c_str(), SettingsPathText(preset, folders));
}

void ClearGameSettings(const std::string& game, const SettingsFolders& folders)
{
    // An empty name stands for the shared section, so going on would wipe the values of every
    // game.
    if (game.empty()) return;
    const std::filesystem::path file = SettingsFilePath(folders);
    IniDocument document;
    if (!ReadSettingsForEdit(file, document)) return;
    const std::string section = PerformanceSection(game);
    for (const char* key : GameSettingKeys) {
        std::string value;
        // Keys that are absent or already empty are not set again, so clearing a game without own
        // values adds no empty entries to its section.
        if (document.Get(section, key, value) && !value.empty()) document.Set(section, key, "");
    }
    if (document.dirty) WriteSettingsDocument(file, document);
}

void MoveGameSettings(const std::string& oldGame, const std::string& newGame, const SettingsFolders& folders)
{
    // For equal names both sections would be the same, and the loop would empty each value
    // straight after setting it.
    if (EqualsIgnoringAsciiCase(oldGame, newGame)) return;
    const std::filesystem::path file = SettingsFilePath(folders);
    IniDocument document;
    if (!ReadSettingsForEdit(file, document)) return;
    const std::string from = PerformanceSection(oldGame);
    const std::string to = PerformanceSection(newGame);
    for (const char* key : GameSettingKeys) {
        std::string value;
        // A key missing under the old name leaves the new name's value as it is, while one present
        // but empty is carried over and replaces it.
        if (!document.Get(from, key, value)) continue;
        document.Set(to, key, value);
        document.Set(from, key, "");
    }
    if (document.dirty) WriteSettingsDocument(file, document);
}

std::string UiMaskText(const std::vector<MaskRect>& rects)
{
    std::string text;
    for (const MaskRect& rect : rects) {
        std::string item = FixedText(rect.x, 4) + "," + FixedText(rect.y, 4) + "," + FixedText(rect.width, 4) + "," +
                           FixedText(rect.height, 4);
        if (rect.scene != 0.0f) item += ",scene";
        // Items are formatted into 80 bytes.
        if (item.size() > 79) item.resize(79);
        // The separator goes in front of every item but the first, so the text has no trailing
        // ";".
        if (!text.empty()) text += ';';
        text += item;
    }
    return text;
}

std::vector<MaskRect> ParseUiMask(const std::string& text)
{
    std::vector<MaskRect> rects;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        MaskRect rect;
        // An unusable item is skipped and the rest are kept in order: "0,0,1,1;bad;0,0,2,2" gives
        // two rectangles. An empty text runs the loop once and yields none.
        if (ParseMaskItem(text.substr(start, end - start), rect)) rects.push_back(rect);
        start = end + 1;
    }
    return rects;
}
