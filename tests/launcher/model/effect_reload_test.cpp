// What the launcher and the menu show of the preset's effects follows each load, the loads that
// the folder watcher starts included: the runtime really compiles the files (without a device).

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/runtime_steps.hpp"
#include "launcher/launcher_fixture.hpp"
#include "support/test_files.hpp"
#include "support/vulkan_test_support.hpp"

namespace {

class EffectReloadTest : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        fx::Runtime& runtime = app.runtime;
        runtime.settings.EffectSearchPaths = {Folder()};
        runtime.image_width = runtime.effect_width = runtime.picture_width = 64;
        runtime.image_height = runtime.effect_height = runtime.picture_height = 32;
        runtime.preset = fx::PresetIni::Parse("Techniques=Fill@Warmth.fx\n");
        Attach("Stand-in", "/usr/games/stand-in");
    }

    std::filesystem::path Folder() const { return data.path() / "Live"; }
    void WriteWarmth(const std::string& text) { testing_support::WriteFile(Folder() / "Warmth.fx", text); }

    // Updates as the main loop does until a load that the watcher asked for has ended.
    void WaitForReload()
    {
        const uint64_t generation = app.runtime.load_generation;
        UpdateWhile(app.runtime, [&] { return app.runtime.load_generation == generation || app.runtime.IsLoading(); },
                    std::chrono::seconds(60));
        ASSERT_NE(app.runtime.load_generation, generation) << "the watcher saw no change";
        ASSERT_FALSE(app.runtime.IsLoading());
    }

    // What one frame shows: the Add sheet's "Did not compile" files, the preset's line and the
    // Messages page.
    struct Shown {
        std::vector<std::string> problems;
        std::vector<std::string> presetLine;
        std::vector<std::string> messages;
    };
    Shown Show()
    {
        const launcher::Model model = Frame();
        Shown shown;
        if (model.effects)
            for (const launcher::EffectProblem& problem : model.effects->problems) shown.problems.push_back(problem.file);
        if (!model.games.empty()) shown.presetLine = model.games.back().broken;
        shown.messages = MessageTexts();
        return shown;
    }
};

// A ';' missing at the end of a line, then mended, twice over, each time while the game runs:
// no frame is drawn while the watcher's reload runs (the menu is closed), and every effect count
// stays the same.
TEST_F(EffectReloadTest, AnEffectBrokenAndMendedWhileRunningIsListedNamedAndWithdrawnEachTime)
{
    const std::string fill = testing_support::FillEffect;
    std::string broken = fill;
    broken.replace(broken.find("return 0.5;"), 11, "return 0.5\n");
    WriteWarmth(fill);
    app.runtime.ReloadNow(false);
    UpdateWhile(app.runtime, [&] { return app.runtime.IsLoading(); }, std::chrono::seconds(60));
    ASSERT_FALSE(app.runtime.IsLoading());
    Shown shown = Show();
    EXPECT_TRUE(shown.problems.empty());
    EXPECT_TRUE(shown.presetLine.empty());
    EXPECT_TRUE(shown.messages.empty());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        WriteWarmth(broken);
        WaitForReload();
        const std::vector<fx::PresetEffectProblem> problems = app.runtime.PresetEffectProblems();
        ASSERT_EQ(problems.size(), 1u);
        ASSERT_TRUE(problems[0].failed);
        const std::string error = problems[0].error;
        EXPECT_NE(error.find("expected ';'"), std::string::npos) << error;
        shown = Show();
        EXPECT_EQ(shown.problems, std::vector<std::string>{"Warmth.fx"});
        EXPECT_EQ(shown.presetLine, std::vector<std::string>{"Warmth.fx did not compile: " + error});
        EXPECT_EQ(shown.messages, std::vector<std::string>{"Warmth.fx did not compile: " + error});

        WriteWarmth(fill);
        WaitForReload();
        shown = Show();
        EXPECT_TRUE(shown.problems.empty());
        EXPECT_TRUE(shown.presetLine.empty());
        EXPECT_TRUE(shown.messages.empty()) << shown.messages.front();
    }
    ClearRecentMessages();
}

// Two effects whose order shows in the picture: over grey, the tint and then the stripes leave
// the stripes white; the stripes and then the tint's clamp leave them grey-blue.
const std::string TintEffect = testing_support::FullscreenVS + R"(
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; MinFilter = POINT; MagFilter = POINT; };
float4 TintPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    float3 color = tex2Dfetch(BackBuffer, int2(position.xy)).rgb;
    return float4(min(color + float3(0.0, 0.0, 0.25), float3(0.75, 0.75, 0.75)), 1.0);
}
technique BlueTint < ui_label = "Blue tint"; > { pass { VertexShader = FullscreenVS; PixelShader = TintPS; } }
)";

