/*
 * Checks the test of a compiled effect against a graphics card's limits. SoundEffect builds an
 * effect that passes, with tiny SPIR-V modules put together by EntryModule; each case changes one
 * thing in a fresh copy and compares the reason and the detail that CheckEffect gives. An effect
 * without a problem gives no result, which the cases write as two empty strings. A second test
 * covers how many mip levels a texture gets.
 */
#include "effects/effect_limits.hpp"

#include <gtest/gtest.h>

#include <spirv/unified1/spirv.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/effect.hpp"

namespace fx {
namespace {

// The smallest module the check reads: a header and one entry point of the name and model.
std::vector<uint32_t> EntryModule(const std::string& name, SpvExecutionModel model)
{
    // A SPIR-V string ends with a zero byte and fills whole words. Adding 4 before dividing leaves
    // room for that byte: "VS" takes one word, "Other" two, and a name of four letters also two.
    std::vector<uint32_t> literal((name.size() + 4) / 4, 0);
    std::memcpy(literal.data(), name.data(), name.size());
    // The five header words: magic number, version 1.3, generator, id bound and a reserved zero.
    // Every id must be below the bound of 8; the entry point uses id 1.
    std::vector<uint32_t> words = {SpvMagicNumber, 0x00010300, 0, 8, 0};
    // The upper half holds the instruction's length in words, the lower half its opcode. Three
    // words come before the name, so "VS" gives a length of 4.
    words.push_back(uint32_t(3 + literal.size()) << 16 | SpvOpEntryPoint);
    words.push_back(model);
    words.push_back(1);
    words.insert(words.end(), literal.begin(), literal.end());
    return words;
}

// A sound effect with one of everything the check reads: a texture, a sampler, a storage, a
// uniform, a graphics pass and a compute pass.
Effect SoundEffect()
{
    Effect effect;
    effect.file_name = "sound.fx";
    fxlang::fx_module& module = effect.module;
    fxlang::fx_texture texture;
    texture.name = texture.unique_name = "Tex";
    texture.width = 64;
    texture.height = 32;
    texture.format = 28;
    module.textures.push_back(texture);
    fxlang::fx_sampler sampler;
    sampler.name = "Samp";
    sampler.texture = "Tex";
    module.samplers.push_back(sampler);
    fxlang::fx_storage storage;
    storage.name = "Store";
    storage.texture = "Tex";
    module.storages.push_back(storage);
    fxlang::fx_uniform uniform;
    uniform.name = "Colour";
    uniform.type.base = fxlang::fx_type::t_float;
    uniform.type.rows = 4;
    uniform.type.cols = 1;
    // Four floats of 4 bytes, which fill the 16-byte block exactly, so moving the uniform by even
    // 4 bytes puts its end at 20, outside the block.
    uniform.size = 16;
    module.uniforms.push_back(uniform);
    module.uniform_block_size = 16;

    fxlang::fx_pass draw;
    draw.name = "Draw";
    draw.vertex_shader = "VS";
    draw.pixel_shader = "PS";
    draw.texture_slots.push_back({0, 0, 0});
    fxlang::fx_pass compute;
    compute.name = "Compute";
    compute.compute_shader = "CS";
    compute.size_x = compute.size_y = 8;
    compute.storage_slots.push_back({0, 0, 0});
    // The names matter, because a pass problem is reported as technique and pass, such as
    // "T/Draw".
    module.techniques.push_back({"T", {draw, compute}, {}});
    // Keyed by entry point, the same names that the passes refer to.
    effect.spirv["VS"] = EntryModule("VS", SpvExecutionModelVertex);
    effect.spirv["PS"] = EntryModule("PS", SpvExecutionModelFragment);
    effect.spirv["CS"] = EntryModule("CS", SpvExecutionModelGLCompute);
    return effect;
}

// This and Compute rely on the order in which SoundEffect lists the two passes.
fxlang::fx_pass& Draw(Effect& effect) { return effect.module.techniques[0].passes[0]; }
fxlang::fx_pass& Compute(Effect& effect) { return effect.module.techniques[0].passes[1]; }

TEST(CheckEffect, AcceptsWhatACompileMakesAndNamesWhatExceedsTheCard)
{
    DeviceLimits limits;  // the least every device offers, with larger 2D images
    // Raised so that a square of 16384 texels a side passes the side limit. At 16 bytes a texel it
    // then comes to 2^28 * 16 = 2^32 bytes, and only the limit on one allocation can refuse it.
    limits.image_2d = 16384;
    const std::string larger = "a texture is larger than the graphics card allows";
    const std::string shapeless = "a texture has no valid shape";
    const std::string shader = "the graphics card rejected a shader";
    const std::string bindings = "a pass binds what the effect does not have";
    // The detail names the culprit: a texture, variable or sampler by name, a pass by its path, a
    // shader by entry point, and the uniform block by the effect's file. Several shader cases edit
    // word 5, the first after the header, where the entry point's length and opcode sit. Adding 1
    // << 16 claims five words where four are left, and masking with 0xFFFF makes the length zero,
    // which would keep a reader from moving on.
    const struct {
        const char* what;
        std::function<void(Effect&)> change;
        std::string reason;  // empty: accepted
        std::string detail;
    } cases[] = {
        {"sound", [](Effect&) {}, "", ""},
        {"largest 2D side", [](Effect& e) { e.module.textures[0].width = 16384; }, "", ""},
        {"2D side beyond the card", [](Effect& e) { e.module.textures[0].width = 16385; }, larger, "Tex"},
        {"3D side beyond the card",
         [](Effect& e) {
             // One past 256, the depth that every Vulkan device must support.
             e.module.textures[0].dimensions = 3;
             e.module.textures[0].depth = 257;
         },
         larger, "Tex"},
        {"more bytes than one allocation",
         [](Effect& e) {
             e.module.textures[0].width = e.module.textures[0].height = 16384;
             e.module.textures[0].format = 2;  // 16 bytes a texel: 4 GiB
         },
         larger, "Tex"},
        {"levels beyond the chain are cut, not refused", [](Effect& e) { e.module.textures[0].mip_levels = 0xFFFF; },
         "", ""},
        {"zero width", [](Effect& e) { e.module.textures[0].width = 0; }, shapeless, "Tex"},
        {"zero depth", [](Effect& e) { e.module.textures[0].depth = 0; }, shapeless, "Tex"},
        {"four dimensions", [](Effect& e) { e.module.textures[0].dimensions = 4; }, shapeless, "Tex"},
        {"2D with layers", [](Effect& e) { e.module.textures[0].depth = 2; }, shapeless, "Tex"},
        {"a semantic texture is the runtime's", [](Effect& e) {
             // With a semantic the width of 0 is accepted, although the same width is refused on
             // an ordinary texture.
             e.module.textures[0].semantic = "COLOR";
             e.module.textures[0].width = 0;
         }, "", ""},
        {"uniform block beyond the card", [](Effect& e) { e.module.uniform_block_size = 16385; },
         "its variables take more room than the graphics card allows", "sound.fx"},
        {"uniform past the block", [](Effect& e) { e.module.uniforms[0].offset = 4; },
         "a variable lies outside its uniform block", "Colour"},
        {"uniform array larger than its bytes", [](Effect& e) { e.module.uniforms[0].type.array_length = 0x7FFFFFFF; },
         "a variable lies outside its uniform block", "Colour"},
        {"NaN level of detail", [](Effect& e) { e.module.samplers[0].max_lod = std::nanf(""); },
         "a sampler has no valid level of detail", "Samp"},
        {"binding far out", [](Effect& e) { Draw(e).texture_slots[0].binding = 0xFFFFFFFF; }, bindings, "T/Draw"},
        {"sampler that is not there", [](Effect& e) { Draw(e).texture_slots[0].index = 1; }, bindings, "T/Draw"},
        {"storage that is not there", [](Effect& e) { Compute(e).storage_slots[0].index = 7; }, bindings, "T/Compute"},
        {"one binding twice", [](Effect& e) { Draw(e).texture_slots.push_back({0, 0, 0}); }, bindings, "T/Draw"},
        {"more textures than a stage takes",
         [](Effect& e) {
             // Together with the slot from SoundEffect this makes 17. The changing number keeps
             // the bindings distinct, so that the count is refused and not a repeated binding.
             for (uint32_t i = 1; i <= 16; ++i) Draw(e).texture_slots.push_back({0, i, 0});
         },
         "a pass binds more textures than the graphics card allows", "T/Draw"},
        {"more render targets than the card has",
         [](Effect& e) {
             // Five targets, one more than the four that every Vulkan device must offer.
             for (size_t k = 0; k < 5; ++k) Draw(e).target_names[k] = "Tex";
         },
         "a pass has more render targets than the graphics card allows", "T/Draw"},
        {"dispatch beyond the card", [](Effect& e) { Compute(e).size_z = 65536; },
         "a pass dispatches more groups than the graphics card allows", "T/Compute"},
        {"viewport beyond the card", [](Effect& e) { Draw(e).size_x = 4097; },
         "a pass draws a larger area than the graphics card allows", "T/Draw"},
        {"billions of vertices", [](Effect& e) { Draw(e).vertex_count = 0xFFFFFFFF; },
         "a pass draws too many vertices", "T/Draw"},
        {"module cut to its header", [](Effect& e) { e.spirv["PS"].resize(5); }, shader, "PS"},
        {"module shorter than a header", [](Effect& e) { e.spirv["PS"].resize(4); }, shader, "PS"},
        {"instruction running past the end", [](Effect& e) { e.spirv["PS"][5] += 1 << 16; }, shader, "PS"},
        {"instruction of no words", [](Effect& e) { e.spirv["PS"][5] &= 0xFFFF; }, shader, "PS"},
        {"foreign magic", [](Effect& e) { e.spirv["PS"][0] = 0x12345678; }, shader, "PS"},
        {"newer SPIR-V", [](Effect& e) { e.spirv["PS"][1] = 0x00010600; }, shader, "PS"},
        {"no ids", [](Effect& e) { e.spirv["PS"][3] = 0; }, shader, "PS"},
        {"entry point of another name", [](Effect& e) { e.spirv["PS"] = EntryModule("Other", SpvExecutionModelFragment); },
         shader, "PS"},
        {"pixel shader of the vertex stage", [](Effect& e) { e.spirv["PS"] = EntryModule("PS", SpvExecutionModelVertex); },
         shader, "PS"},
        {"a missing module is the pass's own failure", [](Effect& e) { e.spirv.erase("PS"); }, "", ""},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one change does not carry over into the next.
        Effect effect = SoundEffect();
        c.change(effect);
        const std::optional<EffectProblem> problem = CheckEffect(effect, limits);
        EXPECT_EQ(problem ? std::string(problem->reason) : "", c.reason) << c.what;
        EXPECT_EQ(problem ? problem->detail : "", c.detail) << c.what;
    }
}

TEST(TextureLevels, StayWithinTheFullChain)
{
    // The full chain halves the largest side down to 1: 64 gives 64, 32, 16, 8, 4, 2, 1, which is
    // 7 levels. 65 rounds down to the same 7, 16384 gives 15, and depth counts as a side in
    // 4x4x64. Larger requests are cut to the chain, smaller ones are kept, and 0 still gives one
    // level.
    const struct {
        uint32_t width, height, depth, requested, levels;
    } cases[] = {
        {64, 64, 1, 20, 7},  {64, 64, 1, 33, 7},  {64, 64, 1, 65535, 7}, {64, 64, 1, 3, 3}, {64, 64, 1, 0, 1},
        {1, 1, 1, 5, 1},     {65, 2, 1, 99, 7},   {4, 4, 64, 99, 7},     {16384, 1, 1, 99, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextureLevels(c.width, c.height, c.depth, c.requested), c.levels)
            << c.width << "x" << c.height << "x" << c.depth << " asking " << c.requested;
}

}  // namespace
}  // namespace fx
