// The host functions called as an add-on calls them: through the table it received at start.

#include <cmath>

#include "addons/addon_test_support.hpp"
#include "effects/effect_fixture.hpp"

namespace addons_test {
namespace {

using fixture::EffectBuilder;
using fixture::Float;
using fixture::Text;
using fixture::Type;
using fxlang::fx_type;

// Keeps two loaded effects and one running add-on ready, and calls the host through that add-on's
// table, so the tests cover the same entry points a library uses.
class HostFunctionsTest : public AddonTest {
protected:
    // The order of building fixes the indexes used below. First.fx is effect 0 and Second.fx
    // effect 1; the techniques are Glow 0, Sharpen 1 and the second Glow 2.
    void SetUp() override {
        EffectBuilder first("First.fx");
        // The source annotation marks a value that the host fills in. It is left out of the
        // add-on's numbering, so Strength is uniform 0, Offset 1, Count 2 and Flip 3.
        first.Uniform("Time", Type(fx_type::t_float), {Text("source", "timer")});
        first.Uniform("Strength", Type(fx_type::t_float, 3), {Float("ui_min", {0}), Float("ui_max", {2})});
        first.Uniform("Offset", Type(fx_type::t_float, 2));
        first.Uniform("Count", Type(fx_type::t_uint));
        first.Uniform("Flip", Type(fx_type::t_bool));
        first.Technique("Glow").Technique("Sharpen");
        runtime.AddLoadedEffect(first.Build());
        EffectBuilder second("Second.fx");
        second.Uniform("Level", Type(fx_type::t_min16int));
        second.Technique("Glow");
        runtime.AddLoadedEffect(second.Build());

        AddAddon("caller");
        Trust("caller");
        host.status.attached = true;
        host.status.gameName = "Game";
        host.status.executable = "/games/game";
        host.status.framesPerSecond = 59.5f;
        host.status.time = 12.5;
        host.status.effectsOn = true;
        Start();
        // A failed assertion in SetUp keeps the test body from running, which matters because
        // table would still be null.
        ASSERT_EQ(Entry("caller").state, Addons::Running);
        // Points into the loaded library's own context, so it holds just as long as the add-on
        // stays loaded.
        table = &Entry("caller").library->context.table;
    }

