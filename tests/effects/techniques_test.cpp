/*
 * Checks how loaded effects become an ordered list of techniques and how that list goes back into
 * a preset. AddLoadedEffect appends an effect and its technique records, SortTechniques puts the
 * records in the stored order, and SortingKeys joins the resulting order with the stored keys of
 * effects that have no techniques to show yet. Effects and techniques are separate vectors linked
 * by effect_index, so sorting moves only the techniques. The all_loaded flag decides how long keys
 * of unknown effects are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/comma_list.hpp"
#include "effect_fixture.hpp"
#include "effects/runtime.hpp"

namespace {

using fixture::EffectBuilder;
using fixture::Float;
using fixture::Int;
using fixture::Text;

// The runtime is used without Init; effects are built in memory and handed over as if they had
// just been loaded.
class Techniques : public ::testing::Test {
protected:
    void Add(EffectBuilder& builder) { runtime.AddLoadedEffect(builder.Build()); }

    // Adds one effect per entry, each with the named techniques, as Update does.
    void Load(const std::vector<std::pair<std::string, std::vector<std::string>>>& files) {
        // The order of the entries decides the effect indices: the first file added to an empty
        // runtime is effect 0.
        for (const auto& [file, names] : files) {
            EffectBuilder builder(file);
            for (const std::string& name : names) builder.Technique(name);
            Add(builder);
        }
    }

    // Looks the effect up through effect_index and so also checks that the link survived the
    // sorting.
    std::vector<std::string> RunOrder() const {
        std::vector<std::string> ids;
        for (const fx::Technique& technique : runtime.techniques) {
            ids.push_back(fx::TechniqueId(technique, runtime.effects[technique.effect_index]));
        }
        return ids;
    }

    // Keeps the keys in the runtime as well as passing them on, because SortTechniques is static
    // and sees only its arguments, while SortingKeys reads the stored member later.
    void Sort(std::vector<std::string> stored) {
        runtime.sorting_keys = std::move(stored);
        fx::Runtime::SortTechniques(runtime.techniques, runtime.effects, runtime.sorting_keys);
    }

    fx::Runtime runtime;
};

TEST_F(Techniques, LoadedEffectsAddOneRecordPerTechniqueFromItsAnnotations) {
    EffectBuilder failed("Broken.fx");
    // The preset lists nothing of this effect, so it takes up a place in effects but adds no
    // technique. Blur.fx therefore gets effect index 1.
    failed.Technique("Never").Failed("Broken.fx(3, 1): error X3000: syntax error\nsecond line");
    Add(failed);
    EffectBuilder blur("Blur.fx");
    // Annotations that do not fit are made harmless: hidden 0.5 counts as false, a timeout of -5
    // becomes 0, and the number given as a label on the second technique leaves that label empty.
    blur.Technique("Blur", {Text("ui_label", "Soft blur"), Text("ui_tooltip", "Blurs"), Float("hidden", {0.5f}),
                            Int("timeout", -5)})
        .Technique("Flash", {Int("ui_label", 3), Int("enabled_in_screenshot", 0), Int("timeout", 2000),
                             Int("hidden", 1), Int("enabled", 1, fxlang::fx_type::t_bool)});
    Add(blur);

    ASSERT_EQ(runtime.effects.size(), 2u);
    ASSERT_EQ(runtime.techniques.size(), 2u);
    const fx::Technique& first = runtime.techniques[0];
    EXPECT_EQ(fx::TechniqueId(first, runtime.effects[1]), "Blur@Blur.fx");
    EXPECT_EQ(first.label, "Soft blur");
    EXPECT_EQ(first.tooltip, "Blurs");
    EXPECT_FALSE(first.hidden);
    EXPECT_EQ(first.timeout, 0);
    EXPECT_TRUE(first.enabled_in_screenshot);
    EXPECT_EQ(first.effect_index, 1u);
    EXPECT_FALSE(first.enabled);

    const fx::Technique& second = runtime.techniques[1];
    EXPECT_EQ(second.label, "");
    EXPECT_FALSE(second.enabled_in_screenshot);
    EXPECT_EQ(second.timeout, 2000);
    EXPECT_EQ(second.technique_index, 1u);
    // Hidden and enabled by annotation: on without the preset, for its timeout.
    EXPECT_TRUE(second.enabled);
    EXPECT_FLOAT_EQ(second.time_left, 2000.0f);
}

// The reason is the first line that is not a warning, even if it lacks the word "error", as the
// invalid module message shows. The line break at the end of each expected text proves that
// nothing else was added to the reason.
TEST_F(Techniques, AFailedEffectLogsItsFirstErrorLineAsTheReason) {
    const struct {
        const char* messages;
        const char* logged;
    } cases[] = {
        {"F.fx(2, 1): preprocessor warning: not enough arguments\nF.fx(2, 1): error X3000: syntax error\n",
         "F.fx did not compile: F.fx(2, 1): error X3000: syntax error\n"},
        {"F.fx(2, 1): warning X3206: implicit truncation of vector type\nthe compiler made an invalid module: x\n",
         "F.fx did not compile: the compiler made an invalid module: x\n"},
        {"F.fx(1, 1): preprocessor error: unexpected end of file\n",
         "F.fx did not compile: F.fx(1, 1): preprocessor error: unexpected end of file\n"},
        // The effect's own folder is left off; another file's is not.
        {"/fx/F.fx(3, 2): error X3004: undeclared identifier 'x'\n",
         "F.fx did not compile: F.fx(3, 2): error X3004: undeclared identifier 'x'\n"},
        {"/fx/other/I.fxh(3, 2): error X3004: undeclared identifier 'x'\n",
         "F.fx did not compile: other/I.fxh(3, 2): error X3004: undeclared identifier 'x'\n"},
        {"/lib/I.fxh(3, 2): error X3004: undeclared identifier 'x'\n",
         "F.fx did not compile: /lib/I.fxh(3, 2): error X3004: undeclared identifier 'x'\n"},
        // The compiler names files escaped, so that a line break in one keeps the message one line;
        // the reason keeps them so, escaped once, and the compiler's words as they are.
        {"/fx/bs\\\\nX/I.fxh(3, 2): error X3004: undeclared identifier 'a\\b'\n",
         "F.fx did not compile: bs\\\\nX/I.fxh(3, 2): error X3004: undeclared identifier 'a\\b'\n"},
    };
    for (const auto& c : cases) {
        EffectBuilder failed("F.fx");
        failed.Failed(c.messages);
        ::testing::internal::CaptureStderr();
        fx::Effect effect = failed.Build();
        // Set after Build, because the folder of this path is what gets cut from the front of file
        // names: /fx/other/I.fxh becomes other/I.fxh, while /lib/I.fxh stays whole.
        effect.path = "/fx/F.fx";
        runtime.AddLoadedEffect(std::move(effect));
        // Searched for as a part of the output, so whatever the log writes around the message does
        // not matter.
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.logged), std::string::npos) << c.logged;
    }
}

TEST_F(Techniques, SortingFollowsTheStoredOrderThenGroupsTheRest) {
    // Loaded in neither stored nor alphabetical order, so a correct result cannot come from
    // leaving the list alone.
    Load({{"Zeta.fx", {"Zoom"}}, {"Effect.fx", {"A", "B", "C"}}, {"Alpha.fx", {"Wave", "Ripple"}}});
    // C is not stored and sorts under A, the first technique of its effect, so it comes before
    // Wave and Zoom. Wave stays ahead of Ripple because techniques of one effect keep their
    // declared order.
    Sort({"B@Effect.fx", "A@Effect.fx"});
    // Unlisted effects sort by their first technique's upper-cased name: WAVE before ZOOM.
    EXPECT_EQ(RunOrder(), (std::vector<std::string>{"B@Effect.fx", "A@Effect.fx", "C@Effect.fx", "Wave@Alpha.fx",
                                                    "Ripple@Alpha.fx", "Zoom@Zeta.fx"}));

    // Of a repeated key the first occurrence counts, so Ripple leads and its later copies have no
    // effect. B and C follow the stored keys under their effect's first name, A, and Wave comes
    // last.
    Sort({"Ripple@Alpha.fx", "Ripple@Alpha.fx", "Zoom@Zeta.fx", "A@Effect.fx", "Ripple@Alpha.fx"});
    EXPECT_EQ(RunOrder(), (std::vector<std::string>{"Ripple@Alpha.fx", "Zoom@Zeta.fx", "A@Effect.fx",
                                                    "B@Effect.fx", "C@Effect.fx", "Wave@Alpha.fx"}));
}

TEST_F(Techniques, BareNamesPlaceEveryTechniqueOfThatName) {
    EffectBuilder second("Second.fx");
    second.Technique("Sharpen", {Text("ui_label", "beta")}).Technique("Other");
    EffectBuilder first("First.fx");
    first.Technique("Sharpen", {Text("ui_label", "Alpha")});
    Add(second);
    Add(first);
    // The bare name matches a technique in both effects. First.fx comes out ahead although it was
    // added later, so the order of loading does not decide between equal names.
    Sort({"Other@Second.fx", "Sharpen"});
    EXPECT_EQ(RunOrder(),
              (std::vector<std::string>{"Other@Second.fx", "Sharpen@First.fx", "Sharpen@Second.fx"}));
}

// An effect that did not compile keeps its stored places after the load too: mended, it runs
// where it did.
TEST_F(Techniques, SortingKeysKeepThePlacesOfEffectsStillLoadingOrNotCompiled) {
    Load({{"B.fx", {"B"}}, {"A.fx", {"A"}}, {"N.fx", {"N"}}});
    EffectBuilder failed("Failed.fx");
    Add(failed.Failed("error"));
    Sort({"B@B.fx", "X@X.fx", "Gone@Failed.fx", "Bare", "A@A.fx", "Missing@A.fx"});
    ASSERT_EQ(RunOrder(), (std::vector<std::string>{"B@B.fx", "A@A.fx", "N@N.fx"}));

    EXPECT_EQ(runtime.SortingKeys(),
              (std::vector<std::string>{"B@B.fx", "X@X.fx", "Gone@Failed.fx", "Bare", "A@A.fx", "N@N.fx"}));
    runtime.all_loaded = true;
    EXPECT_EQ(runtime.SortingKeys(), (std::vector<std::string>{"B@B.fx", "Gone@Failed.fx", "A@A.fx", "N@N.fx"}));
    // Failed.fx was the fourth to be added. Once it counts as compiled without having a technique
    // Gone, its key is given up too.
    runtime.effects[3].compiled = true;
    EXPECT_EQ(runtime.SortingKeys(), (std::vector<std::string>{"B@B.fx", "A@A.fx", "N@N.fx"}));
}

// The preset's techniques of an effect that did not compile keep their places (and their tiles):
// one record for each id the preset lists, on or off, exactly as written, with what the effect's
// last compile said of it. They run nothing, and the preset written from them is the one read.
TEST_F(Techniques, AnEffectThatDidNotCompileHoldsThePlacesOfTheTechniquesThePresetLists) {
    const std::string stored = "Glow@Tint.fx,Tint@Tint.fx,Stripes@Stripes.fx,Spare@Tint.fx";
    runtime.preset = fx::PresetIni::Parse(
        "Techniques=Tint@Tint.fx,Stripes@Stripes.fx,Tint@tint.fx,Tint\n"
        "TechniquesOff=Glow@Tint.fx,Tint@Tint.fx\n"
        "TechniqueSorting=" + stored + "\n");
    runtime.sorting_keys = SplitCommaList(stored);
    EffectBuilder tint("Tint.fx");
    tint.Technique("Tint", {Text("ui_label", "Blue tint"), Text("ui_tooltip", "Blue")}).Technique("Glow").Technique("Spare");
    Add(tint);
    // Imitates a reload. The label and tooltip expected further down can only come from what the
    // runtime remembered when the working Tint.fx was added.
    runtime.effects.clear();
    runtime.techniques.clear();

    // Broken, as the next load finds it.
    EffectBuilder broken("Tint.fx");
    Add(broken.Failed("Tint.fx(3, 1): error X3000: syntax error"));
    Load({{"Stripes.fx", {"Stripes"}}});
    fx::Runtime::SortTechniques(runtime.techniques, runtime.effects, runtime.sorting_keys);
    runtime.all_loaded = true;
    // Glow and Tint get records because the preset lists them as off and on. Spare gets none: a
    // place in the sorting is not enough. The case variant and the bare name do not produce
    // records of their own either.
    ASSERT_EQ(RunOrder(), (std::vector<std::string>{"Glow@Tint.fx", "Tint@Tint.fx", "Stripes@Stripes.fx"}));
    const fx::Technique& glow = runtime.techniques[0];
    EXPECT_FALSE(glow.enabled);
    EXPECT_TRUE(glow.listed_off);
    const fx::Technique& blue = runtime.techniques[1];
    // Listed in both places, Tint counts as on.
    EXPECT_TRUE(blue.enabled);
    EXPECT_FALSE(blue.listed_off);
    EXPECT_EQ(blue.label, "Blue tint");
    EXPECT_EQ(blue.tooltip, "Blue");
    // The key of Spare survives without a record, since its effect did not compile.
    EXPECT_EQ(runtime.SortingKeys(), SplitCommaList(stored));

    const fx::PresetIni written = runtime.BuildPresetFile(runtime.preset, runtime.SortingKeys());
    std::string value;
    EXPECT_TRUE(written.Get("", "Techniques", value));
    // The entries that led to no record are written back unchanged and in their old places.
    EXPECT_EQ(value, "Tint@Tint.fx,Stripes@Stripes.fx,Tint@tint.fx,Tint");
    EXPECT_TRUE(written.Get("", "TechniquesOff", value));
    // Tint is gone from this list because it is already written as on.
    EXPECT_EQ(value, "Glow@Tint.fx");
    EXPECT_TRUE(written.Get("", "TechniqueSorting", value));
    EXPECT_EQ(value, stored);
}

// The first argument is the order in which the techniques run, the second the stored keys, and the
// callback tells whether a stored key without a technique may still be waited for. The run order
// always wins: with A, B stored, N, B, M, A stays as it is. A key that is waited for is put back
// once, so the two X become one at the front; if nothing is loading, such keys vanish.
TEST(MergeSortingKeys, UnstoredTechniquesKeepTheirPlaceBeforeTheNextStoredOne) {
    const auto nothingLoading = [](const std::string&) { return false; };
    const auto everythingLoading = [](const std::string&) { return true; };
    EXPECT_EQ(fx::MergeSortingKeys({"N", "B", "M", "A"}, {"A", "B"}, nothingLoading),
              (std::vector<std::string>{"N", "B", "M", "A"}));
    EXPECT_EQ(fx::MergeSortingKeys({"B", "A"}, {"X", "A", "X", "B"}, everythingLoading),
              (std::vector<std::string>{"X", "B", "A"}));
    EXPECT_EQ(fx::MergeSortingKeys({}, {"X", "Y"}, nothingLoading), std::vector<std::string>{});
}

// A move takes the technique out and puts it in at the target index, shifting the ones between: 0
// to 2 turns A, B, C into B, C, A. Moving to the same place or to index 3, one past the end, does
// nothing and must not mark the preset as changed.
TEST_F(Techniques, MovingReordersAndStoresTheNewOrder) {
    const struct {
        uint64_t from, to;
        std::vector<std::string> order;
        bool changed;
    } cases[] = {
        {0, 2, {"B@E.fx", "C@E.fx", "A@E.fx"}, true},
        {2, 0, {"C@E.fx", "A@E.fx", "B@E.fx"}, true},
        {1, 1, {"A@E.fx", "B@E.fx", "C@E.fx"}, false},
        {0, 3, {"A@E.fx", "B@E.fx", "C@E.fx"}, false},
    };
    for (const auto& c : cases) {
        // A new runtime for each case, because preset_changed and the stored keys would otherwise
        // remain set from the case before.
        fx::Runtime fresh;
        EffectBuilder builder("E.fx");
        builder.Technique("A").Technique("B").Technique("C");
        fresh.AddLoadedEffect(builder.Build());
        fresh.all_loaded = true;
        const uint64_t version = fresh.technique_version;
        fresh.MoveTechnique(c.from, c.to);
        std::vector<std::string> order;
        for (const fx::Technique& technique : fresh.techniques) order.push_back(technique.name + "@E.fx");
        EXPECT_EQ(order, c.order) << c.from << " to " << c.to;
        EXPECT_EQ(fresh.preset_changed, c.changed);
        EXPECT_EQ(fresh.technique_version != version, c.changed);
        // Without a move nothing is written to sorting_keys, so there is no order to compare.
        if (c.changed) {
            EXPECT_EQ(fresh.sorting_keys, c.order);
        }
    }
}

TEST_F(Techniques, SwitchingMarksThePresetOnlyOnChange) {
    EffectBuilder builder("Flash.fx");
    builder.Technique("Flash", {Int("timeout", 1500)});
    Add(builder);
    // The reference stays valid because nothing is added to or sorted in techniques after this
    // point.
    fx::Technique& flash = runtime.techniques[0];

    // None of these three calls changes anything: the technique is already off, it is not listed,
    // and index 7 does not exist.
    runtime.SetTechniqueEnabled(0, false);
    runtime.RemoveTechnique(0);
    runtime.SetTechniqueEnabled(7, true);
    EXPECT_FALSE(runtime.preset_changed);

    runtime.SetTechniqueEnabled(0, true);
    EXPECT_TRUE(flash.enabled);
    EXPECT_FALSE(flash.listed_off);
    EXPECT_FLOAT_EQ(flash.time_left, 1500.0f);
    EXPECT_TRUE(runtime.preset_changed);

    // Switching off by hand records the technique as listed off and ends its running time at once.
    runtime.SetTechniqueEnabled(0, false);
    EXPECT_TRUE(flash.listed_off);
    EXPECT_FLOAT_EQ(flash.time_left, 0.0f);

    // Cleared so that the check below sees the mark made by the removal and not the one from
    // switching.
    runtime.preset_changed = false;
    // Unlike switching off, removing also takes away the listed-off state, so the technique ends
    // up neither on nor listed as off.
    runtime.RemoveTechnique(0);
    EXPECT_FALSE(flash.enabled);
    EXPECT_FALSE(flash.listed_off);
    EXPECT_TRUE(runtime.preset_changed);
}

}  // namespace
