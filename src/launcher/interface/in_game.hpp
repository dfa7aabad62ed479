#pragma once

// The in-game layer drawn in every overlay frame: add-on drawings, the tray with its sheets, the
// interface-mask picture, the toast and the debug information. Main thread, inside the overlay's
// interface frame.

#include <imgui.h>

#include <cstdint>

class App;

namespace launcher {

struct InterfaceState;
struct UiWindow;

// The in-game interface scale: 1 at 1920 x 1080, never below 0.75, times the menu size; 0 for
// a display without size.
float InGameScale(float contentScale, ImVec2 displaySize, float menuScale);
// The same in the overlay window, whose interface is given.
float InGameUiScale(App& app, const UiWindow& overlay, ImVec2 displaySize);

void DrawOverlayUi(App& app, UiWindow& overlay);
void DrawToast(App& app, InterfaceState& overlay);
void ResetOverlayMenu(App& app, InterfaceState& overlay);
// The interface-mask picture over the whole display while the App shows it.
void DrawMaskPicture(App& app, InterfaceState& overlay);

// What add-ons draw on: the frame's background draw list and the factor from picture pixels to
// the display.
struct AddonCanvas {
    ImDrawList* drawList = nullptr;
    float factor = 1;         // display width / picture width
    float pictureHeight = 0;  // picture pixels
};
// 0xRRGGBBAA as ImGui's colour.
ImU32 AddonColour(uint32_t rgba);
// The rounding drawn for a rectangle: within 0 and half its smaller side.
float AddonRounding(float rounding, float width, float height);
// The text size in picture pixels: 0 when not finite, else 1 to a quarter of the picture's height.
float AddonTextSize(float size, float pictureHeight);
void AddonLine(const AddonCanvas& canvas, float x1, float y1, float x2, float y2, uint32_t colour, float thickness);
void AddonRect(const AddonCanvas& canvas, float x, float y, float width, float height, uint32_t colour, float rounding,
               float thickness);
void AddonCircle(const AddonCanvas& canvas, float x, float y, float radius, uint32_t colour, float thickness);
void AddonText(const AddonCanvas& canvas, float x, float y, float size, uint32_t colour, const char* text);
float AddonTextWidth(const AddonCanvas& canvas, float size, const char* text);
// Lets every running add-on draw over the game, unless effects are off or compared away.
void DrawAddonOverlays(App& app, float scale);

}  // namespace launcher
