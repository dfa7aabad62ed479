/*
 * Checks how the kit bakes, picks and combines fonts, from the bytes of a font file to the quads
 * of drawn text. Faces are mapped or built in, baked into the ImGui atlas at several sizes, and
 * chosen by PushFont, which scales the chosen bake to the wanted size. Fallback faces add the
 * scripts that earlier faces lack, within a glyph budget, and their glyphs are shared by the
 * bakes. Most tests go through UiHarness and its SetScale; the one on unreadable faces makes its
 * own ImGui context and has to forget the kit's state before destroying it.
 */
#include "core/temp_folder.hpp"
#include "support/ui_harness.hpp"
#include "ui/font_scripts.hpp"
#include "ui/fonts.hpp"
#include "ui/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The capital H as it lands on screen: the height of its left stem from the atlas's coverage,
// scaled by how much the quad stretches the atlas texels.
float DrawnCapitalHeight(const ImDrawVert* quad, ImFontAtlas* atlas)
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    // Corners 0 and 2 of a text quad are its top left and bottom right, so these two span the
    // whole glyph.
    const ImVec2 uv0 = quad[0].uv;
    const ImVec2 uv1 = quad[2].uv;
    const int x0 = static_cast<int>(uv0.x * width);
    const int x1 = static_cast<int>(uv1.x * width);
    const int y0 = static_cast<int>(uv0.y * height);
    const int y1 = static_cast<int>(uv1.y * height);
    float stem = 0;
    // Adds up the coverage of each pixel column and keeps the largest sum. The stem fills its
    // column from top to bottom while the crossbar fills only a few rows, and half-covered edge
    // rows count as fractions.
    for (int x = x0; x < x1; ++x) {
        float sum = 0;
        for (int y = y0; y < y1; ++y) sum += pixels[y * width + x] / 255.0f;
        stem = std::max(stem, sum);
    }
    // Left unrounded, unlike the loop bounds, so that the stretch is exact. A stem of 10 texels in
    // a quad that draws 12 texel rows 24 pixels high comes out as 10 * 24 / 12 = 20 pixels.
    const float texelRows = (uv1.y - uv0.y) * height;
    return stem * (quad[2].pos.y - quad[0].pos.y) / texelRows;
}

TEST(Fonts, CapitalHeightMatchesTheDesignSizeAtEveryScaleAndFace)
{
    struct Face {
        const char* name;
        float size;
        bool bold;
    };
    const Face faces[] = {
        {"regular", 19.2f, false}, {"regular tooltip", 17.28f, false}, {"bold", 19.2f, true},
        {"bold tile", 14.592f, true}, {"large bold", 24.96f, true},    {"large bold heading", 40.0f, true},
    };
    UiHarness ui;
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        ui.SetScale(scale);
        EXPECT_FLOAT_EQ(ui.Kit().BakeScale, scale);
        for (const Face& face : faces) {
            SCOPED_TRACE(testing::Message() << face.name << " at scale " << scale);
            int mark = 0;
            ui.Frame([&] {
                ui::PushFont(face.size, face.bold);
                // The vertex count before the text, so that only the quad of the H is read back
                // from this point on.
                mark = ImGui::GetWindowDrawList()->VtxBuffer.Size;
                ImGui::GetWindowDrawList()->AddText(ImVec2(100, 100), 0xFFFFFFFF, "H");
                ui::PopFont();
            });
            const std::vector<ImDrawVert> quad = ui.Vertices(mark);
            ASSERT_EQ(quad.size(), 4u);
            // Capitals are to be 0.53 of the design size, times the interface scale: 19.2 at scale
            // 1.5 gives 0.53 * 19.2 * 1.5 = 15.3 pixels, give or take one pixel for the
            // rasteriser.
            EXPECT_NEAR(DrawnCapitalHeight(quad.data(), ImGui::GetIO().Fonts), 0.53f * face.size * scale, 1.0f);
        }
    }
}

