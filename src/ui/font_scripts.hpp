#pragma once

// Which glyphs the fallback faces of a font add to the atlas.

#include <imgui.h>

#include <cstdint>
#include <vector>

namespace ui {

struct FontBytes {
    const unsigned char* Data = nullptr;  // null: the face could not be read
    uint64_t Size = 0;
    int Index = 0;
};

// True when the bytes hold a face at the index that the rasteriser can open.
bool IsReadableFont(const FontBytes& font);

// For each fallback face, a zero-terminated range list of the characters it adds (those the
// main face lacks) of the scripts it serves (it has the script's sample character) and no
// earlier fallback took, in table order while the glyphs they add stay within the budget. A
// face that adds nothing gets an empty list.
std::vector<std::vector<ImWchar>> FallbackGlyphRanges(const FontBytes& main, const std::vector<FontBytes>& fallbacks,
                                                      int glyphBudget);

// Glyphs of the fallback faces in one atlas at most: enough for the common CJK set with kana
// and a few small scripts, far from the tens of thousands of a full CJK face.
inline constexpr int FallbackGlyphBudget = 4000;

}  // namespace ui
