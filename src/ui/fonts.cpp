#include "ui/fonts.hpp"

#include "platform/font_files.hpp"
#include "platform/files/mapped_file.hpp"
#include "ui/font_scripts.hpp"
#include "ui/kit_state.hpp"
#include "ui/palette.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace ui {

const ImWchar MainGlyphRanges[] = {
    0x0020, 0x024F,  // Latin with Latin-1 and Latin Extended-A and B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic
    0x1E00, 0x1EFF,  // Latin Extended Additional
    0x2000, 0x206F,  // punctuation: dashes, quotes, the ellipsis
    0x20A0, 0x20BF,  // currency
    0x2100, 0x215F,  // letter-like symbols and fractions
    0x2190, 0x21FF,  // arrows
    0xFFFD, 0xFFFD,  // what characters beyond 16 bits become
    0,
};

namespace {

enum FaceRole { Regular = 0, Bold = 1, LargeBold = 2 };

// Pixel sizes of each face's bakes at interface scale 1. Inter's design sizes are about 0.88
// of its pixel sizes: the body text (19.2) is baked as it is drawn, the tile and tooltip
// sizes lie within a sixth of a bake, headings within a sixth of a large bold one.
const std::vector<float> ReferencePixels[3] = {{13, 17, 22}, {13, 17, 22}, {22, 30, 40}};
// The bake ImGui's default font and the kit's BoldFont and LargeBoldFont point at.
constexpr int BodyBake = 1;

constexpr float LargeBoldFrom = 24.96f;
constexpr float RebakeRatio = 1.25f;
constexpr uint64_t LargestFontFile = 0x7FFFFFFE;
// Horizontal oversampling: 2 keeps small text crisp at two thirds of the atlas of ImGui's 3;
// from the headings' sizes on, and for the fallback scripts, glyphs are broad enough for 1.
constexpr int SmallTextOversample = 2;
constexpr float LargeTextPixels = 20;
// Pixel size of the one bake of the fallback scripts at interface scale 1: the largest
// regular and bold bake, so that body text shrinks it and only headings grow it.
constexpr float FallbackPixels = 22;

// Fallback faces with the ranges each adds.
struct MergeChain {
    std::vector<FontFace> Faces;
    std::vector<std::vector<ImWchar>> Ranges;
};

FontBytes BytesOf(const FontFace& face)
{
    const auto [data, size] = face.DataSize != 0 ? std::pair{face.Data, face.DataSize} : MapFontFile(face);
    return {data, size, face.Index};
}

MergeChain MakeChain(const FontFace& main, const std::vector<FontFace>& faces)
{
    std::vector<FontBytes> bytes;
    for (const FontFace& face : faces) bytes.push_back(BytesOf(face));
    return {faces, FallbackGlyphRanges(BytesOf(main), bytes, FallbackGlyphBudget)};
}

// Adds the chain's faces merged into the font added last; with intoNew, the first face that
// adds anything starts a font of its own. Returns that font (or null).
ImFont* AddChain(const MergeChain& chain, float pixels, bool intoNew = false)
{
    ImFont* font = nullptr;
    for (size_t i = 0; i < chain.Faces.size(); ++i) {
        if (chain.Ranges[i].empty()) continue;
        ImFont* added = chain.Faces[i].Add(!intoNew || font != nullptr, pixels, chain.Ranges[i].data());
        if (!font) font = added;
    }
    return font;
}

// One chain for the whole atlas: the bold fallbacks first, since controls, fields and
// headings draw bold, then the regular ones for scripts the bold faces lack.
std::vector<FontFace> OneFallbackList(const std::vector<FontFace>& bold, const std::vector<FontFace>& regular)
{
    std::vector<FontFace> faces = bold;
    for (const FontFace& face : regular) {
        const bool repeated = std::any_of(faces.begin(), faces.end(), [&](const FontFace& known) {
            return known.Path == face.Path && known.Index == face.Index && known.Data == face.Data;
        });
        if (!repeated) faces.push_back(face);
    }
    return faces;
}

// The atlas keeps pointing at the ranges: they move into the kit state, buffers and all.
void KeepRanges(KitState& kit, MergeChain& chain)
{
    for (std::vector<ImWchar>& ranges : chain.Ranges) kit.GlyphRanges.push_back(std::move(ranges));
}

ImFont* AddImGuiFont(float pixels)
{
    ImFontConfig config;
    config.SizePixels = pixels;
    return ImGui::GetIO().Fonts->AddFontDefault(&config);
}

// Adds every bake of one face; the face's bakes stay empty when it fails.
void AddFace(KitState& kit, FaceRole role, const FontFace& face)
{
    FontBakes& bakes = kit.Faces[role];
    for (float reference : ReferencePixels[role]) {
        const float pixels = std::round(reference * kit.BakeScale);
        ImFont* font = face.Present() ? face.Add(false, pixels, MainGlyphRanges) : nullptr;
        if (!font && role == Regular) font = AddImGuiFont(pixels);
        if (!font) {
            bakes = {};
            return;
        }
        bakes.Fonts.push_back(font);
        bakes.ReferencePixels.push_back(reference);
    }
}

int FaceOf(const KitState& kit, const ImFont* font)
{
    for (int role = 0; role < 3; ++role) {
        for (const ImFont* bake : kit.Faces[role].Fonts) {
            if (bake == font) return role;
        }
    }
    return -1;
}

ImFont* NearestBake(const FontBakes& bakes, float pixels)
{
    ImFont* best = bakes.Fonts.front();
    float bestDistance = INFINITY;
    for (ImFont* font : bakes.Fonts) {
        const float distance = std::abs(std::log(font->FontSize / pixels));
        // On a tie the larger bake wins: shrinking blurs less than growing.
        if (distance <= bestDistance) {
            best = font;
            bestDistance = distance;
        }
    }
    return best;
}

// Height of the glyph's left stem in atlas pixels, from its coverage: the capital H's height
// as the baked font really draws it, antialiased edges counted by their coverage.
float StemHeight(ImFontAtlas* atlas, const ImFontGlyph& glyph)
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    if (!pixels) return 0;
    const int x0 = static_cast<int>(glyph.U0 * width);
    const int x1 = static_cast<int>(glyph.U1 * width);
    const int y0 = static_cast<int>(glyph.V0 * height);
    const int y1 = static_cast<int>(glyph.V1 * height);
    float best = 0;
    for (int x = x0; x < x0 + (x1 - x0) / 2; ++x) {
        float sum = 0;
        for (int y = y0; y < y1; ++y) sum += pixels[y * width + x] / 255.0f;
        best = std::max(best, sum);
    }
    return best;
}

