#pragma once

// What the kit remembers for each ImGui context: its fonts, its animations and the slider
// field being typed into. Each window of a program has its own ImGui context, so each window
// animates and types on its own. UI thread only.

#include <imgui.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace ui {

// One keyed animation: it moves from From at Start to To over Duration along Easing.
struct Tween {
    ImVec2 From{0, 0};
    ImVec2 To{0, 0};
    double Start = 0;    // ImGui seconds; in the future while a delay runs
    float Duration = 0;  // 0: already at To
    int Easing = 0;      // ui::Easing
};

struct TweenEntry {
    Tween Value;
    double Touched = 0;  // ImGui time of the last request
};

// The bakes of one face: the same face rasterised at a few pixel sizes (see fonts.hpp).
struct FontBakes {
    std::vector<ImFont*> Fonts;          // ascending pixel size
    std::vector<float> ReferencePixels;  // each bake's pixel size at bake scale 1
};

// A push of ui::PushFont: the font pushed and the scale that font had before it.
struct FontPush {
    ImFont* Font = nullptr;
    float PreviousScale = 1.0f;
};

// The last plate drawn behind the panel's ink over a see-through panel, which the next plate joins
// where the two would overlap: where it lies, in which list, frame and colour, and its vertices.
struct Plate {
    const ImDrawList* List = nullptr;
    int Frame = -1;
    ImVec2 Min{0, 0};
    ImVec2 Max{0, 0};
    ImU32 Colour = 0;
    int FirstVertex = 0;
    int EndVertex = 0;
    // The clip rect it was cut to and drawn under, which a rectangle it grows to hold must lie in.
    ImVec4 Clip{0, 0, 0, 0};
};

struct KitState {
    ImFont* BoldFont = nullptr;
    ImFont* LargeBoldFont = nullptr;
    float SizeFactor = 0;  // 0: not measured yet
    std::unordered_map<ImGuiID, TweenEntry> Tweens;
    double LastSweep = 0;
    ImGuiID TypingId = 0;
    char TypingText[64] = {};
    bool FocusTyping = false;

    // The font layer over ImGui 1.86, which bakes one pixel size per font: the bakes of each
    // loaded face (0 regular, 1 bold, 2 large bold), the interface scale they were baked for,
    // and the pushes of ui::PushFont that ui::PopFont undoes.
    FontBakes Faces[3];
    float BakeScale = 1.0f;
    std::vector<FontPush> FontStack;
    // The fallback faces' glyphs, baked once at one size (times the bake scale) and shared by
    // every bake of every face, and their ranges, which the atlas reads again when it rebakes.
    ImFont* FallbackFont = nullptr;
    std::vector<std::vector<ImWchar>> GlyphRanges;

    // The short tooltip delay, timed on the hovered item: which item, since when, and the
    // last frame it was seen hovered.
    ImGuiID TooltipItem = 0;
    double TooltipSince = 0;
    int TooltipFrame = -1;

    Plate LastPlate;
    // The alpha of the see-through panel under whatever is drawn now (see SeeThroughScope).
    float PanelAlphaBelow = 1.0f;
};

// Every context's state, by context: an extension of each ImGui context, made with its first
// frame and forgotten with it, so no two windows or tests share one.
extern std::map<ImGuiContext*, KitState> KitStates;

// The state of ImGui's current context, made on first use.
KitState& CurrentKitState();
// Forgets a context's fonts, animations and typing; the fonts themselves belong to the atlas.
void ForgetKitState(ImGuiContext* context);

}  // namespace ui
