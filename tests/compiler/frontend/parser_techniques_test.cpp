#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "compiler/frontend/named_values.hpp"
#include "effect_parse.hpp"

namespace fxlang {
namespace {

using fxlang_test::effect_parse;

// Objects and shaders that the passes below refer to; the technique follows on line 9.
const std::string prelude =
    "texture2D tex { Width = 64; Height = 32; };\n"
    "texture2D wide { Width = 128; Height = 32; Format = RGBA16F; };\n"
    "texture3D volume;\n"
    "texture2D backbuffer : COLOR;\n"
    "sampler2D s_tex { Texture = tex; };\n"
    "void vs(uint id : SV_VertexID, out float4 pos : SV_Position, out float2 uv : TEXCOORD) { pos = 0; uv = 0; }\n"
    "float4 ps(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target { return float4(uv, 0, 1); }\n"
    "[shader(\"compute\")][numthreads(4, 2, 1)] void cs(uint3 id : SV_DispatchThreadID) {}\n";

std::string technique(const std::string& pass_states) {
  return prelude + "technique T { pass P { " + pass_states + " } }";
}

// Without a line feed, find returns npos and substr then takes the whole text, so an empty message
// list gives an empty string and can be compared with "".
std::string first_line(const std::string& messages) { return messages.substr(0, messages.find('\n')); }

// Gives just the two shaders, so that the other values come from the defaults. The tests below
// rely on these values, since a state that sets a field to its default would prove little.
TEST(parser_passes, a_pass_without_states_has_the_defaults) {
  effect_parse effect(technique("VertexShader = vs; PixelShader = ps;"));
  ASSERT_TRUE(effect.ok) << effect.messages();
  ASSERT_EQ(effect.module().techniques.size(), 1u);
  const fx_technique& t = effect.module().techniques[0];
  EXPECT_EQ(t.name, "T");
  ASSERT_EQ(t.passes.size(), 1u);
  const fx_pass& pass = t.passes[0];
  EXPECT_EQ(pass.name, "P");
  // A pass stores the name of the generated entry point, not the name in the source: vs becomes
  // E__vs. A stage that the pass leaves out keeps an empty string.
  EXPECT_EQ(pass.vertex_shader, "E__vs");
  EXPECT_EQ(pass.pixel_shader, "E__ps");
  EXPECT_EQ(pass.compute_shader, "");
  EXPECT_EQ(pass.target_names, (std::array<std::string, 8>{}));
  EXPECT_EQ(pass.auto_mipmaps, 1);
  EXPECT_EQ(pass.clear_targets, 0);
  // The blend states hold one entry per render target. Sources and operations start at 1 (ONE and
  // ADD in the table below) and destinations at 0 (ZERO), so turning blending on by itself gives
  // source * 1 + destination * 0, the unchanged source color.
  const std::array<uint8_t, 8> zeros{}, ones{1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(pass.blend_on, zeros);
  EXPECT_EQ(pass.color_src, ones);
  EXPECT_EQ(pass.color_dst, zeros);
  EXPECT_EQ(pass.color_op, ones);
  EXPECT_EQ(pass.alpha_src, ones);
  EXPECT_EQ(pass.alpha_dst, zeros);
  EXPECT_EQ(pass.alpha_op, ones);
  EXPECT_EQ(pass.srgb_output, 0);
  // 15 is binary 1111, one bit for each of the four color channels, so a pass writes all of them
  // unless told otherwise.
  EXPECT_EQ(pass.color_mask, (std::array<uint8_t, 8>{15, 15, 15, 15, 15, 15, 15, 15}));
  EXPECT_EQ(pass.stencil_on, 0);
  EXPECT_EQ(pass.stencil_read, 0xFF);
  EXPECT_EQ(pass.stencil_write, 0xFF);
  EXPECT_EQ(pass.stencil_ref, 0);
  // 7 is ALWAYS and the 1 of the three operations that follow is KEEP, so a pass that just enables
  // the stencil test rejects nothing and leaves the buffer as it was.
  EXPECT_EQ(pass.stencil_compare, 7);
  EXPECT_EQ(pass.stencil_pass, 1);
  EXPECT_EQ(pass.stencil_fail, 1);
  EXPECT_EQ(pass.stencil_depth_fail, 1);
  // 4 is TRIANGLELIST, which together with three vertices makes a pass draw a single triangle by
  // default.
  EXPECT_EQ(pass.topology, 4);
  EXPECT_EQ(pass.vertex_count, 3u);
  // X and Y stay 0 until a render target or a dispatch size fills them. Z starts at 1, which is
  // why a compute pass may leave out DispatchSizeZ.
  EXPECT_EQ(pass.size_x, 0u);
  EXPECT_EQ(pass.size_y, 0u);
  EXPECT_EQ(pass.size_z, 1u);
  EXPECT_TRUE(pass.texture_slots.empty() && pass.sampler_slots.empty() && pass.storage_slots.empty());
  // Entry points are declared in the order vertex, then pixel, and the list is compared whole, so
  // a second declaration of the same shader would fail here too.
  EXPECT_EQ(effect.generator.calls_of("declare_entry_point"),
            (std::vector<std::string>{"declare_entry_point E__vs 1", "declare_entry_point E__ps 2"}));
}

struct named_value_case {
  const char* name;
  uint32_t value;
};

// Feeds every name through two states, in lower case to StencilRef and in capitals to BlendOp.
// Names are not tied to the state they suit: SRCALPHA is accepted as a stencil reference and gives
// 6, just as a literal 6 would.
TEST(parser_passes, state_values_by_name_in_any_case) {
  const named_value_case cases[] = {
      {"NONE", 0},         {"ZERO", 0},        {"ONE", 1},          {"ADD", 1},           {"SUBTRACT", 2},
      {"REVSUBTRACT", 3},  {"MIN", 4},         {"MAX", 5},          {"SRCCOLOR", 2},      {"INVSRCCOLOR", 3},
      {"DESTCOLOR", 4},    {"INVDESTCOLOR", 5}, {"SRCALPHA", 6},    {"INVSRCALPHA", 7},   {"DESTALPHA", 8},
      {"INVDESTALPHA", 9}, {"KEEP", 1},        {"REPLACE", 2},      {"INCRSAT", 3},       {"DECRSAT", 4},
      {"INVERT", 5},       {"INCR", 6},        {"DECR", 7},         {"NEVER", 0},         {"LESS", 1},
      {"EQUAL", 2},        {"LEQUAL", 3},      {"LESSEQUAL", 3},    {"GREATER", 4},       {"NEQUAL", 5},
      {"NOTEQUAL", 5},     {"GEQUAL", 6},      {"GREATEREQUAL", 6}, {"ALWAYS", 7},        {"POINTS", 1},
      {"POINTLIST", 1},    {"LINES", 2},       {"LINELIST", 2},     {"LINESTRIP", 3},     {"TRIANGLES", 4},
      {"TRIANGLELIST", 4}, {"TRIANGLESTRIP", 5},
  };
  // Catches a name that was added to the parser's table without a row here; the loop alone would
  // not notice it.
  EXPECT_EQ(pass_state_value_table().size(), std::size(cases));
  for (const named_value_case& c : cases) {
    std::string lower = c.name;
    // Shifts by the fixed distance between the cases, 'N' (78) to 'n' (110), so it works for
    // capital letters alone. A name with a digit or an underscore would come out garbled.
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    effect_parse effect(technique("VertexShader = vs; PixelShader = ps; StencilRef = " + lower +
                                  "; BlendOp = " + std::string(c.name) + ";"));
    // Stops at the first name that fails to parse, because the lines below index into the
    // technique and its pass without checking that they exist.
    ASSERT_TRUE(effect.ok) << c.name << "\n" << effect.messages();
    const fx_pass& pass = effect.module().techniques[0].passes[0];
    EXPECT_EQ(pass.stencil_ref, c.value) << c.name;
    // BlendOp has no number and so applies to all eight targets; looking at the last one shows
    // that the value got that far.
    EXPECT_EQ(pass.color_op[7], c.value) << c.name;
  }
}

// Reads one state and returns the pass it leaves.
fx_pass pass_with(const std::string& state) {
  // The shaders come first so that the pass is complete and the state under test is the one thing
  // that can make it fail.
  effect_parse effect(technique("VertexShader = vs; PixelShader = ps; " + state));
  // An ASSERT macro returns without a value and would not compile in a function that returns
  // fx_pass. The failure is therefore recorded with EXPECT and the function carries on.
  EXPECT_TRUE(effect.ok) << state << "\n" << effect.messages();
  // After a failed parse there may be no pass to index, so a default one is returned and the
  // caller's own check reports the mismatch. The pass is returned by value because effect, which
  // owns the module, ends with this function.
  return effect.module().techniques.empty() || effect.module().techniques[0].passes.empty()
             ? fx_pass{}
             : effect.module().techniques[0].passes[0];
}

// Each line parses an effect of its own, so no state carries over from one check to the next.
// Expected values mostly differ from the defaults, which shows that the state reached its field.
TEST(parser_passes, numeric_states_set_their_fields) {
  const std::array<uint8_t, 8> all6{6, 6, 6, 6, 6, 6, 6, 6};
  EXPECT_EQ(pass_with("GenerateMipmaps = false;").auto_mipmaps, 0);
  EXPECT_EQ(pass_with("GenerateMipMaps = 0;").auto_mipmaps, 0);
  // A switch is stored as 0 or 1, so any nonzero number such as 7 becomes 1.
  EXPECT_EQ(pass_with("ClearRenderTargets = 7;").clear_targets, 1);
  EXPECT_EQ(pass_with("BlendEnable = true;").blend_on, (std::array<uint8_t, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
  // A digit after the state name picks one target and leaves the other seven at their default;
  // without a digit all eight are set.
  EXPECT_EQ(pass_with("BlendEnable1 = true;").blend_on, (std::array<uint8_t, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(pass_with("SrcBlend = srcalpha;").color_src, all6);
  EXPECT_EQ(pass_with("SrcBlend = 6;").color_src, all6);
  // The literal is converted to an integer, which drops the fraction: 0.5 becomes 0. The default
  // is 1, so the 0 does come from the state.
  EXPECT_EQ(pass_with("SrcBlend = 0.5;").color_src[0], 0);
  EXPECT_EQ(pass_with("SrcBlendAlpha = 6;").alpha_src, all6);
  EXPECT_EQ(pass_with("SrcBlendAlpha3 = 6;").alpha_src, (std::array<uint8_t, 8>{1, 1, 1, 6, 1, 1, 1, 1}));
  // The digit still selects target 7 although another character follows it.
  EXPECT_EQ(pass_with("DestBlend7x = 6;").color_dst[7], 6);
  EXPECT_EQ(pass_with("DestBlendAlpha = 6;").alpha_dst, all6);
  EXPECT_EQ(pass_with("BlendOp2 = MAX;").color_op[2], 5);
  EXPECT_EQ(pass_with("BlendOpAlpha = MAX;").alpha_op[0], 5);
  EXPECT_EQ(pass_with("SRGBWriteEnable = false;").srgb_output, 0);
  // The field is one byte wide, so 0x107 (263) keeps its low eight bits and ends as 7.
  EXPECT_EQ(pass_with("ColorWriteMask = 0x107;").color_mask[4], 7);
  EXPECT_EQ(pass_with("RenderTargetWriteMask5 = 3;").color_mask, (std::array<uint8_t, 8>{15, 15, 15, 15, 15, 3, 15, 15}));
  EXPECT_EQ(pass_with("StencilEnable = 1;").stencil_on, 1);
  // Cut to a byte as well: 0x1F0 loses its top bit and leaves 0xF0.
  EXPECT_EQ(pass_with("StencilReadMask = 0x1F0;").stencil_read, 0xF0);
  // StencilMask is a second name for StencilReadMask; the pass and fail operations below have
  // alternative spellings in the same way, and both must reach one field.
  EXPECT_EQ(pass_with("StencilMask = 3;").stencil_read, 3);
  EXPECT_EQ(pass_with("StencilWriteMask = 4;").stencil_write, 4);
  EXPECT_EQ(pass_with("StencilFunc = less;").stencil_compare, 1);
  EXPECT_EQ(pass_with("StencilPass = replace;").stencil_pass, 2);
  EXPECT_EQ(pass_with("StencilPassOp = incr;").stencil_pass, 6);
  EXPECT_EQ(pass_with("StencilFail = invert;").stencil_fail, 5);
  EXPECT_EQ(pass_with("StencilFailOp = decr;").stencil_fail, 7);
  EXPECT_EQ(pass_with("StencilZFail = zero;").stencil_depth_fail, 0);
  EXPECT_EQ(pass_with("StencilDepthFail = incrsat;").stencil_depth_fail, 3);
  EXPECT_EQ(pass_with("StencilDepthFailOp = decrsat;").stencil_depth_fail, 4);
  EXPECT_EQ(pass_with("PrimitiveType = linestrip;").topology, 3);
  EXPECT_EQ(pass_with("PrimitiveTopology = TRIANGLESTRIP;").topology, 5);
  // 0x10000 is the first value that no longer fits 16 bits, so a narrower field would store 0.
  EXPECT_EQ(pass_with("VertexCount = 0x10000;").vertex_count, 0x10000u);
  EXPECT_EQ(pass_with("DispatchSizeZ = 9;").size_z, 9u);
}

// RenderTarget without a number means target 0, and one texture may fill several slots. The size
// of the pass is taken from its targets, here 64 by 32 from tex, so these two fields hold a target
// size in a graphics pass and the dispatch size in a compute pass.
TEST(parser_passes, render_targets_share_one_size) {
  effect_parse effect(technique("VertexShader = vs; PixelShader = ps; RenderTarget = tex; RenderTarget3 = tex;"));
  ASSERT_TRUE(effect.ok) << effect.messages();
  const fx_pass& pass = effect.module().techniques[0].passes[0];
  EXPECT_EQ(pass.target_names[0], "Vtex");
  EXPECT_EQ(pass.target_names[3], "Vtex");
  EXPECT_EQ(pass.target_names[1], "");
  EXPECT_EQ(pass.size_x, 64u);
  EXPECT_EQ(pass.size_y, 32u);
  // Being named as a target marks the texture itself. Textures are stored in the order of the
  // prelude, so index 0 is tex and index 1 is wide, which no pass uses.
  EXPECT_EQ(effect.module().textures[0].used_as_target, 1);
  EXPECT_EQ(effect.module().textures[1].used_as_target, 0);
  EXPECT_EQ(effect.messages(), "");
}

// The thread group size becomes part of the entry point name, so one function used with different
// sizes yields separate entry points. Sizes in angle brackets replace those of numthreads: cs<8,
// 8> gives 8_8_1, with 1 for the size left out, while plain cs falls back to its attribute and
// gives 4_2_1.
TEST(parser_passes, compute_passes_carry_their_thread_group_size) {
  effect_parse effect(
      prelude +
      "technique C {\n"
      "  pass { ComputeShader = cs<8, 8>; DispatchSizeX = 4; DispatchSizeY = 2; }\n"
      "  pass { ComputeShader = cs; DispatchSizeX = 1; DispatchSizeY = 1; }\n"
      "  pass { ComputeShader = cs<16, 1, 2>; DispatchSizeX = 1; DispatchSizeY = 1; VertexShader = vs; }\n"
      "}");
  ASSERT_TRUE(effect.ok) << effect.messages();
  const std::vector<fx_pass>& passes = effect.module().techniques[0].passes;
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(passes[0].compute_shader, "E__cs_8_8_1");
  EXPECT_EQ(passes[0].size_x, 4u);
  EXPECT_EQ(passes[1].compute_shader, "E__cs_4_2_1");
  EXPECT_EQ(passes[2].compute_shader, "E__cs_16_1_2");
  // Mixing the stages is a warning, so the third pass is still stored. Its line is 12: eight for
  // the prelude, one for the technique header, then the third pass.
  EXPECT_EQ(effect.messages(),
            "(12, 3): warning X3089: pass is specifying both 'VertexShader' and 'ComputeShader' which cannot be "
            "used together\n");
}

// Keeps ok apart from the message because one does not follow from the other: the unrecognized
// state SrcBlend9 prints an error line and the parse still succeeds.
struct pass_case {
  const char* states;
  bool ok;
  // Compared with the first line alone, so a case says nothing about messages that may follow.
  // Empty means that nothing at all was reported first.
  const char* first_message;
};

// GoogleTest finds this overload by the namespace of its argument and prints the states of a
// failing case with it. Without it the report would show the raw bytes of the struct.
void PrintTo(const pass_case& c, std::ostream* out) { *out << c.states; }

class parser_pass_messages : public ::testing::TestWithParam<pass_case> {};

TEST_P(parser_pass_messages, first_message_and_result) {
  effect_parse effect(technique(GetParam().states));
  EXPECT_EQ(first_line(effect.messages()), GetParam().first_message) << effect.messages();
  EXPECT_EQ(effect.ok, GetParam().ok);
  // Bindings are assigned after a successful parse and skipped after a failed one, so the call has
  // to agree with ok in every case.
  EXPECT_EQ(effect.called("assign_bindings"), GetParam().ok);
  // The technique stays in the module whether or not its pass failed.
  EXPECT_EQ(effect.module().techniques.size(), 1u);
}

// The technique line reads "technique T { pass P { " + states, so the states start in column 24.
INSTANTIATE_TEST_SUITE_P(
    states, parser_pass_messages,
    ::testing::Values(
        pass_case{"VertexShader = nothing;", false,
                  "(9, 39): error X3501: undeclared identifier 'nothing', expected function name"},
        pass_case{"VertexShader = tex;", false, "(9, 39): error X3020: type mismatch, expected function name"},
        pass_case{"VertexShader = cs;", false, "(9, 39): error X3020: type mismatch, expected vertex shader function"},
        pass_case{"VertexShader = vs; PixelShader = cs;", false,
                  "(9, 57): error X3020: type mismatch, expected pixel shader function"},
        pass_case{"VertexShader = vs; GeometryShader = ps; PixelShader = ps;", true, ""},
        pass_case{"VertexShader = vs; PixelShader = ps; RenderTarget = missing;", false,
                  "(9, 76): error X3004: undeclared identifier 'missing', expected texture name"},
        pass_case{"VertexShader = vs; PixelShader = ps; RenderTarget = s_tex;", false,
                  "(9, 76): error X3020: type mismatch, expected texture name"},
        pass_case{"VertexShader = vs; PixelShader = ps; RenderTarget = volume;", false,
                  "(9, 76): error X3020: cannot use texture3D as render target"},
        pass_case{"VertexShader = vs; PixelShader = ps; RenderTarget = backbuffer;", false,
                  "(9, 76): error X3020: cannot use texture with semantic as render target"},
        pass_case{"VertexShader = vs; PixelShader = ps; RenderTarget0 = tex; RenderTarget1 = wide;", false,
                  "(9, 98): error X4545: cannot use multiple render targets with different texture dimensions (is "
                  "128x32, but expected 64x32)"},
        pass_case{"VertexShader = vs; PixelShader = ps; RenderTarget = wide; SRGBWriteEnable = true;", false,
                  "(9, 15): error X4582: one or more render target(s) do not support sRGB writes (only textures with "
                  "RGBA8 format do)"},
        pass_case{"VertexShader = vs; PixelShader = ps; RenderTarget = tex; SRGBWriteEnable = true;", true, ""},
        pass_case{"VertexShader = vs; PixelShader = ps; SrcBlend9 = ONE; RenderTarget9 = 1;", true,
                  "(9, 61): error X3004: unrecognized pass state 'SrcBlend9'"},
        pass_case{"VertexShader = vs; PixelShader = ps; SrcBlend = tex;", false,
                  "(9, 72): error X3011: pass state value must be a literal scalar expression"},
        pass_case{"VertexShader = vs; PixelShader = ps; SrcBlend = ;", false,
                  "(9, 72): error X3000: syntax error: unexpected ';'"},
        pass_case{"VertexShader = vs PixelShader = ps;", false,
                  "(9, 42): error X3000: syntax error: unexpected 'identifier', expected ';'"},
        pass_case{"PixelShader = ps;", false, "(9, 15): error X3012: pass is missing 'VertexShader' property"},
        pass_case{"ComputeShader = cs; DispatchSizeX = 4;", false,
                  "(9, 15): error X3012: pass is missing 'DispatchSizeX' or 'DispatchSizeY' property"},
        pass_case{"ComputeShader = cs<n, 1>; DispatchSizeX = 4;", false,
                  "(9, 43): error X3004: undeclared identifier 'n'"}));

// Signature checks run once the whole pass is read, so their messages point at the pass keyword,
// column 3, and not at the function. They do not stop at the first fault. The outputs of vs_bare
// and vs_out carry no semantics, so both inputs of ps find no partner and add two warnings to the
// errors.
TEST(parser_passes, shader_signatures_are_checked) {
  effect_parse effect(
      prelude +
      "float4 vs_bare(float4 p) { return p; }\n"
      "void vs_out(out float4 p) { p = 0; }\n"
      "float4 ps_in(nointerpolation float2 uv : TEXCOORD, float3 n : NORMAL) : SV_Target { return 0; }\n"
      "technique T {\n"
      "  pass { VertexShader = vs_bare; PixelShader = ps; }\n"
      "  pass { VertexShader = vs_out; PixelShader = ps; }\n"
      "  pass { VertexShader = vs; PixelShader = ps_in; }\n"
      "}");
  EXPECT_FALSE(effect.ok);
  EXPECT_EQ(effect.messages(),
            "(13, 3): error X3503: 'vs_bare': function return value is missing semantics\n"
            "(13, 3): error X3502: 'vs_bare': input parameter 'p' is missing semantics\n"
            "(13, 3): warning X4576: 'ps': input parameter 'pos' semantic does not match vertex shader one\n"
            "(13, 3): warning X4576: 'ps': input parameter 'uv' semantic does not match vertex shader one\n"
            "(14, 3): error X3503: 'vs_out': output parameter 'p' is missing semantics\n"
            "(14, 3): warning X4576: 'ps': input parameter 'pos' semantic does not match vertex shader one\n"
            "(14, 3): warning X4576: 'ps': input parameter 'uv' semantic does not match vertex shader one\n"
            "(15, 3): error X4568: 'ps_in': input parameter 'uv' interpolation qualifiers do not match vertex shader "
            "ones\n"
            "(15, 3): warning X4576: 'ps_in': input parameter 'n' semantic does not match vertex shader one\n");
  // Every one of the three passes has at least one error and is dropped, but the technique is
  // stored, which is what makes index 0 valid here.
  EXPECT_TRUE(effect.module().techniques[0].passes.empty());
}

TEST(parser_passes, sampling_a_render_target_and_writing_storages) {
  effect_parse effect(
      prelude +
      "storage2D st { Texture = tex; };\n"
      "float4 ps_sample(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target { return tex2D(s_tex, uv); }\n"
      "float4 ps_store(float4 pos : SV_Position) : SV_Target { tex2Dstore(st, int2(0, 0), 1); return 0; }\n"
      "technique T {\n"
      "  pass { VertexShader = vs; PixelShader = ps_sample; RenderTarget = tex; }\n"
      "  pass { VertexShader = vs; PixelShader = ps_store; }\n"
      "}");
  EXPECT_FALSE(effect.ok);
  EXPECT_EQ(effect.messages(),
            "(13, 3): error X3020: 'Vtex': cannot sample from texture that is also used as render target in the same "
            "pass\n"
            "(14, 3): error X3667: storage writes are only valid in compute shaders\n");
  // The first pass is kept: sampling a render target does not fail it.
  EXPECT_EQ(effect.module().techniques[0].passes.size(), 1u);
}

// The attribute binds the function to the pixel stage, and naming it as ComputeShader fails at the
// value, before its signature or thread group size matters.
TEST(parser_passes, a_shader_marked_for_one_stage_is_refused_in_another) {
  effect_parse effect(prelude + "[shader(\"pixel\")] float4 marked(float4 pos : SV_Position) : SV_Target { return 0; }\n"
                                "technique T { pass { ComputeShader = marked; DispatchSizeX = 1; DispatchSizeY = 1; } }");
  EXPECT_FALSE(effect.ok);
  EXPECT_EQ(effect.messages(), "(10, 38): error X3020: type mismatch, expected compute shader function\n");
}

// A pass names a function without arguments, so nothing can choose between the two overloads and
// the name is refused.
TEST(parser_passes, an_overloaded_shader_is_ambiguous) {
  effect_parse effect(prelude + "float4 f(float4 p : P) : SV_Target { return p; }\n"
                                "float4 f(float2 p : P) : SV_Target { return 0; }\n"
                                "technique T { pass { VertexShader = vs; PixelShader = f; } }");
  EXPECT_FALSE(effect.ok);
  EXPECT_EQ(effect.messages(), "(11, 55): error X3067: ambiguous function 'f'\n");
}

// An error inside a pass costs that pass alone. Parsing resumes after the end of B, so C, the
// annotation and technique U all survive, and the single message shows that the skipped text
// caused no follow-up errors.
TEST(parser_techniques, failed_passes_and_malformed_techniques) {
  effect_parse second_fails(prelude +
                            "technique T < hidden = true; > {\n"
                            "  pass A { VertexShader = vs; PixelShader = ps; }\n"
                            "  pass B { VertexShader = vs; PixelShader = ps; Bogus = ; }\n"
                            "  pass C { VertexShader = vs; PixelShader = ps; }\n"
                            "}\n"
                            "technique U { pass { VertexShader = vs; PixelShader = ps; } }");
  EXPECT_FALSE(second_fails.ok);
  const std::vector<fx_technique>& techniques = second_fails.module().techniques;
  ASSERT_EQ(techniques.size(), 2u);
  ASSERT_EQ(techniques[0].passes.size(), 2u);
  EXPECT_EQ(techniques[0].passes[0].name, "A");
  EXPECT_EQ(techniques[0].passes[1].name, "C");
  ASSERT_EQ(techniques[0].annotations.size(), 1u);
  EXPECT_EQ(techniques[0].annotations[0].name, "hidden");
  EXPECT_EQ(second_fails.messages(), "(11, 57): error X3000: syntax error: unexpected ';'\n");

  // Anything but a pass inside a technique abandons it at its '}'.
  effect_parse not_a_pass(prelude + "technique T { VertexShader = vs; }\ntechnique U { pass { VertexShader = vs; } }");
  EXPECT_FALSE(not_a_pass.ok);
  EXPECT_EQ(first_line(not_a_pass.messages()),
            "(9, 15): error X3000: syntax error: unexpected 'identifier', expected 'pass'");
  // T is gone entirely, unlike the technique above that merely lost a pass, so U moves up to index
  // 0.
  ASSERT_EQ(not_a_pass.module().techniques.size(), 1u);
  EXPECT_EQ(not_a_pass.module().techniques[0].name, "U");
}

}  // namespace
}  // namespace fxlang
