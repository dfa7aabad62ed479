/*
 * Checks the tray's top bar from two sides: its layout and status text as plain values, and its
 * buttons through a fully drawn overlay. Layout draws the tray for one frame and returns what
 * TopBarLayout computes for a chosen width, and ItemCentre turns such an item into a screen point
 * to click. The clicks end up either as calls recorded by the host or as a sheet in the overlay's
 * State. ItemCentre reads the rectangle of the tray's window, so a test has to draw the tray,
 * usually with Settle, before its first use.
 */
#include "launcher/tray/top_bar.hpp"
#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_sheets.hpp"

#include <gmock/gmock.h>

#include <cfloat>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds to the tray fixture the helpers that find the bar's items. They lay the bar out again on
// each call, so a position follows the model and the panel as they are at that moment.
class TopBarTest : public TrayTest {
protected:
    // Laid out in a frame that draws the tray too, so that the tray stays under the mouse.
    std::vector<TopBarItem> Layout(float contentWidth, bool sideDocked)
    {
        std::vector<TopBarItem> items;
        ui.Frame([&] {
            Draw()();
            launcher::tray::Frame frame = MakeFrame(model, host);
            // Set after MakeFrame, so the layout answers for the width and docking asked for,
            // whatever the panel drawn above it measures.
            frame.contentWidth = contentWidth;
            frame.sideDocked = sideDocked;
            items = TopBarLayout(frame);
        });
        return items;
    }
    static std::vector<int> Kinds(const std::vector<TopBarItem>& items)
    {
        std::vector<int> kinds;
        for (const TopBarItem& item : items) kinds.push_back(item.kind);
        return kinds;
    }
    // The centre of an item of the overlay's bar, which lies 16 above the panel's bottom.
    ImVec2 ItemCentre(int kind)
    {
        const ImRect panel = Panel();
        // The bar's content is the panel without its margin of 16 on either side, so a 992 panel
        // gives 960.
        const std::vector<TopBarItem> items = Layout(panel.GetWidth() - 32, false);
        int rows = 0;
        for (const TopBarItem& item : items) rows = std::max(rows, item.row + 1);
        // Rows are 48 high with 8 between them: one row starts 64 above the panel's bottom, two
        // rows 120 above it.
        const float top = panel.Max.y - 16 - (48 * static_cast<float>(rows) + 8 * static_cast<float>(rows - 1));
        for (const TopBarItem& item : items) {
            if (item.kind == kind) {
                // The step from row to row is 56, which is 48 and the gap of 8, and 24 is half a
                // row. In a single row the centre lies 40 above the panel's bottom.
                return ImVec2(panel.Min.x + 16 + item.x + item.width / 2, top + 56 * static_cast<float>(item.row) + 24);
            }
        }
        // The failure is recorded but does not stop the test, so the caller goes on with the
        // display's corner as its point.
        ADD_FAILURE() << "no item of kind " << kind;
        return ImVec2(0, 0);
    }
};

TEST_F(TopBarTest, OneRowPutsTheGroupsAtBothEnds)
{
    model.debug_info = false;
    const std::vector<TopBarItem> items = Layout(960, false);
    EXPECT_THAT(Kinds(items), ElementsAre(PreviousItem, PresetItem, NextItem, CompareItem, ScreenshotItem, DebugItem,
                                          MoreItem, BackItem, PowerItem));
    EXPECT_FLOAT_EQ(items[0].x, 0);
    // The previous button is 40 wide and the gap 8, which gives 48. The preset's 240 and another 8
    // put the next button at 296.
    EXPECT_FLOAT_EQ(items[1].x, 48);
    EXPECT_FLOAT_EQ(items[1].width, 240);
    EXPECT_FLOAT_EQ(items[2].x, 296);
    EXPECT_NEAR(items.back().x, 960 - 44.8f, 0.01f);
    // Counted from the right end: 44.8 for the power button, a gap of 8 and 40 for the back button
    // leave x at 867.2.
    EXPECT_NEAR(items[7].x, 960 - 44.8f - 8 - 40, 0.01f);
    // Starts at 4 because compare, at index 3, begins the right-hand group. The free space before
    // it depends on the width, while the gaps inside the group are 8.
    for (size_t i = 4; i < items.size(); ++i) EXPECT_NEAR(items[i].x, items[i - 1].x + items[i - 1].width + 8, 0.01f);
    for (const TopBarItem& item : items) EXPECT_EQ(item.row, 0);
}

