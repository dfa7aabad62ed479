/*
 * Checks how setting values are made valid, written as text, stored and passed to add-ons.
 * SetSetting corrects a value, stores it and reports it to the add-on as an event. Ordinary
 * add-ons keep their values in the settings file, picture add-ons in the current preset. Upkeep
 * then sends the updates and notices a changed preset or an HDR picture. The tests address
 * settings by their position in the standard set, so its order matters to them.
 */
#include <cmath>

#include "addons/addon_test_support.hpp"

namespace addons_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The four defaults differ, so a test can see which component a fallback came from.
Addons::SettingDecl Setting(uint32_t type, float min = 0.0f, float max = 0.0f, uint32_t components = 1) {
    Addons::SettingDecl setting;
    setting.type = type;
    setting.min = min;
    setting.max = max;
    setting.components = components;
    setting.defaults = {0.5f, 0.25f, 0.75f, 1.0f};
    return setting;
}

// A switch is on for anything but 0, NaN included. Other non-finite values give the component's
// default: infinity becomes 0.5, not the maximum. With limits 5 and 1 the wrong way round, the
// maximum wins. Integers round halves away from zero, so 2.5 gives 3, and a minimum of -0.6 gives
// -1, as the result must be whole. A choice stops at its last index, or 0 without choices. Colours
// stay within 0 to 1 without limits of their own, a button keeps no value, and an unknown type is
// treated as a float.
TEST(SettingValueRules, EachTypeMakesItsValuesValid) {
    Addons::SettingDecl choice = Setting(ADDON_SETTING_CHOICE);
    choice.choices = {"a", "b", "c"};
    const struct {
        Addons::SettingDecl setting;
        uint32_t component;
        float value;
        float expected;
    } cases[] = {
        {Setting(ADDON_SETTING_SWITCH), 0, 0.7f, 1.0f},
        {Setting(ADDON_SETTING_SWITCH), 0, NAN, 1.0f},
        {Setting(ADDON_SETTING_SWITCH), 0, 0.0f, 0.0f},
        {Setting(ADDON_SETTING_FLOAT, 0, 1), 0, 2.0f, 1.0f},
        {Setting(ADDON_SETTING_FLOAT, 0, 1), 0, INFINITY, 0.5f},
        {Setting(ADDON_SETTING_FLOAT, 5, 1), 0, 3.0f, 1.0f},
        {Setting(ADDON_SETTING_INTEGER, 0, 10), 0, 2.5f, 3.0f},
        {Setting(ADDON_SETTING_INTEGER, 0, 10), 0, -2.5f, 0.0f},
        {Setting(ADDON_SETTING_INTEGER, -0.6f, 10), 0, -5.0f, -1.0f},
        {choice, 0, 5.0f, 2.0f},
        {choice, 0, -1.0f, 0.0f},
        {Setting(ADDON_SETTING_CHOICE), 0, 3.0f, 0.0f},
        {Setting(ADDON_SETTING_COLOUR_RGB, 0, 0, 3), 2, NAN, 0.75f},
        {Setting(ADDON_SETTING_COLOUR_RGBA, 0, 0, 4), 3, 7.0f, 1.0f},
        {Setting(ADDON_SETTING_BUTTON), 0, 1.0f, 0.0f},
        {Setting(42, 0, 2), 0, 3.0f, 2.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampSettingValue(c.setting, c.component, c.value), c.expected)
            << "type " << c.setting.type << " value " << c.value;
    }
}

TEST(SettingValueRules, StoredTextsAndIdLists) {
    Addons::SettingDecl colour = Setting(ADDON_SETTING_COLOUR_RGB, 0, 0, 3);
    colour.values = {1.0f, 0.5f, 0.0f, 0.0f};
    // Only the type's three components are written, though four values are stored.
    EXPECT_EQ(FormatSettingValue(colour), "1.000000,0.500000,0.000000");
    Addons::SettingDecl choice = Setting(ADDON_SETTING_CHOICE);
    choice.values[0] = 2.0f;
    // A choice is stored as its index, not as its text.
    EXPECT_EQ(FormatSettingValue(choice), "2");
    Addons::SettingDecl tiny = Setting(ADDON_SETTING_FLOAT, 0, 1);
    tiny.values[0] = 0.0000001f;
    // Six fixed decimals and no exponent, so a value this small is stored as zero.
    EXPECT_EQ(FormatSettingValue(tiny), "0.000000");

    // Whole items are compared and empty ones skipped, so "a" isn't found in "ab,c".
    EXPECT_TRUE(IdListContains("a,,b", "b"));
    EXPECT_FALSE(IdListContains("ab,c", "a"));
    EXPECT_FALSE(IdListContains("", "a"));
}

