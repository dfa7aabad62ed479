/*
 * Draws a game's square icon and the rainbow fill, and moves or scales window contents that have
 * already been drawn. The icon's background comes from GameColor, which uses the picture's colour
 * when a texture is available and otherwise a colour chosen by hashing the game's key.
 * MoveWindowContents edits finished draw lists, so it has to run after the window and its children
 * have submitted their drawing.
 */
#include "launcher/pictures/game_pictures.hpp"
#include "launcher/launcher_views.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

using ui::Black;

// Hashes byte by byte with 64-bit FNV-1a, so equal keys give the same number in every run. The
// unsigned char keeps bytes above 127 from being sign-extended, and the multiplication wraps by
// design.
uint64_t Fnv1a64(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

void MoveDrawList(ImDrawList* drawList, ImVec2 origin, float scale, ImVec2 offset)
{
    const auto move = [&](float& x, float& y) {
        x = (x - origin.x) * scale + origin.x + offset.x;
        y = (y - origin.y) * scale + origin.y + offset.y;
    };
    for (ImDrawVert& vertex : drawList->VtxBuffer) move(vertex.pos.x, vertex.pos.y);
    // The clip rectangles must move with the vertices, or the shifted drawing would be cut at its
    // old place. With origin 100, scale 0.5 and offset 10, an x of 300 becomes 200 * 0.5 + 100 +
    // 10 = 210.
    for (ImDrawCmd& command : drawList->CmdBuffer) {
        move(command.ClipRect.x, command.ClipRect.y);
        move(command.ClipRect.z, command.ClipRect.w);
    }
}

}  // namespace

ImU32 GameColor(ImU32 pictureColor, const std::string& key)
{
    // Zero stands for no picture colour.
    if (pictureColor == 0) return ui::AccentColor(Fnv1a64(key));
    const ImVec4 rgb = ImGui::ColorConvertU32ToFloat4(pictureColor);
    float h = 0, s = 0, v = 0;
    ImGui::ColorConvertRGBtoHSV(rgb.x, rgb.y, rgb.z, h, s, v);
    // Saturation 0.5 becomes 0.6 and brightness 0.4 becomes 0.85, so dull or dark pictures still
    // give a lively tile.
    s = std::min(1.0f, s * 1.2f);
    v = std::max(0.85f, v);
    float r = 0, g = 0, b = 0;
    ImGui::ColorConvertHSVtoRGB(h, s, v, r, g, b);
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, 1));
}

void DrawGameIcon(ImDrawList* drawList, ImVec2 position, float size, float rounding, const std::string& name,
                  const std::string& picture, const std::string& key)
{
    // At size 50 the inset is 7, so the picture is requested and drawn 36 wide.
    const float inset = std::round(size * 0.14f);
    ImTextureID texture = 0;
    ImU32 pictureColor = 0;
    if (!picture.empty()) {
        texture = PictureTexture(picture, size - 2 * inset);
        if (texture != 0) pictureColor = PictureColor(picture);
    }
    const ImVec2 max(position.x + size, position.y + size);
    drawList->AddRectFilled(position, max, GameColor(pictureColor, key), rounding);
    if (texture != 0) {
        drawList->AddImageRounded(texture, ImVec2(position.x + inset, position.y + inset),
                                  ImVec2(max.x - inset, max.y - inset), ImVec2(0, 0), ImVec2(1, 1), 0xFFFFFFFF,
                                  rounding / 2);
        return;
    }
    const float textSize = size > 44 * ui::Scale ? 24.96f : 19.2f;
    ui::DrawTextFit(drawList, position.x, max.x, position.y + size / 2, ui::Monogram(name), Black, textSize, true,
                    true);
}

void DrawRainbowRing(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, float alpha)
{
    if (alpha <= 0.01f) return;
    const ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
    // The full diagonal is twice the distance from centre to corner, so the wedges reach past
    // every corner before being clipped.
    const float radius = std::hypot(max.x - min.x, max.y - min.y);
    constexpr int Wedges = 72;
    for (int i = 0; i < Wedges; ++i) {
        const float a0 = static_cast<float>(i) * 2 * IM_PI / Wedges;
        const float a1 = static_cast<float>(i + 1) * 2 * IM_PI / Wedges;
        const float middle = (a0 + a1) / 2;
        float turn = (middle + IM_PI / 2 - 3.4906585f) / (2 * IM_PI);
        // Wraps the angle into 0 to 1, which keeps index within 0 to 6. The first wedge gives
        // about -0.299, wrapped to 0.701, so p is 4.91 and accents 4 and 5 are mixed at 0.91;
        // accent 6 runs back into 0.
        turn -= std::floor(turn);
        const float p = 7 * turn;
        const int index = static_cast<int>(std::floor(p));
        const ImU32 colour = ui::LerpColor(ui::AccentColor(static_cast<uint64_t>(index)),
                                           ui::AccentColor(static_cast<uint64_t>((index + 1) % 7)), p - index);
        const ui::Polygon wedge = {centre, ImVec2(centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)),
                                   ImVec2(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1))};
        ui::FillRoundRectClipped(drawList, min, max, rounding, wedge, ui::WithAlpha(colour, alpha));
    }
}

void MoveWindowContents(ImGuiWindow* window, ImVec2 origin, float scale, ImVec2 offset)
{
    if (window == nullptr || (scale == 1 && offset.x == 0 && offset.y == 0)) return;
    MoveDrawList(window->DrawList, origin, scale, offset);
    // Children have draw lists of their own and share the same origin, so the whole tree moves as
    // one piece.
    for (ImGuiWindow* child : window->DC.ChildWindows) MoveWindowContents(child, origin, scale, offset);
}

}  // namespace launcher
