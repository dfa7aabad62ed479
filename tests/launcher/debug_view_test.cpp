// The debug report: its rows from the statistics, the stored order with hidden rows, and the
// copied text; and the panel drawn over the game from a report.

#include "launcher/debug_view.hpp"
#include "support/ui_harness.hpp"

#include <gtest/gtest.h>

namespace {

using debug_view::Report;

// Checks the debug view in two halves: pure functions that turn statistics and a stored layout
// string into rows, an order and text, and the panel drawn through a headless ImGui context. A
// layout is a comma-separated list of row ids in which a leading "-" marks a hidden row, and an
// order pairs indices into the report's rows with visibility. The panel tests feed mouse input
// frame by frame and read the outcome from the calls a recording host collects. That host changes
// nothing in the report, so later frames start again from the same stored values.
Report RowsOnly(const std::string& lines = "")
{
    Report report;
    report.Rows = debug_view::BuildRows({});
    report.Lines = lines;
    return report;
}

// Spells an order the way the stored layout does, with "-" before hidden rows, so a failure prints
// readable ids instead of indices.
std::vector<std::string> Ids(const Report& report, const debug_view::Order& order)
{
    std::vector<std::string> ids;
    for (const auto& [row, visible] : order) ids.push_back((visible ? "" : "-") + report.Rows[row].Id);
    return ids;
}

TEST(DebugReport, AnEmptyLayoutIsWrittenBackInFull)
{
    const Report report = RowsOnly();
    EXPECT_EQ(debug_view::WriteLines(report, debug_view::ParseLines(report)),
              "shown,captured,frame_time,latency,skipped,picture,effects,gpu_time,-effect_times,gpu,-frame_limit,"
              "-display,-upscaling,-capture,-frame_rates,-frame_times");
}

TEST(DebugReport, StoredLayoutsAreReadPastRepeatsAndUnknownIds)
{
    // The first mention of an id wins, so "-shown" stays hidden despite the later "shown". The
    // unknown id and the empty entry are dropped, "frame_limit" becomes visible although it is
    // hidden by default, and the rows not named follow in default order with their default
    // visibility.
    const Report report = RowsOnly("gpu,-shown,shown,nonsense,,frame_limit");
    const std::vector<std::string> ids = Ids(report, debug_view::ParseLines(report));
    const std::vector<std::string> expected = {
        "gpu",     "-shown",   "frame_limit",   "captured", "frame_time", "latency",  "skipped",      "picture",
        "effects", "gpu_time", "-effect_times", "-display", "-upscaling", "-capture", "-frame_rates", "-frame_times"};
    EXPECT_EQ(ids, expected);
    // Showing a row again keeps its place.
    const debug_view::Order order = debug_view::ParseLines(report);
    // The 0 is an index into the report's rows, not a place in the order: row 0 is "shown", which
    // stands second here, after "gpu".
    EXPECT_EQ(debug_view::SetRowShown(report, order, 0, true).substr(0, 16), "gpu,shown,frame_");
}

TEST(DebugReport, CaptureRowsShowADashWithoutStatistics)
{
    debug_view::Statistics stats;
    stats.captureRate = 60;
    stats.newFrameRate = 30;  // half skipped, but not measured yet
    const std::vector<debug_view::Row> rows = debug_view::BuildRows(stats);
    // Without the valid flag the first five rows ignore the rates already filled in, so the
    // skipped row must not warn either.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i].Value, "-") << rows[i].Id;
    EXPECT_FALSE(rows[4].Warn);
    stats.valid = true;
    stats.shownRate = 59.6;
    stats.pictureWidth = 1280;
    stats.pictureHeight = 720;
    stats.effectResolution = 75;
    // Only techniques that are switched on count: two of three, 1.25 + 0.5 = 1.75 ms in total, and
    // two entries in the effect times row.
    stats.techniques = {{"Bloom", true, 1.25f}, {"Sharpen", false, 0}, {"Tone", true, 0.5f}};
    const std::vector<debug_view::Row> measured = debug_view::BuildRows(stats);
    EXPECT_EQ(measured[0].Value, "60 fps");
    // 30 new frames out of 60 captured leave 1 - 30/60 = 50% skipped.
    EXPECT_EQ(measured[4].Value, "50% of frames");
    EXPECT_TRUE(measured[4].Warn);
    EXPECT_EQ(measured[5].Value, "1280 x 720 at 75%");
    EXPECT_EQ(measured[6].Value, "2 on");
    EXPECT_EQ(measured[7].Value, "1.75 ms");
    EXPECT_EQ(measured[8].Entries.size(), 2u);
    EXPECT_EQ(measured[10].Value, "Off");
    EXPECT_EQ(measured[12].Value, "Bilinear");
    EXPECT_EQ(measured[13].Value, "Through memory");
}

TEST(DebugReport, CopiedTextListsEntriesInsteadOfTheirRow)
{
    debug_view::Statistics stats;
    stats.techniques = {{"Bloom", true, 1.25f}, {"Tone", true, 0.5f}};
    Report report;
    report.Rows = debug_view::BuildRows(stats);
    report.Title = "Corvanta 0.7.1-beta.6";
    const std::string text = debug_view::ReportText(report);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Corvanta 0.7.1-beta.6\nShown: -\n", 0), 0u);
    // The effect times row is hidden in the default layout, yet its entries are still copied.
    EXPECT_NE(text.find("\nBloom: 1.25 ms\nTone: 0.50 ms\n"), std::string::npos);
    EXPECT_EQ(text.find("Effect times"), std::string::npos);
    EXPECT_EQ(text.find("Frame rates"), std::string::npos);  // charts are not copied
}

// Records each request as one string in call order, so a test can check both the arguments and
// that nothing else was asked for. std::to_string writes floats with six decimals, hence
// "1.000000" in the expectations.
class CountingHost final : public debug_view::Host {
public:
    std::vector<std::string> calls;
    void MoveText(float x, float y) override
    {
        calls.push_back("MoveText " + std::to_string(x) + " " + std::to_string(y));
    }
    void SetTextSize(int percent) override { calls.push_back("SetTextSize " + std::to_string(percent)); }
    void SetLines(const std::string& lines) override { calls.push_back("SetLines " + lines); }
    void CopyText(const std::string&) override { calls.push_back("CopyText"); }
    void SaveFrameTimes() override { calls.push_back("SaveFrameTimes"); }
};

TEST(DebugPanel, SitsInTheTopRightCornerAndHidesRowsByItsDots)
{
    UiHarness ui;
    Report report = RowsOnly();
    report.Rows[0].Value = "60 fps";
    CountingHost host;
    debug_view::PanelState editing;
    ImRect closed;
    ui.Frame([&] {
        debug_view::DrawDebugView(report, host, 1, editing);
        closed = UiHarness::Bounds(std::vector<ImDrawVert>(ImGui::GetForegroundDrawList()->VtxBuffer.begin(),
                                                           ImGui::GetForegroundDrawList()->VtxBuffer.end()));
    });
    // The panel's corner lies 8 pixels in from the display's and the anti-aliased fringe of its
    // background half a pixel beyond that: a quarter pixel either way leaves room for rounding,
    // not for a pixel off.
    EXPECT_NEAR(closed.Max.x, 1280 - 8 + 0.5, 0.25);
    EXPECT_NEAR(closed.Min.y, 8 - 0.5, 0.25);
    // Open, the panel grows by the hidden rows and the buttons; a click on the first row's dot hides it.
    report.Interactive = true;
    ui.Frame([&] { debug_view::DrawDebugView(report, host, 1, editing); });
    // The interactive panel is an ImGui window that can be looked up by name, while the closed one
    // was measured from the foreground draw list.
    ImGuiWindow* panel = ImGui::FindWindowByName("##debug view");
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->Size.y, closed.GetHeight());
    // The rows start 12 pixels below the panel's top and are 18 high, so 12 + 9 is the middle of
    // the first.
    const ImVec2 dot(panel->Pos.x + 8, panel->Pos.y + 12 + 9);
    ui.Click(dot, [&] { debug_view::DrawDebugView(report, host, 1, editing); });
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].rfind("SetLines -shown,captured,", 0), 0u);
}