TEST(Fonts, PushFontPicksTheFaceAndPopFontUndoesNestedPushesOfOneBake)
{
    UiHarness ui;
    ui::KitState& kit = ui.Kit();
    ui.Frame([&] {
        // Read before any push, to show further down that the first PushFont changes the factor.
        // Later expectations read kit.SizeFactor afresh for that reason.
        const float factor = kit.SizeFactor;
        ui::PushFont(19.2f, false);
        const ImFont* regular = ImGui::GetFont();
        const float outer = ImGui::GetFontSize();
        EXPECT_NEAR(outer, 19.2f * kit.SizeFactor, 1e-3f);
        EXPECT_NE(factor, kit.SizeFactor) << "measured at the first push";
        // Close enough to 19.2 to share its bake, so the two pushes differ in size alone. A pop
        // that restored just the font pointer would leave the text at 19.0.
        ui::PushFont(19.0f, false);
        EXPECT_EQ(ImGui::GetFont(), regular) << "the same bake, scaled";
        EXPECT_NEAR(ImGui::GetFontSize(), 19.0f * kit.SizeFactor, 1e-3f);
        ui::PopFont();
        EXPECT_NEAR(ImGui::GetFontSize(), outer, 1e-3f) << "the outer push's size is back";
        ui::PushFont(19.2f, true);
        EXPECT_TRUE(std::find(kit.Faces[1].Fonts.begin(), kit.Faces[1].Fonts.end(), ImGui::GetFont()) !=
                    kit.Faces[1].Fonts.end());
        ui::PopFont();
        ui::PushFont(24.96f, true);
        EXPECT_TRUE(std::find(kit.Faces[2].Fonts.begin(), kit.Faces[2].Fonts.end(), ImGui::GetFont()) !=
                    kit.Faces[2].Fonts.end());
        ui::PopFont();
        // Matches the first push of the frame, which stayed open around the nested ones; only now
        // may the stack be empty.
        ui::PopFont();
        EXPECT_TRUE(kit.FontStack.empty());
    });
}

TEST(Fonts, LargeBoldSizesUseTheBoldFaceWithoutALargeBoldFace)
{
    UiHarness::Options options;
    options.LargeBoldFace = false;
    UiHarness ui(options);
    EXPECT_EQ(ui.Kit().LargeBoldFont, nullptr);
    ui.Frame([&] {
        // A bold size which would go to the large bold face if there were one; it has to land in
        // the bakes of Faces[1] and still get its full size through scaling.
        ui::PushFont(30, true);
        const std::vector<ImFont*>& bold = ui.Kit().Faces[1].Fonts;
        EXPECT_TRUE(std::find(bold.begin(), bold.end(), ImGui::GetFont()) != bold.end());
        EXPECT_NEAR(ImGui::GetFontSize(), 30 * ui.Kit().SizeFactor, 1e-3f);
        ui::PopFont();
    });
}

TEST(Fonts, UnreadableFacesAreSkippedAndFilesMappedOnce)
{
    const TempFolder folder;
    const std::filesystem::path broken = folder.path() / "broken-font.ttf";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is mapped.
    std::ofstream(broken) << "this is no font at all, just some bytes";
    ui::FontFace missing;
    missing.Path = "/nonexistent/corvanta/font.ttf";
    ui::FontFace garbage;
    garbage.Path = broken.string();

    EXPECT_EQ(ui::MapFontFile(missing).first, nullptr);
    const auto first = ui::MapFontFile(garbage);
    // Mapping does not look at the content: a file that is no font still gets an address, and it
    // is Add that turns it down.
    EXPECT_NE(first.first, nullptr);
    EXPECT_EQ(ui::MapFontFile(garbage), first) << "the second call returns the first mapping";

    // A broken regular face is replaced by ImGui's own font; broken fallbacks are left out.
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    EXPECT_EQ(garbage.Add(false, 14), nullptr);
    EXPECT_EQ(missing.Add(false, 14), nullptr);
    ui::LoadFonts(garbage, {missing, garbage}, missing, {}, ui::FontFace{});
    const ui::KitState& kit = ui::CurrentKitState();
    // The regular face keeps its three bakes even though its file cannot be used, so text can
    // still be drawn.
    EXPECT_EQ(kit.Faces[0].Fonts.size(), 3u);
    EXPECT_EQ(kit.BoldFont, nullptr);
    EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
    // Goes before DestroyContext, while the context that identifies the state still exists.
    ui::ForgetKitState(context);
    ImGui::DestroyContext(context);
    std::filesystem::remove(broken);
}

