/*
 * Runs one sizeable effect through the preprocessor, the parser and the SPIR-V generator, then
 * compares the resulting fx_module with values that follow from the effect's text. Textures,
 * samplers, storages, uniforms and techniques are read by index, so the expectations depend on the
 * order of declarations in bloom_effect: adding or moving one there means renumbering here. At the
 * end each entry point is turned into a module of its own and handed to spirv-val, so that tool
 * must be installed for the test to pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/frontend/preprocessor.hpp"
#include "spirv_test_support.hpp"

namespace fxlang {
namespace {

// A multi-pass effect as effect authors write them: settings with interface annotations,
// render targets, samplers with states, a struct, loops, a switch, functions with out and
// inout parameters, and a compute pass that writes a storage.
const char* const bloom_effect = R"(#define RADIUS 4
#pragma custom_hint

uniform float Strength < ui_type = "slider"; ui_min = 0.0; ui_max = 1.0; ui_label = "Strength"; > = 0.5;
uniform float3 Tint < ui_type = "color"; > = float3(1.0, 0.9, 0.8);
uniform int Mode < ui_items = "Off\0Tint\0Invert\0"; > = 1;
uniform float Timer < source = "timer"; >;

texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };

texture2D HalfTex { Width = 960; Height = 540; Format = RGBA16F; MipLevels = 2; };
sampler2D HalfSampler { Texture = HalfTex; AddressU = MIRROR; AddressV = mirror; MinFilter = POINT; MagFilter = POINT; };

texture2D HistogramTex { Width = 256; Height = 1; Format = R32U; };
storage2D<uint> Histogram { Texture = HistogramTex; };

struct Tap
{
    float offset;
    float weight;
};

void FullscreenVS(uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

void Weigh(float x, out Tap tap, inout float total)
{
    tap.offset = x * 0.001;
    tap.weight = exp(-x * x / 8.0);
    total += tap.weight;
}

float4 BlurPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    float4 sum = 0;
    float total = 0;
    [unroll] for (int k = -RADIUS; k <= RADIUS; ++k)
    {
        Tap tap;
        Weigh(float(k), tap, total);
        sum += tex2D(BackBuffer, uv + float2(tap.offset, 0)) * tap.weight;
    }
    return sum / total;
}

float4 CombinePS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    float4 color = tex2D(BackBuffer, uv);
    const float4 blurred = tex2D(HalfSampler, uv);
    switch (Mode)
    {
    case 0:
        break;
    case 1:
        color = lerp(color, blurred * float4(Tint, 1.0), Strength);
        break;
    default:
        color.rgb = 1.0 - color.rgb;
        break;
    }
    int steps = 0;
    while (steps < 3)
    {
        steps++;
        if (color.r > 0.5 + 0.1 * sin(Timer))
            continue;
        color.r += 0.1;
    }
    return color;
}

[numthreads(16, 16, 1)]
void HistogramCS(uint3 id : SV_DispatchThreadID)
{
    const float4 c = tex2Dfetch(BackBuffer, int2(id.xy));
    const uint bin = uint(saturate(dot(c.rgb, float3(0.299, 0.587, 0.114))) * 255.0);
    atomicAdd(Histogram, int2(bin, 0), 1u);
}

technique Bloom < ui_label = "Bloom"; ui_tooltip = "Blurs the picture and lays it over itself"; >
{
    pass Blur
    {
        VertexShader = FullscreenVS;
        PixelShader = BlurPS;
        RenderTarget = HalfTex;
    }
    pass Combine
    {
        VertexShader = FullscreenVS;
        PixelShader = CombinePS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
}

technique Measure
{
    pass
    {
        ComputeShader = HistogramCS<16, 16>;
        DispatchSizeX = 60;
        DispatchSizeY = 34;
    }
}
)";

TEST(parser_effect, a_realistic_effect_parses_into_the_expected_module) {
  // The parser is fed the preprocessor's output because the source uses RADIUS, which gets its
  // value from the #define; the loop in BlurPS then runs from -4 to 4, nine taps.
  fx_preprocessor preprocessor;
  ASSERT_TRUE(preprocessor.process_text(bloom_effect, L"bloom.fx")) << preprocessor.messages;
  test::compiled_effect effect = test::compile_effect(preprocessor.output);
  ASSERT_TRUE(effect.parsed) << effect.messages;
  EXPECT_EQ(effect.messages, "");
  const fx_module& module = effect.generator->module;

  ASSERT_EQ(module.textures.size(), 3u);
  EXPECT_EQ(module.textures[0].unique_name, "VBackBufferTex");
  EXPECT_EQ(module.textures[0].semantic, "COLOR");
  EXPECT_EQ(module.textures[0].format, 0);
  const fx_texture& half = module.textures[1];
  EXPECT_EQ(half.width, 960u);
  EXPECT_EQ(half.height, 540u);
  EXPECT_EQ(half.format, 10);
  EXPECT_EQ(half.mip_levels, 2);
  // The declaration of HalfTex does not say how it is used: it counts as a target because pass
  // Blur renders to it, just as HistogramTex counts as a storage because Histogram wraps it.
  EXPECT_EQ(half.used_as_target, 1);
  EXPECT_EQ(module.textures[2].format, 42);
  EXPECT_EQ(module.textures[2].used_as_storage, 1);
  EXPECT_EQ(module.textures[2].used_as_target, 0);

  ASSERT_EQ(module.samplers.size(), 2u);
  EXPECT_EQ(module.samplers[0].texture, "VBackBufferTex");
  EXPECT_EQ(module.samplers[0].filter, 0x15);
  EXPECT_EQ(module.samplers[1].texture, "VHalfTex");
  EXPECT_EQ(module.samplers[1].filter, 0x01);
  EXPECT_EQ(module.samplers[1].address_u, 2);
  // MIRROR and mirror must give the same value, so state values are matched without regard to
  // case; the W address, which HalfSampler leaves out, has the default of 3.
  EXPECT_EQ(module.samplers[1].address_v, 2);
  EXPECT_EQ(module.samplers[1].address_w, 3);

  ASSERT_EQ(module.storages.size(), 1u);
  EXPECT_EQ(module.storages[0].texture, "VHistogramTex");
  EXPECT_EQ(module.storages[0].type.base, fx_type::t_storage2d_uint);

  ASSERT_EQ(module.uniforms.size(), 4u);
  const char* names[] = {"Strength", "Tint", "Mode", "Timer"};
  // Tint starts at 16, not 4, as a three-component vector is aligned to 16 bytes. It fills 16 to
  // 27, so the int Mode fits right behind it at 28, and Timer follows at 32. The block ends at 32
  // + 4 = 36, with no padding to a multiple of 16.
  const uint32_t offsets[] = {0, 16, 28, 32};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(module.uniforms[i].name, names[i]);
    EXPECT_EQ(module.uniforms[i].offset, offsets[i]) << names[i];
  }
  EXPECT_EQ(module.uniform_block_size, 36u);
  EXPECT_EQ(module.uniforms[0].has_value, 1);
  EXPECT_EQ(module.uniforms[0].value.slots[0].as_float, 0.5f);
  ASSERT_EQ(module.uniforms[0].annotations.size(), 4u);
  EXPECT_EQ(module.uniforms[0].annotations[2].name, "ui_max");
  EXPECT_EQ(module.uniforms[0].annotations[3].value.text, "Strength");
  // The length is given since a plain C string would stop at the first zero byte: 4 bytes for Off,
  // 5 for Tint and 7 for Invert, each with its zero, make 16. The raw literal above spells the
  // zeros as escapes, so this also checks that they are resolved.
  EXPECT_EQ(module.uniforms[2].annotations[0].value.text, std::string("Off\0Tint\0Invert\0", 16));
  EXPECT_EQ(module.uniforms[3].has_value, 0);

  ASSERT_EQ(module.techniques.size(), 2u);
  const fx_technique& bloom = module.techniques[0];
  EXPECT_EQ(bloom.name, "Bloom");
  EXPECT_EQ(bloom.annotations.size(), 2u);
  ASSERT_EQ(bloom.passes.size(), 2u);
  EXPECT_EQ(bloom.passes[0].name, "Blur");
  EXPECT_EQ(bloom.passes[0].target_names[0], "VHalfTex");
  // Blur states no size of its own; it takes that of its render target, HalfTex.
  EXPECT_EQ(bloom.passes[0].size_x, 960u);
  EXPECT_EQ(bloom.passes[0].size_y, 540u);
  EXPECT_EQ(bloom.passes[0].vertex_shader, "E__FullscreenVS");
  EXPECT_EQ(bloom.passes[0].pixel_shader, "E__BlurPS");
  const fx_pass& combine = bloom.passes[1];
  EXPECT_EQ(combine.target_names[0], "");
  EXPECT_EQ(combine.blend_on[0], 1);
  // The pass writes its blend states without an index, and they must reach the other target slots
  // too, hence the look at slots 5 and 7.
  EXPECT_EQ(combine.color_src[5], 6);
  EXPECT_EQ(combine.color_dst[7], 7);
  EXPECT_FALSE(combine.sampler_slots.empty());

  const fx_pass& measure = module.techniques[1].passes[0];
  // The pass names two thread counts, 16 and 16; the third, 1, still becomes part of the entry
  // point's name.
  EXPECT_EQ(measure.compute_shader, "E__HistogramCS_16_16_1");
  EXPECT_EQ(measure.size_x, 60u);
  EXPECT_EQ(measure.size_y, 34u);
  EXPECT_EQ(measure.storage_slots.size(), 1u);

  // Three passes name five shaders, but FullscreenVS serves two of them and must be listed once:
  // five less one is four.
  ASSERT_EQ(module.entry_points.size(), 4u);
  for (const fx_entry_point& entry : module.entry_points) {
    const std::string code = test::entry_module(*effect.generator, entry.name);
    ASSERT_FALSE(code.empty()) << entry.name;
    EXPECT_EQ(test::validation_errors(code), "") << entry.name;
  }
}

}  // namespace
}  // namespace fxlang
