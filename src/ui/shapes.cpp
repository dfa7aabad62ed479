/*
 * Builds the kit's shapes out of ImGui draw list primitives and alters vertices that are already
 * recorded. Rounded rectangles become polygons, which serve both as clip shapes for other polygons
 * and as the path that dashes walk along. The rainbow shapes blend between neighbouring accent
 * colours. Transforms and fades rewrite the vertex buffer in place, so they must run after the
 * drawing they are meant to affect.
 */
#include "ui/shapes.hpp"

#include "ui/palette.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

constexpr int CornerPoints = 9;
constexpr int DiscSlices = 96;
constexpr int ShadowLayers = 10;

// Which side of the edge from c to e a point lies on; inside is zero or more.
float InsideMeasure(ImVec2 p, ImVec2 c, ImVec2 e)
{
    return (p.y - c.y) * (e.x - c.x) - (p.x - c.x) * (e.y - c.y);
}

void FillConvex(ImDrawList* drawList, const Polygon& polygon, ImU32 colour)
{
    // Clipping can leave nothing, and fewer than three points enclose no area.
    if (polygon.size() >= 3) drawList->AddConvexPolyFilled(polygon.data(), static_cast<int>(polygon.size()), colour);
}

ImU32 AccentWithAlpha(int index, int alpha)
{
    // Unlike AccentColor the index is not wrapped, so it must lie in 0 to 6.
    const uint32_t rgb = AccentColors[index];
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

void FadeDrawList(ImDrawList* drawList, float factor)
{
    for (ImDrawVert& vertex : drawList->VtxBuffer) vertex.col = WithAlpha(vertex.col, factor);
}

}  // namespace

Polygon RoundRectPoints(ImVec2 min, ImVec2 max, float radius)
{
    // Capped at half the shorter side so that corners cannot overlap: 100 by 20 with radius 30
    // gets radius 10.
    const float r = std::min({radius, (max.x - min.x) / 2, (max.y - min.y) / 2});
    if (r < 0.5f) return {min, ImVec2(max.x, min.y), max, ImVec2(min.x, max.y)};
    const ImVec2 centres[4] = {ImVec2(min.x + r, min.y + r), ImVec2(max.x - r, min.y + r), ImVec2(max.x - r, max.y - r),
                               ImVec2(min.x + r, max.y - r)};
    Polygon points;
    points.reserve(4 * CornerPoints);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < CornerPoints; ++j) {
            // Each corner sweeps a quarter turn in eight steps, the first from the left edge to
            // the top edge. With y pointing down the outline runs clockwise on screen, the winding
            // ClipPolygon needs from its clip.
            const float angle = (j * 0.125f + i) * IM_PI / 2 + IM_PI;
            points.emplace_back(centres[i].x + std::cos(angle) * r, centres[i].y + std::sin(angle) * r);
        }
    }
    return points;
}

// Cuts the subject by one clip edge at a time, each pass working on what the last one left. The
// clip must be convex and clockwise on screen, as a point counts as inside only on the inner side
// of every edge. A zero-length edge, which a fully rounded side can produce, measures 0 everywhere
// and cuts nothing.
Polygon ClipPolygon(const Polygon& subject, const Polygon& clip)
{
    // Two buffers taking turns, each large enough for any result: a rounded clip has 36 edges,
    // and the launcher clips many shapes a frame.
    Polygon output, input;
    output.reserve(subject.size() + clip.size());
    input.reserve(subject.size() + clip.size());
    output.assign(subject.begin(), subject.end());
    for (size_t i = 0; i < clip.size() && !output.empty(); ++i) {
        const ImVec2 c = clip[i];
        const ImVec2 e = clip[(i + 1) % clip.size()];
        std::swap(input, output);
        output.clear();
        for (size_t k = 0; k < input.size(); ++k) {
            const ImVec2 a = input[k];
            const ImVec2 b = input[(k + 1) % input.size()];
            const float da = InsideMeasure(a, c, e);
            const float db = InsideMeasure(b, c, e);
            if (da >= 0) output.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                // The signs differ here, so the divisor is not zero. Measures 30 and -10 give t
                // 0.75, three quarters of the way from a to b.
                const float t = da / (da - db);
                output.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            }
        }
    }
    return output;
}

void FillRoundRectClipped(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, const Polygon& polygon,
                          ImU32 colour)
{
    FillConvex(drawList, ClipPolygon(polygon, RoundRectPoints(min, max, rounding)), colour);
}

void DrawDashedRoundRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, ImU32 colour, float t)
{
    // Inset by half the thickness, so the stroke's outer edge lies on the rectangle rather than
    // beyond it.
    const Polygon outline =
        RoundRectPoints(ImVec2(min.x + t / 2, min.y + t / 2), ImVec2(max.x - t / 2, max.y - t / 2), rounding - t / 2);
    const float dash = 3 * t;
    const float gap = 2 * t;
    // Where in the dash-and-gap pattern the walk is, carried across the outline's segments.
    float phase = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const ImVec2 a = outline[i];
        const ImVec2 b = outline[(i + 1) % outline.size()];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        float along = 0;
        while (along < length) {
            const bool inDash = phase < dash;
            // Goes to the end of the segment or of the current dash or gap, whichever is nearer.
            // With t 2 the pattern is 6 on, 4 off: a segment of 8 draws 6, skips 2 and leaves
            // phase 8, so the next segment opens with 2 more of gap.
            const float step = std::min(length - along, inDash ? dash - phase : dash + gap - phase);
            if (inDash && step > 0) {
                const ImVec2 p0(a.x + (b.x - a.x) * along / length, a.y + (b.y - a.y) * along / length);
                const float to = along + step;
                const ImVec2 p1(a.x + (b.x - a.x) * to / length, a.y + (b.y - a.y) * to / length);
                drawList->AddLine(p0, p1, colour, t);
            }
            along += step;
            phase += step;
            if (phase >= dash + gap) phase -= dash + gap;
        }
    }
}

