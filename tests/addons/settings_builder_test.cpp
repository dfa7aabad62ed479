// The test add-on describes: a tooltip before any control, a label, a text, a progress bar, two
// buttons Reset##a and Reset##b, a switch, a float slider with swapped bounds (1, 0) and its
// tooltip, an integer slider (10, 0), a list x/y/z, an RGB colour over four floats
// (0.1, 0.2, 0.3, 0.4) and a switch without a variable.

#include <cmath>

#include "addons/addon_test_support.hpp"

namespace addons_test {
namespace {

using ::testing::ElementsAre;

class SettingsBuilderTest : public AddonTest {
protected:
    void SetUp() override {
        AddAddon("ui", "describe=1");
        Trust("ui");
        Start();
        ClearTrace("ui");
    }

    const std::vector<AddonControl>& Describe() { return addons.DescribeControls("ui"); }

    void Set(uint64_t control, std::array<float, 4> values) { addons.SetControl("ui", control, values.data()); }

    enum Index { Label, Text, Progress, ResetA, ResetB, On, Amount, Count, Choice, Tint, Nothing };
};

TEST_F(SettingsBuilderTest, ControlsAreDescribedAsTheAddonCallsThem) {
    const std::vector<AddonControl>& controls = Describe();
    ASSERT_EQ(controls.size(), 11u);
    EXPECT_EQ(controls[Label].label, "Heading");
    EXPECT_EQ(controls[Label].id, "Heading##top");
    EXPECT_EQ(controls[Text].label, "Plain ## text");
    EXPECT_EQ(controls[Text].id, "");
    EXPECT_EQ(controls[Label].tooltip, "");  // the first tooltip had no control
    EXPECT_EQ(controls[Progress].values[0], 1.0f);
    EXPECT_EQ(controls[ResetA].label, "Reset");
    EXPECT_EQ(controls[ResetB].label, "Reset");
    EXPECT_NE(controls[ResetA].id, controls[ResetB].id);
    EXPECT_EQ(controls[Amount].min, 0.0f);
    EXPECT_EQ(controls[Amount].max, 1.0f);
    EXPECT_EQ(controls[Amount].values[0], 0.5f);
    EXPECT_EQ(controls[Amount].tooltip, "How much");
    EXPECT_EQ(controls[Count].kind, AddonControl::IntSlider);
    EXPECT_EQ(controls[Count].max, 10.0f);
    EXPECT_EQ(controls[Choice].choices, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(controls[Tint].components, 3u);
    EXPECT_EQ(controls[Tint].values, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.0f}));
    EXPECT_EQ(controls[Nothing].values[0], 0.0f);
    EXPECT_EQ(Trace("ui"), "");
}

TEST_F(SettingsBuilderTest, PendingValuesReachTheAddonOnceAndMadeValid) {
    Describe();
    Set(ResetB, {1, 0, 0, 0});
    Set(On, {NAN, 0, 0, 0});
    Set(Amount, {4, 0, 0, 0});
    Set(Count, {11.5f, 0, 0, 0});
    Set(Choice, {-3, 0, 0, 0});
    Set(Tint, {2, NAN, 0.5f, 9});
    Set(99, {1, 1, 1, 1});  // no such control
    const std::vector<AddonControl>& controls = Describe();
    EXPECT_THAT(TraceLines("ui"),
                ElementsAre("pressed b", "on 1", "amount 1", "count 10", "choice 0", "tint 1,0.2,0.5,0.4"));
    EXPECT_EQ(controls[Tint].values, (std::array<float, 4>{1.0f, 0.2f, 0.5f, 0.0f}));
    EXPECT_EQ(controls[Count].values[0], 10.0f);
    // Each value was taken once.
    ClearTrace("ui");
    Describe();
    EXPECT_EQ(Trace("ui"), "");

    Set(Count, {-0.5f, 0, 0, 0});
    Describe();
    EXPECT_THAT(TraceLines("ui"), ElementsAre("count 0"));
}

TEST_F(SettingsBuilderTest, ControlsOfAStoppedAddonAreNotAsked) {
    Describe();
    Set(ResetA, {1, 0, 0, 0});
    Entry("ui").library->stopPending = true;
    EXPECT_TRUE(Describe().empty());
    EXPECT_TRUE(addons.DescribeControls("nobody").empty());
    Entry("ui").library->stopPending = false;
    Describe();
    EXPECT_THAT(TraceLines("ui"), ElementsAre("pressed a"));
}

}  // namespace
}  // namespace addons_test
