/*
 * Checks the kit's drawing helpers by the geometry they produce. The polygon functions return
 * points that are examined directly, while the helpers that draw need an ImGui draw list, so they
 * run inside a UiHarness frame. Their vertices are then either picked out by colour after the
 * frame or read by index from the list while it is still being filled. A colour used for one shape
 * alone is therefore what tells its vertices from the rest of the window's.
 */
#include "support/ui_harness.hpp"
#include "ui/icons.hpp"
#include "ui/shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Shapes, RoundRectPointsCapTheRadius)
{
    struct Case {
        const char* what;
        ImVec2 min, max;
        float radius;
        size_t points;
        float capped;  // the radius the corners use
    };
    // A rounded outline has nine points for each of four corners, 36 in all. The radius is capped
    // at half the shorter side: in a box 20 high, 50 becomes 10. Below half a pixel the corners
    // are left square, so 0.4 gives four points and 0.5 still gives 36.
    const Case cases[] = {
        {"a rounded card", {0, 0}, {100, 60}, 12, 36, 12},
        {"a radius above half the height", {0, 0}, {100, 20}, 50, 36, 10},
        {"radius 0.4 gives the four corners", {0, 0}, {100, 20}, 0.4f, 4, 0},
        {"half a pixel is enough to round", {0, 0}, {100, 20}, 0.5f, 36, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Polygon points = ui::RoundRectPoints(c.min, c.max, c.radius);
        // Fatal on purpose, because the checks below index up to points[9]. For the first card
        // they expect (0, 12), (12, 0) and then (88, 0).
        ASSERT_EQ(points.size(), c.points);
        // A square outline has no points[8] or points[9] to look at.
        if (c.points == 4) continue;
        // The first point is the left end of the top-left corner; the ninth its top end.
        EXPECT_NEAR(points[0].x, c.min.x, 1e-4f);
        EXPECT_NEAR(points[0].y, c.min.y + c.capped, 1e-4f);
        EXPECT_NEAR(points[8].x, c.min.x + c.capped, 1e-4f);
        EXPECT_NEAR(points[8].y, c.min.y, 1e-4f);
        EXPECT_NEAR(points[9].x, c.max.x - c.capped, 1e-4f) << "clockwise: the top-right corner next";
    }
}

TEST(Shapes, ClipPolygonKeepsWhatIsInsideTheConvexClip)
{
    const ui::Polygon clip = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const ui::Polygon inside = {{2, 2}, {4, 2}, {4, 4}, {2, 4}};
    EXPECT_EQ(ui::ClipPolygon(inside, clip).size(), 4u);
    EXPECT_TRUE(ui::ClipPolygon({{20, 20}, {30, 20}, {30, 30}}, clip).empty());
    EXPECT_EQ(ui::ClipPolygon(inside, {}).size(), 4u) << "an empty clip leaves the subject";
    // This strip sticks out of the clip at the top, right and bottom, so x from 5 to 15 is cut to
    // 5 to 10, and y from -5 to 15 to 0 to 10.
    const ui::Polygon half = ui::ClipPolygon({{5, -5}, {15, -5}, {15, 15}, {5, 15}}, clip);
    const ImRect bounds = [&] {
        // Starts inside out so that the first point sets both corners. If the result were empty
        // the bounds would stay at 1e9 and the checks fail.
        ImRect r(ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f));
        for (ImVec2 p : half) r.Add(p);
        return r;
    }();
    EXPECT_FLOAT_EQ(bounds.Min.x, 5);
    EXPECT_FLOAT_EQ(bounds.Max.x, 10);
    EXPECT_FLOAT_EQ(bounds.Min.y, 0);
    EXPECT_FLOAT_EQ(bounds.Max.y, 10);

    UiHarness ui;
    ui.Frame([&] {
        ui::FillRoundRectClipped(ImGui::GetWindowDrawList(), {0, 0}, {10, 10}, 2, {{20, 20}, {30, 20}, {30, 30}},
                                 0xFF00FF00);
    });
    EXPECT_TRUE(ui.VerticesOfColour(0xFF00FF00).empty()) << "nothing is drawn for nothing inside";
}