TEST(Fonts, FallbackFacesAddOnlyScriptsNoEarlierFaceServesWithinTheBudget)
{
    ui::FontFace dejavu;
    dejavu.Path = DejaVuSans;
    const auto [data, size] = ui::MapFontFile(dejavu);
    ASSERT_NE(data, nullptr) << "fonts-dejavu-core is not installed";
    const ui::FontFace inter = ui::InterRegularFace();
    const ui::FontBytes main{inter.Data, inter.DataSize, 0};
    const ui::FontBytes fallback{data, size, 0};

    const auto contains = [](const std::vector<ImWchar>& ranges, ImWchar c) {
        // Ranges are pairs of first and last character, both included, closed by a single 0. The i
        // + 1 test stops before that 0 and also copes with an empty list: {0x20, 0x7E, 0} is
        // checked once, at i = 0.
        for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
            if (ranges[i] <= c && c <= ranges[i + 1]) return true;
        }
        return false;
    };
    // The same face is passed twice on purpose: whatever the second could serve is already served
    // by the first, so its list must come out empty.
    const std::vector<std::vector<ImWchar>> ranges =
        ui::FallbackGlyphRanges(main, {fallback, fallback}, ui::FallbackGlyphBudget);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_TRUE(contains(ranges[0], 0x263A)) << "symbols";
    EXPECT_TRUE(contains(ranges[0], 0xFFFD)) << "the replacement character";
    EXPECT_TRUE(contains(ranges[0], 0x05D0)) << "Hebrew";
    EXPECT_FALSE(contains(ranges[0], 0x4E00)) << "a script the face does not serve";
    EXPECT_TRUE(ranges[1].empty()) << "everything it serves came with the first";
    EXPECT_EQ(ranges[0].back(), 0);

    // Scripts are taken in order while they fit: Hebrew does, Arabic and the symbols do not,
    // the replacement character still does.
    const std::vector<std::vector<ImWchar>> capped = ui::FallbackGlyphRanges(main, {fallback}, 200);
    EXPECT_TRUE(contains(capped[0], 0x05D0));
    EXPECT_FALSE(contains(capped[0], 0x0627));
    EXPECT_FALSE(contains(capped[0], 0x263A));
    EXPECT_TRUE(contains(capped[0], 0xFFFD));
}

TEST(Fonts, FallbackGlyphsAreBakedOnceAndDrawnInEveryBakeOnItsBaseline)
{
    UiHarness::Options options;
    ui::FontFace dejavu;
    dejavu.Path = DejaVuSans;
    options.Fallbacks = {dejavu};
    UiHarness ui(options);
    const ImFont* shared = ui.Kit().FallbackFont;
    ASSERT_NE(shared, nullptr);
    const ImFontGlyph* baked = shared->FindGlyphNoFallback(0x263A);
    ASSERT_NE(baked, nullptr) << "the smiling face comes from the fallback";
    for (float scale : {1.0f, 2.0f}) {
        ui.SetScale(scale);
        for (const ui::FontBakes& bakes : ui.Kit().Faces) {
            for (const ImFont* font : bakes.Fonts) {
                SCOPED_TRACE(testing::Message() << font->FontSize << " px at scale " << scale);
                // The NoFallback lookup returns null for a missing glyph; FindGlyph would hand
                // back a substitute and hide the gap.
                const ImFontGlyph* glyph = font->FindGlyphNoFallback(0x263A);
                const ImFontGlyph* own = shared->FindGlyphNoFallback(0x263A);
                ASSERT_NE(glyph, nullptr);
                EXPECT_EQ(glyph->U0, own->U0) << "the same pixels of the atlas";
                EXPECT_EQ(glyph->V1, own->V1);
                // Scaled to the bake, and as far below the baseline as in the fallback's own bake.
                const float k = font->FontSize / shared->FontSize;
                EXPECT_NEAR(glyph->X1 - glyph->X0, (own->X1 - own->X0) * k, 1e-3f);
                // Glyph heights count from the top of the line with the rounded ascent included.
                // Taking that off each side leaves the distance from the baseline, which is what
                // has to scale by k.
                EXPECT_NEAR(glyph->Y1 - std::round(font->Ascent), (own->Y1 - std::round(shared->Ascent)) * k, 1e-3f);
                EXPECT_NEAR(glyph->AdvanceX, own->AdvanceX * k, 1e-3f);
                // The bake's own glyphs stay its own.
                EXPECT_NE(font->FindGlyphNoFallback('H')->V0, shared->FindGlyph('H')->V0);
            }
        }
    }
}