// Design size to pixels: from the capital H of the font's largest bake.
void MeasureSizeFactor(KitState& kit, ImFont* current)
{
    kit.SizeFactor = 1;
    const int face = FaceOf(kit, current);
    ImFont* font = face >= 0 ? kit.Faces[face].Fonts.back() : current;
    const ImFontGlyph* glyph = font ? font->FindGlyphNoFallback('H') : nullptr;
    if (!glyph || !(glyph->Y1 > glyph->Y0)) return;
    const float stem = StemHeight(font->ContainerAtlas, *glyph);
    if (stem > 0) kit.SizeFactor = 0.53f * font->FontSize / stem;
}

// Lends the fallback bake's glyphs to every bake that lacks them: the same atlas pixels, their
// quads scaled to the bake's size and moved onto its baseline. The atlas clears the lent
// glyphs whenever it builds, so this follows every build.
void ShareFallbackGlyphs(KitState& kit)
{
    const ImFont* shared = kit.FallbackFont;
    if (!shared) return;
    const float sharedBaseline = std::round(shared->Ascent);
    for (FontBakes& bakes : kit.Faces) {
        for (ImFont* font : bakes.Fonts) {
            const float k = font->FontSize / shared->FontSize;
            const float baseline = std::round(font->Ascent);
            // Exactly the room needed, with the tab glyph the lookup table adds: ImGui grows the
            // vector by half, a spare megabyte over the bakes of a window.
            font->Glyphs.reserve(font->Glyphs.Size + shared->Glyphs.Size + 1);
            for (const ImFontGlyph& glyph : shared->Glyphs) {
                if (font->FindGlyphNoFallback(static_cast<ImWchar>(glyph.Codepoint))) continue;
                font->AddGlyph(nullptr, static_cast<ImWchar>(glyph.Codepoint), glyph.X0 * k,
                               (glyph.Y0 - sharedBaseline) * k + baseline, glyph.X1 * k,
                               (glyph.Y1 - sharedBaseline) * k + baseline, glyph.U0, glyph.V0, glyph.U1, glyph.V1,
                               glyph.AdvanceX * k);
            }
            font->BuildLookupTable();
        }
    }
}

}  // namespace

ImFont* FontFace::Add(bool merge, float pixels, const ImWchar* ranges) const
{
    const FontBytes bytes = BytesOf(*this);
    // ImGui 1.86 stops the program on a font it cannot read, so the face is checked first.
    if (!IsReadableFont(bytes)) return nullptr;
    ImFontConfig config;
    config.FontNo = Index;
    config.MergeMode = merge;
    config.OversampleH = merge || pixels >= LargeTextPixels ? 1 : SmallTextOversample;
    config.GlyphRanges = ranges ? ranges : MainGlyphRanges;
    // ImGui 1.86 copies bytes it does not own: a copy of each face for every bake of every
    // window, megabytes for a CJK fallback. Added as owned, nothing is copied; taking the
    // ownership back at once keeps the atlas from freeing the mapped or embedded bytes.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ImFont* font = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.Data), static_cast<int>(bytes.Size),
                                               pixels, &config);
    atlas->ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
}