const std::string StripesEffect = testing_support::FullscreenVS + R"(
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; MinFilter = POINT; MagFilter = POINT; };
float4 StripesPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    if (frac(position.x / 4.0) < 0.5) return 1.0;
    return float4(tex2Dfetch(BackBuffer, int2(position.xy)).rgb, 1.0);
}
technique Stripes { pass { VertexShader = FullscreenVS; PixelShader = StripesPS; } }
)";

const std::string OrderPreset =
    "Techniques=BlueTint@BlueTint.fx,Stripes@Stripes.fx\nTechniqueSorting=BlueTint@BlueTint.fx,Stripes@Stripes.fx\n";

// The same preset's effects really compiled, loaded by the folder watcher and run on lavapipe.
class EffectOrderTest : public EffectReloadTest {
protected:
    static void SetUpTestSuite() { UseLavapipeWithValidation(); }
    void SetUp() override
    {
        EffectReloadTest::SetUp();
        std::string error;
        ASSERT_TRUE(gVulkan.Init(true, error)) << error;
    }
    void TearDown() override
    {
        app.runtime.Shutdown();
        gVulkan.Shutdown();
        gVulkan = VulkanContext{};
        EXPECT_TRUE(ValidationRecorder::Messages().empty()) << JoinReports(ValidationRecorder::Messages());
        EffectReloadTest::TearDown();
    }

    // The effects of the preset at the path, ready to run over a picture of 16 by 8.
    void Start(const std::filesystem::path& preset)
    {
        fx::Runtime& runtime = app.runtime;
        Settings settings = app.settings;
        settings.EffectSearchPaths = {Folder()};
        ASSERT_TRUE(runtime.Init(settings));
        runtime.image_width = runtime.image_height = runtime.effect_width = runtime.effect_height = 0;
        runtime.LoadPreset(preset);
        runtime.Resize(Width, Height, Width, Height);
        UpdateWhile(runtime, [&] { return runtime.IsLoading(); }, std::chrono::seconds(60));
        ASSERT_FALSE(runtime.IsLoading());
    }

    std::vector<std::string> RunOrder() const
    {
        std::vector<std::string> ids;
        for (const fx::Technique& technique : app.runtime.techniques)
            ids.push_back(fx::TechniqueId(technique, app.runtime.effects[technique.effect_index]));
        return ids;
    }

    // The first column of the stripes and the first column between them, over grey.
    std::array<std::vector<uint8_t>, 2> Picture()
    {
        const std::vector<uint32_t> grey(Width * Height, 0xFF808080u);
        fx::InputPicture picture;
        picture.pixels = grey.data();
        const std::vector<uint8_t> output = RenderFrame(app.runtime, picture);
        if (output.size() != Width * Height * 4) return {};
        return {std::vector<uint8_t>(output.begin(), output.begin() + 3),
                std::vector<uint8_t>(output.begin() + 8, output.begin() + 11)};
    }

    static constexpr uint32_t Width = 16;
    static constexpr uint32_t Height = 8;
};

std::string ListInFile(const std::filesystem::path& preset, const std::string& key)
{
    std::string value;
    fx::PresetIni::Parse(testing_support::ReadAll(preset)).Get("", key, value);
    return value;
}

