// The launcher's sheets drawn headless from a hand-built Model with a recording Host: opening
// and closing by Escape and by a click outside, the settings rows' custom frame rate and
// shortcut recording, linked text, and the row grid.

#include "launcher/launcher_sheets.hpp"
#include "launcher_scene.hpp"
#include "support/ui_harness.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>

namespace {

// The sheets are centred: one 736 wide in the 1120 display begins at x = (1120 - 736) / 2 = 192,
// so this point is clear of it.
const ImVec2 Outside(5, 5);

// One way to open a sheet and what its dismissal must leave behind. The kind is the value expected
// in sheetShown; for sheets opened through pageRequest it is the same number.
struct SheetCase {
    const char* name;
    std::function<void(LauncherScene&)> open;
    int kind;
    // What dismissing it does: the page request left, or the Host's call.
    int requestAfter;
    std::vector<std::string> calls;
};

// Kinds 5 and 8 open because the Model's picker or quit_preset is set, so dismissing them is a
// call to the Host; the others close by a change of pageRequest. Kind 6 is left out, as it stays
// open through both ways and has its own test.
std::vector<SheetCase> SheetCases()
{
    return {
        {"Games", [](LauncherScene& s) { s.Views().pageRequest = 1; }, 1, 0, {}},
        {"Settings", [](LauncherScene& s) { s.Views().pageRequest = 2; }, 2, 0, {}},
        {"Add-ons", [](LauncherScene& s) { s.Views().pageRequest = 3; }, 3, 0, {"ShowingAddons"}},
        {"Messages", [](LauncherScene& s) { s.Views().pageRequest = 4; }, 4, 0, {}},
        {"Picker", [](LauncherScene& s) { s.model.picker = launcher::WindowPicker{}; }, 5, 0, {"ClosePicker"}},
        {"Confirm",
         [](LauncherScene& s) {
             s.Views().confirmReturn = 2;
             s.Views().confirmKind = 1;
             s.Views().pageRequest = 7;
         },
         7,
         2,
         {}},
        {"Quit", [](LauncherScene& s) { s.model.quit_preset = "Bright"; }, 8, 0, {"CancelQuit"}},
    };
}

// Leaves out ShowingAddons, which comes from the add-ons sheet being shown and not from its
// dismissal.
std::vector<std::string> Dismissals(const RecordingHost& host)
{
    std::vector<std::string> calls;
    for (const std::string& call : host.Calls)
        if (call != "ShowingAddons") calls.push_back(call);
    return calls;
}

TEST(LauncherSheets, EverySheetClosesByEscapeAndByAClickOutside)
{
    for (int way = 0; way < 2; ++way) {
        for (const SheetCase& c : SheetCases()) {
            SCOPED_TRACE(std::string(c.name) + (way == 0 ? " by Escape" : " by a click outside"));
            LauncherScene scene;
            c.open(scene);
            scene.Settle();
            ASSERT_EQ(scene.Views().sheetShown, c.kind);
            ASSERT_TRUE(scene.Views().sheetOpen);
            if (way == 0)
                scene.Escape();
            else
                scene.ClickAt(Outside);
            EXPECT_EQ(scene.Views().pageRequest, c.requestAfter);
            std::vector<std::string> expected;
            for (const std::string& call : c.calls)
                if (call != "ShowingAddons") expected.push_back(call);
            EXPECT_EQ(Dismissals(scene.host), expected);
            if (!expected.empty()) continue;  // the Host's own state would end those sheets
            scene.Settle();
            // The confirmation gives way to sheet 2, its confirmReturn; the other sheets that get
            // this far leave none.
            EXPECT_EQ(scene.Views().sheetShown, c.requestAfter == 0 ? 0 : c.requestAfter);
        }
    }
}

// Discovered games alone bring up sheet 6, without a page request. Neither Escape nor a click
// outside may end it or reach the Host.
TEST(LauncherSheets, TheFirstRunSheetClosesOnlyThroughItsButtons)
{
    LauncherScene scene;
    scene.model.discovered_games = {{"Game A", "Steam", ""}, {"Game B", "Epic Games", ""}};
    scene.Settle();
    ASSERT_EQ(scene.Views().sheetShown, 6);
    scene.Escape();
    scene.ClickAt(Outside);
    scene.Settle();
    EXPECT_EQ(scene.Views().sheetShown, 6);
    EXPECT_TRUE(scene.host.Calls.empty());
}

TEST(LauncherSheets, EscapeKeepsTheSheetWhileRecordingAShortcutOrTyping)
{
    LauncherScene scene;
    scene.Views().pageRequest = 2;
    scene.model.capturing_shortcut = 3;
    scene.Settle();
    scene.Escape();
    EXPECT_EQ(scene.Views().pageRequest, 2);

    scene.model.capturing_shortcut = -1;
    scene.Views().settingsTab = 1;
    scene.model.all_games_settings->frame_rate_limit = 90;  // the custom box is open
    // Asks the box to take the keyboard. The two frames let it become active, which is asserted
    // before Escape is pressed, since otherwise the key would go to the sheet.
    scene.Views().rateFocus = true;
    scene.Frames(2);
    ASSERT_TRUE(scene.Views().rateActive);
    scene.Escape();
    EXPECT_EQ(scene.Views().pageRequest, 2);
    EXPECT_TRUE(scene.host.CallsOf("SetGameSetting").empty());  // Escape in the box changes nothing
    scene.Escape();
    EXPECT_EQ(scene.Views().pageRequest, 0);
}

TEST(LauncherSheets, DeletingAPresetIsAskedAndReturnsToThePageThatAsked)
{
    LauncherScene scene;
    scene.Views().pageRequest = 1;
    scene.Views().confirmPreset = "/data/presets/Soft.ini";
    scene.Views().confirmKind = 0;
    scene.Views().confirmReturn = 1;
    // No frame runs between the two requests, so 7 simply replaces the 1 set above; the return to
    // page 1 comes from confirmReturn.
    scene.Views().pageRequest = 7;
    scene.Settle();
    scene.Escape();
    EXPECT_EQ(scene.Views().pageRequest, 1);
}

// The Performance rows drawn straight into the harness window at a known place.
class SettingsRows : public ::testing::Test {
protected:
    SettingsRows()
    {
        launcher::UseInterfaceState(window);
    }

