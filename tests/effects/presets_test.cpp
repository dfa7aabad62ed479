/*
 * Loads presets into a runtime with small built effects, checks what they do to techniques, keys,
 * uniforms and definitions, then saves and reads the file back. Most tests follow one path: Write
 * puts a text on disk, Start loads it and then adds the effects, the test changes something,
 * SavePreset writes it, and Saved parses the file again. Glow.fx is named by the main preset but
 * never loaded, which shows what is kept for effects that are absent. The later tests cover files
 * that cannot be read or written, links, repeated failures and the locale.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "support/comma_locale.hpp"
#include "support/created_names.hpp"
#include "support/kept_access.hpp"
#include "support/link_targets.hpp"
#include "support/test_files.hpp"
#include "effect_fixture.hpp"
#include "effects/runtime.hpp"

namespace {

using fixture::EffectBuilder;
using fixture::Int;
using fixture::Text;
using fixture::Type;
using fxlang::fx_type;

// Holds the awkward cases on purpose. Blur is listed both on and off, Sharpen has no file name and
// so fits techniques of two effects, one section and one key use another letter case, and some
// values are too large, incomplete or followed by other text.
const char* const kPreset =
    "PreprocessorDefinitions=GLOBAL=1\n"
    "Techniques=Blur@Blur.fx,Sharpen,Glow@Glow.fx\n"
    "TechniquesOff=Vignette@Blur.fx,Blur@Blur.fx,Fog@Glow.fx\n"
    "KeyBlur@Blur.fx=65,1,0,0\n"
    "keysharpen=-1,99999999999, 7\n"
    "KeyGlow@Glow.fx=71,0,0,1\n"
    "\n"
    "; user notes\n"
    "[blur.FX]\n"
    "strength=0.25\n"
    "Tint=0.5,junk\n"
    "Flag=true\n"
    "Count=-3\n"
    "Mode=12abc\n"
    "\n"
    "[Glow.fx]\n"
    "PreprocessorDefinitions=GLOW_STEPS=4\n"
    "Radius=3\n";

// Tests address the settings by their index in the order added here: Strength 0, Tint 1, Flag 2,
// Count 3, Mode 4, Clock 5.
fx::Effect BlurEffect() {
    EffectBuilder builder("Blur.fx");
    builder.Uniform("Strength", Type(fx_type::t_float)).has_value = 1;
    fxlang::fx_uniform& tint = builder.Uniform("Tint", Type(fx_type::t_float, 3));
    tint.has_value = 1;
    // The components start at 0.1, 0.2 and 0.3, so a test can tell which of them the preset
    // replaced.
    for (int i = 0; i < 3; ++i) tint.value.slots[i].as_float = 0.1f * float(i + 1);
    builder.Uniform("Flag", Type(fx_type::t_bool));
    builder.Uniform("Count", Type(fx_type::t_int));
    builder.Uniform("Mode", Type(fx_type::t_int));
    // The source annotation marks a value that is not the user's setting; a save must leave it
    // out.
    builder.Uniform("Clock", Type(fx_type::t_float), {Text("source", "timer")});
    builder.Technique("Blur").Technique("Vignette").Technique("Sharpen");
    fx::Effect effect = builder.Build();
    // A starting value unlike the preset's 0.25, so that reading 0.25 later proves the preset was
    // applied.
    effect.module.uniforms[0].value.slots[0].as_float = 1.0f;
    return effect;
}

// Has a technique named Sharpen like Blur.fx, so the bare name matches both. Plain gets its key
// from annotations, not from a preset: 70 with Ctrl, which is formatted as "70,1,0,0".
fx::Effect OtherEffect() {
    EffectBuilder builder("Other.fx");
    builder.Uniform("Level", Type(fx_type::t_float));
    builder.Technique("Sharpen").Technique("Plain", {Int("toggle", 70), Int("togglectrl", 1)});
    return builder.Build();
}

class Presets : public ::testing::Test {
protected:
    Presets() : path(folder.path() / "Preset.ini") {}

    // A failed ASSERT leaves only this function; the calling test goes on with the failure
    // recorded.
    void Write(const std::string& text) { ASSERT_TRUE(WriteFileAtomically(path, text)); }

    // Loads the preset as the application does at start: the preset first, then the effects.
    void Start(fx::Runtime& target, const std::filesystem::path& file) {
        EXPECT_TRUE(target.LoadPreset(file));
        target.AddLoadedEffect(BlurEffect());
        target.AddLoadedEffect(OtherEffect());
        // Sorting comes after both effects are added, because it orders the techniques present at
        // that time by the keys LoadPreset stored.
        fx::Runtime::SortTechniques(target.techniques, target.effects, target.sorting_keys);
        // Tells the runtime that no more effects will come. Until then, one that is listed but
        // absent may still arrive.
        target.all_loaded = true;
    }

    // The reference points into the runtime's list, so it must not be used after techniques are
    // added, moved or loaded anew. An unknown id records a failure and returns the first
    // technique, which requires the list not to be empty.
    const fx::Technique& Find(const fx::Runtime& target, const std::string& id) {
        for (const fx::Technique& technique : target.techniques) {
            if (fx::TechniqueId(technique, target.effects[technique.effect_index]) == id) return technique;
        }
        ADD_FAILURE() << "no technique " << id;
        return target.techniques.front();
    }

    // Reads values through the runtime, addressing the effect by load order and the setting by its
    // index in that effect.
    std::vector<float> Floats(fx::Runtime& target, uint64_t effect, uint64_t setting, uint64_t count) {
        std::vector<float> values(count);
        target.GetUniformFloats(target.effects[effect], target.effects[effect].settings[setting], values.data(), count);
        return values;
    }

    int32_t IntValue(fx::Runtime& target, uint64_t effect, uint64_t setting) {
        int32_t value = 0;
        target.GetUniformInts(target.effects[effect], target.effects[effect].settings[setting], &value, 1);
        return value;
    }

    // The messages belong to the process and not to a runtime, so tests that compare the full list
    // clear it first.
    static std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
        return texts;
    }

    // Reads the file on disk and not the runtime's copy. Get leaves its output alone on a miss, so
    // "(missing)" tells an absent key from an empty value.
    std::string Saved(const std::string& section, const std::string& key) {
        std::string value = "(missing)";
        fx::PresetIni::Parse(ReadFileText(path)).Get(section, key, value);
        return value;
    }

    // Declared before the path, which is built from it. Being destroyed in reverse order, the
    // folder also outlives the runtime.
    TempFolder folder;
    std::filesystem::path path;
    fx::Runtime runtime;
};

TEST_F(Presets, ApplyingSwitchesTechniquesAndSetsKeysAndValues) {
    Write(kPreset);
    Start(runtime, path);

    EXPECT_EQ(runtime.preset_definitions, (std::vector<Definition>{{"GLOBAL", "1"}}));
    // Definitions are stored under the lower-case file name, even for an effect that is not
    // loaded.
    ASSERT_EQ(runtime.effect_definitions.count("glow.fx"), 1u);
    EXPECT_TRUE(runtime.reload_requested);
    EXPECT_EQ(runtime.sorting_keys, (std::vector<std::string>{"Blur@Blur.fx", "Sharpen", "Glow@Glow.fx"}));

    // Blur stands in both lists, and being listed on wins.
    const fx::Technique& blur = Find(runtime, "Blur@Blur.fx");
    EXPECT_TRUE(blur.enabled);
    EXPECT_FALSE(blur.listed_off);
    EXPECT_TRUE(blur.toggle_key_from_preset);
    EXPECT_EQ(fx::FormatToggleKey(blur.toggle_key), "65,1,0,0");
    EXPECT_TRUE(Find(runtime, "Vignette@Blur.fx").listed_off);
    EXPECT_FALSE(Find(runtime, "Vignette@Blur.fx").enabled);
    // The bare name switches on both techniques called Sharpen, and its key applies to both. The
    // fields -1 and 99999999999 each come out as 4294967295, the largest 32-bit unsigned value,
    // and the missing fourth field as 0.
    for (const char* id : {"Sharpen@Blur.fx", "Sharpen@Other.fx"}) {
        const fx::Technique& sharpen = Find(runtime, id);
        EXPECT_TRUE(sharpen.enabled) << id;
        EXPECT_EQ(fx::FormatToggleKey(sharpen.toggle_key), "4294967295,4294967295,7,0");
    }
    // In neither list, so it is off without being marked as listed off, and it keeps its annotated
    // key.
    const fx::Technique& plain = Find(runtime, "Plain@Other.fx");
    EXPECT_FALSE(plain.enabled || plain.listed_off || plain.toggle_key_from_preset);
    EXPECT_EQ(fx::FormatToggleKey(plain.toggle_key), "70,1,0,0");

    EXPECT_EQ(Floats(runtime, 0, 0, 1), std::vector<float>{0.25f});
    // From "0.5,junk" the first component is 0.5 and the unreadable second becomes 0, while the
    // third, not given at all, keeps its 0.3.
    EXPECT_EQ(Floats(runtime, 0, 1, 3), (std::vector<float>{0.5f, 0.0f, 0.3f}));
    EXPECT_EQ(IntValue(runtime, 0, 2), 1);
    EXPECT_EQ(IntValue(runtime, 0, 3), -3);
    // Only the leading digits of "12abc" are read.
    EXPECT_EQ(IntValue(runtime, 0, 4), 12);

    // Glow is switched on but not loaded, so it is reported. Fog, from the same file, is only
    // listed as off and is not.
    EXPECT_EQ(runtime.PresetEffectFiles(), std::vector<std::string>{"Glow@Glow.fx"});
    // Sharpen names no file and so adds none to this list.
    EXPECT_EQ(fx::ListedEffectFiles(runtime.preset), (std::vector<std::string>{"Blur.fx", "Glow.fx"}));
}

TEST_F(Presets, SaveRoundTripKeepsStateAndWhatBelongsToMissingEffects) {
    Write(kPreset);
    Start(runtime, path);
    runtime.SetTechniqueEnabled(0, false);  // Blur@Blur.fx, first in the stored order
    // Moves Blur from the front to index 3, behind both Sharpen techniques and Plain.
    runtime.MoveTechnique(0, 3);
    fx::Effect& blur = runtime.effects[0];
    // The last component is too small for the six decimals that are written, so it is saved as
    // 0.000000 and read back as 0.
    const float strength = 0.5f, tint[3] = {1.0f, -2.25f, 1e-7f};
    runtime.SetUniformFloats(blur, blur.settings[0], &strength, 1);
    runtime.SetUniformFloats(blur, blur.settings[1], tint, 3);
    // Given in another letter case than the file's [blur.FX]; the definition must end up in that
    // same section.
    runtime.SetDefinition("BLUR.fx", "QUALITY", "2");
    runtime.SetPresetValue("Addon:Grain", "Amount", "7");
    // An edit made on disk meanwhile survives the save.
    Write(ReadFileText(path) + "[Notes]\nText=kept\n");

    ASSERT_TRUE(runtime.SavePreset());
    EXPECT_FALSE(runtime.preset_changed);

    // Techniques that are loaded come first, by full id and in their current order. The bare
    // Sharpen and the absent Glow match no loaded id and are kept behind them.
    EXPECT_EQ(Saved("", "Techniques"), "Sharpen@Blur.fx,Sharpen@Other.fx,Sharpen,Glow@Glow.fx");
    // Blur was switched off above and joins Vignette. Fog stays for its absent effect, and Plain,
    // which was in neither list, is not added.
    EXPECT_EQ(Saved("", "TechniquesOff"), "Blur@Blur.fx,Vignette@Blur.fx,Fog@Glow.fx");
    // With loading finished, the order holds only techniques that exist, so Glow is not in it.
    EXPECT_EQ(Saved("", "TechniqueSorting"),
              "Sharpen@Blur.fx,Sharpen@Other.fx,Plain@Other.fx,Blur@Blur.fx,Vignette@Blur.fx");
    EXPECT_EQ(Saved("", "KeyBlur@Blur.fx"), "65,1,0,0");
    // The key given for the bare name is now written for each full id.
    EXPECT_EQ(Saved("", "KeySharpen@Other.fx"), "4294967295,4294967295,7,0");
    EXPECT_EQ(Saved("", "KeyGlow@Glow.fx"), "71,0,0,1");
    // A key that came from the effect's own annotations is not copied into the preset.
    EXPECT_EQ(Saved("", "KeyPlain@Other.fx"), "(missing)");
    EXPECT_EQ(Saved("", "PreprocessorDefinitions"), "GLOBAL=1");
    EXPECT_EQ(Saved("Blur.fx", "Strength"), "0.500000");
    EXPECT_EQ(Saved("Blur.fx", "Tint"), "1.000000,-2.250000,0.000000");
    EXPECT_EQ(Saved("Blur.fx", "Count"), "-3");
    EXPECT_EQ(Saved("Blur.fx", "Clock"), "(missing)");
    EXPECT_EQ(Saved("Blur.fx", "PreprocessorDefinitions"), "QUALITY=2");
    EXPECT_EQ(Saved("Glow.fx", "PreprocessorDefinitions"), "GLOW_STEPS=4");
    EXPECT_EQ(Saved("Glow.fx", "Radius"), "3");
    // The preset had no section for Other.fx; its settings are written with their current values
    // all the same.
    EXPECT_EQ(Saved("Other.fx", "Level"), "0.000000");
    EXPECT_EQ(Saved("Addon:Grain", "Amount"), "7");
    EXPECT_EQ(Saved("Notes", "Text"), "kept");
    const std::string text = ReadFileText(path);
    EXPECT_NE(text.find("; user notes\n"), std::string::npos);
    // The section and the key keep the spelling the user gave them, though the effect calls them
    // Blur.fx and Strength.
    EXPECT_NE(text.find("[blur.FX]\nstrength=0.500000\n"), std::string::npos) << text;

    // A new runtime knows only what reached the disk, so this checks the save and not leftover
    // state.
    fx::Runtime reloaded;
    Start(reloaded, path);
    EXPECT_FALSE(Find(reloaded, "Blur@Blur.fx").enabled);
    EXPECT_TRUE(Find(reloaded, "Blur@Blur.fx").listed_off);
    EXPECT_TRUE(Find(reloaded, "Sharpen@Other.fx").enabled);
    EXPECT_EQ(Floats(reloaded, 0, 1, 3), (std::vector<float>{1.0f, -2.25f, 0.0f}));
    EXPECT_EQ(reloaded.DefinitionValue("blur.fx", "QUALITY"), "2");
    std::vector<std::string> order;
    for (const fx::Technique& technique : reloaded.techniques) {
        order.push_back(fx::TechniqueId(technique, reloaded.effects[technique.effect_index]));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Sharpen@Blur.fx", "Sharpen@Other.fx", "Plain@Other.fx",
                                               "Blur@Blur.fx", "Vignette@Blur.fx"}));
}

// An effect file whose name holds a comma keeps its techniques through a save: the list names
// them whole, and the next load finds them on, in their place, and the effect installed.
TEST_F(Presets, AnEffectFileWithACommaInItsNameSavesAndLoadsTheSameList) {
    Write("Techniques=Blur@Blur.fx\n");
    // Start would add the wrong effects, so this repeats its steps with an effect whose file name
    // holds a comma. The order is the same: preset, effects, sorting, then all_loaded.
    const auto start = [&](fx::Runtime& target) {
        EXPECT_TRUE(target.LoadPreset(path));
        target.AddLoadedEffect(BlurEffect());
        EffectBuilder warm("Warm, v2.fx");
        warm.Technique("Comma").Technique("Plain");
        target.AddLoadedEffect(warm.Build());
        fx::Runtime::SortTechniques(target.techniques, target.effects, target.sorting_keys);
        target.all_loaded = true;
    };
    start(runtime);
    // Searches by name, so the test does not depend on where sorting put the technique.
    for (uint64_t i = 0; i < runtime.techniques.size(); ++i)
        if (runtime.techniques[i].name == "Comma") runtime.SetTechniqueEnabled(i, true);
    ASSERT_TRUE(runtime.SavePreset());
    // The entry with a comma is quoted as a whole; the one without stays plain.
    EXPECT_EQ(Saved("", "Techniques"), "Blur@Blur.fx,\"Comma@Warm, v2.fx\"");

    fx::Runtime reloaded;
    start(reloaded);
    EXPECT_TRUE(Find(reloaded, "Comma@Warm, v2.fx").enabled);
    EXPECT_FALSE(Find(reloaded, "Plain@Warm, v2.fx").enabled);
    EXPECT_TRUE(Find(reloaded, "Blur@Blur.fx").enabled);
    // Split at its comma, the entry would turn into two unknown names and be reported as not
    // installed.
    EXPECT_TRUE(reloaded.PresetEffectProblems().empty());
    std::vector<std::string> order, reloadedOrder;
    for (const fx::Technique& technique : runtime.techniques)
        order.push_back(fx::TechniqueId(technique, runtime.effects[technique.effect_index]));
    for (const fx::Technique& technique : reloaded.techniques)
        reloadedOrder.push_back(fx::TechniqueId(technique, reloaded.effects[technique.effect_index]));
    EXPECT_EQ(reloadedOrder, order);
    ASSERT_TRUE(reloaded.SavePreset());
    // A second round gives the same text, so the quotes do not pile up.
    EXPECT_EQ(Saved("", "Techniques"), "Blur@Blur.fx,\"Comma@Warm, v2.fx\"");
}

TEST_F(Presets, SortingOfMissingEffectsIsKeptOnlyWhileLoading) {
    // Blur is listed on and off: it is on, and the save lists it as on only.
    Write("Techniques=Glow@Glow.fx,Blur@Blur.fx\n"
          "TechniquesOff=Blur@Blur.fx\n"
          "TechniqueSorting=Glow@Glow.fx,Blur@Blur.fx\n");
    Start(runtime, path);
    // Goes back to the state in which effects are still arriving, where Glow.fx may yet appear.
    runtime.all_loaded = false;
    ASSERT_TRUE(runtime.SavePreset());
    // Unlisted techniques group by effect, named after their first technique: SHARPEN, VIGNETTE.
    EXPECT_EQ(Saved("", "TechniqueSorting"),
              "Glow@Glow.fx,Blur@Blur.fx,Sharpen@Other.fx,Plain@Other.fx,Vignette@Blur.fx,Sharpen@Blur.fx");
    // Once loading is over, the absent Glow loses its place in the sorting but stays in the list
    // of techniques that are on.
    runtime.all_loaded = true;
    ASSERT_TRUE(runtime.SavePreset());
    EXPECT_EQ(Saved("", "TechniqueSorting"),
              "Blur@Blur.fx,Sharpen@Other.fx,Plain@Other.fx,Vignette@Blur.fx,Sharpen@Blur.fx");
    EXPECT_EQ(Saved("", "Techniques"), "Blur@Blur.fx,Glow@Glow.fx");
    // Blur was the only one listed as off. With nothing left to list, the key is absent and not
    // merely empty.
    EXPECT_EQ(Saved("", "TechniquesOff"), "(missing)");
}

TEST_F(Presets, ReloadingIsAskedOnlyWhenDefinitionsChange) {
    Write(kPreset);
    Start(runtime, path);
    // Loading and starting asked for a reload already; clearing the flag lets the steps below show
    // only their own requests.
    runtime.reload_requested = false;
    const uint64_t version = runtime.preset_version;

    const float changed = 0.75f;
    // Changes a value without touching definitions, so that loading the file again has something
    // to put back.
    runtime.SetUniformFloats(runtime.effects[0], runtime.effects[0].settings[0], &changed, 1);
    runtime.preset_changed = true;

    // Glow.fx is listed but not loaded: while effects still load it may yet come.
    runtime.all_loaded = false;
    EXPECT_TRUE(runtime.LoadPreset(path));
    EXPECT_TRUE(runtime.reload_requested);
    runtime.reload_requested = false;

    runtime.all_loaded = true;
    // The same file again, now with loading finished: its definitions are those already in use, so
    // the values are applied without a reload.
    EXPECT_TRUE(runtime.LoadPreset(path));
    EXPECT_FALSE(runtime.reload_requested);
    EXPECT_FALSE(runtime.preset_changed);
    // Each load counts once, even when the file has not changed.
    EXPECT_EQ(runtime.preset_version, version + 2);
    EXPECT_EQ(Floats(runtime, 0, 0, 1), std::vector<float>{0.25f});

    // Each text is added to the end of the preset and merges with what stands there: [Blur.fx]
    // joins [blur.FX], and "[]" returns to the leading section, where GLOBAL=2 replaces GLOBAL=1.
    // Each load is compared with the state the previous round left.
    for (const char* extra : {"[Blur.fx]\nPreprocessorDefinitions=QUALITY=3\n",
                              "[glow.fx]\nPreprocessorDefinitions=GLOW_STEPS=5\n",
                              "[]\nPreprocessorDefinitions=GLOBAL=2\n"}) {
        Write(std::string(kPreset) + extra);
        EXPECT_TRUE(runtime.LoadPreset(path));
        EXPECT_TRUE(runtime.reload_requested) << extra;
        runtime.reload_requested = false;
    }
}

// Switching presets without a load names what the new preset uses that does not run, an effect
// that did not compile with its error, and takes the old preset's warnings off the Messages page.
TEST_F(Presets, SwitchingWithoutALoadNamesTheNewPresetsEffectsThatDoNotRun) {
    ClearRecentMessages();
    Write(kPreset);
    EXPECT_TRUE(runtime.LoadPreset(path));
    runtime.AddLoadedEffect(BlurEffect());
    // The error text ends in a line break, which the problem and the message below must not carry.
    runtime.AddLoadedEffect(EffectBuilder("Bad.fx").Failed("Bad.fx(2, 1): error X3000: syntax error\n").Build());
    runtime.all_loaded = true;
    runtime.reload_requested = false;
    const std::filesystem::path second = folder.path() / "Second.ini";
    std::string text = kPreset;
    // Replaces only the value of the Techniques line; 11 is the length of "Techniques=".
    // "TechniquesOff=" does not match the search. All else stays equal, definitions included,
    // which is why no reload is asked for below.
    text.replace(text.find("Techniques=") + 11, text.find('\n', text.find("Techniques=")) - text.find("Techniques=") - 11,
                 "Blur@Blur.fx,Fog@Bad.fx,Gone@Gone.fx");
    ASSERT_TRUE(WriteFileAtomically(second, text));

    // The effect that did not compile holds the places the new preset gives it, and only those.
    const auto heldPlaces = [&] {
        std::vector<std::string> names;
        for (const fx::Technique& technique : runtime.techniques)
            if (!runtime.effects[technique.effect_index].compiled) names.push_back(technique.name);
        return names;
    };
    // The first preset names nothing from Bad.fx, so it has no place in the list yet.
    EXPECT_TRUE(heldPlaces().empty());
    EXPECT_TRUE(runtime.LoadPreset(second));
    EXPECT_FALSE(runtime.reload_requested);
    EXPECT_EQ(heldPlaces(), std::vector<std::string>{"Fog"});
    const std::vector<fx::PresetEffectProblem> problems = runtime.PresetEffectProblems();
    // Bad.fx is present but failed, Gone.fx is not there at all; Blur runs and is no problem.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_TRUE(problems[0].failed);
    EXPECT_EQ(problems[0].error, "Bad.fx(2, 1): error X3000: syntax error");
    EXPECT_FALSE(problems[1].failed);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Bad.fx did not compile: Bad.fx(2, 1): error X3000: syntax error",
                                                        "The preset uses Gone@Gone.fx, which is not installed."}));

    EXPECT_TRUE(runtime.LoadPreset(path));
    // Going back removes the place held for Fog, and the messages are replaced by the one that
    // fits the first preset.
    EXPECT_TRUE(heldPlaces().empty());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The preset uses Glow@Glow.fx, which is not installed."});
    ClearRecentMessages();
}

TEST_F(Presets, DefinitionsFallBackAndChangeOnlyPerEffect) {
    // A definition is looked up in the effect's own values, then in the preset and last in the
    // settings. SHARED stands in two of them to show which comes first.
    runtime.settings.PreprocessorDefinitions = {{"DEPTH", "settings"}, {"SHARED", "settings"}};
    runtime.preset_definitions = {{"SHARED", "preset"}};
    EXPECT_EQ(runtime.DefinitionValue("Blur.fx", "DEPTH"), "settings");
    EXPECT_EQ(runtime.DefinitionValue("Blur.fx", "SHARED"), "preset");
    EXPECT_EQ(runtime.DefinitionValue("Blur.fx", "NONE"), "");

    // The effect has no value of its own, so an empty one changes nothing.
    runtime.SetDefinition("Blur.fx", "SHARED", "");
    EXPECT_FALSE(runtime.preset_changed || runtime.reload_requested || runtime.pending_revert);

    runtime.SetDefinition("Blur.fx", "SHARED", "mine");
    EXPECT_EQ(runtime.DefinitionValue("BLUR.FX", "SHARED"), "mine");
    EXPECT_TRUE(runtime.preset_changed && runtime.reload_requested);
    ASSERT_TRUE(runtime.pending_revert);
    // No old value means the effect had none of its own, so a revert has to remove the definition
    // and not set it to empty text.
    EXPECT_FALSE(runtime.pending_revert->old_value);

    // An empty value removes the effect's own definition. The value it had is kept for a revert.
    runtime.SetDefinition("blur.fx", "SHARED", "");
    EXPECT_EQ(runtime.pending_revert->old_value, std::optional<std::string>("mine"));
    // The last definition of an effect takes its entry with it.
    EXPECT_TRUE(runtime.effect_definitions.empty());
}

TEST_F(Presets, AddonValuesAreSetOnceAndSurviveSaves) {
    Write("[Addon]\nLevel=3\n");
    EXPECT_TRUE(runtime.LoadPreset(path));
    // The same value under another letter case is no change, so nothing is stored and nothing
    // needs saving.
    runtime.SetPresetValue("addon", "level", "3");
    EXPECT_FALSE(runtime.preset_changed);
    EXPECT_TRUE(runtime.addon_values.empty());

    runtime.SetPresetValue("Addon", "Level", "4");
    runtime.SetPresetValue("ADDON", "LEVEL", "5");
    // Two spellings of one name share an entry, and the later value wins.
    ASSERT_EQ(runtime.addon_values.size(), 1u);
    EXPECT_EQ(runtime.PresetValue("addon", "Level"), "5");
    EXPECT_TRUE(runtime.preset_changed);
    ASSERT_TRUE(runtime.SavePreset());
    // Without techniques both lists are written empty, and the new value replaces the old one in
    // place under the spelling read from the file.
    EXPECT_EQ(ReadFileText(path), "Techniques=\nTechniqueSorting=\n[Addon]\nLevel=5\n");
}

TEST_F(Presets, FailedWritesKeepThePresetState) {
    Write(kPreset);
    Start(runtime, path);
    runtime.SetTechniqueEnabled(3, true);  // Plain@Other.fx
    ASSERT_TRUE(runtime.preset_changed);
    const std::string before = runtime.preset.Serialize();

    // A path below a regular file cannot be created, so this write has to fail.
    EXPECT_FALSE(runtime.SavePresetAs(path / "below-a-file.ini"));
    std::filesystem::create_directory(folder.path() / "taken");
    // The name is taken by a folder, which a file cannot replace.
    EXPECT_FALSE(runtime.SavePresetAs(folder.path() / "taken"));
    // A failed save under a new name must leave the runtime on its old path, still with changes to
    // save and with the document as it was.
    EXPECT_EQ(runtime.preset_path, path);
    EXPECT_TRUE(runtime.preset_changed);
    EXPECT_EQ(runtime.preset.Serialize(), before);

    // A preset that exists but cannot be read is never replaced by one built from nothing.
    const std::filesystem::path link = folder.path() / "Linked.ini";
    // A link to itself: it exists, but following it never ends at a file, so reading fails.
    std::filesystem::create_symlink(link, link);
    // Set directly, so that the save meets the unreadable file without a load before it.
    runtime.preset_path = link;
    EXPECT_FALSE(runtime.SavePreset());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(runtime.preset_changed);

    // Nor is one past the size limit, which loads as empty.
    const std::filesystem::path large = folder.path() / "Large.ini";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // next one extends the file to one byte over the limit.
    std::ofstream(large) << kPreset;
    std::filesystem::resize_file(large, kLargestIniFile + 1);
    EXPECT_FALSE(runtime.LoadPreset(large));
    EXPECT_EQ(runtime.preset.Serialize(), "");
    // Makes a change, so there is something that a save would want to write.
    runtime.SetPresetValue("Addon", "Level", "5");
    EXPECT_FALSE(runtime.SavePreset());
    EXPECT_EQ(std::filesystem::file_size(large), kLargestIniFile + 1);

    // A runtime that never loaded a preset has no path to write to.
    fx::Runtime empty;
    EXPECT_FALSE(empty.SavePreset());
}

// The user's own link to their own preset is loaded from where it leads, and saving replaces the
// file it leads to and keeps the link; one leading into another user's folder or one anyone may
// write to is named with where it leads, loads as empty and is never saved over.
TEST_F(Presets, ALinkToAPresetIsUsedOnlyWhereItLeadsPasses) {
    int number = 0;
    for (const testing_support::LinkTarget& c : testing_support::LinkTargets()) {
        ClearRecentMessages();
        // A number per case keeps the folders and links apart, since all cases share one temporary
        // folder.
        const std::string name = std::to_string(++number);
        const std::filesystem::path conf = folder.path() / ("conf" + name), target = conf / "P0.ini";
        const std::filesystem::path link = folder.path() / ("P" + name + ".ini");
        std::filesystem::create_directories(conf);
        std::ofstream(target) << kPreset;
        std::filesystem::create_symlink(target, link);
        // Puts the folder into the state this case is about. An empty why means that the link may
        // be followed.
        c.judge(conf);

        fx::Runtime linked;
        EXPECT_EQ(linked.LoadPreset(link), c.why.empty()) << c.name;
        linked.AddLoadedEffect(BlurEffect());
        linked.AddLoadedEffect(OtherEffect());
        fx::Runtime::SortTechniques(linked.techniques, linked.effects, linked.sorting_keys);
        linked.all_loaded = true;
        // Made in each case, so that both a successful and a refused save have a change to write.
        linked.SetTechniqueEnabled(3, true);  // Plain@Other.fx
        if (c.why.empty()) {
            EXPECT_TRUE(Find(linked, "Blur@Blur.fx").enabled) << c.name;
            EXPECT_TRUE(MessageTexts().empty()) << c.name;
            ASSERT_TRUE(linked.SavePreset()) << c.name;
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
            // The change must have reached the file behind the link, while the link itself is
            // still a link.
            EXPECT_NE(ReadFileText(target).find("Plain@Other.fx"), std::string::npos) << c.name;
            continue;
        }
        // The preset loaded as empty, so even the technique it lists as on stays off.
        EXPECT_FALSE(Find(linked, "Blur@Blur.fx").enabled) << c.name;
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{link.string() + " leads to " + conf.string() + ", which " +
                                                           c.why + ", so Corvanta leaves it out and does not write "
                                                                   "over it."})
            << c.name;
        // The refusal lasts beyond the load: a later change does not make the file writable for
        // the runtime.
        EXPECT_FALSE(linked.SavePreset()) << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        EXPECT_EQ(testing_support::ReadAll(target), kPreset) << c.name;
    }
}

// A saved preset keeps its access list, attributes and other names.
TEST_F(Presets, ASavedPresetKeepsItsAccessAndOtherNames) {
    // Not each system and user can set up the access being tested, so the test is skipped with the
    // reason given.
    if (const std::string why = testing_support::WhyAccessCannotBeTried(folder.path()); !why.empty())
        GTEST_SKIP() << why;
    Write(kPreset);
    Start(runtime, path);
    // The helper runs the save between its looks at the file and returns an empty text when
    // everything was kept.
    EXPECT_EQ(testing_support::KeepsAccessAndNames(path, kPreset,
                                                   [&] {
                                                       runtime.SetTechniqueEnabled(3, true);  // Plain@Other.fx
                                                       runtime.SavePreset();
                                                   }),
              "");
}

// An auto-save that fails is said once with its cause, however often it comes, and is not tried
// again until something changes: the preset, the file, or a save the user asks for.
TEST_F(Presets, AFailedAutoSaveIsSaidOnceWithItsCauseAndTriedAgainOnlyAfterAChange) {
    Write(kPreset);
    Start(runtime, path);
    runtime.SetTechniqueEnabled(3, true);  // Plain@Other.fx
    // An immutable file cannot be replaced even by its owner. Setting the mark needs privileges
    // and a file system that knows it, so the test is skipped where that fails.
    if (std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is refused here";
    testing_support::CreatedNames made(folder.path());
    ASSERT_TRUE(made.Watching());
    // The log goes to stderr, and its lines are counted further down.
    testing::internal::CaptureStderr();
    // Stands for many auto-saves in a row. All report failure, but only the first creates a
    // temporary file, which is how a real attempt is recognised.
    for (int second = 0; second < 18; ++second) EXPECT_FALSE(runtime.SavePreset());
    EXPECT_EQ(made.Made("Preset.ini.tmp"), 1);
    // Switching the technique back is a change as well. It allows one more attempt, and the second
    // call after it makes none.
    runtime.SetTechniqueEnabled(3, false);
    EXPECT_FALSE(runtime.SavePreset());
    EXPECT_FALSE(runtime.SavePreset());
    EXPECT_EQ(made.Made("Preset.ini.tmp"), 1) << "once more after a change of the preset";
    // A save the user asks for is tried although nothing has changed since the last failure.
    EXPECT_FALSE(runtime.SavePreset(SaveAsked::Now));
    EXPECT_EQ(made.Made("Preset.ini.tmp"), 1) << "once more when the user asks";
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "Could not save the preset " + path.string() + ": the file is marked immutable.\n";
    size_t count = 0;
    // Counts the message in the whole log. Three attempts failed for the same cause, yet it must
    // stand there once.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << log;
    EXPECT_TRUE(runtime.preset_changed);

    // Clearing the mark changes the file, so the next auto-save is tried without any change of the
    // preset. It also lets the temporary folder be removed.
    ASSERT_EQ(std::system(("chattr -i '" + path.string() + "'").c_str()), 0);
    EXPECT_TRUE(runtime.SavePreset()) << "the file changed";
    EXPECT_FALSE(runtime.preset_changed);
}

TEST_F(Presets, NumbersAreWrittenWithADotWhateverTheLocale) {
    testing_support::CommaDecimalLocale comma(folder.path());
    if (!comma.On()) GTEST_SKIP() << "no comma-decimal locale could be made";
    char probe[16];
    // Formatted while the locale is active and checked later, to prove that ordinary formatting
    // really was affected.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);

    Write("[Blur.fx]\nStrength=0.75\n");
    Start(runtime, path);
    // Reading and saving both happen under the comma locale. Locale-bound parsing would stop at
    // the dot and read 0.75 as 0.
    const std::vector<float> read = Floats(runtime, 0, 0, 1);
    const bool written = runtime.SavePreset();
    // Restored before the checks, so that an ASSERT leaving the test early cannot carry the locale
    // into the next one.
    comma.Restore();

    EXPECT_STREQ(probe, "0,5");  // the locale really uses a comma
    EXPECT_EQ(read, std::vector<float>{0.75f});
    ASSERT_TRUE(written);
    EXPECT_EQ(Saved("Blur.fx", "Strength"), "0.750000");
}

}  // namespace
