/*
 * Draws one tile in layers: the fill, then a hatch or a ripple, then the text, and last the dot
 * with its ring and core. The text is laid out from the bottom edge upwards, subtitle first, so
 * each line placed reduces the room for those above. TileDotCentre fixes the point that the dot,
 * the ripple's origin and the shortening of nearby name lines share. Sizes come from one of two
 * tables in design units and are multiplied by Scale when used.
 */
#include "ui/tile_face.hpp"

#include "ui/fonts.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

struct TileSizes {
    float DotInset;
    float DotRadius;
    float CoreInset;
    float TextSize;
    float BottomMargin;
    float SidePadding;
};

constexpr TileSizes Normal = {7.2f, 12, 4.8f, 16.896f, 8, 10.4f};
constexpr TileSizes Compact = {5.6f, 9.2f, 3.2f, 14.592f, 6.4f, 8};

constexpr int RipplePoints = 64;
constexpr int HatchStripes = 10;
constexpr float HatchSlant = 0.364f;

const TileSizes& SizesOf(bool small)
{
    return small ? Compact : Normal;
}

void DrawHatch(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, float phase)
{
    drawList->AddRectFilled(min, max, WithAlpha(Palette.Text, 0.06f), rounding);
    const float w = max.x - min.x;
    const float c = (min.y + max.y) / 2;
    // The middle of the band of stripes. On a tile 100 wide it travels from 55 left of the left
    // edge at phase 0 to 320 right of it at phase 1, so the band is off the tile for the last part
    // of the cycle.
    const float base = min.x - 0.55f * w + 3.75f * w * phase;
    const float topShift = (min.y - c) * HatchSlant;
    const float bottomShift = (max.y - c) * HatchSlant;
    const float stripe = w / HatchStripes;
    for (int i = 0; i < HatchStripes; ++i) {
        const float p = i * w / HatchStripes - w / 2;
        // Stripes are strongest in the middle of the band: the outermost get 0.09, the two central
        // ones 0.81, an alpha of 207, or 52 in the dark theme.
        float q = (1 - std::abs(p + stripe / 2) / (w / 2)) * 0.9f;
        if (Palette.DarkTheme) q *= 0.25f;
        const int alpha = static_cast<int>(std::clamp(q, 0.0f, 1.0f) * 255 + 0.5f);
        const Polygon quad = {ImVec2(base + p - topShift, min.y), ImVec2(base + p + stripe - topShift, min.y),
                              ImVec2(base + p + stripe - bottomShift, max.y), ImVec2(base + p - bottomShift, max.y)};
        FillRoundRectClipped(drawList, min, max, rounding, quad, IM_COL32(255, 255, 255, alpha));
    }
}

void DrawRipple(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, ImVec2 dot, const TileFace& face)
{
    const ImU32 colour = RippleColor(face.Accent, face.Off);
    const float diagonal = std::hypot(max.x - min.x, max.y - min.y);
    // At a Ripple of 1 this is about 1.06 diagonals, more than the distance from the dot to any
    // corner, so a finished ripple covers the tile.
    const float radius = diagonal * 1.5f / std::sqrt(2.0f) * face.Ripple;
    const ImVec2 corners[4] = {min, ImVec2(max.x, min.y), max, ImVec2(min.x, max.y)};
    // A circle that holds all four corners holds the whole rectangle, so a plain fill can replace
    // the polygon clipping.
    const bool covers = std::all_of(std::begin(corners), std::end(corners), [&](ImVec2 corner) {
        return std::hypot(corner.x - dot.x, corner.y - dot.y) <= radius;
    });
    if (covers) {
        drawList->AddRectFilled(min, max, colour, rounding);
        return;
    }
    Polygon circle;
    circle.reserve(RipplePoints);
    for (int j = 0; j < RipplePoints; ++j) {
        const float angle = j * 2 * IM_PI / RipplePoints;
        circle.emplace_back(dot.x + std::cos(angle) * radius, dot.y + std::sin(angle) * radius);
    }
    FillRoundRectClipped(drawList, min, max, rounding, circle, colour);
}

// The name's lines, the last carrying whatever does not fit above it.
std::vector<std::string> NameLines(const TileFace& face, const TileSizes& sizes, float width, float room, float line)
{
    const float s = Scale;
    std::vector<std::string> lines = WrapWords(face.Name, sizes.TextSize, true, width - 2 * sizes.SidePadding * s);
    const size_t fit = std::max(1, static_cast<int>((room - sizes.BottomMargin * s) / line));
    // Folds from the end: "a", "b", "c" with room for two become "a" and "b c", which DrawTextFit
    // shortens if too wide.
    while (lines.size() > fit) {
        const std::string last = lines.back();
        lines.pop_back();
        lines.back() += " " + last;
    }
    return lines;
}

}  // namespace