// The open panel in the top-right corner, dragged by its strip, its size grip and a row.
class OpenPanel : public ::testing::Test {
protected:
    // One frame has to be drawn before the lookup, because ImGui creates the window when it is
    // first submitted.
    OpenPanel()
    {
        report.Rows = debug_view::BuildRows({});
        report.Interactive = true;
        ui.Frame(Draw());
        panel = ImGui::FindWindowByName("##debug view");
    }
    std::function<void()> Draw()
    {
        return [this] { debug_view::DrawDebugView(report, host, 1, editing); };
    }
    // Presses in a frame of its own before moving, so the panel takes hold at the starting point,
    // then moves in four equal steps with a frame each. The tests expect a single host call for
    // the whole drag, not one per step.
    void Drag(ImVec2 from, ImVec2 to)
    {
        ui.MoveMouse(from);
        ui.MouseDown();
        ui.Frame(Draw());
        for (int step = 1; step <= 4; ++step) {
            ui.MoveMouse(ImVec2(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
            ui.Frame(Draw());
        }
        ui.MouseUp();
        ui.Frame(Draw());
    }

    UiHarness ui;
    Report report;
    CountingHost host;
    debug_view::PanelState editing;
    ImGuiWindow* panel = nullptr;
};

TEST_F(OpenPanel, MovedItStoresFractionsAndAgainstTheRightEdgeOne)
{
    ASSERT_NE(panel, nullptr);
    const ImVec2 strip(panel->Pos.x + panel->Size.x / 2, panel->Pos.y + 3);
    Drag(strip, ImVec2(strip.x - 400, strip.y + 200));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].rfind("MoveText 0.", 0), 0u) << host.calls[0];
    EXPECT_NE(host.calls[0], "MoveText 1.000000 0.000000");
    host.calls.clear();
    ui.RunFor(0.5, Draw());  // not a double click
    // The panel already touches the right and top limits, so pushing it further right stores
    // exactly 1 and 0.
    Drag(strip, ImVec2(strip.x + 300, strip.y));
    EXPECT_EQ(host.calls, std::vector<std::string>{"MoveText 1.000000 0.000000"});
}