// Each bake of each window reads the faces' own bytes: a copy per bake would hold megabytes
// of a CJK fallback face. The atlas must never free them: they are mapped or built in.
TEST(Fonts, TheAtlasReadsTheFacesOwnBytesThroughRebakesWithoutFreeingThem)
{
    ui::FontFace dejavu;
    dejavu.Path = DejaVuSans;
    // Taken before any harness exists. As a file is mapped once, the atlases below must point at
    // this same address.
    const unsigned char* mapped = ui::MapFontFile(dejavu).first;
    ASSERT_NE(mapped, nullptr) << "fonts-dejavu-core is not installed";
    const unsigned char* builtIn[] = {ui::InterRegularFace().Data, ui::InterSemiBoldFace().Data,
                                      ui::InterBoldFace().Data, mapped};
    for (float scale : {1.0f, 2.0f}) {
        UiHarness::Options options;
        options.Fallbacks = {dejavu};
        // Built inside the loop, so its atlas is gone at the end of each round and the next round
        // starts with a new one.
        UiHarness ui(options);
        ui.SetScale(scale);
        const ImVector<ImFontConfig>& configs = ImGui::GetIO().Fonts->ConfigData;
        // Three bakes times three faces makes nine configurations, and the shared fallback is the
        // tenth.
        ASSERT_EQ(configs.Size, 10) << "three bakes of three faces and the fallback";
        for (const ImFontConfig& config : configs) {
            SCOPED_TRACE(testing::Message() << config.SizePixels << " px at scale " << scale);
            EXPECT_TRUE(std::find(std::begin(builtIn), std::end(builtIn), config.FontData) != std::end(builtIn));
            EXPECT_FALSE(config.FontDataOwnedByAtlas);
        }
    }
    // Reads the mapping after both atlases are gone. The explicit length of 4 is needed because
    // the literal contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped), 4), std::string("\0\1\0\0", 4))
        << "the mapped face outlives the atlases";
}

TEST(Fonts, CharactersBeyond16BitsDrawTheReplacementCharacter)
{
    UiHarness::Options options;
    ui::FontFace dejavu;
    dejavu.Path = DejaVuSans;
    options.Fallbacks = {dejavu};
    UiHarness ui(options);

    int mark = 0;
    ui.Frame([&] {
        ui::PushFont(19.2f, false);
        mark = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        // Four UTF-8 bytes that encode one character above 0xFFFF. The literal is split before the
        // b, which would otherwise be read as another digit of the hex escape.
        ImGui::GetWindowDrawList()->AddText(ImVec2(10, 10), 0xFFFFFFFF, "a\xF0\x9F\x98\x80" "b");
        const ImFontGlyph* replacement = ImGui::GetFont()->FindGlyph(0xFFFD);
        const std::vector<ImDrawVert> quads = ui.Vertices(0);
        // Popped before the assertion, which leaves the lambda when it fails; the push is undone
        // either way.
        ui::PopFont();
        ASSERT_EQ(ImGui::GetWindowDrawList()->VtxBuffer.Size - mark, 12) << "three glyphs";
        // Four vertices per glyph, so the second glyph starts at mark + 4.
        const ImDrawVert& emoji = ImGui::GetWindowDrawList()->VtxBuffer[mark + 4];
        EXPECT_EQ(replacement->Codepoint, 0xFFFDu);
        EXPECT_FLOAT_EQ(emoji.uv.x, replacement->U0);
        EXPECT_FLOAT_EQ(emoji.uv.y, replacement->V0);
    });
}

// Whatever fonts the machine has (CI has a large CJK fallback face): one glyph budget for the
// atlas, which stays within one image side at every interface scale.
TEST(Fonts, TheSystemsFallbackFacesKeepTheAtlasWithinBounds)
{
    UiHarness::Options options;
    options.Fallbacks = ui::SystemFallbackFaces(false);
    UiHarness ui(options);
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ui.SetScale(scale);
        const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        EXPECT_LE(atlas->TexWidth, 4096);
        EXPECT_LE(atlas->TexHeight, 4096);
        // Null on a machine that offers no usable fallback face; the budget then has nothing to
        // limit.
        if (ui.Kit().FallbackFont) {
            EXPECT_LE(ui.Kit().FallbackFont->Glyphs.Size, ui::FallbackGlyphBudget);
        }
    }
}

}  // namespace
