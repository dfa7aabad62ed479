#include "support/ui_harness.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"
#include "ui/text.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

TEST(Text, VisibleLabelAndTrimSpaces)
{
    struct Case {
        const char* label;
        const char* visible;
    };
    const Case labels[] = {{"Save##preset", "Save"}, {"##hidden", ""}, {"#", "#"}, {"Plain", "Plain"}, {"", ""}};
    for (const Case& c : labels) EXPECT_EQ(ui::VisibleLabel(c.label), c.visible) << c.label;
    const Case trims[] = {{"  a b  ", "a b"}, {"   ", ""}, {"\ta ", "\ta"}, {"x", "x"}};
    for (const Case& c : trims) EXPECT_EQ(ui::TrimSpaces(c.label), c.visible) << c.label;
}

TEST(Text, Monogram)
{
    struct Case {
        const char* name;
        const char* monogram;
    };
    const Case cases[] = {
        {"ambient occlusion", "Am"}, {"x-ray", "Xr"},   {"7 days", "7d"},        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9"},
        {" -- !", "?"},              {"", "?"},         {"a\xC3\xA9", "A"},      {"  Depth", "De"},
        {"Q", "Q"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::Monogram(c.name), c.monogram) << c.name;
}

TEST(Text, WrapWordsBreaksAtSpacesDashesUnderscoresAndCaseChanges)
{
    UiHarness ui;
    ui.Frame([&] {
        const float oneWord = ui::MeasureText("Occlusion", 19.2f, true).x + 1;
        using Lines = std::vector<std::string>;
        EXPECT_EQ(ui::WrapWords("Ambient Occlusion", 19.2f, true, oneWord), (Lines{"Ambient", "Occlusion"}));
        EXPECT_EQ(ui::WrapWords("DepthOfField", 19.2f, true, 1), (Lines{"Depth", "Of", "Field"}));
        EXPECT_EQ(ui::WrapWords("FXAA", 19.2f, true, 1), (Lines{"FXAA"})) << "all capitals is one token";
        EXPECT_EQ(ui::WrapWords("film-grain_v2", 19.2f, true, 1), (Lines{"film-", "grain_", "v2"}));
        EXPECT_EQ(ui::WrapWords("Ambient Occlusion", 19.2f, true, 1000), (Lines{"Ambient Occlusion"}));
        EXPECT_EQ(ui::WrapWords("   ", 19.2f, true, 1000), (Lines{}));
    });
}

TEST(Text, WrappedTextNeverCutsAWordAndBreaksALongAddressOnlyAfterASlash)
{
    UiHarness ui;
    ui.Frame([&] {
        using Lines = std::vector<std::string>;
        const auto width = [](const char* text) { return ui::MeasureText(text, 17.28f, false).x + 1; };
        const std::string sentence = "Could not download http://127.0.0.1:1/EffectPackages.ini: the server could not be "
                                     "reached.";
        // Narrower than the address: ImGui's wrapping would cut it, and break after the host's dots.
        const float narrow = width("Could not download http://127.0.0.1");
        const Lines lines = ui::WrappedLines(sentence, 17.28f, false, narrow);
        std::set<std::string> pieces = {"http://127.0.0.1:1/", "EffectPackages.ini:"};
        for (const char* word : {"Could", "not", "download", "the", "server", "could", "not", "be", "reached."})
            pieces.insert(word);
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Could not download");
        EXPECT_EQ(lines[1], "http://127.0.0.1:1/");
        for (const std::string& line : lines) {
            EXPECT_LE(ui::MeasureText(line, 17.28f, false).x, narrow) << line;
            std::istringstream words(line);
            for (std::string word; words >> word;) EXPECT_TRUE(pieces.count(word)) << word;
        }

        struct Case {
            const char* text;
            float maxWidth;
            Lines lines;
        };
        const Case cases[] = {
            {"raw.example-host.com", width("raw"), {"raw.example-host.com"}},
            {"https://raw.example.com/a/b", width("https://raw.example.com/a"), {"https://raw.example.com/", "a/b"}},
            {"https://raw.example.com/a/b", 1, {"https://raw.example.com/", "a/", "b"}},
            {"one two\n\nthree", 1000, {"one two", "", "three"}},
            {"  spaced   words  ", 1000, {"spaced   words"}},
            {"", 1000, {""}},
        };
        for (const Case& c : cases) EXPECT_EQ(ui::WrappedLines(c.text, 17.28f, false, c.maxWidth), c.lines) << c.text;

        const float line = ui::MeasureText("A", 17.28f, false).y;
        EXPECT_FLOAT_EQ(ui::MeasureText(sentence, 17.28f, false, narrow).y, line * static_cast<float>(lines.size()));
    });
}

// Glyph quads drawn in one colour.
int GlyphsDrawn(const UiHarness& ui, ImU32 colour)
{
    return static_cast<int>(ui.VerticesOfColour(colour).size() / 4);
}

// A path in a sentence moves to the next line whole, or breaks only after one of its slashes,
// at every width: a hidden folder's dot never ends a line, where "/home/u/." would read as a
// path of its own. The item that the setup's pages draw with wraps the same and takes the room.
TEST(Text, APathWrapsOnlyAfterItsSlashesAtAnyWidth)
{
    UiHarness ui;
    ui.Frame([&] {
        const std::string path = "/home/u/.local/share/Programs/Corvanta";
        const std::string sentence = "Your presets and settings are still in " + path + ".";
        const float whole = ui::MeasureText(sentence, 17.28f, false).x;
        for (float width = 20; width <= whole + 20; width += 3) {
            const std::vector<std::string> lines = ui::WrappedLines(sentence, 17.28f, false, width);
            std::string rejoined;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                rejoined += line;
                const bool inPath = rejoined.size() > sentence.find(path) && rejoined.size() < sentence.size();
                if (inPath) {
                    EXPECT_EQ(line.back(), '/') << width << ": " << line;
                }
                if (!inPath && i + 1 < lines.size()) rejoined += ' ';
            }
            EXPECT_EQ(rejoined, sentence) << width;
        }

        const float right = 10 + ui::MeasureText("Your presets and settings are still in /home/u/.", 17.28f, false).x;
        ImGui::SetCursorScreenPos(ImVec2(10, 20));
        ui::WrappedTextItem(sentence, 0xFF123456, 17.28f, false, right);
        const std::vector<std::string> lines = ui::WrappedLines(sentence, 17.28f, false, right - 10);
        EXPECT_EQ(lines, (std::vector<std::string>{"Your presets and settings are still in", path + "."}));
        const float line = ui::MeasureText("A", 17.28f, false).y;
        EXPECT_GE(ImGui::GetCursorScreenPos().y, 20 + 2 * line) << "the item takes the room of its lines";
    });
}