// The first of two effects broken and mended, twice, while the game runs, and the effects
// reloaded in between: the run order, the tiles and the picture keep the preset's order at every
// step, the broken effect keeps its tile marked as not compiled, and no load writes the preset.
// Turning tiles off and on, while it is broken and after, saves the order as it was, and Reload
// effects keeps what was changed and not saved.
TEST_F(EffectOrderTest, TheFirstEffectBrokenAndMendedKeepsItsPlaceInTheRunTheTilesAndThePreset)
{
    std::string broken = TintEffect;
    broken.replace(broken.find(".rgb;"), 5, ".rgb");
    testing_support::WriteFile(Folder() / "BlueTint.fx", TintEffect);
    testing_support::WriteFile(Folder() / "Stripes.fx", StripesEffect);
    const std::filesystem::path preset = Preset("Order.ini", OrderPreset);
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(preset);
    ASSERT_NO_FATAL_FAILURE(Start(preset));

    const std::vector<std::string> order = {"BlueTint@BlueTint.fx", "Stripes@Stripes.fx"};
    const std::vector<uint8_t> white = {255, 255, 255};
    const std::vector<uint8_t> tinted = {128, 128, 191};
    const std::vector<uint8_t> grey = {128, 128, 128};
    // The preset file as the last save left it.
    std::string fileText = OrderPreset;
    std::filesystem::file_time_type fileTime = written;
    const auto expectOrder = [&](bool tintRuns) {
        EXPECT_EQ(RunOrder(), order);
        const launcher::Model model = Frame();
        ASSERT_TRUE(model.effects);
        const std::vector<launcher::EffectEntry>& tiles = model.effects->tiles;
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_EQ(tiles[0].id, order[0]);
        EXPECT_EQ(tiles[0].name, "Blue tint");
        EXPECT_EQ(tiles[0].did_not_compile, !tintRuns);
        EXPECT_EQ(tiles[0].failed, !tintRuns);
        EXPECT_EQ(tiles[1].id, order[1]);
        EXPECT_FALSE(tiles[1].failed);
        for (const launcher::EffectEntry& tile : tiles) EXPECT_TRUE(tile.enabled) << tile.id;
        // White stripes: the tint ran first.
        const std::array<std::vector<uint8_t>, 2> picture = Picture();
        EXPECT_EQ(picture[0], white);
        EXPECT_EQ(picture[1], tintRuns ? tinted : grey);
        EXPECT_FALSE(app.runtime.preset_changed);
        EXPECT_EQ(testing_support::ReadAll(preset), fileText);
        EXPECT_EQ(std::filesystem::last_write_time(preset), fileTime);
        EXPECT_EQ(ListInFile(preset, "Techniques"), "BlueTint@BlueTint.fx,Stripes@Stripes.fx");
        EXPECT_EQ(ListInFile(preset, "TechniqueSorting"), "BlueTint@BlueTint.fx,Stripes@Stripes.fx");
    };
    // Both tiles off and on again, saved as the Save button does.
    const auto toggleAndSave = [&] {
        for (size_t tile : {size_t{0}, size_t{1}}) {
            host.SetEffectEnabled(tile, false);
            host.SetEffectEnabled(tile, true);
        }
        ASSERT_TRUE(host.SavePreset());
        fileText = testing_support::ReadAll(preset);
        fileTime = std::filesystem::last_write_time(preset);
    };

    {
        SCOPED_TRACE("started");
        expectOrder(true);
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const bool toggled = round > 0;
        testing_support::WriteFile(Folder() / "BlueTint.fx", broken);
        ASSERT_NO_FATAL_FAILURE(WaitForReload());
        {
            SCOPED_TRACE("broken");
            expectOrder(false);
        }
        if (toggled) {
            SCOPED_TRACE("broken, turned off and on and saved");
            toggleAndSave();
            expectOrder(false);
        }
        testing_support::WriteFile(Folder() / "BlueTint.fx", TintEffect);
        ASSERT_NO_FATAL_FAILURE(WaitForReload());
        {
            SCOPED_TRACE("mended");
            expectOrder(true);
        }
        host.ReloadEffects();
        UpdateWhile(app.runtime, [&] { return app.runtime.IsLoading(); }, std::chrono::seconds(60));
        ASSERT_FALSE(app.runtime.IsLoading());
        {
            SCOPED_TRACE("reloaded");
            expectOrder(true);
        }
        if (toggled) {
            SCOPED_TRACE("mended, turned off and on and saved");
            toggleAndSave();
            expectOrder(true);
        }
    }

    // Reload effects loads them as the user left them, the change not saved yet included.
    host.SetEffectEnabled(1, false);
    host.ReloadEffects();
    UpdateWhile(app.runtime, [&] { return app.runtime.IsLoading(); }, std::chrono::seconds(60));
    ASSERT_FALSE(app.runtime.IsLoading());
    EXPECT_EQ(RunOrder(), order);
    const launcher::Model model = Frame();
    ASSERT_TRUE(model.effects);
    ASSERT_EQ(model.effects->tiles.size(), 2u);
    EXPECT_TRUE(model.effects->tiles[0].enabled);
    EXPECT_FALSE(model.effects->tiles[1].enabled);
    EXPECT_TRUE(model.effects->tiles[1].listed_off);
    EXPECT_TRUE(app.runtime.preset_changed);
    EXPECT_EQ(testing_support::ReadAll(preset), fileText);
    ClearRecentMessages();
}

}  // namespace
