/*
 * Checks the settings that Corvanta.ini holds for each game and for every game together. The
 * fixture gives each test a temporary data folder; a test writes INI text there, calls the read,
 * write, clear or move functions, and compares the value or the whole file. An empty game name
 * addresses the shared section [PERFORMANCE], a named game its own [PERFORMANCE.name], and preset
 * paths sit in [GAMEPRESETS].
 */
#include "core/game_settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "temp_folder.hpp"

namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.path() / "Corvanta.ini"; }
    // ASSERT_TRUE returns from this helper only, so a failed write marks the test as failed but
    // its body goes on.
    void WriteFile(const std::string& text) const { ASSERT_TRUE(WriteFileAtomically(File(), text)); }
    std::string FileText() const { return ReadFileText(File()); }

    // Declared before folders, which is initialised from its path.
    TempFolder folder;
    SettingsFolders folders{folder.path(), "/home/me"};
};

// An empty or absent game value falls back to the shared one, except for DetectUi, which ignores
// the shared section. A frame rate limit is clamped, 20 to 30 and 1000 to 500, with negatives
// giving 0. An effect resolution out of range gives 100, neither the nearest bound nor the shared
// 50. HdrOutput=2 counts as on but DetectUi=2 as off.
TEST_F(GameSettingsTest, ValuesFallBackToEveryGameAndAreClamped) {
    const struct {
        const char* everyGame;
        const char* game;
        int (*read)(const std::string&, const SettingsFolders&);
        int expected;
    } cases[] = {
        {"FrameRateLimit=60", "FrameRateLimit=", ReadFrameRateLimit, 60},
        {"FrameRateLimit=60", "", ReadFrameRateLimit, 60},
        {"FrameRateLimit=60", "FrameRateLimit=20", ReadFrameRateLimit, 30},
        {"FrameRateLimit=60", "FrameRateLimit=1000", ReadFrameRateLimit, 500},
        {"FrameRateLimit=60", "FrameRateLimit=-5", ReadFrameRateLimit, 0},
        {"FrameRateLimit=60", "FrameRateLimit=0", ReadFrameRateLimit, 0},
        {"FrameRateLimit=abc", "", ReadFrameRateLimit, 0},
        {"", "", ReadFrameRateLimit, 0},
        {"EffectResolution=50", "EffectResolution=24", ReadEffectResolution, 100},
        {"EffectResolution=50", "EffectResolution=101", ReadEffectResolution, 100},
        {"EffectResolution=50", "EffectResolution=75%", ReadEffectResolution, 75},
        {"EffectResolution=50", "", ReadEffectResolution, 50},
        {"", "", ReadEffectResolution, 100},
        {"HdrOutput=0", "HdrOutput=2", [](const std::string& g, const SettingsFolders& f) -> int { return ReadHdrOutput(g, f); }, 1},
        {"HdrOutput=1", "HdrOutput=letters", [](const std::string& g, const SettingsFolders& f) -> int { return ReadHdrOutput(g, f); }, 0},
        {"HdrOutput=1", "HdrOutput=", [](const std::string& g, const SettingsFolders& f) -> int { return ReadHdrOutput(g, f); }, 1},
        {"DetectUi=1", "", [](const std::string& g, const SettingsFolders& f) -> int { return ReadDetectUi(g, f); }, 0},
        {"", "DetectUi=1", [](const std::string& g, const SettingsFolders& f) -> int { return ReadDetectUi(g, f); }, 1},
        {"", "DetectUi=2", [](const std::string& g, const SettingsFolders& f) -> int { return ReadDetectUi(g, f); }, 0},
    };
    for (const auto& test : cases) {
        // The section is written in lower case and read as MyGame, so every row also relies on
        // section names matching without regard to case.
        WriteFile(std::string("[PERFORMANCE]\n") + test.everyGame + "\n[performance.mygame]\n" + test.game + "\n");
        EXPECT_EQ(test.read("MyGame", folders), test.expected) << test.everyGame << " / " << test.game;
    }
}

TEST_F(GameSettingsTest, UiMaskItemsAreReadAndWrittenWithFourDecimals) {
    // Three of the six items survive. 0,0,0,1 has no width, 1,2,3 lacks a number, and the fifth
    // has a space before a comma; spaces after a comma and text after the last number do no harm.
    WriteFile("[PERFORMANCE.Game]\nUiMask=0.1,0.2,0.3,0.4;0,0,1,0.1,scene;0,0,0,1;1,2,3;"
              "0.1 ,0.2,0.3,0.4; 0.5, 0.5, 0.25,0.25 rest\n");
    const std::vector<MaskRect> rects = ReadUiMask("Game", folders);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].x, 0.1f);
    EXPECT_EQ(rects[0].height, 0.4f);
    EXPECT_EQ(rects[0].scene, 0.0f);
    EXPECT_EQ(rects[1].width, 1.0f);
    EXPECT_EQ(rects[1].scene, 1.0f);
    EXPECT_EQ(rects[2].x, 0.5f);
    EXPECT_EQ(rects[2].width, 0.25f);
    EXPECT_TRUE(ReadUiMask("Other", folders).empty());

    WriteUiMask("Game", {{0.25f, 0.5f, 0.125f, 0.0625f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f}}, folders);
    EXPECT_NE(FileText().find("UiMask=0.2500,0.5000,0.1250,0.0625,scene;0.0000,0.0000,1.0000,1.0000\n"),
              std::string::npos);
    WriteUiMask("Game", {}, folders);
    EXPECT_NE(FileText().find("UiMask=\n"), std::string::npos);
    // With four decimals 1e38f takes 43 characters, so the full item would need 43+1+43+1+6+1+6+6
    // = 107. The expected 79 pins the length at which one item is cut.
    EXPECT_EQ(UiMaskText({{1e38f, 1e38f, 1, 1, 1}}).size(), 79u);
}

