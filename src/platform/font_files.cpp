/*
 * Picks font files through fontconfig for the interface's own face and for its fallbacks.
 * SansSerif builds the query; UiFontFile walks a sorted list of candidates, while
 * FallbackFontFiles asks for the single best match for each wanted language or character.
 * Fontconfig answers with its nearest font even when that does not fit, so results pass through
 * IsReadableOutline, Covers and EntryOf before they are used. Values read from a pattern belong to
 * it and are copied out before it is destroyed.
 */
#include "platform/font_files.hpp"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// The interface rasterises TrueType and OpenType outlines only: no bitmap-only colour fonts,
// no Type 1.
bool IsReadableOutline(FcPattern* font)
{
    FcBool outline = FcFalse;
    FcChar8* format = nullptr;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) return false;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
    const std::string_view name = reinterpret_cast<const char*>(format);
    // Fontconfig names OpenType fonts with PostScript outlines "CFF".
    return name == "TrueType" || name == "CFF";
}

// A language, when given, decides alone and the character is ignored. The match must be exact: a
// font for the same language in another territory is refused.
bool Covers(FcPattern* font, const FallbackFace& face)
{
    if (face.language != nullptr) {
        FcLangSet* languages = nullptr;
        return FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
               FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(face.language)) == FcLangEqual;
    }
    FcCharSet* characters = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
           FcCharSetHasChar(characters, face.character);
}

Pattern SansSerif(bool bold, const char* language)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_SEMIBOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (language != nullptr) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // Matching and sorting expect both substitutions to have been done; the first applies the
    // user's configuration, such as what "sans-serif" stands for.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

bool EntryOf(FcPattern* font, FontFileEntry& entry)
{
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    // The result is not checked: without an index the value stays 0, the first face.
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    entry = {reinterpret_cast<const char*>(file), index};
    return FileExists(entry.path);
}

}  // namespace

// Links are followed, so a dangling one counts as missing; a folder counts as existing.
bool FileExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

std::string UiFontFile(bool bold)
{
    if (!FcInit()) return {};
    Pattern pattern = SansSerif(bold, "en");
    FcResult result = FcResultNoMatch;
    // FcFalse leaves the list untrimmed, so fonts that add no new characters remain as candidates,
    // closest first.
    FcFontSet* sorted = FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result);
    if (sorted == nullptr) return {};
    // The caller takes a file without a face index, so a face inside a collection does not do.
    std::string path;
    for (int i = 0; i < sorted->nfont && path.empty(); ++i) {
        FontFileEntry entry;
        if (IsReadableOutline(sorted->fonts[i]) && EntryOf(sorted->fonts[i], entry) && entry.faceIndex == 0)
            path = entry.path;
    }
    FcFontSetDestroy(sorted);
    return path;
}

std::vector<FontFileEntry> FallbackFontFiles(bool bold)
{
    std::vector<FontFileEntry> entries;
    if (!FcInit()) return entries;
    for (const FallbackFace& face : FallbackFaceOrder(InterfaceLanguage())) {
        Pattern pattern = SansSerif(bold, face.language);
        if (face.language == nullptr) {
            FcCharSet* characters = FcCharSetCreate();
            FcCharSetAddChar(characters, face.character);
            // The pattern holds its own reference to the set, so the local one is released right
            // after.
            FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters);
            FcCharSetDestroy(characters);
        }
        FcResult result = FcResultNoMatch;
        // The match is a new pattern that the caller owns, unlike the fonts in a sorted set, which
        // go with the set.
        Pattern font(FcFontMatch(nullptr, pattern.get(), &result));
        FontFileEntry entry;
        if (!font || !IsReadableOutline(font.get()) || !Covers(font.get(), face) || !EntryOf(font.get(), entry))
            continue;
        // One file can serve several faces. Index 0 and index 2 of one collection are two entries,
        // but index 0 met twice stays once, at its earlier place.
        const bool repeated = std::any_of(entries.begin(), entries.end(), [&](const FontFileEntry& known) {
            return known.path == entry.path && known.faceIndex == entry.faceIndex;
        });
        if (!repeated) entries.push_back(entry);
    }
    return entries;
}

}  // namespace platform
