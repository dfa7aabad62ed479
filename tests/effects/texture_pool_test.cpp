// Which pool image each texture of each effect gets, without a graphics card.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <stb/stb_image_write.h>

#include "core/temp_folder.hpp"
#include "effects/runtime.hpp"
#include "effect_fixture.hpp"

namespace fx {
namespace {

// Height follows width and the format is fixed, so two textures built here without annotations or
// a semantic differ only in name and width. The pooled and source annotations are added only on
// request.
fxlang::fx_texture Texture(const std::string& uniqueName, uint32_t width, bool pooled = false,
                           const std::string& source = "")
{
    fxlang::fx_texture texture;
    texture.unique_name = uniqueName;
    texture.name = uniqueName;
    texture.width = width;
    texture.height = width;
    texture.format = 28;
    if (pooled) texture.annotations.push_back(fixture::Int("pooled", 1, fxlang::fx_type::t_bool));
    if (!source.empty()) texture.annotations.push_back(fixture::Text("source", source));
    return texture;
}

Effect EffectWith(const std::string& fileName, std::vector<fxlang::fx_texture> textures)
{
    Effect effect;
    effect.file_name = fileName;
    effect.compiled = true;
    effect.module.textures = std::move(textures);
    return effect;
}

TEST(TexturePool, SameNamesShareOnlyWhenTheyAgreeAndPooledTexturesShareAcrossEffectsOnly)
{
    Runtime runtime;
    Effect first = EffectWith("a.fx", {Texture("VShared", 64), Texture("VPoolA", 32, true), Texture("VPoolB", 32, true),
                                       Texture("VSemantic", 8)});
    // Index 3 is VSemantic. The helper takes no semantic, so it is set afterwards, but it has to
    // be there before ShareTextures runs.
    first.module.textures[3].semantic = "COLOR";
    Effect second = EffectWith("b.fx", {Texture("VShared", 64), Texture("VPoolC", 32, true)});
    Effect third = EffectWith("c.fx", {Texture("VShared", 128), Texture("VShared2", 64, false, "x.png")});
    // The order decides the result: the first effect creates VShared, VPoolA and VPoolB, and the
    // later ones either join those entries or get their own. The numbers passed here are what the
    // entries list as users.
    runtime.ShareTextures(first, 0);
    runtime.ShareTextures(second, 1);
    runtime.ShareTextures(third, 2);

    // The semantic texture is not pooled; the two pooled ones of one effect stay apart.
    EXPECT_EQ(first.texture_keys.size(), 3u);
    EXPECT_NE(first.texture_keys.at("VPoolA"), first.texture_keys.at("VPoolB"));
    // Another effect's pooled texture of the same description joins the first free one.
    EXPECT_EQ(second.texture_keys.at("VPoolC"), "VPoolA");
    EXPECT_EQ(runtime.texture_pool.at("VPoolA").users, (std::vector<uint64_t>{0, 1}));
    // Same unique name: shared when alike, else kept under the effect's own key.
    EXPECT_EQ(second.texture_keys.at("VShared"), "VShared");
    // The width of 128 disagrees with the 64 already stored under VShared, so the key becomes the
    // unique name, an @ and the effect's file name.
    EXPECT_EQ(third.texture_keys.at("VShared"), "VShared@c.fx");
    EXPECT_EQ(runtime.texture_pool.at("VShared@c.fx").width, 128u);
    EXPECT_EQ(runtime.texture_pool.at("VShared2").source, "x.png");
    EXPECT_EQ(runtime.texture_pool.size(), 5u);
}

TEST(TexturePool, APreloadedImageMovesIntoAnEmptyEntryOnly)
{
    Runtime runtime;
    Effect first = EffectWith("a.fx", {Texture("VTex", 4, false, "t.png")});
    first.preloaded_images["VTex"].pixels = {1, 2, 3};
    Effect second = EffectWith("b.fx", {Texture("VTex", 4, false, "t.png")});
    // By the time this effect is shared, the entry already holds the first one's pixels, so this
    // error must not reach it. The preloaded image is still taken out of the effect.
    second.preloaded_images["VTex"].error = "later";
    runtime.ShareTextures(first, 0);
    runtime.ShareTextures(second, 1);
    EXPECT_TRUE(first.preloaded_images.empty());
    EXPECT_TRUE(second.preloaded_images.empty());
    EXPECT_EQ(runtime.texture_pool.at("VTex").decoded.pixels, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(runtime.texture_pool.at("VTex").decoded.error.empty());
}

TEST(TexturePool, ImagesBecomeReadyOnceEveryFileIsDecodedOrFailed)
{
    TempFolder temp;
    const unsigned char pixels[4 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The file is written as Grey.png but requested as grey.png, so on a case-sensitive file
    // system the decodes succeed only if the lookup ignores case.
    ASSERT_NE(stbi_write_png((temp.path() / "Grey.png").string().c_str(), 2, 2, 4, pixels, 8), 0);
    Runtime runtime;
    runtime.texture_folders = JudgeFolders({temp.path()});
    std::vector<fxlang::fx_texture> textures;
    // Five unique names point at one file, so each gets its own pool entry and must end up with
    // its own pixels.
    for (int i = 0; i < 5; ++i) textures.push_back(Texture("VFile" + std::to_string(i), 2, false, "grey.png"));
    textures.push_back(Texture("VMissing", 2, false, "missing.png"));
    textures.push_back(Texture("VPlain", 2));
    Effect effect = EffectWith("a.fx", textures);
    runtime.ShareTextures(effect, 0);

    // Waits for the detached decodes; bounded so that a lost decode fails instead of hanging.
    bool ready = false;
    // 3000 rounds with a sleep of 10 ms allow at least 30 seconds before giving up.
    for (int round = 0; round < 3000 && !ready; ++round) {
        ready = runtime.ImagesReady(effect);
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This must stop the test on failure, since the entries read below may still be waiting for
    // their decode.
    ASSERT_TRUE(ready);
    EXPECT_TRUE(runtime.texture_files_listed);
    // Two by two pixels of four bytes give 16 bytes per entry.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(runtime.texture_pool.at("VFile" + std::to_string(i)).decoded.pixels.size(), 16u) << i;
    EXPECT_EQ(runtime.texture_pool.at("VMissing").decoded.error, "image file is missing or exceeds the size limit");
    EXPECT_TRUE(runtime.texture_pool.at("VPlain").decoded.pixels.empty());
}

}  // namespace
}  // namespace fx
