/*
 * Draws the interface's small symbols as ImGui strokes. An icon is a table row of parts on a
 * 24-unit grid: DrawIcon picks the row, lays the backing plate first so that the strokes land on
 * top of it, then sends each part through one placement that scales, turns and moves its points to
 * pixels. The disclosure arrow skips the table and works out its three points directly.
 */
#include "ui/icons.hpp"

#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"

#include <imgui_internal.h>

#include <iterator>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Enough for the longest polyline in the table, the camera's eight-point outline. DrawPart drops
// points beyond it, except for Lines, which read the part's own list.
constexpr int MaxPolylinePoints = 8;
constexpr int PowerArcSegments = 32;

struct GridPoint {
    float X, Y;
};

enum class Stroke { Lines, Open, Closed, Circle, Dots, Arc };

// One piece of an icon on the 24-unit grid. Lines take the points in pairs; a circle is its
// centre and a radius; dots are centres sharing a radius; the arc is the power arc.
struct IconPart {
    Stroke Kind;
    // The list only refers to its points, which live as long as the static Icons table.
    std::initializer_list<GridPoint> Points;
    float Radius = 0;
};

struct Icon {
    std::initializer_list<IconPart> Parts;
};

// An icon a row; the formatter would give a long row a point a line.
// clang-format off
const Icon Icons[] = {
    {{{Stroke::Open, {{15, 6}, {9, 12}, {15, 18}}}}},
    {{{Stroke::Open, {{9, 6}, {15, 12}, {9, 18}}}}},
    {{{Stroke::Lines, {{12, 5}, {12, 19}, {5, 12}, {19, 12}}}}},
    {{{Stroke::Lines, {{6, 6}, {18, 18}, {18, 6}, {6, 18}}}}},
    {{{Stroke::Open, {{5, 12.5f}, {10, 17.5f}, {19, 7}}}}},
    {{{Stroke::Closed, {{4, 8}, {7, 8}, {9, 5}, {15, 5}, {17, 8}, {20, 8}, {20, 19}, {4, 19}}},
      {Stroke::Circle, {{12, 13.5f}}, 3.5f}}},
    {{{Stroke::Lines, {{12, 3}, {12, 12}}}, {Stroke::Arc, {{12, 12}}, 8}}},
    {{{Stroke::Lines, {{4, 6}, {14, 6}, {18, 6}, {20, 6}, {4, 12}, {6, 12}, {10, 12}, {20, 12}, {4, 18}, {12, 18},
                       {16, 18}, {20, 18}, {16, 4}, {16, 8}, {8, 10}, {8, 14}, {14, 16}, {14, 20}}}}},
    {{{Stroke::Dots, {{6, 12}, {12, 12}, {18, 12}}, 1.6f}}},
    {{{Stroke::Open, {{4, 12}, {8, 12}, {10.5f, 6.5f}, {13.5f, 17.5f}, {16, 12}, {20, 12}}}}},
};
// clang-format on

struct Placement {
    ImVec2 Centre;
    float Unit;
    float Cos, Sin;

    // Turns about grid point (12, 12). With Unit 2 and no turn, (15, 6) lands 6 pixels right of
    // Centre and 12 above it; a quarter turn (Cos 0, Sin 1) puts it 12 right and 6 below, so
    // positive angles turn clockwise on screen.
    ImVec2 Map(GridPoint p) const
    {
        const float lx = (p.X - 12) * Unit;
        const float ly = (p.Y - 12) * Unit;
        return ImVec2(Centre.x + Cos * lx - Sin * ly, Centre.y + Sin * lx + Cos * ly);
    }
};

void DrawPart(ImDrawList* drawList, const IconPart& part, const Placement& at, float angle, ImU32 colour)
{
    const float stroke = 2 * at.Unit;
    ImVec2 points[MaxPolylinePoints];
    int count = 0;
    for (GridPoint p : part.Points) {
        if (count < MaxPolylinePoints) points[count++] = at.Map(p);
    }
    switch (part.Kind) {
    case Stroke::Lines:
        for (const GridPoint* p = part.Points.begin(); p + 1 < part.Points.end(); p += 2) {
            drawList->AddLine(at.Map(p[0]), at.Map(p[1]), colour, stroke);
        }
        break;
    case Stroke::Open:
    case Stroke::Closed:
        drawList->AddPolyline(points, count, colour, part.Kind == Stroke::Closed ? ImDrawFlags_Closed : 0, stroke);
        break;
    case Stroke::Circle: drawList->AddCircle(points[0], part.Radius * at.Unit, colour, 0, stroke); break;
    case Stroke::Dots:
        for (int i = 0; i < count; ++i) drawList->AddCircleFilled(points[i], part.Radius * at.Unit, colour);
        break;
    case Stroke::Arc:
        // The arc does not go through Map, so the turn is added to its angles. It sweeps 270
        // degrees from upper left through the bottom to upper right, leaving a quarter open at the
        // top for the power icon's line.
        drawList->PathArcTo(at.Centre, part.Radius * at.Unit, -3 * IM_PI / 4 + angle, -9 * IM_PI / 4 + angle,
                            PowerArcSegments);
        drawList->PathStroke(colour, 0, stroke);
        break;
    }
}

}  // namespace

void DrawIcon(ImDrawList* drawList, int kind, ImVec2 centre, float size, ImU32 colour, float angle)
{
    // The kind indexes the table directly, so the rows must stay in the order of IconKind.
    if (kind < 0 || kind >= static_cast<int>(std::size(Icons))) return;
    // Every icon's strokes lie inside the disc that the grid's square holds.
    const float r = size / 2;
    const ImRect disc(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
    BackInk(drawList, disc.Min, disc.Max, colour, r, disc);
    const Placement at{centre, size / 24, std::cos(angle), std::sin(angle)};
    for (const IconPart& part : Icons[kind].Parts) DrawPart(drawList, part, at, angle, colour);
}

void DrawDisclosureArrow(ImDrawList* drawList, ImVec2 centre, bool open, ImU32 colour)
{
    // At Scale 1 the open arrow is 7 pixels wide and 3.5 tall. The plate's square has side 4h and
    // rounding 2h, which makes it a disc.
    const float h = 3.5f * Scale;
    const float cx = centre.x;
    const float cy = centre.y;
    const ImVec2 down[3] = {ImVec2(cx - h, cy - h / 2), ImVec2(cx, cy + h / 2), ImVec2(cx + h, cy - h / 2)};
    const ImVec2 right[3] = {ImVec2(cx - h / 2, cy - h), ImVec2(cx + h / 2, cy), ImVec2(cx - h / 2, cy + h)};
    BackInk(drawList, ImVec2(cx - 2 * h, cy - 2 * h), ImVec2(cx + 2 * h, cy + 2 * h), colour, 2 * h,
            ImRect(cx - h, cy - h, cx + h, cy + h));
    drawList->AddPolyline(open ? down : right, 3, colour, 0, 1.6f * Scale);
}

}  // namespace ui