TEST_F(TopBarTest, ASideDockedBarWrapsIntoCentredRowsWithCompareLast)
{
    // Unsaved changes and a shown menu key make the bar fuller. 272 is the content of the 304 wide
    // docked panel, so the items need at least three rows.
    model.games[0].unsaved = true;
    model.menu_key = "Home";
    const std::vector<TopBarItem> items = Layout(272, true);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().kind, CompareItem);
    int rows = 0;
    for (const TopBarItem& item : items) rows = std::max(rows, item.row + 1);
    EXPECT_EQ(items.back().row, rows - 1);
    EXPECT_GE(rows, 3);
    for (int row = 0; row < rows; ++row) {
        // Both start far outside the bar, so the first item of the row replaces them.
        float left = 1e9f;
        float right = -1e9f;
        for (const TopBarItem& item : items) {
            if (item.row != row) continue;
            left = std::min(left, item.x);
            right = std::max(right, item.x + item.width);
            EXPECT_LE(item.x + item.width, 272.01f);
        }
        // Centred means that the space left of the row equals the space right of it: a row ending
        // at 250 has to start at 22.
        EXPECT_NEAR(left, 272 - right, 0.01f) << "row " << row;
    }
    // Even when everything would fit, a docked panel centres its row with compare last.
    const std::vector<TopBarItem> wide = Layout(2000, true);
    EXPECT_EQ(wide.back().kind, CompareItem);
    EXPECT_EQ(wide.back().row, 0);
    EXPECT_NEAR(wide.front().x, 2000 - (wide.back().x + wide.back().width), 0.01f);
}

TEST_F(TopBarTest, TheCardHasNoCompareScreenshotDebugOrBackAndNoGameNoPower)
{
    model.debug_info = true;
    // TopBarLayout is called without drawing a card, so the context is marked by hand. The mark
    // comes off again before Layout draws the overlay below.
    launcher::CurrentContext().inCard = true;
    launcher::tray::Frame frame = MakeFrame(model, host);
    frame.contentWidth = 960;
    std::vector<TopBarItem> items;
    ui.Frame([&] { items = TopBarLayout(frame); });
    launcher::CurrentContext().inCard = false;
    EXPECT_THAT(Kinds(items), ElementsAre(PreviousItem, PresetItem, NextItem, MoreItem, PowerItem));
    // The game stays in the model and only its effects go, which is enough to drop the power
    // button.
    model.effects.reset();
    EXPECT_THAT(Kinds(Layout(960, false)), ElementsAre(PreviousItem, PresetItem, NextItem, CompareItem,
                                                       ScreenshotItem, DebugItem, MoreItem, BackItem));
}

// Most cases set several conditions at once, so the text that comes out shows which one wins.
// Compiling, for example, is tested with the effects switched off as well.
TEST_F(TopBarTest, StatusLinePrecedence)
{
    struct Case {
        const char* name;
        std::function<void(launcher::Model&)> setUp;
        const char* text;
        // Whether the line is drawn in the palette's warning colour.
        bool warning;
    };
    const Case cases[] = {
        {"loading with no tiles",
         [](launcher::Model& m) {
             m.effects->loading = true;
             m.effects->tiles.clear();
             m.games[0].unsaved = true;
         },
         "Loading effects", false},
        {"compiling",
         [](launcher::Model& m) {
             m.effects->loading = true;
             m.effects->compiled = 3;
             m.effects->total = 7;
             m.effects->effects_on = false;
         },
         "Compiling effects 3 of 7", false},
        {"effects off",
         [](launcher::Model& m) {
             m.effects->effects_on = false;
             m.games[0].unsaved = true;
         },
         "Effects are off", false},
        {"unsaved before missing",
         [](launcher::Model& m) {
             m.games[0].unsaved = true;
             m.games[0].missing = {"Sharpen"};
         },
         "Changes are not saved", false},
        {"missing effects", [](launcher::Model& m) { m.games[0].missing = {"Sharpen"}; },
         "Uses effects that are not installed", true},
        {"a failed compile before missing effects, with its error",
         [](launcher::Model& m) {
             m.games[0].missing = {"Sharpen"};
             m.games[0].broken = {"Broken.fx did not compile: Broken.fx(7, 1): error X3000: syntax error",
                                  "Other.fx did not compile: Other.fx(2, 1): error X3004: undeclared identifier"};
         },
         "Broken.fx did not compile: Broken.fx(7, 1): error X3000: syntax error", true},
        {"effects on", [](launcher::Model&) {}, "2 of 3 effects on", false},
        {"one effect on", [](launcher::Model& m) { m.effects->tiles.resize(1); }, "1 of 1 effect on", false},
        {"no game", [](launcher::Model& m) {
             m.games.clear();
             m.effects.reset();
         },
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new model, as the changes of the one before would otherwise add
        // up.
        model = MakeModel();
        c.setUp(model);
        launcher::tray::Frame frame = MakeFrame(model, host);
        // The counts are filled in here from the tiles, because StatusLine is called without the
        // tray being drawn. The standard model gives 2 of 3, since Vignette is off. Without a game
        // there are no effects to count.
        if (frame.effects) {
            frame.tileCount = 0;
            frame.tilesOn = 0;
            for (const launcher::EffectEntry& tile : frame.effects->tiles) {
                ++frame.tileCount;
                frame.tilesOn += tile.enabled;
            }
        }
        const Status status = StatusLine(frame);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.colour == ui::Palette.Warning, c.warning);
    }
}