void DrawRainbowBar(ImDrawList* drawList, ImVec2 min, ImVec2 max, float fraction, float alpha)
{
    // Written as negated comparisons so that NaN returns as well.
    if (!(fraction > 0) || !(alpha > 0)) return;
    const float w = max.x - min.x;
    // The clip does the filling while the gradient spans the full width, so colours stay put as
    // the fraction grows. At width 60 and fraction 0.25 the first strip and half of the second
    // show.
    drawList->PushClipRect(min, ImVec2(min.x + w * std::min(fraction, 1.0f), max.y), true);
    const int a = static_cast<int>(255 * std::clamp(alpha, 0.0f, 1.0f) + 0.5f);
    for (int i = 1; i <= 6; ++i) {
        const ImU32 left = AccentWithAlpha(i - 1, a);
        const ImU32 right = AccentWithAlpha(i, a);
        drawList->AddRectFilledMultiColor(ImVec2(min.x + (i - 1) * w / 6, min.y), ImVec2(min.x + i * w / 6, max.y),
                                          left, right, right, left);
    }
    drawList->PopClipRect();
}

void DrawRainbowDisc(ImDrawList* drawList, ImVec2 centre, float radius, float angle, float alpha)
{
    const float tau = 2 * IM_PI;
    for (int k = 0; k < DiscSlices; ++k) {
        const float a0 = k * tau / DiscSlices;
        const float a1 = (k + 1) * tau / DiscSlices;
        // Colour is taken at the slice's middle. The first accent sits 110 degrees clockwise from
        // the right, plus the angle, so a growing angle turns the disc clockwise. fmod keeps the
        // sign, hence the wrap below.
        float h = std::fmod((a0 + a1) / 2 + IM_PI / 2 - angle - 10 * IM_PI / 9, tau);
        if (h < 0) h += tau;
        const float position = h / tau * 7;
        // Rounding can bring position to 7; the cap then gives i 6 and f 1, which blends fully
        // into accent 0 and closes the ring.
        const int i = std::min(static_cast<int>(position), 6);
        const float f = position - static_cast<float>(i);
        const ImU32 colour = WithAlpha(LerpColor(AccentColor(i), AccentColor((i + 1) % 7), f), alpha);
        drawList->AddTriangleFilled(centre, ImVec2(centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)),
                                    ImVec2(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)), colour);
    }
}

void DrawSoftShadow(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, float offsetDown, float spread,
                    float opacity)
{
    // Each layer carries a tenth of the opacity: 0.2 gives alpha 5. The floor of 1 keeps a faint
    // shadow such as 0.01 from rounding away.
    const int a = std::max(1, static_cast<int>(opacity * 255 / ShadowLayers + 0.5f));
    for (int n = ShadowLayers; n >= 1; --n) {
        // Layers shrink from 0.6 of the spread down to a tenth of that, so they pile up towards
        // the middle and the edge fades out.
        const float m = n * spread * 0.6f / ShadowLayers;
        drawList->AddRectFilled(ImVec2(min.x - m, min.y - m + offsetDown), ImVec2(max.x + m, max.y + m + offsetDown),
                                IM_COL32(0, 0, 0, a), rounding + m);
    }
}

// Affects everything from firstVertex to the end of the buffer, so note the buffer's size before
// drawing the part to move. Scaling and turning happen about the pivot, then the offset is added.
// Clip rectangles belong to the draw commands and stay where they were.
void TransformVertices(ImDrawList* drawList, int firstVertex, ImVec2 pivot, float scale, float angle, ImVec2 offset,
                       float alpha)
{
    if (scale == 1 && angle == 0 && offset.x == 0 && offset.y == 0 && alpha >= 1) return;
    const float c = std::cos(angle) * scale;
    const float n = std::sin(angle) * scale;
    for (int i = firstVertex; i < drawList->VtxBuffer.Size; ++i) {
        ImDrawVert& vertex = drawList->VtxBuffer[i];
        const float dx = vertex.pos.x - pivot.x;
        const float dy = vertex.pos.y - pivot.y;
        vertex.pos = ImVec2(dx * c - dy * n + pivot.x + offset.x, dx * n + dy * c + pivot.y + offset.y);
        if (alpha < 1) vertex.col = WithAlpha(vertex.col, alpha);
    }
}

void FadeWindow(ImGuiWindow* window, float factor)
{
    if (!window || factor >= 1) return;
    FadeDrawList(window->DrawList, factor);
    for (ImGuiWindow* child : window->DC.ChildWindows) FadeWindow(child, factor);
}

void DrawScrollIndicator(ImGuiWindow* window, ImU32 colour)
{
    if (!window || window->ScrollMax.y < 1) return;
    const float s = Scale;
    const float margin = 1.6f * s;
    const float height = window->Size.y;
    const float track = height - 2 * margin;
    // The thumb takes the visible share of the content, but at least 24 scaled units unless the
    // track is shorter. At scale 1, height 200 and ScrollMax 200 make a track of 196.8 and a thumb
    // of 98.4.
    const float thumb = std::max(std::min(24 * s, track), track * height / (height + window->ScrollMax.y));
    const float top =
        window->Pos.y + margin + (track - thumb) * std::clamp(window->Scroll.y / window->ScrollMax.y, 0.0f, 1.0f);
    const float w = 3.2f * s;
    const float right = window->Pos.x + window->Size.x;
    // Goes into the current window's list, which need not be that of the window measured.
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(right - w, top), ImVec2(right, top + thumb), colour, w / 2);
}

}  // namespace ui