TEST(Icons, PlusStrokeAndRotatedChevron)
{
    UiHarness ui;
    const ImU32 colour = 0xFF0000FF;
    ui.Frame([&] {
        // Antialiased lines would add fringe vertices, and the count of four for each stroke would
        // no longer hold.
        ImGui::GetWindowDrawList()->Flags &= ~ImDrawListFlags_AntiAliasedLines;
        ui::DrawIcon(ImGui::GetWindowDrawList(), ui::Plus, ImVec2(100, 100), 24, colour);
    });
    // Without antialiasing a line is one quad: the vertical stroke from (100, 93) to (100, 107),
    // 2 wide (ImGui puts lines on pixel centres, half a pixel on).
    const std::vector<ImDrawVert> vertices = ui.VerticesOfColour(colour);
    ASSERT_EQ(vertices.size(), 8u);
    const ImRect vertical = UiHarness::Bounds({vertices.begin(), vertices.begin() + 4});
    EXPECT_FLOAT_EQ(vertical.Min.y - 0.5f, 93);
    EXPECT_FLOAT_EQ(vertical.Max.y - 0.5f, 107);
    EXPECT_NEAR(vertical.Max.x - vertical.Min.x, 2, 1e-3f);
    EXPECT_NEAR((vertical.Min.x + vertical.Max.x) / 2 - 0.5f, 100, 1e-3f);

    // The left chevron turned half round lies where the right chevron does.
    std::vector<ImDrawVert> turned;
    std::vector<ImDrawVert> right;
    ui.Frame([&] {
        // ImGui resets a draw list's flags each frame, so this has to be cleared again.
        ImGui::GetWindowDrawList()->Flags &= ~ImDrawListFlags_AntiAliasedLines;
        // Both icons share a centre and a frame; only the last digit of the colour keeps their
        // vertices apart. Bounds are compared, within a tolerance, because the turn swaps the ends
        // of the strokes and the sine of a float pi is not quite 0.
        ui::DrawIcon(ImGui::GetWindowDrawList(), ui::ChevronLeft, ImVec2(50, 50), 48, 0xFF000001, IM_PI);
        ui::DrawIcon(ImGui::GetWindowDrawList(), ui::ChevronRight, ImVec2(50, 50), 48, 0xFF000002);
    });
    const ImRect a = UiHarness::Bounds(ui.VerticesOfColour(0xFF000001));
    const ImRect b = UiHarness::Bounds(ui.VerticesOfColour(0xFF000002));
    EXPECT_NEAR(a.Min.x, b.Min.x, 1e-3f);
    EXPECT_NEAR(a.Max.x, b.Max.x, 1e-3f);
    EXPECT_NEAR(a.Min.y, b.Min.y, 1e-3f);
    EXPECT_NEAR(a.Max.y, b.Max.y, 1e-3f);

    ui.Frame([&] { ui::DrawIcon(ImGui::GetWindowDrawList(), 42, ImVec2(50, 50), 24, 0xFF000003); });
    EXPECT_TRUE(ui.VerticesOfColour(0xFF000003).empty()) << "an unknown icon draws nothing";
}

TEST(Shapes, RainbowShadowAndVertexOperations)
{
    UiHarness ui;
    ui.Frame([&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // The window may have put vertices in the list already, so counts are taken relative to
        // this one.
        const int before = list->VtxBuffer.Size;
        ui::DrawRainbowBar(list, {0, 0}, {60, 10}, 1.0f, 0);
        ui::DrawRainbowBar(list, {0, 0}, {60, 10}, 0, 1);
        EXPECT_EQ(list->VtxBuffer.Size, before) << "no alpha or no fraction draws nothing";
        ui::DrawRainbowBar(list, {0, 0}, {60, 10}, 1.5f, 1);
        EXPECT_EQ(list->VtxBuffer.Size, before + 6 * 4) << "six gradient pieces";
        EXPECT_EQ(list->VtxBuffer[before].col, ui::AccentColor(0));

        const int shadow = list->VtxBuffer.Size;
        ui::DrawSoftShadow(list, {0, 0}, {10, 10}, 0, 0, 10, 0);
        for (int i = shadow; i < list->VtxBuffer.Size; ++i) {
            // Alpha 0 is allowed for the transparent outer edge that ImGui gives antialiased
            // shapes.
            const ImU32 alpha = list->VtxBuffer[i].col >> IM_COL32_A_SHIFT;
            EXPECT_TRUE(alpha == 1 || alpha == 0) << "opacity 0 still draws layers of alpha 1";
        }

        // An index, not a pointer, since the buffer can move as it grows. TransformVertices is
        // given it as the first vertex to change.
        const int mark = list->VtxBuffer.Size;
        list->AddRectFilled({10, 10}, {20, 20}, 0xFFFFFFFF);
        ui::TransformVertices(list, mark, {15, 15}, 1, 0, {0, 0}, 0.5f);
        EXPECT_EQ(list->VtxBuffer[mark].pos.x, 10) << "only faded";
        EXPECT_EQ(list->VtxBuffer[mark].col >> IM_COL32_A_SHIFT, 128u);
        // The corner at 10 lies 5 before the centre of 15. Doubled, that is 15 - 10 = 5, and the
        // offset of (1, 0) then moves x alone to 6.
        ui::TransformVertices(list, mark, {15, 15}, 2, 0, {1, 0}, 1);
        EXPECT_EQ(list->VtxBuffer[mark].pos.x, 6);
        EXPECT_EQ(list->VtxBuffer[mark].pos.y, 5);
    });
}

}  // namespace
