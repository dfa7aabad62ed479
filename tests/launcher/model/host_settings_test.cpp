// Host operations on options, menu placement, per-game values and quitting.

#include "core/game_settings.hpp"
#include "core/ini_document.hpp"
#include "launcher/launcher_fixture.hpp"

namespace {

// Reads the settings back from disk, so that a test can tell a value that was saved from one that
// changed only in app.settings.
class HostSettingsTest : public LauncherTest {
protected:
    Settings Stored() const { return LoadSettings(app.folders.settings); }
    std::string StoredText(const char* key) const
    {
        // Starts empty, which equals neither "1" nor "0", the two texts the option test expects.
        std::string value;
        IniDocument::Parse(ReadFileText(SettingsFilePath(app.folders.settings))).Get("HOST", key, value);
        return value;
    }
};

TEST_F(HostSettingsTest, MenuSizeOpacityAndPositionAreClamped)
{
    const struct {
        float start;
        int steps;
        // One step is 0.25 and the range is 0.75 to 2.0: 1.0 plus one step is 1.25, 1.9 plus one
        // would be 2.15 and stops at 2.0, and ten steps down from 1.0 stop at 0.75.
        float scale;
    } steps[] = {{1.9f, 1, 2.0f}, {1.0f, -10, 0.75f}, {1.0f, 1, 1.25f}, {1.0f, 0, 1.0f}};
    for (const auto& c : steps) {
        app.settings.MenuScale = c.start;
        host.StepMenuSize(c.steps);
        EXPECT_FLOAT_EQ(app.settings.MenuScale, c.scale) << c.start << " " << c.steps;
    }
    const struct {
        int percent;
        // The percentage is divided by 100 and then held to the same range: 50 gives 0.5 and is
        // raised to 0.75, 300 gives 3.0 and is lowered to 2.0.
        float scale;
    } sizes[] = {{50, 0.75f}, {125, 1.25f}, {300, 2.0f}};
    for (const auto& c : sizes) {
        host.SetMenuSize(c.percent);
        EXPECT_FLOAT_EQ(app.settings.MenuScale, c.scale) << c.percent;
        EXPECT_FLOAT_EQ(Stored().MenuScale, c.scale) << c.percent;
    }
    const struct {
        float opacity;
        // Opacity is held between 0.2 and 1.0, so 0.1 is raised and 1.5 is lowered.
        float stored;
    } opacities[] = {{0.1f, 0.2f}, {0.5f, 0.5f}, {1.5f, 1.0f}};
    for (const auto& c : opacities) {
        host.SetMenuOpacity(c.opacity);
        EXPECT_FLOAT_EQ(app.settings.MenuOpacity, c.stored) << c.opacity;
    }
    // The position is held to the range 0 to 1 on both axes, in memory and in the file.
    host.SetMenuPosition(1.5f, -0.2f);
    EXPECT_FLOAT_EQ(app.settings.MenuX, 1.0f);
    EXPECT_FLOAT_EQ(app.settings.MenuY, 0.0f);
    EXPECT_FLOAT_EQ(Stored().MenuX, 1.0f);
    EXPECT_FLOAT_EQ(Stored().MenuY, 0.0f);
    host.SetMenuButtons(2);
    EXPECT_EQ(Stored().MenuButtons, 2);
}

TEST_F(HostSettingsTest, OptionsWriteTheirSettingAndLogSome)
{
    // Ties each option number to its setting, its key in the file and the name it is logged under.
    // A null log name means that the change must not appear in the log. The numbers are what
    // callers of SetOption pass, so renumbering an option changes what those callers set.
    const struct {
        int id;
        bool Settings::*field;
        const char* logName;
        const char* key;
    } cases[] = {
        {2, &Settings::AutoSavePresets, nullptr, "AutoSavePresets"},
        {3, &Settings::KeepEffectsVisible, "keep_effects_visible", "KeepEffectsVisible"},
        {4, &Settings::CheckForUpdates, "update_checks", "CheckForUpdates"},
        {5, &Settings::DebugInfo, nullptr, "DebugInfo"},
        {6, &Settings::DiscordPresence, "discord_presence", "DiscordPresence"},
        {7, &Settings::SkipTitleBar, "skip_title_bar", "SkipTitleBar"},
        {8, &Settings::SmallTiles, nullptr, "SmallTiles"},
        {9, &Settings::ScreenshotEffects, nullptr, "ScreenshotEffects"},
        {10, &Settings::ScreenshotOriginal, nullptr, "ScreenshotOriginal"},
        {11, &Settings::ScreenshotTwoFiles, nullptr, "ScreenshotTwoFiles"},
        {12, &Settings::MenuHints, nullptr, "MenuHints"},
        {13, &Settings::DarkMenu, nullptr, "DarkMenu"},
    };
    // Running through both values means that at least one call changes the setting, whatever its
    // default is.
    for (bool on : {false, true}) {
        for (const auto& c : cases) {
            // The capture covers a single call, so a line logged for another option cannot satisfy
            // or spoil the check.
            testing::internal::CaptureStderr();
            host.SetOption(c.id, on);
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(app.settings.*c.field, on) << c.id;
            EXPECT_EQ(StoredText(c.key), on ? "1" : "0") << c.id;
            if (c.logName) {
                // For option 4 turned on, this is "Settings: update_checks=1.".
                const std::string line = std::string("Settings: ") + c.logName + "=" + (on ? "1." : "0.");
                EXPECT_NE(log.find(line), std::string::npos) << log;
            } else {
                EXPECT_EQ(log.find("Settings:"), std::string::npos) << log;
            }
        }
    }
}

TEST_F(HostSettingsTest, UnknownOptionsAndTheAppFlagsLeaveTheFileAlone)
{
    const std::filesystem::path file = SettingsFilePath(app.folders.settings);
    // Writes the file first, so there is a text to compare with at the end.
    SaveSettings(app.settings, app.folders.settings);
    const std::string before = ReadFileText(file);
    const Settings settings = app.settings;
    // 16 and -1 lie on either side of the option numbers and must be ignored.
    host.SetOption(16, true);
    host.SetOption(-1, true);
    // Options 14, 15 and 0 change flags of the App that are not settings, so the file must stay
    // the same to the byte.
    host.SetOption(14, false);
    EXPECT_FALSE(app.effectsOn);
    host.SetOption(15, true);
    EXPECT_TRUE(app.maskPreview);
    // Option 0 sets the state it is given and does not toggle: passing the current value leaves
    // the overlay on.
    host.SetOption(0, app.overlayOn);
    EXPECT_TRUE(app.overlayOn);
    host.SetOption(0, false);
    EXPECT_FALSE(app.overlayOn);
    EXPECT_EQ(ReadFileText(file), before);
    EXPECT_EQ(app.settings.AutoSavePresets, settings.AutoSavePresets);
}

TEST_F(HostSettingsTest, TurningAutoSaveOnSavesTheChangedPresetFirst)
{
    const std::filesystem::path preset = Preset("Mine.ini");
    app.runtime.preset_path = preset;
    app.runtime.preset = fx::PresetIni::Parse("Techniques=\n");
    app.runtime.preset_changed = true;
    app.settings.AutoSavePresets = false;
    // With the file gone, its return shows that SetOption wrote the preset. No other call here
    // would do it.
    std::filesystem::remove(preset);
    host.SetOption(2, true);
    EXPECT_TRUE(std::filesystem::exists(preset));
    EXPECT_TRUE(Stored().AutoSavePresets);
}

TEST_F(HostSettingsTest, GameSettingsGoToTheGameOrToEveryGame)
{
    app.games.push_back({"game.exe", "My Game", true});
    // The second argument picks the setting: 0 is the frame rate limit, 1 the effect resolution, 2
    // HDR output and 3 interface detection. A limit of 10 is stored as 30.
    host.SetGameSetting(0, 0, 10);
    EXPECT_EQ(ReadFrameRateLimit("My Game", app.folders.settings), 30);
    // The empty name reads the values for all games, which a change to one game must not touch.
    EXPECT_EQ(ReadFrameRateLimit("", app.folders.settings), 0);
    host.SetGameSetting(std::nullopt, 1, 50);
    EXPECT_EQ(ReadEffectResolution("", app.folders.settings), 50);
    host.SetGameSetting(0, 2, 1);
    EXPECT_TRUE(ReadHdrOutput("My Game", app.folders.settings));
    host.SetGameSetting(0, 3, 1);
    EXPECT_TRUE(ReadDetectUi("My Game", app.folders.settings));

    // The index after the list is the running game that is not listed, only while it runs.
    host.SetGameSetting(1, 0, 60);
    EXPECT_EQ(ReadFrameRateLimit("", app.folders.settings), 0);
    Attach("Other", "/opt/other");
    // Now index 1 is the row of the running game. It is not in the list, so its limit goes to the
    // values for all games.
    host.SetGameSetting(1, 0, 60);
    EXPECT_EQ(ReadFrameRateLimit("", app.folders.settings), 60);
    // There is no setting 9, and the values read below must not show a trace of this call.
    host.SetGameSetting(0, 9, 1);

    const launcher::Model model = Frame();
    // The game's own 30 wins over the 60 for all games, while the resolution, never set for this
    // game, falls back to the shared 50.
    EXPECT_EQ(model.games[0].settings->frame_rate_limit, 30);
    EXPECT_EQ(model.games[0].settings->effect_resolution, 50);
    EXPECT_EQ(model.all_games_settings->frame_rate_limit, 60);
    EXPECT_TRUE(model.games[0].detect_ui);

    host.SaveInterfaceMask(0, {{0.1f, 0.2f, 0.3f, 0.4f, 1.0f}});
    ASSERT_EQ(ReadUiMask("My Game", app.folders.settings).size(), 1u);
    // Index 5 is no game. The mask must be dropped, not stored as the one for all games.
    host.SaveInterfaceMask(5, {{0.1f, 0.2f, 0.3f, 0.4f, 1.0f}});
    EXPECT_TRUE(ReadUiMask("", app.folders.settings).empty());
}

TEST_F(HostSettingsTest, QuitSavesWhenAskedAndClosesTheQuestion)
{
    const std::filesystem::path preset = Preset("Mine.ini");
    app.runtime.preset_path = preset;
    app.runtime.preset = fx::PresetIni::Parse("Techniques=\n");
    // The file is removed so that its presence tells whether Quit saved: absent after false, back
    // after true.
    std::filesystem::remove(preset);
    app.quitQuestionPending = true;
    host.Quit(false);
    EXPECT_FALSE(app.quitQuestionPending);
    EXPECT_FALSE(std::filesystem::exists(preset));
    host.Quit(true);
    EXPECT_TRUE(std::filesystem::exists(preset));
}

}  // namespace
