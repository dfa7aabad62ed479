// Effect tiles, settings rows and the Host operations on them.

#include <limits>

#include "launcher/launcher_fixture.hpp"
#include "launcher/tray/top_bar.hpp"

namespace {

using fxlang::fx_type;

// Marks a missing limit in the case table below: Unset as a maximum, -Unset as a minimum.
constexpr float Unset = std::numeric_limits<float>::max();

class EffectRowsTest : public LauncherTest {
protected:
    // The base fixture is set up first, then a game is attached, so each test here starts with
    // "Game" attached.
    void SetUp() override
    {
        LauncherTest::SetUp();
        Attach("Game", "/games/game.exe");
    }

    // Draws one frame and returns a copy of its effect list, so a test can compare lists from
    // before and after a change. Tests that need just the frame discard the result. The frame must
    // carry an effect list, because it is dereferenced unchecked.
    launcher::EffectList Tiles()
    {
        launcher::Model model = Frame();
        return *model.effects;
    }
};

TEST_F(EffectRowsTest, UniformsBecomeRowsOfTheirKind)
{
    fx::Effect& effect = AddEffect("Shaders", "Look.fx", {"Look"});
    const struct {
        const char* name;
        uint32_t base;
        uint32_t rows;
        const char* uiType;
        const char* items;
        float min;
        float max;
        // The expected kinds show the order of choice: a bool gives 0, an int with items 1, a
        // four-part colour 2, a slider with both limits 3. A colour of two parts falls back to 4,
        // as does a slider that lacks a limit; the "input" type gives 5.
        int kind;
    } cases[] = {
        {"Tint", fx_type::t_float, 4, "color", "", -Unset, Unset, 2},
        {"Offset", fx_type::t_float, 2, "color", "", -Unset, Unset, 4},
        {"Mode", fx_type::t_int, 1, "", "One\0Two\0\0", -Unset, Unset, 1},
        {"Free", fx_type::t_float, 1, "slider", "", -Unset, 1.0f, 4},
        {"Ranged", fx_type::t_float, 1, "slider", "", 0.0f, 1.0f, 3},
        {"Typed", fx_type::t_int, 1, "input", "", -Unset, Unset, 5},
        {"Toggle", fx_type::t_bool, 1, "", "", -Unset, Unset, 0},
    };
    for (const auto& c : cases) {
        fx::UniformSetting& uniform = AddUniform(effect, c.name, c.base, c.rows);
        uniform.ui_type = c.uiType;
        // The items are separated by null characters, so the length has to be given or the string
        // would end after "One". Three letters, a null, three letters and two nulls make 9; a case
        // with items of another length needs its own count.
        uniform.items = std::string(c.items, c.items[0] ? 9 : 0);
        uniform.min = c.min == -Unset ? std::numeric_limits<float>::lowest() : c.min;
        uniform.max = c.max;
        // A step of 0 means the uniform names none, which lets the loop below check the default:
        // 1e-4 for float rows and 0.2 for the others.
        uniform.step = 0;
    }
    Tiles();
    const launcher::EffectSettingsList* list = host.EffectSettings(0);
    ASSERT_NE(list, nullptr);
    // Stops the test on a wrong count, since the loop uses the case index to read the rows.
    ASSERT_EQ(list->settings.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const launcher::EffectSetting& row = list->settings[i];
        EXPECT_EQ(row.kind, cases[i].kind) << cases[i].name;
        EXPECT_EQ(row.label, cases[i].name);
        EXPECT_EQ(row.step, row.is_float ? 1e-4f : 0.2f) << cases[i].name;
    }
    // "Free" has a maximum of 1 but no minimum, and one limit alone makes no range. "Ranged" has
    // both 0 and 1.
    EXPECT_FALSE(list->settings[3].has_range);
    EXPECT_TRUE(list->settings[4].has_range);
    EXPECT_EQ(list->settings[0].components, 4);
    // One technique gives one tile, so index 1 is past the end and yields null.
    EXPECT_EQ(host.EffectSettings(1), nullptr);
}

TEST_F(EffectRowsTest, HiddenSpecialMatrixAndLargeUniformsGetNoRow)
{
    fx::Effect& effect = AddEffect("Shaders", "Look.fx", {"Look"});
    AddUniform(effect, "Hidden", fx_type::t_float, 1).hidden = true;
    fx::UniformSetting& timer = AddUniform(effect, "Timer", fx_type::t_float, 1);
    timer.source = "timer";
    timer.source_kind = fx::SourceKind::timer;
    // Two rows and two columns make a matrix, while the array on the next line holds four
    // components in each of two elements, eight values in all.
    AddUniform(effect, "Matrix", fx_type::t_float, 2).type.cols = 2;
    AddUniform(effect, "Array", fx_type::t_float, 4).type.array_length = 2;
    AddUniform(effect, "Kept", fx_type::t_float, 1);
    Tiles();
    const launcher::EffectSettingsList* list = host.EffectSettings(0);
    ASSERT_EQ(list->settings.size(), 1u);
    // "Kept" is the fifth uniform but row 0: row indices count the rows shown, not the effect's
    // uniforms.
    EXPECT_EQ(list->settings[0].label, "Kept");
}

TEST_F(EffectRowsTest, PackIsTheFolderUnlessItIsShaders)
{
    AddEffect("Shaders", "Plain.fx", {"Plain"});
    AddEffect("Shaders/Pack", "Packed.fx", {"Packed"});
    const launcher::EffectList list = Tiles();
    ASSERT_EQ(list.tiles.size(), 2u);
    EXPECT_EQ(list.tiles[0].pack, "");
    EXPECT_EQ(list.tiles[1].pack, "Pack");
    // The id joins technique and file name, and leaves out the pack folder.
    EXPECT_EQ(list.tiles[1].id, "Packed@Packed.fx");
}

TEST_F(EffectRowsTest, RevisionMovesOnlyWhenTheTilesChange)
{
    AddEffect("Shaders", "Two.fx", {"First", "Second"});
    // A copy of the first technique belongs to the same effect. Hidden and placed last, it adds no
    // tile and leaves tile indices 0 and 1 equal to the technique indices.
    app.runtime.techniques.push_back(app.runtime.techniques[0]);
    app.runtime.techniques.back().name = "Hidden";
    app.runtime.techniques.back().hidden = true;
    const launcher::EffectList first = Tiles();
    ASSERT_EQ(first.tiles.size(), 2u);

    app.runtime.techniques[1].enabled = true;
    app.runtime.techniques[1].gpu_ms = 1.5f;
    const launcher::EffectList toggled = Tiles();
    // Enabled state and GPU time reach the new list without moving the revision, so an equal
    // revision does not mean that these values are unchanged.
    EXPECT_EQ(toggled.revision, first.revision);
    EXPECT_TRUE(toggled.tiles[1].enabled);
    EXPECT_EQ(toggled.tiles[1].gpu_ms, 1.5f);

    // Makes tile 1 the described one, so that the check after the swap can see it being forgotten.
    // The largest size_t means that no tile is described.
    host.EffectSettings(1);
    std::swap(app.runtime.techniques[0], app.runtime.techniques[1]);
    const launcher::EffectList reordered = Tiles();
    EXPECT_EQ(reordered.revision, first.revision + 1);
    EXPECT_EQ(reordered.tiles[0].name, "Second");
    EXPECT_EQ(launcher::TheLauncherState().settings_tile, std::numeric_limits<size_t>::max());
}

TEST_F(EffectRowsTest, SettingsAreWrittenOnlyForTheDescribedTile)
{
    fx::Effect& first = AddEffect("Shaders", "A.fx", {"A"});
    AddUniform(first, "Strength", fx_type::t_float, 1);
    fx::Effect& second = AddEffect("Shaders", "B.fx", {"B"});
    AddUniform(second, "Radius", fx_type::t_int, 1);
    Tiles();
    // Describing tile 1 is what lets the later write to it through; tile 0 is not described, so
    // the write to it is dropped and the preset stays unchanged.
    host.EffectSettings(1);

    launcher::EffectSetting row;
    row.is_float = false;
    row.int_values[0] = 7;
    host.SetEffectSetting(0, 0, row);
    EXPECT_FALSE(app.runtime.preset_changed);
    host.SetEffectSetting(1, 0, row);
    EXPECT_TRUE(app.runtime.preset_changed);
    EXPECT_EQ(host.EffectSettings(1)->settings[0].int_values[0], 7);
}

TEST_F(EffectRowsTest, ResetAllSkipsSpecialAndNoResetUniforms)
{
    fx::Effect& effect = AddEffect("Shaders", "A.fx", {"A"});
    AddUniform(effect, "Plain", fx_type::t_float, 1);
    AddUniform(effect, "Keep", fx_type::t_float, 1).noreset = true;
    fx::UniformSetting& timer = AddUniform(effect, "Timer", fx_type::t_float, 1);
    timer.source = "timer";
    timer.source_kind = fx::SourceKind::timer;
    const float values[] = {1.0f, 2.0f, 3.0f};
    for (size_t i = 0; i < 3; ++i) app.runtime.SetUniformFloats(effect, effect.settings[i], &values[i], 1);
    Tiles();

    // No row index means all rows of the tile. Of the stored 1, 2 and 3, just the first goes back
    // to 0; the noreset and timer uniforms keep 2 and 3.
    host.ResetEffectSettings(0, std::nullopt);
    float read[3] = {};
    for (size_t i = 0; i < 3; ++i) app.runtime.GetUniformFloats(effect, effect.settings[i], &read[i], 1);
    EXPECT_EQ(read[0], 0.0f);
    EXPECT_EQ(read[1], 2.0f);
    EXPECT_EQ(read[2], 3.0f);
    EXPECT_TRUE(app.runtime.preset_changed);
}

TEST_F(EffectRowsTest, TileOperationsReachTheirTechniques)
{
    AddEffect("Shaders", "A.fx", {"A", "Hidden", "B"});
    app.runtime.techniques[1].hidden = true;
    Tiles();
    // With the middle technique hidden, the tiles are A and B, so tile 1 is technique 2.
    host.SetEffectEnabled(1, true);
    EXPECT_TRUE(app.runtime.techniques[2].enabled);
    EXPECT_FALSE(app.runtime.techniques[1].enabled);
    // There are two tiles, so tile 2 and the target position 5 are both out of range. Neither call
    // has an effect: A stays in front instead of being moved to the end.
    host.SetEffectEnabled(2, true);
    host.MoveEffect(0, 5);
    EXPECT_EQ(app.runtime.techniques[0].name, "A");
}

TEST_F(EffectRowsTest, HoverMarksSettingsOnlyOverTheGame)
{
    fx::Effect& effect = AddEffect("Shaders", "A.fx", {"A"});
    AddUniform(effect, "One", fx_type::t_float, 1);
    AddUniform(effect, "Two", fx_type::t_float, 1);
    Tiles();
    host.EffectSettings(0);
    // The arguments are the tile, the hovered row and the active row. Outside the game the call
    // marks nothing.
    host.HoverSettings(0, 0, 1);
    EXPECT_EQ(app.hoveredSetting, nullptr);
    launcher::TheLauncherState().drawing_in_game = true;
    host.HoverSettings(0, 0, 1);
    EXPECT_EQ(app.hoveredSetting, &effect.settings[0]);
    EXPECT_EQ(app.activeSetting, &effect.settings[1]);
    // An absent row and a row past the end both clear their mark, so no pointer from the previous
    // hover remains.
    host.HoverSettings(0, std::nullopt, 9);
    EXPECT_EQ(app.hoveredSetting, nullptr);
    EXPECT_EQ(app.activeSetting, nullptr);
}

TEST_F(EffectRowsTest, ProblemsAndMissingEffects)
{
    AddEffect("Shaders", "Good.fx", {"Good"});
    // An effect without techniques gives no tile, yet its failed compile is still listed as a
    // problem.
    fx::Effect& broken = AddEffect("Shaders", "Broken.fx", {});
    broken.compiled = false;
    broken.messages = "Broken.fx(3): error X3000: syntax error";
    const launcher::EffectList list = Tiles();
    ASSERT_EQ(list.problems.size(), 1u);
    EXPECT_EQ(list.problems[0].file, "Broken.fx");

    // Sharp and Other share a file, which is reported once. "Trailing@" has no file after the
    // sign, so the whole entry is reported. "broken.FX" differs from "Broken.fx" in letter case
    // alone and must not give a second message.
    app.runtime.preset = fx::PresetIni::Parse(
        "Techniques=Sharp@sharp.fx,Other@sharp.fx,Trailing@,Good@Good.fx,Broken@Broken.fx,Again@broken.FX\n");
    EXPECT_TRUE(launcher::MissingEffectsOfPreset(app).empty()) << "nothing is missing before the first load ends";
    EXPECT_TRUE(launcher::BrokenEffectsOfPreset(app).empty());
    app.runtime.all_loaded = true;
    // An effect that is there but did not compile is not missing: it is named once, with its error.
    EXPECT_EQ(launcher::MissingEffectsOfPreset(app), (std::vector<std::string>{"sharp.fx", "Trailing@"}));
    EXPECT_EQ(launcher::BrokenEffectsOfPreset(app),
              std::vector<std::string>{"Broken.fx did not compile: Broken.fx(3): error X3000: syntax error"});

    // A name without an at sign is reported whole.
    app.runtime.effects[0].compiled = false;
    // A needed add-on is listed after the missing effects, in words of its own.
    app.runtime.preset = fx::PresetIni::Parse("Techniques=Bare\nAddons=upscaler\n");
    app.runtime.preset_changed = true;
    EXPECT_EQ(launcher::MissingEffectsOfPreset(app), (std::vector<std::string>{"Bare", "the upscaler add-on"}));
}

TEST_F(EffectRowsTest, APresetWhoseEffectsAreNotLoadedYetReadsAsLoadingNotEmpty)
{
    // Right after a start with the game behind another window: the preset names two effects,
    // and none loads before the game's first frame is drawn.
    app.runtime.preset = fx::PresetIni::Parse("Techniques=Sharp@Sharp.fx,Glow@Glow.fx\n");
    launcher::EffectList list = Tiles();
    EXPECT_TRUE(list.tiles.empty());
    EXPECT_TRUE(list.loading);
    launcher::tray::Frame frame;
    // The frame holds a pointer to the list, so the list has to outlive the status line call.
    frame.effects = &list;
    EXPECT_EQ(launcher::tray::StatusLine(frame).text, "Loading effects");

    AddEffect("Shaders", "Sharp.fx", {"Sharp"});
    AddEffect("Shaders", "Glow.fx", {"Glow"});
    // Loading ends with this flag; the tiles then take the place of the loading text.
    app.runtime.all_loaded = true;
    list = Tiles();
    EXPECT_FALSE(list.loading);
    EXPECT_EQ(list.tiles.size(), 2u);
}

TEST_F(EffectRowsTest, ScreenshotKindsFollowTheSettings)
{
    const struct {
        bool original;
        bool effects;
        bool twoFiles;
        bool copy;
        ScreenshotKind kind;
    } cases[] = {
        {false, false, true, false, ScreenshotWithEffects},
        {true, false, true, false, ScreenshotWithoutEffects},
        {true, true, true, false, ScreenshotTwoFiles},
        {true, true, true, true, ScreenshotSideBySide},
        {true, true, false, false, ScreenshotSideBySide},
    };
    // The two-files setting matters once both pictures are wanted, and a copy to the clipboard
    // overrides it: the same settings give two files when saved and one side-by-side picture when
    // copied.
    for (const auto& c : cases) {
        app.settings.ScreenshotOriginal = c.original;
        app.settings.ScreenshotEffects = c.effects;
        app.settings.ScreenshotTwoFiles = c.twoFiles;
        // Cleared in each round, so that a request left by the previous case cannot satisfy the
        // check.
        app.screenshotRequested = false;
        host.TakeScreenshot(c.copy);
        EXPECT_TRUE(app.screenshotRequested);
        EXPECT_EQ(app.screenshotKind, c.kind);
        EXPECT_EQ(app.screenshotToClipboard, c.copy);
    }
}

}  // namespace