    const AddonHostTable* table = nullptr;
};

TEST_F(HostFunctionsTest, TheTableDescribesTheHost) {
    // The literal sizes here and in the tests below pin the layout that add-ons are built against.
    // A field added to or removed from a record shows up as a failure.
    EXPECT_EQ(table->size, 232u);
    EXPECT_EQ(table->api, 1u);
    EXPECT_STREQ(table->hostVersion, "0.7.1-beta.6");
    // Both folders end in a slash, so an add-on can append a file name directly.
    EXPECT_EQ(std::string(table->addonFolder), Folder("caller").string() + "/");
    EXPECT_EQ(std::string(table->dataFolder), data.path().string() + "/");
    EXPECT_EQ(table->gpuLuid, 0u);  // no graphics device here
}

TEST_F(HostFunctionsTest, StatusIsOneRecordRewrittenByEachCall) {
    runtime.image_width = 640;
    runtime.image_height = 360;
    runtime.hdr = true;
    const fs::path preset = data.path() / "presets" / "Mine.ini";
    testing_support::WriteFile(preset, "");
    runtime.LoadPreset(preset);
    const AddonStatus* status = table->GetStatus(table);
    EXPECT_EQ(status->size, 64u);
    EXPECT_TRUE(status->attached && status->effectsOn && status->hdr && !status->menuOpen);
    EXPECT_EQ(status->width, 640u);
    EXPECT_EQ(status->height, 360u);
    EXPECT_EQ(status->framesPerSecond, 59.5f);
    EXPECT_STREQ(status->game, "Game");
    EXPECT_STREQ(status->executable, "/games/game");
    EXPECT_STREQ(status->presetName, "Mine");
    EXPECT_EQ(std::string(status->presetPath), preset.string());
    EXPECT_EQ(status->time, 12.5);

    // The runtime still holds 640 by 360 and HDR. Once detached, the status reports a width of 0
    // and no HDR regardless of that.
    host.status.attached = false;
    host.status.gameName.clear();
    // The address is the same, and the pointer taken earlier shows the new values. An add-on that
    // wants to compare two moments has to copy what it needs.
    EXPECT_EQ(table->GetStatus(table), status);
    EXPECT_FALSE(status->attached || status->hdr);
    EXPECT_EQ(status->width, 0u);
    EXPECT_STREQ(status->game, "");
}

TEST_F(HostFunctionsTest, PresetsAreIndexedByTheLastList) {
    const fs::path a = data.path() / "presets" / "A.ini";
    const fs::path b = data.path() / "presets" / "B.ini";
    host.presets = {a, b};
    EXPECT_EQ(table->GetPresetInfo(table, 0), nullptr);  // nothing listed yet
    EXPECT_FALSE(table->LoadPreset(table, 0));
    // Takes the list that the indexes refer to until ListPresets is called again. Before it, index
    // 0 finds nothing even though the host has two presets.
    ASSERT_EQ(table->ListPresets(table), 2u);
    testing_support::WriteFile(b, "");
    runtime.LoadPreset(b);
    host.presets = {data.path() / "presets" / "New.ini"};  // saved under a new name: old indexes hold
    const AddonPresetInfo* info = table->GetPresetInfo(table, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, 24u);
    // Marks the preset loaded in the runtime, here B, and does not depend on what the host lists
    // now.
    EXPECT_TRUE(info->current);
    EXPECT_STREQ(info->name, "B");
    EXPECT_FALSE(table->GetPresetInfo(table, 0)->current);
    EXPECT_EQ(table->GetPresetInfo(table, 2), nullptr);
    // Index 0 still leads to A, although the host would now list New.ini there.
    EXPECT_TRUE(table->LoadPreset(table, 0));
    EXPECT_EQ(host.loaded, std::vector<fs::path>{a});
    EXPECT_FALSE(table->LoadPreset(table, 2));
}

TEST_F(HostFunctionsTest, TechniquesAndEffectsAreFoundByName) {
    EXPECT_EQ(table->TechniqueCount(table), 3u);
    // A null effect name searches all effects and returns the first match, here 0 although
    // Second.fx has a Glow as well. With a name given, the comparison is exact, so "second.fx"
    // finds nothing.
    EXPECT_EQ(table->FindTechnique(table, "Glow", nullptr), 0);
    EXPECT_EQ(table->FindTechnique(table, "Glow", "Second.fx"), 2);
    EXPECT_EQ(table->FindTechnique(table, "Glow", "second.fx"), -1);
    EXPECT_EQ(table->FindTechnique(table, nullptr, nullptr), -1);
    EXPECT_EQ(table->FindEffect(table, "Second.fx"), 1);
    EXPECT_EQ(table->FindEffect(table, "Third.fx"), -1);
    EXPECT_EQ(table->FindEffect(table, nullptr), -1);

    const AddonTechniqueInfo* info = table->GetTechniqueInfo(table, 2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, 32u);
    EXPECT_EQ(info->effect, 1u);
    EXPECT_STREQ(info->name, "Glow");
    EXPECT_STREQ(info->effectName, "Second.fx");
    EXPECT_EQ(table->GetTechniqueInfo(table, 3), nullptr);

    const uint64_t changes = table->ChangeCount(table);
    table->SetTechniqueEnabled(table, 1, true);
    // There are three techniques, so index 7 is out of range and the call does nothing.
    table->SetTechniqueEnabled(table, 7, true);
    EXPECT_TRUE(runtime.techniques[1].enabled);
    EXPECT_TRUE(table->GetTechniqueInfo(table, 1)->enabled);
    // Switching a technique on does not move the change count.
    EXPECT_EQ(table->ChangeCount(table), changes);
}

TEST_F(HostFunctionsTest, UniformsSkipSpecialSourcesAndConvertValues) {
    EXPECT_EQ(table->UniformCount(table, 0), 4u);
    EXPECT_EQ(table->UniformCount(table, 9), 0u);
    EXPECT_EQ(table->FindUniform(table, 0, "Time"), -1);
    EXPECT_EQ(table->FindUniform(table, 0, "Strength"), 0);
    EXPECT_EQ(table->FindUniform(table, 0, "Flip"), 3);
    EXPECT_EQ(table->FindUniform(table, 9, "Flip"), -1);
    EXPECT_EQ(table->FindUniform(table, 0, nullptr), -1);

    const AddonUniformInfo* strength = table->GetUniformInfo(table, 0, 0);
    ASSERT_NE(strength, nullptr);
    // The kinds follow from the uniforms built in SetUp: float gives 3, unsigned 2, bool 0 and the
    // 16-bit signed integer 1.
    EXPECT_EQ(strength->kind, 3u);
    EXPECT_STREQ(strength->name, "Strength");
    EXPECT_EQ(strength->components, 3u);
    EXPECT_EQ(strength->min, 0.0f);
    EXPECT_EQ(strength->max, 2.0f);
    EXPECT_EQ(table->GetUniformInfo(table, 0, 2)->kind, 2u);
    EXPECT_EQ(table->GetUniformInfo(table, 0, 3)->kind, 0u);
    EXPECT_EQ(table->GetUniformInfo(table, 1, 0)->kind, 1u);
    // Without a ui_max annotation the limit is the largest float.
    EXPECT_EQ(table->GetUniformInfo(table, 1, 0)->max, 3.4028235e38f);
    EXPECT_EQ(table->GetUniformInfo(table, 0, 4), nullptr);

    // Two of three components written; a null pointer writes nothing and still finds it.
    const float two[2] = {1.5f, 0.5f};
    // Cleared first, so that the check after the write proves the write itself marked the preset
    // as changed.
    runtime.preset_changed = false;
    EXPECT_TRUE(table->SetUniformFloats(table, 0, 0, two, 2));
    EXPECT_TRUE(runtime.preset_changed);
    EXPECT_TRUE(table->SetUniformFloats(table, 0, 0, nullptr, 3));
    EXPECT_FALSE(table->SetUniformFloats(table, 0, 9, two, 2));
    // The filler of -1 shows which places are written. The uniform has three components, so three
    // are filled and counted, and the fourth keeps -1.
    float read[4] = {-1, -1, -1, -1};
    EXPECT_EQ(table->GetUniformFloats(table, 0, 0, read, 4), 3u);
    EXPECT_EQ(read[0], 1.5f);
    EXPECT_EQ(read[1], 0.5f);
    EXPECT_EQ(read[2], 0.0f);
    EXPECT_EQ(read[3], -1.0f);

    // A float2 read as four integers: two converted values and two zeros.
    const float offset[2] = {2.75f, -3.5f};
    table->SetUniformFloats(table, 0, 1, offset, 2);
    int32_t ints[4] = {9, 9, 9, 9};
    // Conversion cuts towards zero, so 2.75 becomes 2 and -3.5 becomes -3. Places beyond the two
    // components are set to 0 here, unlike in the float version below, which leaves them as they
    // were.
    EXPECT_EQ(table->GetUniformInts(table, 0, 1, ints, 4), 2u);
    EXPECT_EQ(ints[0], 2);
    EXPECT_EQ(ints[1], -3);
    EXPECT_EQ(ints[2], 0);
    EXPECT_EQ(ints[3], 0);
    float floats[4] = {7, 7, 7, 7};
    EXPECT_EQ(table->GetUniformFloats(table, 0, 1, floats, 4), 2u);
    EXPECT_EQ(floats[2], 7.0f);
    // A null buffer still returns the number of components, while an effect that does not exist
    // gives 0.
    EXPECT_EQ(table->GetUniformInts(table, 0, 1, nullptr, 4), 2u);
    EXPECT_EQ(table->GetUniformFloats(table, 3, 0, floats, 4), 0u);

    // Any value other than 0 would do; a bool uniform takes the 5 as true and gives back 1.
    const int32_t yes = 5;
    EXPECT_TRUE(table->SetUniformInts(table, 0, 3, &yes, 1));
    EXPECT_EQ(table->GetUniformInts(table, 0, 3, ints, 1), 1u);
    EXPECT_EQ(ints[0], 1);
}

TEST_F(HostFunctionsTest, InputNoticesEffectsAndScreenshots) {
    runtime.keys_down[65] = 1;
    EXPECT_TRUE(table->IsKeyDown(table, 65));
    EXPECT_FALSE(table->IsKeyDown(table, 66));
    // Key 256 is one past the highest byte value and counts as not pressed.
    EXPECT_FALSE(table->IsKeyDown(table, 256));
    table->ShowNotice(table, "Hello");
    // Empty and null texts are dropped before they reach the host, so Hello is the single notice
    // recorded.
    table->ShowNotice(table, "");
    table->ShowNotice(table, nullptr);
    EXPECT_EQ(host.notices, std::vector<std::string>{"Hello"});
    table->SetEffectsOn(table, false);
    EXPECT_EQ(host.effectsSwitched, std::vector<bool>{false});
    table->RequestScreenshot(table);
    EXPECT_EQ(host.screenshots, 1);
    // Nothing is checked afterwards; the call with a null pointer just has to return.
    table->SetSetting(table, 0, nullptr);
    table->MarkMotionWritten(table);
    // The mark is kept with the calling add-on's library, which is found through the table passed
    // in.
    EXPECT_TRUE(Entry("caller").library->hostState.motionWritten);
}

TEST_F(HostFunctionsTest, NoFailureOfTheHostReachesTheAddon) {
    // A C++ exception must not travel through the add-on's code, so the table's function has to
    // catch it.
    host.throwing = true;
    table->ShowNotice(table, "Hello");  // the host throws; the call returns as if shown
    EXPECT_TRUE(host.notices.empty());
    // A null table: nothing happens, nothing is found.
    EXPECT_EQ(table->GetStatus(nullptr), nullptr);
    EXPECT_EQ(table->FindEffect(nullptr, "First.fx"), -1);
    EXPECT_EQ(table->TechniqueCount(nullptr), 0u);
    table->Log(nullptr, 0, "from nowhere");
    // Level 5 is treated as information, and such lines stay out of the recent messages.
    table->Log(table, 5, "at information level");
    // A null text is logged as an empty one, which leaves just the add-on's name and the colon.
    table->Log(table, 2, nullptr);
    EXPECT_TRUE(InMessages("Test caller: "));  // errors reach the recent messages
    EXPECT_FALSE(InMessages("Test caller: at information level"));
}

}  // namespace
}  // namespace addons_test
