/*
 * Drives the add sheet and the presets sheet frame by frame and compares the calls the host
 * recorded, and the Overlay fields, with what a step should give. A fixture fills the shared
 * model; a test then draws the sheet, types, or clicks at points worked out from the sheet's
 * layout. A recorded call does not change the model, so a test writes the outcome itself, such as
 * enabled or preset_error, before it goes on. Calls pile up until host.Calls.clear(), which a
 * second check of the same test needs first.
 */
#include "launcher/tray/sheet_fixture.hpp"
#include "platform/key_codes.hpp"

#include <gmock/gmock.h>

#include <cstring>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AddSheetTest : public SheetTest {
protected:
    AddSheetTest()
    {
        launcher::EffectList& list = *model.effects;
        list.tiles = {MakeTile("bloom", true), MakeTile("Blur", false), MakeTile("ambient", false),
                      MakeTile("Cartoon", false)};
        list.tiles[1].listed_off = false;
        list.tiles[2].listed_off = false;
        list.tiles[3].listed_off = false;
        list.tiles[0].pack = "Pack1";
        list.tiles[1].pack = "Pack2";
        list.tiles[2].pack = "Pack1";
        list.tiles[2].tooltip = "Soft light";
        // The id is name@file. With bloom in the preset, the matches leave it out until addPicks
        // holds the same id.
        Overlay().presetEffects = {"bloom@bloom.fx"};
    }
    std::vector<std::string> Matches()
    {
        std::vector<std::string> names;
        for (unsigned index : AddMatches(*model.effects, Overlay())) names.push_back(model.effects->tiles[index].name);
        return names;
    }
    // strncpy fills the rest of the buffer with zeros, so a shorter search leaves nothing of the
    // one before it. The last byte is not written.
    void Search(const char* text) { std::strncpy(Overlay().addSearch, text, sizeof Overlay().addSearch - 1); }
};

TEST_F(AddSheetTest, MatchingFilteringAndSorting)
{
    // The order ignores case: sorting by bytes would give Blur, Cartoon, ambient.
    EXPECT_THAT(Matches(), ElementsAre("ambient", "Blur", "Cartoon"));
    Search("bL");
    EXPECT_THAT(Matches(), ElementsAre("Blur"));
    // A picked effect stays among the matches although the preset has it, so its card can still be
    // clicked to take it out.
    Overlay().addPicks.insert("bloom@bloom.fx");
    EXPECT_THAT(Matches(), ElementsAre("bloom", "Blur"));
    // No name or pack contains "soft"; ambient is found by its tooltip, "Soft light".
    Search("soft");
    EXPECT_THAT(Matches(), ElementsAre("ambient"));
    // The pack's name is searched too, and addPack narrows the result further: "pack" fits
    // ambient, bloom and Blur, and Pack1 then drops Blur.
    Search("pack");
    Overlay().addPack = "Pack1";
    EXPECT_THAT(Matches(), ElementsAre("ambient", "bloom"));
    Search("zzz");
    EXPECT_THAT(Matches(), IsEmpty());
}

TEST_F(AddSheetTest, EnterAddsTheFirstMatchAndKeepsTheFocus)
{
    OpenSheet(AddSheetKind, 0);
    const auto draw = DrawSheet(AddSheet);
    // Nothing is clicked before the typing, so the sheet has to give its search box the focus by
    // itself within these two frames.
    ui.Frame(draw);
    ui.Frame(draw);
    ui.Type("bl", draw);
    ui.PressKey(shortcut_key::Enter, draw);
    // "bl" also fits bloom, but that is in the preset already, so the first match is Blur, tile 1.
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 1 1"));
    EXPECT_STREQ(Overlay().addSearch, "");
    EXPECT_TRUE(Overlay().addPicks.count("Blur@Blur.fx"));
    ui.Frame(draw);
    EXPECT_NE(ImGui::GetActiveID(), 0u);
}

TEST_F(AddSheetTest, APackNoEffectUsesDropsOutOfTheFilter)
{
    Overlay().addPack = "Gone";
    ui.Frame(DrawSheet(AddSheet));
    EXPECT_EQ(Overlay().addPack, "");
}