    std::function<void()> Rows()
    {
        return [this] {
            launcher::RowLayout layout = launcher::RowLayout::Make(ImVec2(20, 20), 700, 288);
            launcher::DrawPerformanceSettings(layout, host, settings, std::nullopt, "");
        };
    }
    // Types into the custom box and leaves it by a click elsewhere.
    void EnterRate(const char* text)
    {
        // The box gets two frames to take the focus before the text is typed. The click at x = 5,
        // left of the rows that begin at 20, takes the focus away, and that sends the rate.
        launcher::Views().rateFocus = true;
        ui.Frames(2, Rows());
        ui.Type(text, Rows());
        ui.Click(ImVec2(5, 780), Rows());
    }
    const launcher::ViewState& Views() { return launcher::Views(); }

    launcher::InterfaceState window;  // the launcher window's
    UiHarness ui;
    RecordingHost host;
    // 90 is not a rate in the table, so the custom box shows from the first frame. The recording
    // Host does not write back, so the limit stays 90 until a test changes it.
    launcher::GameSettings settings{90, 100, false};
};

TEST_F(SettingsRows, ACustomLimitShowsCustomWithItsNumber)
{
    ui.Frames(2, Rows());
    EXPECT_STREQ(Views().rateText, "90");
    settings.frame_rate_limit = 0;  // the table's "Follow game": the box closes, and opened shows 60
    // Marks the box as opened by hand, for the rows drawn without a game.
    launcher::Views().rateGame = "";
    ui.Frames(2, Rows());
    EXPECT_STREQ(Views().rateText, "60");
}

TEST_F(SettingsRows, TypedRatesAreClampedAndATableRateClosesTheBox)
{
    // A typed rate is brought into 30 to 500 before it is sent: 20 becomes 30 and 900 becomes 500.
    const std::pair<const char*, const char*> cases[] = {{"20", "SetGameSetting - 0 30"},
                                                         {"900", "SetGameSetting - 0 500"}};
    for (const auto& [typed, call] : cases) {
        host.Calls.clear();
        EnterRate(typed);
        EXPECT_EQ(host.CallsOf("SetGameSetting"), std::vector<std::string>{call}) << typed;
    }
    host.Calls.clear();
    // Marks the box as opened by hand again. As 120 has an option of its own, entering it must
    // clear the mark, which the last check reads.
    launcher::Views().rateGame = "";
    EnterRate("120");
    EXPECT_EQ(host.CallsOf("SetGameSetting"), std::vector<std::string>{"SetGameSetting - 0 120"});
    EXPECT_FALSE(Views().rateGame.has_value());
}

TEST(CustomRate, TheTableRatesShowTheirOptionAndAnyOtherShowsCustom)
{
    // Option 0 is no limit, 1 is 120, 2 is 60 and 3 is custom. An open box wins over the limit, so
    // 120 gives 1 while closed and 3 while open.
    const std::tuple<int, bool, int> cases[] = {{0, false, 0}, {120, false, 1}, {60, false, 2}, {90, false, 3},
                                                {0, true, 3},  {120, true, 3},  {500, false, 3}};
    for (const auto& [limit, open, choice] : cases)
        EXPECT_EQ(launcher::FrameRateChoice(limit, open), choice) << limit << (open ? " open" : "");
}

TEST(CustomRate, ReadsWholePositiveNumbers)
{
    // Positive numbers are brought into range, while zero, negative numbers and other text give no
    // value: 20 reads as 30, but 0 and -5 are not raised to 30.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"20", 30},           {"900", 500},       {"120", 120},          {"90", 90},   {"0", std::nullopt},
        {"-5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"500", 500}, {"30", 30},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(launcher::CustomRateValue(text), value) << text;
}

// The Shortcuts tab drawn straight into the harness window.
class ShortcutRows : public ::testing::Test {
protected:
    ShortcutRows()
    {
        // The tests draw the settings sheet directly, so the tab and page a user would reach by
        // clicking are set here.
        launcher::UseInterfaceState(window);
        launcher::Views().settingsTab = 2;
        launcher::Views().pageRequest = 2;
    }
    std::function<void()> Tab()
    {
        return [this] { launcher::DrawSettingsSheet(model, host, ImVec2(20, 10), 700); };
    }
    // Must repeat the ids pushed while the rows are drawn: if that nesting changes, the hash no
    // longer matches and the scans below miss the item. Needs a frame drawn first, since the
    // window is looked up by name.
    ImGuiID Id(int row, const char* item) { return LauncherScene::ItemId("##harness", {2, row, item}); }

    UiHarness ui{[] {
        UiHarness::Options options;
        options.Display = ImVec2(1280, 1400);
        return options;
    }()};
    RecordingHost host;
    launcher::InterfaceState window;  // the launcher window's
    launcher::Model model = SampleModel();
};

TEST_F(ShortcutRows, APillStartsAndStopsRecordingAndAClickElsewhereStopsIt)
{
    ui.Frame(Tab());
    // x = 591: the sheet's right edge at 720, less 5.6 of padding, less 38.4 for the clear button
    // and its gap, less 85 to land inside the keys pill.
    const float pill = 20 + 700 - 5.6f - (6.4f + 32) - 85;
    std::optional<ImVec2> point;
    for (float y = 10; y < 1400 && !point; y += 3) {
        ui.MoveMouse(ImVec2(pill, y));
        ui.Frame(Tab());
        if (ImGui::GetCurrentContext()->HoveredId == Id(3, "keys")) point = ImVec2(pill, y);
    }
    ASSERT_TRUE(point);
    ui.Click(*point, Tab());
    EXPECT_EQ(host.Actions(), std::vector<std::string>{"CaptureShortcut 3"});
    EXPECT_TRUE(launcher::Views().capturingShortcut);
    // The recording Host leaves the Model as it is, so the test itself marks row 3 as recording.
    // The same click then means stop, sent as row -1.
    model.capturing_shortcut = 3;
    ui.Click(*point, Tab());
    EXPECT_EQ(host.Actions().back(), "CaptureShortcut -1");
    EXPECT_FALSE(launcher::Views().capturingShortcut);

    model.capturing_shortcut = -1;
    host.Calls.clear();
    ui.Click(*point, Tab());
    EXPECT_EQ(host.Actions(), std::vector<std::string>{"CaptureShortcut 3"});
    model.capturing_shortcut = 3;
    ui.Click(ImVec2(5, 5), Tab());
    EXPECT_EQ(host.Actions().back(), "CaptureShortcut -1");
}

// Keys that another program holds are named under their row in the warning colour, and the rows
// below make room for the note.
TEST_F(ShortcutRows, AWarningIsShownUnderItsRow)
{
    const auto warningDrawn = [] { return DrawnInColour(ui::Palette.Warning); };
    const float pill = 20 + 700 - 5.6f - (6.4f + 32) - 85;
    // Gives the y at which the row's pill is first hovered, or -1. It steps by single pixels,
    // because the results are compared with each other, for row 1 exactly.
    const auto rowTop = [&](int row) -> float {
        for (float y = 10; y < 1400; y += 1) {
            ui.MoveMouse(ImVec2(pill, y));
            ui.Frame(Tab());
            if (ImGui::GetCurrentContext()->HoveredId == Id(row, "keys")) return y;
        }
        return -1;
    };
    const float rowBefore = rowTop(1), belowBefore = rowTop(3);
    ASSERT_GE(rowBefore, 0);
    EXPECT_FALSE(warningDrawn());

    model.shortcuts[1].warning = "Ctrl+F8 is used by another program, so it cannot turn effects on or off.";
    EXPECT_EQ(rowTop(1), rowBefore);
    EXPECT_TRUE(warningDrawn());
    EXPECT_GT(rowTop(3), belowBefore + 19.2f) << "the note takes a line of its own";
}

TEST_F(ShortcutRows, RowsWithKeysCanBeClearedExceptTheMenuKey)
{
    ui.Frame(Tab());
    // x = 698.4, the middle of the 32 wide clear button: 720 less 5.6 of padding and half the
    // width.
    const float clear = 20 + 700 - 5.6f - 16;
    std::optional<ImVec2> point;
    bool menuKeyClearable = false;
    // Goes on to the bottom after finding row 1, so that row 0's button is looked for at every
    // step too.
    for (float y = 10; y < 1400; y += 3) {
        ui.MoveMouse(ImVec2(clear, y));
        ui.Frame(Tab());
        const ImGuiID hovered = ImGui::GetCurrentContext()->HoveredId;
        if (hovered == Id(0, "clear")) menuKeyClearable = true;
        if (hovered == Id(1, "clear") && !point) point = ImVec2(clear, y);
    }
    EXPECT_FALSE(menuKeyClearable);
    ASSERT_TRUE(point);
    ui.Click(*point, Tab());
    EXPECT_EQ(host.Actions(), std::vector<std::string>{"ClearShortcut 1"});
}

TEST(LinkedText, LinksAreSecureAddressesWithoutTrailingPunctuation)
{
    struct Case {
        const char* text;
        std::vector<std::string> links;
        std::vector<std::string> plain;
    };
    const Case cases[] = {
        {"See https://example.org/help).", {"https://example.org/help"}, {"See", ")."}},
        {"Go to https://a.example/x?y=1, then.", {"https://a.example/x?y=1"}, {"Go", "to", ",", "then."}},
        {"http://plain.example is not offered", {}, {"http://plain.example", "is", "not", "offered"}},
        {"'https://q.example/'\"", {}, {"'https://q.example/'\""}},
        {"https://only.example", {"https://only.example"}, {}},
        {"https://;", {"https://"}, {";"}},
        {"line one\nhttps://b.example!", {"https://b.example"}, {"line", "one", "!"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> links, plain;
        // Sorted by kind, so the order is checked among links and among plain pieces, but not
        // between the two.
        for (const launcher::TextPiece& piece : launcher::SplitLinkedText(c.text))
            (piece.link ? links : plain).push_back(piece.text);
        EXPECT_EQ(links, c.links) << c.text;
        EXPECT_EQ(plain, c.plain) << c.text;
    }
    // A line break is a mark on the piece that follows it, not a piece of its own.
    const std::vector<launcher::TextPiece> broken = launcher::SplitLinkedText("a\nb");
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_TRUE(broken[1].lineBreak);
}

TEST(LinkedText, ClickingALinkOpensItWithoutItsPunctuation)
{
    LauncherScene scene;
    scene.model.messages = {{LogInfo, "Read https://example.org/notes)."}};
    scene.Views().pageRequest = 4;
    // The id can be worked out only once the sheet's windows exist, and a point found while the
    // sheet still moves would be out of date by the click.
    scene.Settle();
    const ImGuiID link = LauncherScene::ItemId("##modal/##body", {"notice", 0, "link"});
    // The link begins after "Read " near the card's left edge.
    const std::optional<ImVec2> point = scene.FindItem(scene.Window(), link, 350);
    ASSERT_TRUE(point);
    scene.ClickAt(*point);
    EXPECT_EQ(scene.host.CallsOf("OpenUrl"), std::vector<std::string>{"OpenUrl https://example.org/notes"});
}

TEST(RowLayout, PlacesCellsOnAColumnGrid)
{
    UiHarness ui;
    ui.Frame([] {
        // Two columns in 500 would each be (500 - 8.8) / 2 = 245.6 wide, less than the 288 asked
        // for, so there is one; in 600 they get 295.6, which is enough.
        launcher::RowLayout one = launcher::RowLayout::Make(ImVec2(0, 0), 500, 288);
        EXPECT_EQ(one.columns, 1);
        launcher::RowLayout two = launcher::RowLayout::Make(ImVec2(10, 20), 600, 288);
        EXPECT_EQ(two.columns, 2);
        EXPECT_FLOAT_EQ(two.columnWidth, 295.6f);
        const ImRect a = two.Place(50, 1);
        const ImRect b = two.Place(40, 1);
        EXPECT_FLOAT_EQ(a.Min.x, 10);
        EXPECT_FLOAT_EQ(b.Min.x, 10 + 295.6f + 8.8f);
        EXPECT_FLOAT_EQ(b.Min.y, 20);
        // A span of 0 takes the whole line. The line above is as high as its tallest cell, 50 and
        // not 40, so this one starts at 20 + 50 + 8.8 = 78.8.
        const ImRect whole = two.Place(30, 0);
        EXPECT_FLOAT_EQ(whole.Min.y, 20 + 50 + 8.8f);
        EXPECT_FLOAT_EQ(whole.GetWidth(), 600);
        // A span-1 cell after a whole line starts a new line; a whole line closes a half line.
        const ImRect c = two.Place(10, 1);
        EXPECT_FLOAT_EQ(c.Min.y, whole.Max.y + 8.8f);
        // A span wider than the grid cannot sit beside c, which ends at 127.6, so d starts at
        // 136.4 and the total height is 126.4.
        const ImRect d = two.Place(10, 5);
        EXPECT_FLOAT_EQ(d.Min.y, c.Max.y + 8.8f);
        EXPECT_FLOAT_EQ(two.Height(), d.Max.y - 20);
    });
}

TEST(RowLayout, AChoiceClickedAgainReportsNothing)
{
    UiHarness ui;
    // Differs from -1, so the check below cannot pass without the row having been drawn.
    int clicked = -2;
    const auto draw = [&] {
        launcher::RowLayout layout = launcher::RowLayout::Make(ImVec2(0, 0), 500, 288);
        clicked = launcher::ChoiceRow(layout, "theme", "Theme", {"Light", "Dark"}, 1);
    };
    ui.Frame(draw);
    // The current option sits at the right end of the row.
    ui.Click(ImVec2(500 - 5.6f - 10, 52.8f / 2), draw);
    EXPECT_EQ(clicked, -1);
}

}  // namespace
