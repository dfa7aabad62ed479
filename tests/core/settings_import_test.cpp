/*
 * Checks how settings of two former files, Halvorind.ini and Lumivane.ini, are carried into
 * Corvanta.ini. MigrateOldSettings is tested alone, as a function from two texts to one. The later
 * tests place the files in a data folder and let LoadSettings run the import, fill in the defaults
 * and return the result.
 */
#include "core/settings_import.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/atomic_file.hpp"
#include "core/game_settings.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/text_helpers.hpp"
#include "temp_folder.hpp"

namespace {

TEST(SettingsImportTest, CarriesOverTheKnownValues) {
    // The text mixes what must be dropped with what must be kept: a byte order mark, a value
    // before the first section, a comment, a line without an equals sign, both kinds of line
    // breaks, and unknown keys and sections. Of the presets, those with a drive, a parent folder,
    // a leading slash or another extension than .ini are left out.
    const std::string former =
        "\xEF\xBB\xBF"
        "Orphan=1\n"
        "[Input]\n"
        "ToggleKey = F1\r\n"
        "; comment=1\n"
        "no equals sign\n"
        "[Menu]\n"
        "Scale=1.5\n"
        "DarkMenu=0\n"
        "AutoSavePresets=0\n"
        "[Performance.MyGame]\n"
        "FrameRateLimit=60\n"
        "Other=1\n"
        "[performance]\n"
        "effectResolution=50\n"
        "[Unknown]\n"
        "ToggleKey=F2\n"
        "[GamePresets]\n"
        "MyGame=Bright.ini\n"
        "Drive=C:\\x.ini\n"
        "Up=..\\x.ini\n"
        "Root=/x.ini\n"
        "Text=x.txt\n"
        "Loud=X.INI\n";
    const std::string lumivane =
        "[general]\n"
        "effectsearchpaths = .\\fx\\**  \n"
        "PresetPath=C:\\p.ini\n"
        "Other=1\n";
    // Sections and some keys get new names, such as Scale in Menu, which becomes MenuScale in
    // HOST. A preset's bare file name gets the presets folder before it: Bright.ini becomes
    // presets\Bright.ini. An empty line separates sections, with none after the last.
    EXPECT_EQ(MigrateOldSettings(former, lumivane),
              "[INPUT]\r\nToggleKey=F1\r\n\r\n"
              "[HOST]\r\nMenuScale=1.5\r\nAutoSavePresets=0\r\n\r\n"
              "[PERFORMANCE.MyGame]\r\nFrameRateLimit=60\r\n\r\n"
              "[PERFORMANCE]\r\neffectResolution=50\r\n\r\n"
              "[GAMEPRESETS]\r\nMyGame=presets\\Bright.ini\r\nLoud=presets\\X.INI\r\n\r\n"
              "[GENERAL]\r\nEffectSearchPaths=.\\fx\\**\r\nPresetPath=C:\\p.ini\r\n");
}

TEST(SettingsImportTest, NothingToCarryGivesNoText) {
    EXPECT_EQ(MigrateOldSettings("", ""), "");
    // Known sections without a known key must not leave an empty heading behind.
    EXPECT_EQ(MigrateOldSettings("[Menu]\nDarkMenu=1\n", "[GENERAL]\nOther=1\n"), "");
}

TEST(SettingsImportTest, AUtf16FormerFileReadsLikeItsUtf8Form) {
    const std::string utf8 = "[Input]\r\nToggleKey=F1\r\n";
    // FF FE marks UTF-16 with the low byte first, where an ASCII character is its own byte
    // followed by a zero.
    std::string utf16 = "\xFF\xFE";
    for (char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(MigrateOldSettings(TextToUtf8(utf16), ""), MigrateOldSettings(utf8, ""));
}

TEST(SettingsImportTest, FirstStartBuildsTheSettingsFromTheFormerFiles) {
    ClearRecentMessages();
    TempFolder folder;
    std::ofstream(folder.path() / "Halvorind.ini") << "[Input]\nCompareKey=F6\n";
    std::ofstream(folder.path() / "Lumivane.ini") << "[GENERAL]\nTextureSearchPaths=tex\n";
    const Settings settings = LoadSettings({folder.path(), ""});
    // 577 is the key code of F6.
    EXPECT_EQ(settings.CompareKey, (Shortcut{0, 577}));
    ASSERT_EQ(settings.TextureSearchPaths.size(), 1u);
    EXPECT_EQ(settings.TextureSearchPaths[0], folder.path() / "tex");
    const std::string text = ReadFileText(folder.path() / "Corvanta.ini");
    // The imported key comes first in its section and the missing ones are added after it with
    // their defaults.
    EXPECT_EQ(text.rfind("[INPUT]\r\nCompareKey=F6\r\nToggleKey=Home\r\n", 0), 0u);
    EXPECT_NE(text.find("[GENERAL]\r\nTextureSearchPaths=tex\r\nEffectSearchPaths="), std::string::npos);
}

// The former files were written on Windows: their relative paths use backslashes, and must name
// the same files in a data folder on any system.
TEST(SettingsImportTest, ImportedBackslashPathsNameTheFilesInTheDataFolder) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "presets");
    std::filesystem::create_directories(folder.path() / "fx" / "more");
    std::ofstream(folder.path() / "presets" / "Bright.ini") << "[a.fx]\n";
    std::ofstream(folder.path() / "Halvorind.ini") << "[GamePresets]\nMyGame=Bright.ini\n";
    std::ofstream(folder.path() / "Lumivane.ini")
        << "[GENERAL]\nEffectSearchPaths=.\\fx\\**,fx\\more\nPresetPath=presets\\Bright.ini\n";
    const SettingsFolders folders{folder.path(), ""};
    // Loading runs the import and writes Corvanta.ini, so it comes before the preset is looked up.
    const Settings settings = LoadSettings(folders);

    const std::filesystem::path preset = ReadGamePreset("MyGame", folders);
    EXPECT_TRUE(std::filesystem::equivalent(preset, folder.path() / "presets" / "Bright.ini")) << preset;
    EXPECT_TRUE(std::filesystem::is_regular_file(settings.PresetPath)) << settings.PresetPath;
    ASSERT_EQ(settings.EffectSearchPaths.size(), 2u);
    // The ending \** is not part of the folder that is returned. equivalent compares the files
    // themselves, so a different spelling of the path passes.
    EXPECT_TRUE(std::filesystem::equivalent(settings.EffectSearchPaths[0], folder.path() / "fx"))
        << settings.EffectSearchPaths[0];
    EXPECT_TRUE(std::filesystem::equivalent(settings.EffectSearchPaths[1], folder.path() / "fx" / "more"))
        << settings.EffectSearchPaths[1];
    // Stored texts keep their form.
    EXPECT_NE(ReadFileText(folder.path() / "Corvanta.ini").find("MyGame=presets\\Bright.ini\r\n"),
              std::string::npos);
}

}  // namespace
