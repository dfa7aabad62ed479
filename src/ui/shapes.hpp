#pragma once

// Shapes the kit draws with ImGui draw lists: rounded rectangles as polygons with convex
// clipping, dashed outlines, the rainbow bar and disc from the accent colours, soft shadows,
// and three operations on geometry already drawn (moving vertices, fading a window, a scroll
// indicator). Polygons run clockwise on screen (y down).

#include <imgui.h>

#include <vector>

struct ImGuiWindow;

namespace ui {

using Polygon = std::vector<ImVec2>;

// 36 points, nine per corner from the top-left, or the four corners when the radius (capped
// to half the width and height) is below 0.5.
Polygon RoundRectPoints(ImVec2 min, ImVec2 max, float radius);
// The part of the subject inside the convex clip (Sutherland-Hodgman); an empty clip keeps it.
Polygon ClipPolygon(const Polygon& subject, const Polygon& clip);
void FillRoundRectClipped(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, const Polygon& polygon,
                          ImU32 colour);
void DrawDashedRoundRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, ImU32 colour, float thickness);
// The accent gradient across the whole bar, of which the fraction is shown.
void DrawRainbowBar(ImDrawList* drawList, ImVec2 min, ImVec2 max, float fraction, float alpha);
void DrawRainbowDisc(ImDrawList* drawList, ImVec2 centre, float radius, float angle, float alpha);
void DrawSoftShadow(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, float offsetDown, float spread,
                    float opacity);
// Scales and turns round the pivot, moves and fades the vertices from the first to the end.
void TransformVertices(ImDrawList* drawList, int firstVertex, ImVec2 pivot, float scale, float angle, ImVec2 offset,
                       float alpha);
// Multiplies the alpha of everything the window and its children drew.
void FadeWindow(ImGuiWindow* window, float factor);
void DrawScrollIndicator(ImGuiWindow* window, ImU32 colour);

}  // namespace ui