class SettingValuesTest : public AddonTest {
protected:
    // The add-on must exist and be trusted before a test calls Start.
    void SetUp() override {
        AddAddon("plain", "settings=standard");
        Trust("plain");
    }

    fs::path WritePreset(const std::string& name, const std::string& text) {
        const fs::path path = data.path() / "presets" / name;
        testing_support::WriteFile(path, text);
        return path;
    }

    std::string SettingsFile() const { return testing_support::ReadAll(data.path() / "Corvanta.ini"); }

    // The setting is its position in the standard set: 0 enabled, 1 strength, 2 radius, 4 tint and
    // 5 the reset button.
    const std::array<float, 4>& Values(const std::string& folder, size_t setting) {
        return Entry(folder).settings[setting].values;
    }
};

TEST_F(SettingValuesTest, OrdinaryAddonsKeepTheirValuesInTheSettingsFile) {
    Start();
    const float strength[4] = {0.0000001f, 0, 0, 0};
    // Green is cut to 1, and the NaN in blue becomes that component's default, 0.25.
    const float tint[4] = {0.25f, 2.0f, NAN, 0};
    const float on[4] = {0.7f, 0, 0, 0};
    addons.SetSetting("plain", 1, strength, true);
    addons.SetSetting("plain", 4, tint, true);
    addons.SetSetting("plain", 0, on, true);
    addons.SetSetting("plain", 99, on, true);  // no such setting: nothing
    // The keys stand in the order in which they were set, and the switch's 0.7 is stored as 1.
    EXPECT_THAT(SettingsFile(), HasSubstr("[ADDON:plain]\r\nstrength=0.000000\r\ntint=0.250000,1.000000,0.250000\r\n"
                                          "enabled=1\r\n"));
    // The user's changes reach the add-on as events, each with its index and id.
    EXPECT_THAT(Trace("plain"), HasSubstr("event 6 1 strength\nevent 6 4 tint\nevent 6 0 enabled\n"));

    // A stored red alone leaves green and blue at their defaults; the values are read anew when
    // the library loads.
    addons.StopAll();
    IniDocument document = IniDocument::Parse(SettingsFile());
    document.Set("ADDON:plain", "tint", "0.25");
    // 7.6 is rounded to 8, and the junk after the comma is ignored because radius has one
    // component.
    document.Set("ADDON:plain", "radius", "7.6,junk");
    testing_support::WriteFile(data.path() / "Corvanta.ini", document.Serialize());
    // A second manager on the same folder has to take its values from the edited file, not from
    // memory.
    Addons again;
    again.dataFolder = data.path();
    again.Init(runtime, host);
    ASSERT_EQ(again.Find("plain")->state, Addons::Running);
    EXPECT_EQ(again.Find("plain")->settings[4].values, (std::array<float, 4>{0.25f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(again.Find("plain")->settings[2].values[0], 8.0f);
    EXPECT_EQ(again.Find("plain")->settings[1].values[0], 0.0f);
    // The library gets one flat array with four floats for each setting, so tint, at position 4,
    // starts at float 16.
    EXPECT_EQ(again.Find("plain")->library->values[4 * 4], 0.25f);
}

TEST_F(SettingValuesTest, AButtonPressIsSeenByExactlyOneUpdateAndSendsNoEvent) {
    Start();
    const float press[4] = {1, 0, 0, 0};
    addons.SetSetting("plain", 5, press, true);
    // The first update carries the press as 1 and the second is back at 0. The button is the last
    // setting, so its floats end both lines.
    addons.Upkeep();
    addons.Upkeep();
    const std::vector<std::string> lines = TraceLines("plain");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[lines.size() - 2], HasSubstr(",1,0,0,0"));  // the button's four floats end the list
    EXPECT_THAT(lines.back(), HasSubstr(",0,0,0,0"));
    EXPECT_EQ(Trace("plain").find("event 6"), std::string::npos);
    EXPECT_EQ(SettingsFile().find("reset"), std::string::npos);
}

TEST_F(SettingValuesTest, ValuesSetByTheAddonItselfSendNoEventBack) {
    AddAddon("selfish", "settings=standard\nsetonpreset=1");
    Trust("selfish");
    // The preset is loaded before Start, so the add-on sets its own strength while starting.
    runtime.LoadPreset(WritePreset("A.ini", "Techniques=\n"));
    Start();
    EXPECT_EQ(Values("selfish", 1)[0], 0.25f);
    EXPECT_THAT(SettingsFile(), HasSubstr("[ADDON:selfish]\r\nstrength=0.250000"));
    // Gives an event that was wrongly queued the chance to arrive before the trace is searched.
    addons.Upkeep();
    EXPECT_EQ(Trace("selfish").find("event 6"), std::string::npos);
}

TEST_F(SettingValuesTest, PictureAddonsKeepTheirStateAndValuesInThePreset) {
    AddAddon("pic", "settings=standard\nflags=0x02");
    Trust("pic");
    // The empty item in the list must do no harm, and tint gives only red, so green and blue keep
    // their defaults.
    const fs::path first = WritePreset("First.ini", "Addons=a,,pic\n\n[pic]\nstrength=0.5\ntint=0.25\n");
    runtime.LoadPreset(first);
    Start();
    ASSERT_EQ(Entry("pic").state, Addons::Running) << Entry("pic").message;
    EXPECT_FALSE(Entry("pic").offInPreset);
    EXPECT_EQ(Values("pic", 1)[0], 0.5f);
    EXPECT_EQ(Values("pic", 4), (std::array<float, 4>{0.25f, 0.5f, 0.25f, 0.0f}));

    // By the lists expected here, true takes pic out of the preset's list and false adds it at the
    // end. Rewriting the list also drops its empty item.
    addons.SetActive("pic", true);
    EXPECT_EQ(runtime.PresetValue("", "Addons"), "a");
    addons.SetActive("pic", false);
    EXPECT_EQ(runtime.PresetValue("", "Addons"), "a,pic");
    const float strength[4] = {0.75f, 0, 0, 0};
    addons.SetSetting("pic", 1, strength, true);
    EXPECT_EQ(runtime.PresetValue("pic", "strength"), "0.750000");
    EXPECT_EQ(runtime.PresetValue("pic", "reset"), "");
    // The new value is in the runtime's preset, which is now marked as changed; nothing went to
    // the settings file.
    EXPECT_TRUE(runtime.preset_changed);
    EXPECT_EQ(SettingsFile().find("ADDON:pic"), std::string::npos);

    // Another preset: values read again before the event, and a preset that does not list the
    // add-on switches it off.
    ClearTrace("pic");
    const fs::path second = WritePreset("Second.ini", "Addons=other\n[pic]\nstrength=0.125\n");
    runtime.LoadPreset(second);
    // The new preset is noticed here, not in LoadPreset. It doesn't list pic, yet the strength in
    // its section is still read.
    addons.Upkeep();
    EXPECT_TRUE(Entry("pic").offInPreset);
    EXPECT_EQ(Values("pic", 1)[0], 0.125f);
    EXPECT_THAT(TraceLines("pic"), ElementsAre("event 2 0 " + second.string()));  // no update while off
}

TEST_F(SettingValuesTest, AnHdrPictureHoldsBackPictureAddonsThatTakeOnlySdr) {
    AddAddon("sdronly", "flags=0x02");
    AddAddon("hdrtoo", "flags=0x42");
    Trust("sdronly");
    Trust("hdrtoo");
    runtime.LoadPreset(WritePreset("P.ini", "Addons=sdronly,hdrtoo\n"));
    Start();
    runtime.hdr = true;
    addons.Upkeep();
    // The entry's message says "It", while the general message names the add-on.
    const std::string sentence = "It doesn't take HDR pictures, so it's off while the game's picture is HDR.";
    EXPECT_TRUE(Entry("sdronly").heldBackByHdr);
    EXPECT_EQ(Entry("sdronly").message, sentence);
    EXPECT_TRUE(InMessages("Test sdronly doesn't take HDR pictures, so it's off while the game's picture is HDR."));
    EXPECT_FALSE(Entry("hdrtoo").heldBackByHdr);
    ClearTrace("sdronly");
    addons.Upkeep();
    // Being held back differs from being off in the preset, where no update is sent.
    EXPECT_THAT(TraceLines("sdronly"), ElementsAre("update "));  // still started, still updated
    runtime.hdr = false;
    // The hold and its message go away with the HDR picture, without a restart.
    addons.Upkeep();
    EXPECT_FALSE(Entry("sdronly").heldBackByHdr);
    EXPECT_EQ(Entry("sdronly").message, "");
}

}  // namespace
}  // namespace addons_test
