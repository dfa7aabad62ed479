#pragma once

// The interface scale, the sixteen palette colours of the light and dark theme, the seven
// accent colours of effects, and the colour arithmetic every drawing uses. Colours are ImGui's
// 32-bit packing: alpha in the top byte, red in the low byte. UI thread only.

#include <imgui.h>

#include <cstdint>

namespace ui {

// Design sizes are multiplied by it when drawn. Like ImGui's current style it is the scale of
// whatever is being drawn now, set for a scope through ScaleScope below.
extern float Scale;

// Opaque black and white.
inline constexpr ImU32 Black = 0xFF000000;
inline constexpr ImU32 White = 0xFFFFFFFF;

// Sets ui::Scale for a scope and puts the previous scale back when it ends, the way
// ui::PushFont and ui::PopFont bracket a font: a part drawn at its own scale cannot leave it
// behind for whatever its caller draws next.
class ScaleScope {
public:
    explicit ScaleScope(float scale) : previous_(Scale) { Scale = scale; }
    ~ScaleScope() { Scale = previous_; }
    ScaleScope(const ScaleScope&) = delete;
    ScaleScope& operator=(const ScaleScope&) = delete;

private:
    float previous_;
};

struct PaletteColors {
    ImU32 Panel;
    ImU32 Surface;
    ImU32 Toast;
    ImU32 Text;
    ImU32 ToastText;
    ImU32 InverseText;
    ImU32 PrimaryHover;
    ImU32 MutedText;
    ImU32 Fill;
    ImU32 FillHover;
    ImU32 FillActive;
    ImU32 Track;
    ImU32 Danger;
    ImU32 Warning;
    ImU32 PanelEdge;
    ImU32 ToastEdge;
    bool DarkTheme;
};
// Light values until the first SetTheme; the palette of whatever is being drawn now, as each
// window's frame sets its theme first.
extern PaletteColors Palette;

// The alpha of a quieter line in the colour of the text beside it (a card's description, a
// preset's folder, an empty key cap): as faint as such text may be and still read.
constexpr float QuietLineAlpha = 0.65f;

// 0xRRGGBB: red-pink, orange, yellow, green, sky, blue, violet.
extern const uint32_t AccentColors[7];

void SetTheme(bool dark);
// Alpha times the factor clamped to [0, 1], rounded half up.
ImU32 WithAlpha(ImU32 colour, float factor);
// Each channel blended with t clamped to [0, 1], rounded half up.
ImU32 LerpColor(ImU32 a, ImU32 b, float t);
// Accent index mod 7, opaque.
ImU32 AccentColor(uint64_t index);
// The Panel colour of the menu over the game for the user's opacity (0..1): its alpha times the
// opacity, so that the whole range shows. Text and icons on it keep their contrast through the
// plates behind them (ink_backing.hpp).
ImU32 PanelOverGame(float opacity);

}  // namespace ui
