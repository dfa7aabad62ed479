/*
 * Gives add-ons drawing calls in picture pixels and turns them into ImGui draws in display pixels.
 * DrawAddonOverlays fills one record on its stack with sizes, mouse position, function pointers
 * and a canvas, then passes the public part to app.addons. The Overlay functions recover the
 * canvas from that part and forward to the Addon functions, which check and limit the numbers and
 * multiply them by the canvas factor. Unusable input, such as NaN or a null text, draws nothing.
 */
#include "launcher/interface/in_game.hpp"

#include "addons/corvanta_addon.h"
#include "app/app.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace launcher {

namespace {

bool Finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); });
}

// The record handed to add-ons: the public part of the library interface, then the host's own.
struct HostOverlay {
    AddonOverlay overlay;
    AddonCanvas canvas;
};
static_assert(offsetof(HostOverlay, canvas) == 80, "the host's part follows the 80 public bytes");

const AddonCanvas& CanvasOf(const AddonOverlay* overlay)
{
    // Relies on the overlay being the first member of a HostOverlay; the address of a copied
    // AddonOverlay would be read past its end.
    return reinterpret_cast<const HostOverlay*>(overlay)->canvas;
}

void OverlayLine(const AddonOverlay* overlay, float x1, float y1, float x2, float y2, uint32_t colour, float thickness)
{
    AddonLine(CanvasOf(overlay), x1, y1, x2, y2, colour, thickness);
}

void OverlayRect(const AddonOverlay* overlay, float x, float y, float width, float height, uint32_t colour,
                 float rounding, float thickness)
{
    AddonRect(CanvasOf(overlay), x, y, width, height, colour, rounding, thickness);
}

void OverlayCircle(const AddonOverlay* overlay, float x, float y, float radius, uint32_t colour, float thickness)
{
    AddonCircle(CanvasOf(overlay), x, y, radius, colour, thickness);
}

void OverlayText(const AddonOverlay* overlay, float x, float y, float size, uint32_t colour, const char* text)
{
    AddonText(CanvasOf(overlay), x, y, size, colour, text);
}

float OverlayTextWidth(const AddonOverlay* overlay, float size, const char* text)
{
    return AddonTextWidth(CanvasOf(overlay), size, text);
}

}  // namespace

ImU32 AddonColour(uint32_t rgba)
{
    // Red sits in the top byte: 0xFF8000C0 gives red 255, green 128, blue 0 and alpha 192.
    return IM_COL32(rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF);
}

float AddonRounding(float rounding, float width, float height)
{
    // A rounding of 30 on a 100 by 40 rectangle becomes 20. Neither side may be negative, since
    // std::clamp needs its limits in order; AddonRect checks them first.
    return std::clamp(rounding, 0.0f, std::min(width, height) / 2);
}

float AddonTextSize(float size, float pictureHeight)
{
    if (!std::isfinite(size)) return 0;
    // A picture 1080 high turns a size of 500 into 270. The inner maximum keeps the limits in
    // order for pictures less than 4 high.
    return std::clamp(size, 1.0f, std::max(1.0f, pictureHeight / 4));
}

void AddonLine(const AddonCanvas& canvas, float x1, float y1, float x2, float y2, uint32_t colour, float thickness)
{
    if (!Finite({x1, y1, x2, y2, thickness})) return;
    const float f = canvas.factor;
    canvas.drawList->AddLine(ImVec2(f * x1, f * y1), ImVec2(f * x2, f * y2), AddonColour(colour),
                             f * std::max(1.0f, thickness));
}

void AddonRect(const AddonCanvas& canvas, float x, float y, float width, float height, uint32_t colour, float rounding,
               float thickness)
{
    // Finite must be asked as well, because NaN <= 0 is false and would pass the size tests.
    if (!Finite({x, y, width, height, rounding, thickness}) || width <= 0 || height <= 0) return;
    const float f = canvas.factor;
    const ImVec2 min(f * x, f * y);
    const ImVec2 max(f * (x + width), f * (y + height));
    const float r = f * AddonRounding(rounding, width, height);
    if (thickness > 0)
        canvas.drawList->AddRect(min, max, AddonColour(colour), r, 0, f * thickness);
    else
        canvas.drawList->AddRectFilled(min, max, AddonColour(colour), r);
}

void AddonCircle(const AddonCanvas& canvas, float x, float y, float radius, uint32_t colour, float thickness)
{
    if (!Finite({x, y, radius, thickness}) || radius <= 0) return;
    const float f = canvas.factor;
    if (thickness > 0)
        canvas.drawList->AddCircle(ImVec2(f * x, f * y), f * radius, AddonColour(colour), 0, f * thickness);
    else
        canvas.drawList->AddCircleFilled(ImVec2(f * x, f * y), f * radius, AddonColour(colour));
}

void AddonText(const AddonCanvas& canvas, float x, float y, float size, uint32_t colour, const char* text)
{
    const float pixels = AddonTextSize(size, canvas.pictureHeight) * canvas.factor;
    // ImGui reads size 0 as its default font size, so a size that was not finite has to stop here.
    if (text == nullptr || pixels == 0 || !Finite({x, y})) return;
    canvas.drawList->AddText(ImGui::GetFont(), pixels, ImVec2(canvas.factor * x, canvas.factor * y),
                             AddonColour(colour), text);
}

float AddonTextWidth(const AddonCanvas& canvas, float size, const char* text)
{
    const float pixels = AddonTextSize(size, canvas.pictureHeight) * canvas.factor;
    if (text == nullptr || pixels <= 0) return 0;
    const ImFont* font = ImGui::GetFont();
    // Measured at the size AddonText draws, then brought back to picture pixels: 300 display
    // pixels at factor 2 return 150.
    return font->CalcTextSizeA(pixels, FLT_MAX, 0, text).x / canvas.factor;
}

void DrawAddonOverlays(App& app, float scale)
{
    const float width = static_cast<float>(app.runtime.image_width);
    const float height = static_cast<float>(app.runtime.image_height);
    const ImGuiIO& io = ImGui::GetIO();
    if (!app.attachedWindow || !app.effectsOn || app.comparingByKey || app.comparingInMenu || width <= 0 ||
        height <= 0 || io.DisplaySize.x <= 0)
        return;
    HostOverlay record{};
    // One factor serves both axes: a display 2560 wide over a picture 1280 wide gives 2, and a
    // mouse at 500 is reported as 250.
    const float factor = io.DisplaySize.x / width;
    record.overlay.size = sizeof(AddonOverlay);
    record.overlay.width = width;
    record.overlay.height = height;
    // Expressed in picture pixels, so that the factor applied while drawing restores it: 1.5 at
    // factor 2 becomes 0.75. Without a usable scale add-ons get 1.
    record.overlay.scale = scale > 0 ? scale / factor : 1;
    record.overlay.mouseX = io.MousePos.x / factor;
    record.overlay.mouseY = io.MousePos.y / factor;
    record.overlay.Line = OverlayLine;
    record.overlay.Rect = OverlayRect;
    record.overlay.Circle = OverlayCircle;
    record.overlay.Text = OverlayText;
    record.overlay.TextWidth = OverlayTextWidth;
    record.canvas = {ImGui::GetBackgroundDrawList(), factor, height};
    app.addons.DrawOverlays(record.overlay);
}

}  // namespace launcher
