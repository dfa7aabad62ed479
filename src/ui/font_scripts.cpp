/*
 * Decides which glyphs each fallback face contributes to the atlas. FallbackGlyphRanges walks the
 * faces in the caller's order; for each script still free it probes the sample character, lets
 * AddedRuns compare the face with the main one, and claims the script if the result fits. The
 * served flags and the glyph count carry over from face to face, so an earlier face has first call
 * on both scripts and budget.
 */
#include "ui/font_scripts.hpp"

#include <stb/stb_truetype.h>

#include <span>

namespace ui {

namespace {

// Ranges returns inclusive first and last pairs without a closing zero.
struct Script {
    const char* Name;
    ImWchar Sample;
    std::vector<ImWchar> (*Ranges)();
};

std::vector<ImWchar> Pairs(std::initializer_list<ImWchar> pairs)
{
    return std::vector<ImWchar>(pairs);
}

std::vector<ImWchar> ChineseCommon()
{
    // ImGui's table of 2500 common ideographs with kana and CJK punctuation.
    ImFontAtlas atlas;
    std::vector<ImWchar> ranges;
    // The table's closing zero ends the loop and is not copied, since AddedRuns goes by the span's
    // size.
    for (const ImWchar* r = atlas.GetGlyphRangesChineseSimplifiedCommon(); r[0]; r += 2) {
        ranges.push_back(r[0]);
        ranges.push_back(r[1]);
    }
    return ranges;
}

// A script a row; the formatter would spread each row's function over four lines.
// clang-format off
const Script Scripts[] = {
    {"Greek and Cyrillic", 0x0416, [] { return Pairs({0x0370, 0x03FF, 0x0400, 0x052F}); }},
    {"Hebrew", 0x05D0, [] { return Pairs({0x0590, 0x05FF}); }},
    {"Arabic", 0x0627, [] { return Pairs({0x0600, 0x06FF, 0xFE70, 0xFEFF}); }},
    {"Devanagari", 0x0905, [] { return Pairs({0x0900, 0x097F}); }},
    {"Thai", 0x0E01, [] { return Pairs({0x0E00, 0x0E7F}); }},
    {"Symbols", 0x2600, [] { return Pairs({0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x27BF}); }},
    {"Replacement character", 0xFFFD, [] { return Pairs({0xFFFD, 0xFFFD}); }},
    {"Kana", 0x3042, [] { return Pairs({0x3000, 0x30FF, 0x31F0, 0x31FF, 0xFF00, 0xFFEF}); }},
    {"CJK ideographs", 0x4E00, ChineseCommon},
    {"Hangul", 0xAC00, [] { return Pairs({0x3131, 0x3163, 0xAC00, 0xD7A3}); }},
};
// clang-format on
constexpr int ScriptCount = sizeof(Scripts) / sizeof(Scripts[0]);

// Info keeps a pointer into the font's bytes, so they must outlive it.
struct OpenFont {
    bool Open = false;
    stbtt_fontinfo Info{};
};

OpenFont Open(const FontBytes& font)
{
    OpenFont open;
    if (!font.Data || font.Size < 12 || font.Size > 0x7FFFFFFE) return open;
    const int offset = stbtt_GetFontOffsetForIndex(font.Data, font.Index);
    // stb returns -1 for an index the file does not have.
    if (offset < 0 || static_cast<uint64_t>(offset) >= font.Size) return open;
    open.Open = stbtt_InitFont(&open.Info, font.Data, offset) != 0;
    return open;
}

bool Serves(const OpenFont& font, const Script& script)
{
    // Glyph index 0 means the face lacks the character.
    return font.Open && stbtt_FindGlyphIndex(&font.Info, script.Sample) != 0;
}

// The characters of the script's ranges that the face adds (those it has and the main face
// lacks), as runs appended to a range list; returns how many there are.
int AddedRuns(const OpenFont& font, const OpenFont& main, std::span<const ImWchar> script, std::vector<ImWchar>& runs)
{
    int count = 0;
    for (size_t i = 0; i + 1 < script.size(); i += 2) {
        // Reset for each range, so a run never crosses from one into the next. If 0x0590 to 0x0593
        // and 0x0595 are added, the runs are 0590-0593 and 0595-0595 and the count is 5.
        bool open = false;
        for (int c = script[i]; c <= script[i + 1]; ++c) {
            const bool added =
                stbtt_FindGlyphIndex(&font.Info, c) != 0 && !(main.Open && stbtt_FindGlyphIndex(&main.Info, c) != 0);
            if (added && open) {
                runs.back() = static_cast<ImWchar>(c);
            } else if (added) {
                runs.push_back(static_cast<ImWchar>(c));
                runs.push_back(static_cast<ImWchar>(c));
            }
            open = added;
            count += added ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

bool IsReadableFont(const FontBytes& font)
{
    return Open(font).Open;
}

std::vector<std::vector<ImWchar>> FallbackGlyphRanges(const FontBytes& main, const std::vector<FontBytes>& fallbacks,
                                                      int glyphBudget)
{
    bool served[ScriptCount] = {};
    const OpenFont mainFont = Open(main);

    std::vector<std::vector<ImWchar>> result;
    int glyphs = 0;
    for (const FontBytes& fallback : fallbacks) {
        std::vector<ImWchar>& ranges = result.emplace_back();
        const OpenFont font = Open(fallback);
        for (int s = 0; s < ScriptCount; ++s) {
            if (served[s] || !Serves(font, Scripts[s])) continue;
            std::vector<ImWchar> runs;
            const int count = AddedRuns(font, mainFont, Scripts[s].Ranges(), runs);
            // Skips the script without claiming it: with 3900 of 4000 glyphs used, one of 200 is
            // passed over, yet a later one of 80 still fits.
            if (count == 0 || glyphs + count > glyphBudget) continue;
            glyphs += count;
            served[s] = true;
            ranges.insert(ranges.end(), runs.begin(), runs.end());
        }
        // ImGui needs the closing zero, while a list left empty tells the caller to skip the face.
        if (!ranges.empty()) ranges.push_back(0);
    }
    return result;
}

}  // namespace ui