// New lines take over the CRLF endings of the file, and new sections are appended in the order of
// their first write. Frame rate limits are clamped before they are stored, 10 to 30 and -1 to 0.
TEST_F(GameSettingsTest, WritesSetOneValueAndKeepTheRest) {
    WriteFile("; note\r\n[INPUT]\r\nToggleKey=Home\r\n");
    WriteFrameRateLimit("MyGame", 10, folders);
    WriteFrameRateLimit("", -1, folders);
    WriteEffectResolution("MyGame", 150, folders);
    WriteHdrOutput("MyGame", true, folders);
    WriteDetectUi("", false, folders);
    WriteGamePreset("MyGame", folder.path() / "presets" / "MyGame" / "A.ini", folders);
    EXPECT_EQ(FileText(),
              "; note\r\n[INPUT]\r\nToggleKey=Home\r\n\r\n"
              "[PERFORMANCE.MyGame]\r\nFrameRateLimit=30\r\nEffectResolution=150\r\nHdrOutput=1\r\n\r\n"
              "[PERFORMANCE]\r\nFrameRateLimit=0\r\nDetectUi=0\r\n\r\n"
              "[GAMEPRESETS]\r\nMyGame=presets/MyGame/A.ini\r\n");
    EXPECT_EQ(ReadGamePreset("mygame", folders), folder.path() / "presets/MyGame/A.ini");
    EXPECT_EQ(ReadGamePreset("Other", folders), std::filesystem::path());
    // 150 was stored as given; the range is applied on reading, which yields 100.
    EXPECT_EQ(ReadEffectResolution("MyGame", folders), 100);
}

// Values are emptied and their keys kept, so the game's 120 gives way to the shared 60. The preset
// entry is not touched.
TEST_F(GameSettingsTest, ClearEmptiesOnlyTheGamesOwnValues) {
    const std::string text =
        "[PERFORMANCE]\nFrameRateLimit=60\n[PERFORMANCE.MyGame]\nFrameRateLimit=120\nUiMask=\n"
        "DetectUi=1\n[GAMEPRESETS]\nMyGame=presets\\x.ini\n";
    WriteFile(text);
    ClearGameSettings("MyGame", folders);
    EXPECT_EQ(FileText(),
              "[PERFORMANCE]\nFrameRateLimit=60\n[PERFORMANCE.MyGame]\nFrameRateLimit=\nUiMask=\n"
              "DetectUi=\n[GAMEPRESETS]\nMyGame=presets\\x.ini\n");
    EXPECT_EQ(ReadFrameRateLimit("MyGame", folders), 60);

    // Nothing to clear: the file is not written at all.
    struct stat before {};
    stat(File().c_str(), &before);
    ClearGameSettings("Unknown", folders);
    // An empty name would address the shared section, whose values must survive.
    ClearGameSettings("", folders);
    struct stat after {};
    stat(File().c_str(), &after);
    // An atomic write puts a new file in place of the old one and so changes the inode number; the
    // same number means no write took place.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(GameSettingsTest, MoveCarriesEveryPresentKeyToTheNewName) {
    const std::string text = "[PERFORMANCE.MyGame]\nFrameRateLimit=60\nUiMask=\nDetectUi=1\n";
    WriteFile(text);
    // Both spellings name one section, so a move between them would end by emptying the values it
    // had just carried over.
    MoveGameSettings("MyGame", "mygame", folders);
    EXPECT_EQ(FileText(), text);
    MoveGameSettings("MyGame", "Other", folders);
    EXPECT_EQ(FileText(),
              "[PERFORMANCE.MyGame]\nFrameRateLimit=\nUiMask=\nDetectUi=\n\n"
              "[PERFORMANCE.Other]\nFrameRateLimit=60\nUiMask=\nDetectUi=1\n");
}

TEST_F(GameSettingsTest, AnUnreadableFileIsNotWrittenOver) {
    // A link to itself fails to open, which is not the same as a missing file. Writers that took
    // it for an empty file would lose the settings they are meant to keep; reads give the default.
    std::filesystem::create_symlink("Corvanta.ini", File());
    WriteFrameRateLimit("MyGame", 60, folders);
    ClearGameSettings("MyGame", folders);
    MoveGameSettings("MyGame", "Other", folders);
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    EXPECT_EQ(ReadFrameRateLimit("MyGame", folders), 0);
}

TEST(PerformanceSectionTest, NamesTheSection) {
    EXPECT_EQ(PerformanceSection(""), "PERFORMANCE");
    EXPECT_EQ(PerformanceSection("My Game"), "PERFORMANCE.My Game");
}

}  // namespace