TEST(Text, DrawTextFitCutsWithAnEllipsisAtCharacterBoundaries)
{
    UiHarness ui;
    const ImU32 colour = 0xFF123456;
    float width = 0;
    int keptWhenCut = 0;  // the letters of the longest prefix that fits with the dots
    ui.Frame([&] {
        width = ui::MeasureText("Save", 19.2f, true).x;
        const float dots = ui::MeasureText("...", 19.2f, true).x;
        while (keptWhenCut < 4 &&
               ui::MeasureText(std::string("Save", keptWhenCut + 1), 19.2f, true).x + dots <= width - 0.6f) {
            ++keptWhenCut;
        }
    });

    struct Case {
        const char* what;
        const char* text;
        float room;
        int glyphs;
    };
    const Case cases[] = {
        {"exactly 0.5 wider than the room still fits", "Save", width - 0.5f, 4},
        {"wider still is cut", "Save", width - 0.6f, keptWhenCut + 3},
        {"nothing fits but the ellipsis", "Save", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Frame([&] {
            ui::DrawTextFit(ImGui::GetWindowDrawList(), 10, 10 + c.room, 50, c.text, colour, 19.2f, true, true);
        });
        EXPECT_EQ(GlyphsDrawn(ui, colour), c.glyphs);
    }

    // A cut never splits a two-byte character: every glyph before the dots is the whole e-acute.
    const char* accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    ui.Frame([&] {
        const float two = ui::MeasureText("\xC3\xA9\xC3\xA9", 19.2f, true).x + ui::MeasureText("...", 19.2f, true).x;
        ui::DrawTextFit(ImGui::GetWindowDrawList(), 0, two + 0.4f, 50, accents, colour, 19.2f, true, false);
    });
    const std::vector<ImDrawVert> glyphs = ui.VerticesOfColour(colour);
    ASSERT_EQ(glyphs.size(), 4u * 5);
    EXPECT_EQ(glyphs[0].uv.x, glyphs[4].uv.x);
    EXPECT_NE(glyphs[0].uv.x, glyphs[8].uv.x) << "then the dots";
    EXPECT_GE(UiHarness::Bounds(glyphs).Min.x, 0) << "cut text is left-aligned";
}

// Over a see-through panel, lines drawn one under the other, as a tile's name and its state are,
// share one plate where theirs would overlap: a plate over another showed as a darker band. So
// does a line drawn under a clip rect of its own, as a tile's name is. Lines further apart keep a
// plate each.
TEST(Text, LinesWhosePlatesWouldOverlapShareOne)
{
    UiHarness ui;
    const ui::SeeThroughScope seeThrough(0.2f);
    ImRect bounds;
    float line = 0;
    // The vertices of plates behind the lines, the second that many lines below the first.
    const auto plateVertices = [&](int lines, float apart, bool clipSecond = false) {
        ImU32 plate = 0;
        ui.Frame([&] {
            plate = ui::PlateColor(ui::Palette.Text);
            line = ui::MeasureText("", 19.2f, false).y;
            const float step = apart * line;
            ImDrawList* drawList = ImGui::GetWindowDrawList();
            ui::DrawTextFit(drawList, 10, 400, 50, "Vignette", ui::Palette.Text, 19.2f, false, false);
            if (clipSecond) drawList->PushClipRect(ImVec2(0, 50 + step - line), ImVec2(300, 50 + step + line), true);
            if (lines > 1) ui::DrawTextFit(drawList, 10, 400, 50 + step, "Failed", ui::Palette.Danger, 19.2f, false, false);
            if (clipSecond) drawList->PopClipRect();
        });
        const std::vector<ImDrawVert> vertices = ui.VerticesOfColour(plate);
        bounds = UiHarness::Bounds(vertices);
        return vertices.size();
    };
    const size_t one = plateVertices(1, 0);
    ASSERT_GT(one, 0u);
    const ImRect alone = bounds;
    EXPECT_EQ(plateVertices(2, 1.1f), one) << "one plate for both lines";
    EXPECT_FLOAT_EQ(bounds.Min.y, alone.Min.y);
    EXPECT_GT(bounds.Max.y, alone.Max.y + line) << "that holds the second line";
    EXPECT_EQ(plateVertices(2, 1.1f, true), one) << "the second line under a clip rect of its own";
    EXPECT_EQ(plateVertices(2, 3), 2 * one);
}

// A plate reaches a little past its line. In a scroll area a line just past the edge left an
// empty band of plate inside it; the plate is cut where the area cuts its text, and left out when
// none of its letters show, however close its box comes.
TEST(Text, PlatesAreCutToTheScrollAreaAndLeftOutWhereTheirTextIsNot)
{
    UiHarness ui;
    const ui::SeeThroughScope seeThrough(0.2f);
    const ImRect area(ImVec2(100, 100), ImVec2(500, 200));
    struct Case {
        const char* what;
        bool fromBottom;  // the edge the line's box is placed from
        float lines;      // how far below that edge its top lies
        bool plate;
    };
    const Case cases[] = {
        {"inside", false, 0.5f, true},
        {"cut by the bottom edge", true, -0.5f, true},
        {"cut by the top edge", false, -0.5f, true},
        {"only the room above its letters inside", true, -0.05f, false},
        {"just below", true, 0.05f, false},
        {"just above", false, -1.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImU32 plate = 0;
        float line = 0;
        ImRect clip;
        std::vector<ImDrawVert> plates;
        ui.Frame([&] {
            plate = ui::PlateColor(ui::Palette.Text);
            line = ui::MeasureText("", 19.2f, true).y;
            ImGui::SetCursorScreenPos(area.Min);
            ImGui::BeginChild("##scroll", area.GetSize());
            ImDrawList* drawList = ImGui::GetWindowDrawList();
            clip = ImRect(drawList->GetClipRectMin(), drawList->GetClipRectMax());
            const float top = (c.fromBottom ? area.Max.y : area.Min.y) + c.lines * line;
            ui::DrawTextFit(drawList, 110, 400, top + line / 2, "Presets", ui::Palette.Text, 19.2f, true, false);
            for (const ImDrawVert& vertex : drawList->VtxBuffer)
                if (vertex.col == plate) plates.push_back(vertex);
            ImGui::EndChild();
        });
        ASSERT_NE(plate, 0u);
        ASSERT_FLOAT_EQ(clip.Max.y, area.Max.y) << "the area clips its lines";
        EXPECT_EQ(!plates.empty(), c.plate);
        if (plates.empty()) continue;
        const ImRect bounds = UiHarness::Bounds(plates);
        EXPECT_TRUE(clip.Contains(bounds)) << bounds.Min.y << " " << bounds.Max.y;
        EXPECT_GT(bounds.GetHeight(), 0.25f * line);
    }
}

TEST(Text, PillsHaveAMinimumWidth)
{
    UiHarness ui;
    ui.Frame([&] {
        EXPECT_FLOAT_EQ(ui::PillWidth(""), 38.4f);
        EXPECT_FLOAT_EQ(ui::PillWidth("Missing effect"), ui::MeasureText("Missing effect", 19.2f, true).x + 22.4f);
    });
}

}  // namespace