std::pair<const unsigned char*, uint64_t> MapFontFile(const FontFace& face)
{
    static std::map<std::string, std::pair<const unsigned char*, uint64_t>> files;
    const auto known = files.find(face.Path);
    if (known != files.end()) return known->second;
    const platform::MappedFile file = platform::MapFileForever(face.Path, LargestFontFile);
    const std::pair<const unsigned char*, uint64_t> mapped{file.Data, file.Size};
    files.emplace(face.Path, mapped);
    return mapped;
}

std::vector<FontFace> SystemFallbackFaces(bool bold)
{
    std::vector<FontFace> faces;
    for (const platform::FontFileEntry& file : platform::FallbackFontFiles(bold)) {
        FontFace face;
        face.Path = file.path;
        face.Index = file.faceIndex;
        faces.push_back(face);
    }
    return faces;
}

void AddMergeFonts(const std::vector<FontFace>& faces, float pixels)
{
    const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
    const ImFontConfig* last = fonts.empty() ? nullptr : fonts.back()->ConfigData;
    FontFace main;
    if (last) {
        main.Data = static_cast<const unsigned char*>(last->FontData);
        main.DataSize = static_cast<uint64_t>(last->FontDataSize);
        main.Index = last->FontNo;
    }
    MergeChain chain = MakeChain(main, faces);
    AddChain(chain, pixels);
    KeepRanges(CurrentKitState(), chain);
}

void LoadFonts(const FontFace& regular, const std::vector<FontFace>& regularFallbacks, const FontFace& bold,
               const std::vector<FontFace>& boldFallbacks, const FontFace& largeBold)
{
    KitState& kit = CurrentKitState();
    kit.BakeScale = std::max(1.0f, Scale);
    AddFace(kit, Regular, regular);
    if (bold.Present()) AddFace(kit, Bold, bold);
    if (largeBold.Present()) AddFace(kit, LargeBold, largeBold);
    // One bake of the fallback scripts for all faces and sizes keeps the atlas's size apart
    // from how many fonts the system has.
    MergeChain chain = MakeChain(regular, OneFallbackList(boldFallbacks, regularFallbacks));
    kit.FallbackFont = AddChain(chain, std::round(FallbackPixels * kit.BakeScale), true);
    KeepRanges(kit, chain);

    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Build();
    ShareFallbackGlyphs(kit);
    io.FontDefault = kit.Faces[Regular].Fonts[BodyBake];
    kit.BoldFont = kit.Faces[Bold].Fonts.empty() ? nullptr : kit.Faces[Bold].Fonts[BodyBake];
    kit.LargeBoldFont = kit.Faces[LargeBold].Fonts.empty() ? nullptr : kit.Faces[LargeBold].Fonts[BodyBake];
}

bool UpdateFontBakes(float scale)
{
    KitState& kit = CurrentKitState();
    scale = std::max(1.0f, scale);
    if (kit.Faces[Regular].Fonts.empty()) return false;
    const float ratio = scale / kit.BakeScale;
    if (ratio < RebakeRatio && ratio > 1 / RebakeRatio) return false;
    kit.BakeScale = scale;

    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (ImFontConfig& config : atlas->ConfigData) {
        if (config.DstFont == kit.FallbackFont) config.SizePixels = std::round(FallbackPixels * scale);
        const int role = FaceOf(kit, config.DstFont);
        if (role < 0) continue;
        const FontBakes& bakes = kit.Faces[role];
        for (size_t i = 0; i < bakes.Fonts.size(); ++i) {
            if (bakes.Fonts[i] == config.DstFont) config.SizePixels = std::round(bakes.ReferencePixels[i] * scale);
        }
    }
    atlas->ClearTexData();
    atlas->Build();
    ShareFallbackGlyphs(kit);
    return true;
}

void PushFont(float size, bool bold)
{
    KitState& kit = CurrentKitState();
    ImFont* current = ImGui::GetFont();
    int face = FaceOf(kit, current);
    if (bold && size >= LargeBoldFrom && kit.LargeBoldFont) {
        face = LargeBold;
    } else if (bold && kit.BoldFont) {
        face = Bold;
    }
    if (kit.SizeFactor == 0) MeasureSizeFactor(kit, current);

    const float pixels = size * Scale * kit.SizeFactor;
    ImFont* font = face >= 0 ? NearestBake(kit.Faces[face], pixels) : current;
    kit.FontStack.push_back({font, font->Scale});
    font->Scale = pixels / font->FontSize;
    ImGui::PushFont(font);
}

void PopFont()
{
    KitState& kit = CurrentKitState();
    if (kit.FontStack.empty()) return;
    const FontPush push = kit.FontStack.back();
    kit.FontStack.pop_back();
    // Before ImGui's pop, which sizes the font below from its scale.
    push.Font->Scale = push.PreviousScale;
    ImGui::PopFont();
}

}  // namespace ui
