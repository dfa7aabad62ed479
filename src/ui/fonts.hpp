#pragma once

// The kit's three faces (regular, bold, large bold) with their fallback faces merged in, and
// the font sizes of the interface. A design size N draws text whose capital H is
// 0.53 x N x ui::Scale pixels tall, whatever face is loaded.
//
// ImGui 1.86 bakes one pixel size per font. The kit therefore bakes each face at a few
// reference pixel sizes (times the interface scale the atlas is built for); ui::PushFont picks
// the bake nearest the size asked for and scales it, and ui::PopFont undoes exactly that push
// (a raw ImGui::PopFont would leave the scale of a nested push of the same bake behind).
// UpdateFontBakes rebakes when the interface scale has moved far from the baked one. Glyph
// ranges are explicit: the main faces carry the Latin, Greek and Cyrillic scripts and common
// symbols; each fallback face adds only the scripts it serves that no face before it has,
// within one glyph budget for the atlas. The fallback scripts are baked once, at one size, and
// every bake of every face draws them from that one bake, scaled: the atlas stays the same size
// whatever fonts the system has. ImGui 1.86 reads text as 16-bit characters: a character
// beyond them (an emoji) draws as the fallback glyph.

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ui {

struct FontFace {
    std::string Path;                     // UTF-8; empty for a face in memory
    int Index = 0;                        // face inside a collection
    const unsigned char* Data = nullptr;  // not owned
    uint64_t DataSize = 0;                // 0: read from Path

    bool Present() const { return !Path.empty() || DataSize != 0; }
    // Adds the face to the current context's atlas at a pixel size, merged into the font added
    // last when merge is set. Null when its bytes cannot be read or are no font.
    ImFont* Add(bool merge, float pixels, const ImWchar* ranges = nullptr) const;
};

// The program's embedded Inter faces.
FontFace InterRegularFace();
FontFace InterSemiBoldFace();
FontFace InterBoldFace();

// The system's fallback faces, from fontconfig through the platform layer, in its order.
std::vector<FontFace> SystemFallbackFaces(bool bold);

// Adds the three faces, each at its reference sizes, and the fallbacks (the bold list, then the
// regular one for what it lacks) in one bake that every face shares, to the current context's
// atlas and builds it; a missing or broken regular face is replaced by ImGui's own font. Call
// once per context, outside a frame.
void LoadFonts(const FontFace& regular, const std::vector<FontFace>& regularFallbacks, const FontFace& bold,
               const std::vector<FontFace>& boldFallbacks, const FontFace& largeBold);
// Adds each face merged into the font added last, at that font's size; failures are skipped.
void AddMergeFonts(const std::vector<FontFace>& faces, float pixels);
// The file's bytes, mapped read-only for the life of the process; (null, 0) when it cannot be.
// Each path is mapped once, and a failed path is not tried again.
std::pair<const unsigned char*, uint64_t> MapFontFile(const FontFace& face);

// Rebakes the atlas for an interface scale that differs from the baked one by more than a
// quarter. True when it did: the atlas texture must then be uploaded again. Outside a frame.
bool UpdateFontBakes(float scale);

// Pushes the face for a design size: bold 24.96 and up takes the large bold face, other bold
// sizes the bold face, regular sizes keep the current face. Pair with ui::PopFont.
void PushFont(float size, bool bold);
void PopFont();

// The glyph ranges of the main faces.
extern const ImWchar MainGlyphRanges[];

}  // namespace ui