TEST_F(TopBarTest, StepPresetWrapsAtBothEnds)
{
    struct Case {
        const char* start;
        int step;
        const char* expected;  // nullptr: nothing switches
    };
    // C forward wraps to A, and A backward wraps to C. X is not in the list, so a step forward
    // takes the first preset and a step back the last.
    const Case cases[] = {
        {"/p/B.ini", 1, "UsePreset 0 /p/C.ini"},  {"/p/C.ini", 1, "UsePreset 0 /p/A.ini"},
        {"/p/A.ini", -1, "UsePreset 0 /p/C.ini"}, {"/p/X.ini", 1, "UsePreset 0 /p/A.ini"},
        {"/p/X.ini", -1, "UsePreset 0 /p/C.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.step));
        host.Calls.clear();
        // The fixture's preset list keeps its mark on B in every case, so the results show that
        // the step is counted from start_preset.
        model.games[0].start_preset = c.start;
        launcher::tray::Frame frame = MakeFrame(model, host);
        StepPreset(frame, c.step);
        EXPECT_THAT(host.Calls, ElementsAre(c.expected));
        // The step is also kept as the direction of the slide, so its sign matters to the drawing.
        EXPECT_EQ(Overlay().presetSlide, c.step);
    }
    // With one preset, both steps reselect it: nothing to switch.
    host.Calls.clear();
    model.games[0].presets.resize(1);
    model.games[0].start_preset = "/p/A.ini";
    launcher::tray::Frame frame = MakeFrame(model, host);
    StepPreset(frame, 1);
    StepPreset(frame, -1);
    EXPECT_THAT(host.Calls, IsEmpty());
}

TEST_F(TopBarTest, UnsavedChangesAskBeforeSwitching)
{
    model.games[0].unsaved = true;
    launcher::tray::Frame frame = MakeFrame(model, host);
    // One step back from B is A. The switch waits in the overlay's State, with its target and
    // direction, until the question is answered.
    StepPreset(frame, -1);
    EXPECT_THAT(host.Calls, IsEmpty());
    EXPECT_EQ(Overlay().sheet, ConfirmSheetKind);
    EXPECT_EQ(Overlay().confirmKind, SaveBeforeSwitch);
    EXPECT_EQ(Overlay().switchTarget, "/p/A.ini");
    EXPECT_EQ(Overlay().switchSlide, -1);
}

TEST_F(TopBarTest, TheBarsButtonsActThroughTheHost)
{
    // Save and discard are in the bar while the game has unsaved changes. The flag stays set after
    // the click on save, as nothing copies the host's calls back into the model, so discard can
    // still be clicked later.
    model.games[0].unsaved = true;
    model.debug_info = true;
    Settle();
    Click(ItemCentre(PowerItem));
    Click(ItemCentre(DebugItem));
    Click(ItemCentre(SaveItem));
    Click(ItemCentre(BackItem));
    // Compares Actions rather than Calls, because the overlay also reports SetComparing while it
    // is merely being drawn.
    EXPECT_THAT(host.Actions(), ElementsAre("SetOption 14 0", "SetOption 5 0", "SavePreset", "ReturnToGame"));
    // Discarding reaches the host only after a question, so this click opens the confirm sheet
    // instead of adding a call.
    Click(ItemCentre(DiscardItem));
    EXPECT_EQ(Overlay().sheet, ConfirmSheetKind);
    EXPECT_EQ(Overlay().confirmKind, DiscardChanges);
    Settle(1);
    Click(ItemCentre(MoreItem));
    EXPECT_EQ(Overlay().sheet, MoreSheetKind);
    Settle(1);
    // A second click on the same button closes its sheet again.
    Click(ItemCentre(MoreItem));
    EXPECT_EQ(Overlay().sheet, NoSheet);
    Settle(1);
    Click(ItemCentre(PresetItem));
    EXPECT_EQ(Overlay().sheet, PresetsSheetKind);
}

TEST_F(TopBarTest, HoldingCompareReportsItEveryFrameAndShowsThePill)
{
    Settle();
    host.Calls.clear();
    // ItemCentre draws a frame itself, so a report from before the press may already be recorded.
    // The checks therefore look at the last report.
    ui.MoveMouse(ItemCentre(CompareItem));
    ui.MouseDown();
    Frame();
    Frame();
    EXPECT_EQ(host.CallsOf("SetComparing").back(), "SetComparing 1");
    EXPECT_TRUE(Overlay().compareHeld);
    ui.MouseUp();
    Frame();
    EXPECT_EQ(host.CallsOf("SetComparing").back(), "SetComparing 0");
}

// Over a see-through panel the preset's name and the line under it lie on the panel's colour; a
// plate of one lying over the other's showed as a dark band across the line's letters.
TEST_F(TopBarTest, ThePlatesOfThePresetsNameAndItsLineDoNotOverlap)
{
    model.menu_opacity = 0.2f;
    Settle();
    // Takes the pointer off the button, so that no hover drawing mixes with the plates.
    ui.MoveMouse(ImVec2(-1000, -1000));
    Frame();
    const ImVec2 centre = ItemCentre(PresetItem);
    // The button is 240 by 48. The box adds 2 at each side and 8 above and below.
    const ImRect item(ImVec2(centre.x - 122, centre.y - 32), ImVec2(centre.x + 122, centre.y + 32));
    // Without the alpha bits, so that a plate matches at any opacity and its transparent fringe
    // matches too.
    const ImU32 panelRgb = ui::Palette.Panel & ~IM_COL32_A_MASK;

    // Runs of triangles in the panel's colour inside the preset's button, each one plate; the
    // anti-aliased fringe around a plate has its colour at alpha 0.
    std::vector<ImRect> plates;
    bool inPlate = false;
    // This list belongs to the frame that ItemCentre drew last. Another frame would refill it, so
    // none may run before the loops are done.
    const ImDrawList& list = *ImGui::FindWindowByName("##tray")->DrawList;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        for (unsigned i = 0; i + 3 <= command.ElemCount; i += 3) {
        bool plate = false;
        bool others = false;
        ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (unsigned k = 0; k < 3; ++k) {
            // Indices are relative to the command's own vertex offset, so both offsets have to be
            // added to reach the right vertex.
            const ImDrawVert& v = list.VtxBuffer[static_cast<int>(
                command.VtxOffset + list.IdxBuffer[static_cast<int>(command.IdxOffset + i + k)])];
            // One vertex of another colour or outside the button rules out the whole triangle.
            others = others || (v.col & ~IM_COL32_A_MASK) != panelRgb || !item.Contains(v.pos);
            // Fringe vertices are left out of the box. With them, plates that merely touch would
            // seem to overlap.
            if ((v.col & IM_COL32_A_MASK) == 0) continue;
            plate = true;
            box.Add(v.pos);
        }
        // Any other triangle, such as one of a letter, ends the run, and the next matching one
        // begins a new plate.
        if (!plate || others) {
            inPlate = false;
            continue;
        }
        if (!inPlate) plates.push_back(box);
        plates.back().Add(box);
        inPlate = true;
        }
    }
    // With no plates found the loops below would check nothing and the test would pass.
    ASSERT_FALSE(plates.empty());
    for (size_t i = 0; i < plates.size(); ++i) {
        for (size_t j = i + 1; j < plates.size(); ++j) {
            const ImRect& a = plates[i];
            const ImRect& b = plates[j];
            // Overlaps is false for rectangles that only share an edge, so plates may lie directly
            // against each other.
            EXPECT_FALSE(a.Overlaps(b)) << "(" << a.Min.x << ", " << a.Min.y << ") to (" << a.Max.x << ", " << a.Max.y
                                        << ") and (" << b.Min.x << ", " << b.Min.y << ") to (" << b.Max.x << ", "
                                        << b.Max.y << ")";
        }
    }
}

// A compiler's error is longer than the preset's button: the line under the name is cut to fit,
// and the pointer over the button shows the whole sentence, several lines of the tooltip, instead
// of the button's one-line name.
TEST_F(TopBarTest, ACutStatusLineShowsWholeInTheTooltip)
{
    // Rests the pointer on the preset button for two seconds of the fake clock, to outlast a
    // tooltip's delay, and returns the tooltip's height, or 0 when none is being drawn.
    const auto tooltipHeight = [&] {
        ui.MoveMouse(ItemCentre(PresetItem));
        Settle(2.0);
        // ImGui's own name for its first tooltip window. The window outlives the tooltip, hence
        // the check of Active.
        const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        return tooltip != nullptr && tooltip->Active ? tooltip->Size.y : 0.0f;
    };
    Settle();
    const float plain = tooltipHeight();
    ASSERT_GT(plain, 0) << "a tooltip shows";
    model.games[0].broken = {"Warmth.fx did not compile: Warmth.fx(12, 1): error X3000: syntax error: "
                             "unexpected 'identifier', expected ';'"};
    // Half as high again is more than one line can reach, so the sentence must have wrapped.
    EXPECT_GT(tooltipHeight(), 1.5f * plain);
}
