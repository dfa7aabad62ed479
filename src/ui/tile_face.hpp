#pragma once

// The face of an effect or add-on tile, drawn from a plain description whose numbers the
// caller animates: a rounded card, the accent ripple spreading from the on/off dot, moving
// hatch stripes when the effect's file is missing, the name wrapped upward from the bottom,
// an optional subtitle and the dot.

#include "ui/palette.hpp"

#include <imgui.h>

#include <string>

namespace ui {

struct TileFace {
    std::string Name;
    std::string Subtitle;  // nothing drawn when empty
    ImU32 SubtitleColor = Palette.Danger;
    ImU32 Accent = Palette.Track;
    float Ripple = 0;    // 0..1: how far the accent ripple has spread
    float Emphasis = 0;  // 0..1: name colour from MutedText to full ink
    float Off = 0;       // 0..1: greys the ripple, turns the ink from black to Text
    float DotFill = 0;
    float DotCore = 0;
    float DotScale = 1;
    bool Small = false;
    bool Missing = false;
    float HatchPhase = 0;  // in units of 3.75 tile widths
};

// Ink on an accent-filled tile in either theme: black reads on all seven accents, and the
// quieter ink of subtitles keeps enough of it to read too.
constexpr ImU32 TileInk = IM_COL32(0, 0, 0, 255);
constexpr ImU32 TileQuietInk = IM_COL32(0, 0, 0, 220);

void DrawTileFace(ImDrawList* drawList, ImVec2 min, ImVec2 max, const TileFace& face);
// The ripple's colour: the accent, greyed and faded as the effects go off (0..1).
ImU32 RippleColor(ImU32 accent, float off);
// Where the on/off dot sits, for the caller's hit area.
ImVec2 TileDotCentre(ImVec2 tileMin, float tileMaxX, bool small);

}  // namespace ui