TEST_F(AddSheetTest, ClickingACardAddsAndAgainRemoves)
{
    // Without packs and search: the cards start under the search box, two columns of 295.6.
    for (launcher::EffectEntry& tile : model.effects->tiles) tile.pack.clear();
    HeaderButton("Add an effect", "", {{"Done", ui::Primary}}, 0);
    // 57.6 + 9.6 = 67.2 goes past the search box; 100 to the right and 32 further down lands
    // inside the first card. That is ambient, first by name but tile 2 in the model, hence the 2
    // in the calls below.
    const ImVec2 first(corner.x + 100, FieldsTop() + 57.6f + 9.6f + 32);
    ClickSheet(first, AddSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectEnabled 2 1"));
    // The Model now lists it in the preset; the card stays, checked, and takes it out again.
    model.effects->tiles[2].enabled = true;
    host.Calls.clear();
    ui.Frame(DrawSheet(AddSheet));
    ClickSheet(first, AddSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("RemoveEffect 2"));
    EXPECT_FALSE(Overlay().addPicks.count("ambient@ambient.fx"));
}

TEST_F(AddSheetTest, ProblemsFoldUnderDidNotCompileAndShowOneErrorTextAtATime)
{
    for (launcher::EffectEntry& tile : model.effects->tiles) tile.pack.clear();
    model.effects->problems = {{"Broken.fx", "error X3000"}, {"Other.fx", "error X3004"}};
    // A search without matches replaces the cards with one line of text, so the problems' place
    // depends on that text's height alone.
    Search("zzz");
    HeaderButton("Add an effect", "", {{"Done", ui::Primary}}, 0);
    float groupTop = 0;
    float buttonX = 0;
    // Text and buttons are measured inside a frame, where ImGui's font is current.
    ui.Frame([&] {
        groupTop = FieldsTop() + 57.6f + 9.6f + 4 + ui::MeasureText("No effects match.", 19.2f, false, width - 9.6f).y +
                   8.8f;
        buttonX = corner.x + width - 6.4f - ui::ButtonWidth("Errors", ui::Quiet) / 2;
    });
    // Closed at first: the first problem's row is not there.
    ClickSheet(ImVec2(buttonX, groupTop + 30 + 8.8f + 26.4f), AddSheet);
    EXPECT_EQ(Overlay().addSlot, "");
    // The heading is 30 high, so 15 down is its middle. Once it is open, the same point that did
    // nothing before hits the first problem's Errors button.
    ClickSheet(ImVec2(corner.x + 20, groupTop + 15), AddSheet);
    ClickSheet(ImVec2(buttonX, groupTop + 30 + 8.8f + 26.4f), AddSheet);
    EXPECT_EQ(Overlay().addSlot, "Broken.fx");
    // addSlot names the one file whose error text is open; a second click on its button empties
    // it.
    ClickSheet(ImVec2(buttonX, groupTop + 30 + 8.8f + 26.4f), AddSheet);
    EXPECT_EQ(Overlay().addSlot, "");
}

class PresetsSheetTest : public SheetTest {
protected:
    PresetsSheetTest()
    {
        HeaderButton("Presets", "", {{"New preset", ui::Quiet}, {"Open folder", ui::Quiet}, {"Done", ui::Primary}}, 0);
    }
    // Row i of the presets (after the folder heading), two columns of 295.6.
    ImVec2 Row(int i) const
    {
        const float top = FieldsTop() + 30 + 8.8f;
        // i % 2 picks the column and i / 2 the line: Row(1) lies 304.4 to the right of Row(0), and
        // Row(2) lies 82.4 below it.
        return ImVec2(corner.x + static_cast<float>(i % 2) * (295.6f + 8.8f) + 100,
                      top + static_cast<float>(i / 2) * (73.6f + 8.8f) + 50);
    }
};

// The preset in use stays B, in row 1, throughout. A comes before it and slides by -1, C comes
// after it and slides by 1, and a click on B itself sends nothing.
TEST_F(PresetsSheetTest, ClickingARowSwitchesInItsDirection)
{
    ClickSheet(Row(0), PresetsSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("UsePreset 0 /p/A.ini"));
    EXPECT_EQ(Overlay().presetSlide, -1);
    host.Calls.clear();
    ClickSheet(Row(2), PresetsSheet);
    EXPECT_THAT(host.Actions(), ElementsAre("UsePreset 0 /p/C.ini"));
    EXPECT_EQ(Overlay().presetSlide, 1);
    host.Calls.clear();
    ClickSheet(Row(1), PresetsSheet);
    EXPECT_THAT(host.Actions(), IsEmpty());
    // With unsaved changes the switch waits for an answer: the host hears nothing yet, and
    // switchTarget keeps the file to go to.
    model.games[0].unsaved = true;
    ClickSheet(Row(0), PresetsSheet);
    EXPECT_THAT(host.Actions(), IsEmpty());
    EXPECT_EQ(Overlay().sheet, ConfirmSheetKind);
    EXPECT_EQ(Overlay().switchTarget, "/p/A.ini");
}

TEST_F(PresetsSheetTest, AFailedRenameKeepsTheBoxWithItsError)
{
    host.RenameResult = false;
    OpenSheet(PresetsSheetKind, 0);
    // A naming of 3 is a rename, which Enter sends as RenamePreset; 0 means that no name is being
    // typed.
    StartRename(3, "/p/A.ini", "B");
    const auto draw = DrawSheet(PresetsSheet);
    ui.Frame(draw);
    ui.Frame(draw);
    ui.PressKey(shortcut_key::Enter, draw);
    EXPECT_THAT(host.Actions(), ElementsAre("RenamePreset /p/A.ini B"));
    EXPECT_EQ(Overlay().naming, 3);
    EXPECT_TRUE(Overlay().nameActive);
    model.preset_error = "A preset named B already exists.";
    ui.Frame(draw);
    EXPECT_NE(ImGui::GetActiveID(), 0u);
    // The "x" replaces "B" instead of following it, as the next call shows, so the box must come
    // back with its text selected. The edit also clears nameActive.
    ui.Type("x", draw);
    EXPECT_FALSE(Overlay().nameActive);

    host.RenameResult = true;
    host.Calls.clear();
    ui.PressKey(shortcut_key::Enter, draw);
    EXPECT_THAT(host.Actions(), ElementsAre("RenamePreset /p/A.ini x"));
    EXPECT_EQ(Overlay().naming, 0);
}

TEST_F(PresetsSheetTest, EscapeOrAClickElsewhereEndsNamingWithoutACommit)
{
    StartRename(2, "/p/B.ini", "B copy");
    const auto draw = DrawSheet(PresetsSheet);
    ui.Frame(draw);
    ui.Frame(draw);
    ui.PressKey(shortcut_key::Escape, draw);
    EXPECT_EQ(Overlay().naming, 0);
    StartRename(1, "", "New preset");
    ui.Frame(draw);
    ui.Frame(draw);
    // Five units in from the sheet's corner is outside the name box. The check for no calls at the
    // end covers both this click and Escape.
    ui.Click(ImVec2(corner.x + 5, corner.y + 5), draw);
    EXPECT_EQ(Overlay().naming, 0);
    EXPECT_THAT(host.Actions(), IsEmpty());
}

// The name box holds 127 bytes: a longer name is cut between characters, and a duplicate keeps
// " copy" by giving up the end of the original's name.
struct NameBoxCase {
    // Printed when the row fails, since one test runs the whole table.
    const char* what;
    std::string name;
    // Kept whole at the end; the name before it gives way.
    std::string ending;
    std::string expected;
};

// 64 letters make 128 bytes, one more than the box holds. It has to be defined above NameBoxCases,
// which copies it while the globals of this file are set up in order.
const std::string Cyrillic64 = [] {
    std::string text;
    for (int i = 0; i < 64; ++i) text += "\xD0\x96";  // Ж, two bytes
    return text;
}();

// With " copy" 127 - 5 = 122 bytes are left for the name. In the last row 121 + 2 = 123 is too
// long, so the two-byte letter goes whole and the result has 126 bytes. The four-byte character
// would end at byte 129 and leaves just the 125 letters before it.
const NameBoxCase NameBoxCases[] = {
    {"a short name", "Night", "", "Night"},
    {"a short duplicate", "Night", " copy", "Night copy"},
    {"127 ASCII bytes fit whole", std::string(127, 'a'), "", std::string(127, 'a')},
    {"a duplicate of 127 ASCII bytes keeps its ending", std::string(127, 'a'), " copy",
     std::string(122, 'a') + " copy"},
    {"128 Cyrillic bytes lose the last whole letter", Cyrillic64, "", Cyrillic64.substr(0, 126)},
    {"a Cyrillic duplicate is cut between letters", Cyrillic64, " copy", Cyrillic64.substr(0, 122) + " copy"},
    {"a four-byte character at the cut goes whole", std::string(125, 'a') + "\xF0\x9F\x8C\x99", "",
     std::string(125, 'a')},
    {"a duplicate one byte short of full", std::string(121, 'a') + "\xC3\xA9", " copy",
     std::string(121, 'a') + " copy"},
};

TEST_F(PresetsSheetTest, TheNameBoxCutsBetweenCharactersAndKeepsCopy)
{
    for (const NameBoxCase& row : NameBoxCases) {
        // StartRename does the cutting when it fills nameBuffer, so no frame is needed here.
        StartRename(2, "/p/A.ini", row.name, row.ending);
        EXPECT_EQ(std::string(Overlay().nameBuffer), row.expected) << row.what;
    }
}

TEST_F(PresetsSheetTest, ALongCyrillicNameReachesTheHostWhole)
{
    OpenSheet(PresetsSheetKind, 0);
    StartRename(3, "/p/A.ini", Cyrillic64);
    const auto draw = DrawSheet(PresetsSheet);
    ui.Frame(draw);
    ui.Frame(draw);
    ui.PressKey(shortcut_key::Enter, draw);
    // StartRename cuts the 128 bytes to 126, which is 63 letters; the input box and Enter must
    // then pass these on without losing more.
    EXPECT_THAT(host.Actions(), ElementsAre("RenamePreset /p/A.ini " + Cyrillic64.substr(0, 126)));
}