ImU32 RippleColor(ImU32 accent, float off)
{
    // The weights add up to 1, so the grey stays within a byte: red 200, green 100, blue 50 give
    // 60 + 59 + 5.5, cut to 124.
    const int grey =
        static_cast<int>(((accent >> 8) & 0xFF) * 0.59f + (accent & 0xFF) * 0.3f + ((accent >> 16) & 0xFF) * 0.11f);
    return WithAlpha(LerpColor(accent, IM_COL32(grey, grey, grey, 255), off), 1 - 0.7f * off);
}

ImVec2 TileDotCentre(ImVec2 tileMin, float tileMaxX, bool small)
{
    const TileSizes& sizes = SizesOf(small);
    const float s = Scale;
    return ImVec2(tileMaxX - (sizes.DotInset + sizes.DotRadius) * s,
                  tileMin.y + (sizes.DotInset + sizes.DotRadius) * s);
}

void DrawTileFace(ImDrawList* drawList, ImVec2 min, ImVec2 max, const TileFace& face)
{
    const float s = Scale;
    const TileSizes& sizes = SizesOf(face.Small);
    const float r = 12 * s;
    const float w = max.x - min.x;
    const ImVec2 dot = TileDotCentre(min, max.x, face.Small);
    const float dotRadius = sizes.DotRadius * s;

    drawList->AddRectFilled(min, max, Palette.Fill, r);
    if (face.Missing) {
        DrawHatch(drawList, min, max, r, face.HatchPhase);
    } else if (face.Ripple > 0) {
        DrawRipple(drawList, min, max, r, dot, face);
    }

    const ImU32 ink = LerpColor(TileInk, Palette.Text, face.Off);
    const ImU32 nameColour = face.Missing ? Palette.MutedText : LerpColor(Palette.MutedText, ink, face.Emphasis);

    // Pushed only to learn the line height in pixels; DrawTextFit pushes its own font.
    PushFont(sizes.TextSize, true);
    const float line = ImGui::GetFontSize() * 1.1f;
    PopFont();
    float y = max.y - sizes.BottomMargin * s;
    const float left = min.x + sizes.SidePadding * s;
    const float right = max.x - sizes.SidePadding * s;
    drawList->PushClipRect(min, max, true);
    if (!face.Subtitle.empty()) {
        DrawTextFit(drawList, left, right, y - line / 2, face.Subtitle, face.SubtitleColor, sizes.TextSize, false,
                    false);
        y -= line;
    }
    const std::vector<std::string> lines = NameLines(face, sizes, w, y - min.y, line);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const float top = y - line;
        float end = right;
        // Lines level with the dot end before it. On a normal tile 160 wide at Scale 1 the dot's
        // centre is 140.8 across, so such a line ends at 124.8 instead of 149.6. DotScale is left
        // out, so the text does not shift while the dot changes size.
        if (dot.y + dotRadius + 2 * s > top) end = std::min(end, dot.x - dotRadius - 4 * s);
        DrawTextFit(drawList, left, end, y - line / 2, *it, nameColour, sizes.TextSize, true, false);
        y = top;
    }
    drawList->PopClipRect();

    const float d = dotRadius * face.DotScale;
    const float strength = face.Missing ? 0.15f : 1.0f;
    const float dotFill = std::clamp(face.DotFill, 0.0f, 1.0f);
    drawList->AddCircleFilled(dot, d, WithAlpha(ink, strength * face.DotFill));
    // The ring's alpha factor goes from 0.45 for an empty dot to 1 for a full one, so an empty dot
    // still shows its outline.
    const ImU32 ring = WithAlpha(LerpColor(nameColour, ink, dotFill), (face.DotFill * 0.55f + 0.45f) * strength);
    // The stroke is centred on its radius; pulling it in by half the 2.4 thickness puts its outer
    // edge exactly on the dot's.
    drawList->AddCircle(dot, d - 1.2f * s, ring, 0, 2.4f * s);
    if (face.DotCore > 0) {
        drawList->AddCircleFilled(dot, (d - sizes.CoreInset * s) * face.DotCore, face.Accent);
    }
}

}  // namespace ui
