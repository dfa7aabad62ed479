// What the launcher and the menu show of the preset's effects follows each load, the loads that
// the folder watcher starts included: the runtime really compiles the files (without a device).

#include <chrono>
#include <string>
#include <vector>

#include "effects/runtime_steps.hpp"
#include "launcher/launcher_fixture.hpp"
#include "support/test_files.hpp"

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

}  // namespace
