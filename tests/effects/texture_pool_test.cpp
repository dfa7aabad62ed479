// Which pool image each texture of each effect gets, without a graphics card.
#include <gtest/gtest.h>

#include "effects/runtime.hpp"
#include "effect_fixture.hpp"

namespace fx {
namespace {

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
    first.module.textures[3].semantic = "COLOR";
    Effect second = EffectWith("b.fx", {Texture("VShared", 64), Texture("VPoolC", 32, true)});
    Effect third = EffectWith("c.fx", {Texture("VShared", 128), Texture("VShared2", 64, false, "x.png")});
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
    second.preloaded_images["VTex"].error = "later";
    runtime.ShareTextures(first, 0);
    runtime.ShareTextures(second, 1);
    EXPECT_TRUE(first.preloaded_images.empty());
    EXPECT_TRUE(second.preloaded_images.empty());
    EXPECT_EQ(runtime.texture_pool.at("VTex").decoded.pixels, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(runtime.texture_pool.at("VTex").decoded.error.empty());
}

}  // namespace
}  // namespace fx