TEST_F(OpenPanel, TheCornerGripChangesTheTextSizeWithinItsLimits)
{
    // At the right edge the grip is the bottom-left corner; dragging it left grows the text.
    const ImVec2 grip(panel->Pos.x + 5, panel->Pos.y + panel->Size.y - 5);
    // 2000 pixels is far more than the size range needs, so the result is the upper limit of 250
    // percent.
    Drag(grip, ImVec2(grip.x - 2000, grip.y));
    EXPECT_EQ(host.calls, std::vector<std::string>{"SetTextSize 250"});
}

TEST_F(OpenPanel, RowsMoveOnlyPastHalfTheirNeighbour)
{
    const float line = 18;
    // 60 pixels in from the left keeps the press on the row itself and away from its dot at 8.
    const ImVec2 first(panel->Pos.x + 60, panel->Pos.y + 12 + line / 2);
    Drag(first, ImVec2(first.x, first.y + 3));
    EXPECT_TRUE(host.calls.empty());
    ui.RunFor(0.5, Draw());
    // Half a row is 9 pixels: the 3 of the first drag fall short and leave the layout unwritten,
    // while 18 * 0.6 = 10.8 passes it and swaps the first two rows.
    Drag(first, ImVec2(first.x, first.y + line * 0.6f));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].rfind("SetLines captured,shown,frame_time,", 0), 0u) << host.calls[0];
}

}  // namespace
