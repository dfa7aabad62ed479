/*
 * Builds the text of a new settings file by copying chosen values from two older ones into an
 * empty document. The former text is split line by line here, and TakeOver decides by section and
 * key, ignoring ASCII case, what is kept and where it goes. Lumivane's text only supplies GENERAL
 * keys, which the former text never sets, so the two do not overwrite each other.
 */
#include "core/settings_import.hpp"

#include <string_view>

#include "core/ini_document.hpp"
#include "core/text_helpers.hpp"

namespace {

// Written in lower case because TakeOver compares them exactly with the lowered key.
constexpr const char* MenuFlags[] = {"autosavepresets", "keepeffectsvisible", "discordpresence", "checkforupdates"};
constexpr const char* LumivaneKeys[] = {"EffectSearchPaths", "TextureSearchPaths", "PresetPath",
                                        "PreprocessorDefinitions"};

bool EndsWithIni(std::string_view value)
{
    return value.size() >= 4 && EqualsIgnoringAsciiCase(value.substr(value.size() - 4), ".ini");
}

// Only a plain file name or relative path below the presets folder is taken over.
bool IsSafePresetValue(std::string_view value)
{
    // The colon test turns down drive paths such as C:\a.ini, and ".." is refused anywhere, even
    // inside a name like a..b.ini.
    return value.find(':') == std::string_view::npos && value.find("..") == std::string_view::npos && !value.empty() &&
           value.front() != '\\' && value.front() != '/' && EndsWithIni(value);
}

bool IsPerformanceSection(const std::string& lowerName)
{
    return lowerName == "performance" || lowerName.compare(0, 12, "performance.") == 0;
}

struct FormerSection {
    std::string name;
    std::string lowerName;
};

void TakeOver(const FormerSection& section, const std::string& key, const std::string& value, IniDocument& document)
{
    const std::string lowerKey = AsciiLower(key);
    if (section.lowerName == "input") {
        document.Set("INPUT", key, value);
    } else if (section.lowerName == "menu" && lowerKey == "scale") {
        document.Set("HOST", "MenuScale", value);
    } else if (section.lowerName == "menu") {
        for (const char* flag : MenuFlags) {
            if (lowerKey == flag) document.Set("HOST", key, value);
        }
    } else if (IsPerformanceSection(section.lowerName)) {
        if (lowerKey == "frameratelimit" || lowerKey == "effectresolution") {
            // 11 is the length of "performance", so the rest of the name keeps its own case:
            // Performance.Low becomes PERFORMANCE.Low.
            document.Set("PERFORMANCE" + section.name.substr(11), key, value);
        }
    } else if (section.lowerName == "gamepresets" && IsSafePresetValue(value)) {
        document.Set("GAMEPRESETS", key, "presets\\" + value);
    }
}

void ImportFormer(std::string_view text, IniDocument& document)
{
    // A byte order mark left in place would hide a "[" at the start of the first line, and that
    // section would be lost.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool inSection = false;
    FormerSection section;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = TrimBlanks(std::string(text.substr(start, end - start)));
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            // For [Menu] the bracket is at 5, which gives a length of 4. Without a closing bracket
            // the length is huge and substr stops at the line's end.
            section.name = TrimBlanks(line.substr(1, line.find(']') - 1));
            section.lowerName = AsciiLower(section.name);
            inSection = true;
            continue;
        }
        // The first equals sign splits the line, so a value may contain more of them.
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == ';' || equals == std::string::npos || !inSection) continue;
        TakeOver(section, TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)), document);
    }
}

void ImportLumivane(const std::string& text, IniDocument& document)
{
    const IniDocument lumivane = IniDocument::Parse(text);
    for (const char* key : LumivaneKeys) {
        std::string value;
        if (lumivane.Get("GENERAL", key, value)) document.Set("GENERAL", key, value);
    }
}

}  // namespace

std::string MigrateOldSettings(const std::string& formerText, const std::string& lumivaneText)
{
    IniDocument document = IniDocument::Parse({});
    ImportFormer(formerText, document);
    ImportLumivane(lumivaneText, document);
    return document.dirty ? document.Serialize() : std::string();
}
