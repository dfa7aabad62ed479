// Layout of the generated modules: the uniform block, bindings across passes, interface
// locations, entry-point names and execution modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "spirv.hpp"
#include "spirv_test_support.hpp"

namespace fxlang {
namespace {

using test::module_instruction;

// Compiles small effects and compares the SPIR-V of their entry points with offsets, bindings,
// locations and counts worked out by hand. Apart from one test that drives the generator directly,
// a test passes its source to compile_valid, which parses it and validates the module of every
// entry point, and then takes modules apart with module_of and the lookup helpers. Ids in the
// generator's fx_module, such as those of samplers, are the ids used in the modules, so the two
// can be compared. Operands are counted from the word after the opcode word: operands[0] is the
// result id of a type, but the result type of a variable or constant.
const char *const fullscreen_vs = R"(
void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Compiles an effect that must parse and whose entry points must all validate.
test::compiled_effect compile_valid(const std::string &source) {
    test::compiled_effect effect = test::compile_effect(source);
    // This is EXPECT because a fatal assertion can only return from a void function. The early
    // return below takes its place, and callers repeat the check with ASSERT_TRUE(effect.parsed)
    // before they index into the module.
    EXPECT_TRUE(effect.parsed) << effect.messages;
    if (!effect.parsed)
        return effect;
    // Validating here covers entry points that a test never looks at itself, so a test on the
    // pixel module still fails when its vertex module is invalid.
    for (const fx_entry_point &point : effect.generator->module.entry_points) {
        const std::string module = test::entry_module(*effect.generator, point.name);
        // An empty string means the validator had no complaint; the disassembly is printed only on
        // failure.
        EXPECT_EQ(test::validation_errors(module), "") << point.name << "\n" << test::disassemble(module);
    }
    return effect;
}

// First instruction with the opcode, or null when there is none. The pointer goes into the
// caller's vector, so that vector has to be a named variable that outlives it, not the temporary
// result of module_of.
const module_instruction *find_instruction(const std::vector<module_instruction> &module, uint32_t opcode) {
    const auto found = std::find_if(module.begin(), module.end(),
                                    [&](const module_instruction &instruction) { return instruction.opcode == opcode; });
    return found == module.end() ? nullptr : &*found;
}

size_t count_instructions(const std::vector<module_instruction> &module, uint32_t opcode) {
    return static_cast<size_t>(std::count_if(module.begin(), module.end(), [&](const module_instruction &instruction) {
        return instruction.opcode == opcode;
    }));
}

// The interface ids of the module's one OpEntryPoint, in declaration order.
std::vector<uint32_t> entry_interface(const std::vector<module_instruction> &module) {
    const module_instruction *entry = find_instruction(module, spv::OpEntryPoint);
    if (entry == nullptr)
        return {};
    // OpEntryPoint holds the execution model, the function id, the name as a literal string, then
    // the interface ids, so the name starts at operand 2.
    size_t i = 2;
    // Characters are packed from the low byte up and the string ends in a zero byte, so its last
    // word is the first one whose top byte is zero. A name of five characters takes operands 2 and
    // 3 and the ids start at 4; one of four characters needs a second word that is all zero, which
    // stops the loop as well.
    while ((entry->operands[i] >> 24) != 0)
        ++i;
    // The extra one steps over the word that ends the name.
    return {entry->operands.begin() + static_cast<ptrdiff_t>(i) + 1, entry->operands.end()};
}

std::vector<module_instruction> module_of(test::compiled_effect &effect, const std::string &name) {
    return test::instructions_of(test::entry_module(*effect.generator, name));
}

// Gives 0xFFFFFFFF unless the variable has exactly one Location decoration. Built-in variables
// have none, so they end up here as well.
uint32_t location_of(const std::vector<module_instruction> &module, uint32_t variable) {
    const auto locations = test::decorations_of(module, variable, spv::DecorationLocation);
    return locations.size() == 1 ? locations[0][0] : 0xFFFFFFFF;
}

// Literal of the block member's decoration, or -1 when the member does not have it.
int64_t member_decoration(const std::vector<module_instruction> &module, uint32_t member, uint32_t decoration) {
    // The uniform block is recognised by its Block decoration, not by name or id. OpDecorate holds
    // the target id and then the decoration, so operand 0 of the match is the struct's id.
    const module_instruction *block_decoration = nullptr;
    for (const module_instruction &instruction : module)
        if (instruction.opcode == spv::OpDecorate && instruction.operands[1] == spv::DecorationBlock)
            block_decoration = &instruction;
    if (block_decoration == nullptr)
        return -1;
    for (const module_instruction &instruction : module) {
        // OpMemberDecorate holds the struct id, the member index, the decoration and then its
        // literals. Other structs can have member offsets too, which is why the struct id is
        // compared first.
        if (instruction.opcode != spv::OpMemberDecorate || instruction.operands[0] != block_decoration->operands[0] ||
            instruction.operands[1] != member || instruction.operands[2] != decoration)
            continue;
        // A decoration without a literal, such as ColMajor, gives 0, so a test can tell it from
        // one that is absent.
        return instruction.operands.size() > 3 ? instruction.operands[3] : 0;
    }
    return -1;
}

// One set of uniforms with the layout expected of it. Offsets and sizes are in declaration order,
// one per uniform, and the first uniform has to be a scalar called a, because the shared pixel
// shader reads it.
struct uniform_layout_case {
    const char *declarations;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> sizes;
    uint32_t block_size;
};

TEST(UniformBlock, OffsetsSizesAndBlockSize) {
    // Worked through for the first case: a ends at 4, float2 aligns to 8 and ends at 16, float3
    // takes 16 to 28, the matrix aligns to 32 and takes four rows of 16 bytes, and the array
    // starts at 96 with 16 bytes for each of its three floats, ending at 144. In the struct case
    // the members of S end at 104, which is rounded up to 112; two of them make the 224 bytes of
    // t.
    const uniform_layout_case cases[] = {
        {"uniform float a; uniform float2 b; uniform float3 c; uniform float4x4 d; uniform float e[3];",
         {0, 8, 16, 32, 96},
         {4, 8, 12, 64, 48},
         144},
        {"uniform float a; uniform float3 b;", {0, 16}, {4, 12}, 28},
        {"uniform bool a; uniform float2 b; uniform float2x3 c; uniform int4 d[2];", {0, 8, 16, 48}, {4, 8, 32, 32}, 80},
        {"uniform float a; uniform matrix<float, 1, 4> b; uniform float c;", {0, 16, 32}, {4, 16, 4}, 36},
        {"uniform float a; uniform int3x2 b; uniform uint2x4 c[2]; uniform bool2x2 d;",
         {0, 16, 64, 128},
         {4, 48, 64, 32},
         160},
        // Structs are laid out member by member like the block itself, 16 bytes apart.
        {"struct S { float a; bool b; float3 c; float2x2 m; float e[2]; float2 f; }; "
         "uniform float a; uniform S s; uniform S t[2]; uniform float z;",
         {0, 16, 128, 352},
         {4, 112, 224, 4},
         356},
    };
    for (const uniform_layout_case &entry : cases) {
        // Names the failing case by its declarations, since the indices printed below only tell
        // the uniform.
        SCOPED_TRACE(entry.declarations);
        // Reading one uniform brings the whole block into the module.
        test::compiled_effect effect = compile_valid(std::string(entry.declarations) + fullscreen_vs +
                                                     "float4 PS() : SV_TARGET { return (float)a; }\n"
                                                     "technique T { pass { VertexShader = VS; PixelShader = PS; } }");
        ASSERT_TRUE(effect.parsed);
        const fx_module &module = effect.generator->module;
        // Stops before the loop indexes the uniforms by the length of the expected list.
        ASSERT_EQ(module.uniforms.size(), entry.offsets.size());
        // Entry points are recorded in the order the pass names them, so 0 is the vertex shader
        // and 1 the pixel shader, the one that reads a uniform and so has the block.
        const auto spirv = module_of(effect, module.entry_points[1].name);
        for (size_t i = 0; i < entry.offsets.size(); ++i) {
            EXPECT_EQ(module.uniforms[i].offset, entry.offsets[i]) << i;
            EXPECT_EQ(module.uniforms[i].size, entry.sizes[i]) << i;
            // The offset is checked twice, in the generator's own record and in the module's
            // decoration, because the application fills the buffer by the first and the shader
            // reads it by the second. It relies on uniform i being block member i.
            EXPECT_EQ(member_decoration(spirv, static_cast<uint32_t>(i), spv::DecorationOffset), entry.offsets[i]) << i;
        }
        // The block ends where its last uniform ends and is not padded to 16: a float3 at 16 gives
        // 28, not 32.
        EXPECT_EQ(module.uniform_block_size, entry.block_size);
    }
}

TEST(UniformBlock, MemberTypesAndMatrixDecorations) {
    test::compiled_effect effect = compile_valid(std::string(R"(
uniform float4x4 m;
uniform float e[3];
uniform bool flag;
uniform matrix<float, 1, 4> row;
uniform float3x3 n;
float4 PS() : SV_TARGET { return flag ? mul(m, row[0]) + e[1] + n[2].x : 0; }
)") + fullscreen_vs + "technique T { pass { VertexShader = VS; PixelShader = PS; } }");
    ASSERT_TRUE(effect.parsed);
    const auto spirv = module_of(effect, effect.generator->module.entry_points[1].name);

    EXPECT_EQ(member_decoration(spirv, 0, spv::DecorationMatrixStride), 16);
    // ColMajor has no literal, so 0 means present. The generator describes a row of the effect's
    // matrix as a column of the SPIR-V one, which is how a row such as n[2] is one vector.
    EXPECT_EQ(member_decoration(spirv, 0, spv::DecorationColMajor), 0);
    EXPECT_EQ(member_decoration(spirv, 4, spv::DecorationMatrixStride), 16);
    // A one-row matrix is a vector in the block and takes no matrix layout.
    EXPECT_EQ(member_decoration(spirv, 3, spv::DecorationMatrixStride), -1);
    // SPIR-V matrices have at least two columns, and matrix decorations are only valid on members
    // that are matrices or arrays of them.
    EXPECT_EQ(member_decoration(spirv, 3, spv::DecorationColMajor), -1);

    const std::string text = test::disassemble(test::entry_module(*effect.generator, effect.generator->module.entry_points[1].name));
    // A float array still steps 16 bytes per element, the stride behind the 48 bytes of float e[3]
    // in the layout cases.
    EXPECT_NE(text.find("ArrayStride 16"), std::string::npos);
    // Booleans live in the block as 32-bit unsigned words: the block's third member is a uint.
    const module_instruction *block = nullptr;
    // The block is found by its shape: a result id and five members make six operands. Adding a
    // uniform to the source above means changing this number and the member indices.
    for (const module_instruction &instruction : spirv)
        if (instruction.opcode == spv::OpTypeStruct && instruction.operands.size() == 6)
            block = &instruction;
    ASSERT_NE(block, nullptr);
    // Operand 0 is the struct's own id, so member n is operand n + 1, and flag, member 2, is
    // operand 3.
    const uint32_t flag_type = block->operands[3];
    const auto uint_type = std::find_if(spirv.begin(), spirv.end(), [&](const module_instruction &instruction) {
        return instruction.opcode == spv::OpTypeInt && instruction.operands[0] == flag_type;
    });
    ASSERT_NE(uint_type, spirv.end());
    // OpTypeInt holds its id, width and signedness; 0 stands for unsigned.
    EXPECT_EQ(uint_type->operands[2], 0u);
}

TEST(UniformBlock, StructMembersHaveOffsetsAndWords) {
    // The shader reads single members, and also copies the whole struct and the whole bool array,
    // so that converting between the block's types and the ordinary ones is validated too.
    test::compiled_effect effect = compile_valid(std::string(R"(
struct S { float a; bool b; float3 c; float2x2 m; float e[2]; float2 f; };
uniform float before;
uniform S s;
uniform bool flags[3];
float4 PS() : SV_TARGET
{
    S copy = s;
    bool all_flags[3] = flags;
    return (s.b && all_flags[2] ? s.c.y : s.e[1]) + copy.m[1].x + copy.f.y + before;
}
)") + fullscreen_vs + "technique T { pass { VertexShader = VS; PixelShader = PS; } }");
    ASSERT_TRUE(effect.parsed);
    const auto spirv = module_of(effect, effect.generator->module.entry_points[1].name);
    // The struct in the block is a twin of S with offsets, and its bool member is a word.
    const module_instruction *laid_out = nullptr;
    // S has six members, hence seven operands. The ordinary S used for the local copy has the same
    // shape, so the one wanted is the one with member decorations; the block itself has three
    // members and does not match.
    for (const module_instruction &instruction : spirv)
        if (instruction.opcode == spv::OpTypeStruct && instruction.operands.size() == 7 &&
            std::any_of(spirv.begin(), spirv.end(), [&](const module_instruction &decoration) {
                return decoration.opcode == spv::OpMemberDecorate && decoration.operands[0] == instruction.operands[0];
            }))
            laid_out = &instruction;
    ASSERT_NE(laid_out, nullptr);
    // Offsets are gathered in the order the decorations appear, so the comparison also expects
    // them to be written in member order.
    std::vector<uint32_t> offsets;
    for (const module_instruction &instruction : spirv)
        if (instruction.opcode == spv::OpMemberDecorate && instruction.operands[0] == laid_out->operands[0] &&
            instruction.operands[2] == spv::DecorationOffset)
            offsets.push_back(instruction.operands[3]);
    // The bool follows the float at 4, float3 aligns to 16, the 2x2 matrix takes two rows from 32,
    // the two-element array two steps of 16 from 64, and f comes at 96.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 4, 16, 32, 64, 96}));
    const auto bool_member = std::find_if(spirv.begin(), spirv.end(), [&](const module_instruction &instruction) {
        // Operand 2 is member 1, the bool b.
        return instruction.opcode == spv::OpTypeInt && instruction.operands[0] == laid_out->operands[2];
    });
    ASSERT_NE(bool_member, spirv.end());
    EXPECT_EQ(bool_member->operands[2], 0u);
}

// SPIR-V matrices hold floats only: an integer matrix is an array of its rows, laid out
// like a float matrix's rows, 16 bytes apart.
TEST(UniformBlock, IntegerMatricesAreArraysOfRows) {
    test::compiled_effect effect = compile_valid(std::string(R"(
uniform int3x2 m;
uniform uint2x4 n[2];
uniform bool2x2 s;
float4 PS() : SV_TARGET { return s._m11 ? (float)m[2].y + (float)n[1]._m13 : (float)mul(m, int2(1, 1)).z; }
)") + fullscreen_vs + "technique T { pass { VertexShader = VS; PixelShader = PS; } }");
    ASSERT_TRUE(effect.parsed);
    const auto spirv = module_of(effect, effect.generator->module.entry_points[1].name);
    // Not one matrix type may be declared, not even for the mul in the shader, which has to be
    // done on the rows.
    EXPECT_EQ(find_instruction(spirv, spv::OpTypeMatrix), nullptr);

    const module_instruction *block = nullptr;
    // A result id and the three uniforms make four operands.
    for (const module_instruction &instruction : spirv)
        if (instruction.opcode == spv::OpTypeStruct && instruction.operands.size() == 4)
            block = &instruction;
    ASSERT_NE(block, nullptr);
    // Looks a type up by its result id. The opcode range is needed because names and decorations
    // have the same id as their first operand and come earlier in a module. The id has to be that
    // of a type with operands beyond its id, so void and bool cannot be looked up. It returns a
    // copy, so reading a member straight from the call is fine.
    const auto definition = [&](uint32_t id) {
        return *std::find_if(spirv.begin(), spirv.end(), [&](const module_instruction &instruction) {
            return instruction.operands.size() > 1 && instruction.operands[0] == id && instruction.opcode >= spv::OpTypeVoid &&
                   instruction.opcode <= spv::OpTypeFunction;
        });
    };
    // Array of rows: (member, ArrayStride, row component count).
    const struct {
        // m and s are arrays of rows themselves, while n is an array of two matrices, so its
        // element type is looked up first. The component count is the number of columns: 2 for
        // int3x2, 4 for uint2x4, 2 for bool2x2.
        uint32_t type, stride, components;
    } rows[] = {{block->operands[1], 16, 2}, {definition(block->operands[2]).operands[1], 16, 4}, {block->operands[3], 16, 2}};
    for (const auto &row : rows) {
        const module_instruction array = definition(row.type);
        ASSERT_EQ(array.opcode, spv::OpTypeArray);
        // The whole list is compared, so a second ArrayStride on the same type fails as well.
        EXPECT_EQ(test::decorations_of(spirv, row.type, spv::DecorationArrayStride),
                  std::vector<std::vector<uint32_t>>{{row.stride}});
        const module_instruction vector = definition(array.operands[1]);
        ASSERT_EQ(vector.opcode, spv::OpTypeVector);
        EXPECT_EQ(vector.operands[2], row.components);
    }
    // The outer array of n steps over a whole matrix: two rows of 16 bytes make 32.
    EXPECT_EQ(test::decorations_of(spirv, block->operands[2], spv::DecorationArrayStride),
              std::vector<std::vector<uint32_t>>{{32}});
    for (uint32_t member = 0; member < 3; ++member) {
        EXPECT_EQ(member_decoration(spirv, member, spv::DecorationMatrixStride), -1) << member;
        EXPECT_EQ(member_decoration(spirv, member, spv::DecorationColMajor), -1) << member;
    }
}

// Bindings of one pass list: (index into the module's samplers or storages, binding).
std::vector<std::pair<uint64_t, uint32_t>> slots(const std::vector<fx_binding> &list) {
    std::vector<std::pair<uint64_t, uint32_t>> result;
    for (const fx_binding &binding : list)
        result.emplace_back(binding.index, binding.binding);
    return result;
}

using slot_list = std::vector<std::pair<uint64_t, uint32_t>>;

// Sampler sN has index N in the module, which is what the slot lists below refer to. Two textures
// are shared, t0 by s0 and s3 and t1 by s1 and s4, and s1 alone reads as sRGB, so bindings have to
// go by sampler and not by texture.
const char *const five_samplers = R"(
texture2D t0 { Width = 4; Height = 4; };
texture2D t1 { Width = 4; Height = 4; };
texture2D t2 { Width = 4; Height = 4; };
sampler2D s0 { Texture = t0; };
sampler2D s1 { Texture = t1; SRGBTexture = true; };
sampler2D s2 { Texture = t2; };
sampler2D s3 { Texture = t0; };
sampler2D s4 { Texture = t1; };
)";

// Source of a vertex shader that gets its position from the expression. uv is written first so
// that the expression can use it as coordinates.
std::string vertex_sampling(const char *name, const char *expression) {
    return std::string("void ") + name +
           "(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)\n"
           "{ uv = float2(id, id); position = " + expression + "; }\n";
}

// A module holds what its entry point reaches: the samplers it reads, the functions it calls
// and their constants, the uniform block when it reads a uniform, and only the capabilities
// of what it holds.
TEST(Modules, HoldOnlyWhatTheirEntryPointReaches) {
    // The two pixel shaders share no sampler, uniform or helper function, so whatever one needs
    // and the other does not must show up in one module only.
    test::compiled_effect effect = compile_valid(std::string(fullscreen_vs) + R"(
texture1D LineTex { Width = 4; };
sampler1D Line { Texture = LineTex; };
texture2D PictureTex { Width = 4; Height = 4; };
sampler2D Picture { Texture = PictureTex; };
uniform float Gain;
uniform float4 Tint;
float Scaled(float x) { return x * 1234.5; }
float4 LinePS(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex1D(Line, uv.x) * Scaled(Gain); }
float4 PicturePS(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex2D(Picture, uv) * Tint; }
technique T { pass { VertexShader = VS; PixelShader = LinePS; } pass { VertexShader = VS; PixelShader = PicturePS; } }
)");
    ASSERT_TRUE(effect.parsed);
    const auto &samplers = effect.generator->module.samplers;
    ASSERT_EQ(samplers.size(), 2u);
    const auto line = module_of(effect, "E__LinePS");
    const auto picture = module_of(effect, "E__PicturePS");
    const auto vertex = module_of(effect, "E__VS");
    // True when some instruction with the opcode has the value at that operand. The size check
    // comes first because operand counts differ between instructions.
    const auto holds = [](const std::vector<module_instruction> &module, uint32_t opcode, size_t operand,
                          uint32_t value) {
        return std::any_of(module.begin(), module.end(), [&](const module_instruction &instruction) {
            return instruction.opcode == opcode && instruction.operands.size() > operand &&
                   instruction.operands[operand] == value;
        });
    };
    // An OpVariable holds its result type, its result id and its storage class, so operand 1 is
    // the sampler's id.
    EXPECT_TRUE(holds(line, spv::OpVariable, 1, samplers[0].id));
    EXPECT_FALSE(holds(line, spv::OpVariable, 1, samplers[1].id));
    EXPECT_TRUE(holds(picture, spv::OpVariable, 1, samplers[1].id));
    EXPECT_FALSE(holds(picture, spv::OpVariable, 1, samplers[0].id));
    EXPECT_FALSE(holds(vertex, spv::OpVariable, 1, samplers[0].id) || holds(vertex, spv::OpVariable, 1, samplers[1].id));
    // Leaving out the variable is not enough: a decoration whose target id is never defined would
    // make the module invalid.
    EXPECT_FALSE(test::has_decoration(vertex, samplers[0].id, spv::DecorationBinding));

    EXPECT_TRUE(holds(line, spv::OpCapability, 0, spv::CapabilitySampled1D));
    EXPECT_FALSE(holds(picture, spv::OpCapability, 0, spv::CapabilitySampled1D));
    // Operand 2 of OpTypeImage is the dimension, after the result id and the sampled type.
    EXPECT_FALSE(holds(picture, spv::OpTypeImage, 2, spv::Dim1D));
    // The entry point and the shader function it calls make two; LinePS also calls Scaled, which
    // makes three.
    EXPECT_EQ(count_instructions(line, spv::OpFunction), 3u);
    EXPECT_EQ(count_instructions(picture, spv::OpFunction), 2u);
    EXPECT_EQ(count_instructions(vertex, spv::OpFunction), 2u);
    // 1234.5 is exact in a float and occurs nowhere else in the source, so its bits, operand 2 of
    // an OpConstant, tell whether the constants of Scaled came along.
    const uint32_t scale_bits = std::bit_cast<uint32_t>(1234.5f);
    EXPECT_TRUE(holds(line, spv::OpConstant, 2, scale_bits));
    EXPECT_FALSE(holds(picture, spv::OpConstant, 2, scale_bits));

    EXPECT_TRUE(holds(line, spv::OpDecorate, 1, spv::DecorationBlock));
    EXPECT_TRUE(holds(picture, spv::OpDecorate, 1, spv::DecorationBlock));
    EXPECT_FALSE(holds(vertex, spv::OpDecorate, 1, spv::DecorationBlock));
    // With no uniform read there is no block, and so no member offsets either.
    EXPECT_EQ(count_instructions(vertex, spv::OpMemberDecorate), 0u);
}

TEST(Bindings, PixelSamplersAloneAreNumberedInIdOrder) {
    test::compiled_effect effect = compile_valid(std::string(five_samplers) + fullscreen_vs + R"(
float4 PS(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex2D(s4, uv) + tex2D(s2, uv); }
technique T { pass { VertexShader = VS; PixelShader = PS; } }
)");
    ASSERT_TRUE(effect.parsed);
    const fx_pass &pass = effect.generator->module.techniques[0].passes[0];
    // The shader reads s4 before s2, yet s2 gets binding 0 and s4 binding 1: the order of
    // declaration counts, not that of use. Numbers are not kept free for the three unused
    // samplers.
    EXPECT_EQ(slots(pass.sampler_slots), (slot_list{{2, 0}, {4, 1}}));
    EXPECT_EQ(slots(pass.texture_slots), slots(pass.sampler_slots));

    // In the pixel module the used samplers carry their pass bindings; the others are not
    // in it at all.
    const auto spirv = module_of(effect, pass.pixel_shader);
    const auto &samplers = effect.generator->module.samplers;
    EXPECT_EQ(test::decorations_of(spirv, samplers[2].id, spv::DecorationBinding)[0][0], 0u);
    EXPECT_EQ(test::decorations_of(spirv, samplers[4].id, spv::DecorationBinding)[0][0], 1u);
    EXPECT_TRUE(test::decorations_of(spirv, samplers[3].id, spv::DecorationBinding).empty());
    // Samplers are in descriptor set 1 and storages in set 2, so the numbering of each can start
    // at 0.
    EXPECT_EQ(test::decorations_of(spirv, samplers[4].id, spv::DecorationDescriptorSet)[0][0], 1u);
}

TEST(Bindings, PassesSharingAVertexShaderAgreeOnItsSamplers) {
    // VSA samples s3; P1 uses s1 and s3 (s1 declared first), P2 only s3.
    test::compiled_effect effect = compile_valid(std::string(five_samplers) +
                                                 vertex_sampling("VSA", "tex2Dlod(s3, float4(uv, 0, 0))") + R"(
float4 P1(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex2D(s1, uv) * tex2D(s3, uv); }
float4 P2(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex2D(s3, uv); }
technique T { pass { VertexShader = VSA; PixelShader = P1; } pass { VertexShader = VSA; PixelShader = P2; } }
)");
    ASSERT_TRUE(effect.parsed);
    const auto &passes = effect.generator->module.techniques[0].passes;
    // VSA has a single module for both passes, so s3 needs the same binding in each. It gets 0
    // there, and s1 comes after it with 1 although it was declared first. The list is in binding
    // order, not in index order.
    EXPECT_EQ(slots(passes[0].sampler_slots), (slot_list{{3, 0}, {1, 1}}));
    EXPECT_EQ(slots(passes[1].sampler_slots), (slot_list{{3, 0}}));
    // Position 1 in this pass is s1, the sampler with SRGBTexture; the flag follows the sampler
    // into the pass's texture list.
    EXPECT_EQ(passes[0].texture_slots[1].srgb, 1);
    EXPECT_EQ(passes[0].texture_slots[0].srgb, 0);

    const auto &samplers = effect.generator->module.samplers;
    const auto p1 = module_of(effect, passes[0].pixel_shader);
    EXPECT_EQ(test::decorations_of(p1, samplers[3].id, spv::DecorationBinding)[0][0], 0u);
    EXPECT_EQ(test::decorations_of(p1, samplers[1].id, spv::DecorationBinding)[0][0], 1u);
    const auto vs = module_of(effect, passes[0].vertex_shader);
    EXPECT_EQ(test::decorations_of(vs, samplers[3].id, spv::DecorationBinding)[0][0], 0u);
}

TEST(Bindings, VertexShadersJoinedByAPixelShaderLeaveHoles) {
    // V1 samples s0 and s2, V2 samples s1; both meet P, which samples s0.
    test::compiled_effect effect = compile_valid(
        std::string(five_samplers) +
        vertex_sampling("V1", "tex2Dlod(s0, float4(uv, 0, 0)) + tex2Dlod(s2, float4(uv, 0, 0))") +
        vertex_sampling("V2", "tex2Dlod(s1, float4(uv, 0, 0))") + R"(
float4 P(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex2D(s0, uv); }
technique T { pass { VertexShader = V1; PixelShader = P; } pass { VertexShader = V2; PixelShader = P; } }
)");
    ASSERT_TRUE(effect.parsed);
    const auto &passes = effect.generator->module.techniques[0].passes;
    // P ties the two passes together, so a binding means the same sampler in both: s0 is 0, s1 is
    // 1 and s2 is 2. The first pass does not use s1 and therefore skips binding 1, so code that
    // walks the slots must use the stored binding, not the position in the list.
    EXPECT_EQ(slots(passes[0].sampler_slots), (slot_list{{0, 0}, {2, 2}}));
    EXPECT_EQ(slots(passes[1].sampler_slots), (slot_list{{0, 0}, {1, 1}}));
    const auto v1 = module_of(effect, passes[0].vertex_shader);
    EXPECT_EQ(test::decorations_of(v1, effect.generator->module.samplers[2].id, spv::DecorationBinding)[0][0], 2u);
}

TEST(Bindings, ComputePassesNumberStoragesAndSamplersInIdOrder) {
    test::compiled_effect effect = compile_valid(std::string(five_samplers) + R"(
texture2D a { Width = 4; Height = 4; Format = R32F; };
texture2D b { Width = 4; Height = 4; Format = RGBA8; };
storage2D<float> sa { Texture = a; };
storage2D sb { Texture = b; };
void CS(uint3 id : SV_DISPATCHTHREADID)
{
    tex2Dstore(sb, int2(id.xy), tex2Dlod(s4, float4(0, 0, 0, 0)) + tex2Dlod(s1, float4(0, 0, 0, 0)));
    tex2Dstore(sa, int2(id.xy), 1.0);
}
technique T { pass { ComputeShader = CS<4, 4, 1>; DispatchSizeX = 1; DispatchSizeY = 1; } }
)");
    ASSERT_TRUE(effect.parsed);
    const fx_pass &pass = effect.generator->module.techniques[0].passes[0];
    // The shader writes sb before sa and reads s4 before s1, but both lists follow the order of
    // declaration. Storages and samplers are counted apart, each from 0.
    EXPECT_EQ(slots(pass.storage_slots), (slot_list{{0, 0}, {1, 1}}));
    EXPECT_EQ(slots(pass.sampler_slots), (slot_list{{1, 0}, {4, 1}}));
    const auto spirv = module_of(effect, pass.compute_shader);
    const uint32_t sb = effect.generator->module.storages[1].id;
    EXPECT_EQ(test::decorations_of(spirv, sb, spv::DecorationBinding)[0][0], 1u);
    EXPECT_EQ(test::decorations_of(spirv, sb, spv::DecorationDescriptorSet)[0][0], 2u);
}

TEST(Interface, LocationsAreSharedBetweenStages) {
    test::compiled_effect effect = compile_valid(R"(
void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float3 normal : NORMAL,
        out float2 uv : TEXCOORD0, out float4 extra : TEXCOORD3)
{
    position = float4(0, 0, 0, 1); normal = 0; uv = 0; extra = 0;
}
void PS(float2 uv : TEXCOORD0, float4 position : SV_POSITION, float4 extra : TEXCOORD3,
        out float4 first : SV_TARGET0, out float4 third : SV_TARGET2)
{
    first = float4(uv, 0, 1); third = extra;
}
technique T { pass { VertexShader = VS; PixelShader = PS; } }
)");
    ASSERT_TRUE(effect.parsed);
    const fx_pass &pass = effect.generator->module.techniques[0].passes[0];
    const auto vs = module_of(effect, pass.vertex_shader);
    const auto ps = module_of(effect, pass.pixel_shader);
    const std::vector<uint32_t> vs_interface = entry_interface(vs); // id, position, normal, uv, extra, point size
    const std::vector<uint32_t> ps_interface = entry_interface(ps); // uv, position, extra, first, third
    ASSERT_EQ(vs_interface.size(), 6u);
    ASSERT_EQ(ps_interface.size(), 5u);

    // A location is used up even when the pixel shader does not read it: PS has no NORMAL input,
    // and uv still has to be at 1 on both sides.
    EXPECT_EQ(location_of(vs, vs_interface[2]), 0u); // NORMAL came first
    EXPECT_EQ(location_of(vs, vs_interface[3]), 1u); // TEXCOORD0
    EXPECT_EQ(location_of(vs, vs_interface[4]), 4u); // TEXCOORD3 reserves TEXCOORD0 to 3 at 1 to 4
    // PS declares its inputs in another order than VS does its outputs, so they can only be
    // matched by semantic, not by position in the parameter list.
    EXPECT_EQ(location_of(ps, ps_interface[0]), location_of(vs, vs_interface[3]));
    EXPECT_EQ(location_of(ps, ps_interface[2]), location_of(vs, vs_interface[4]));
    EXPECT_EQ(location_of(ps, ps_interface[3]), 0u);
    // Outputs take their target index as location, so SV_TARGET2 is at 2 although nothing is
    // written to 1.
    EXPECT_EQ(location_of(ps, ps_interface[4]), 2u);

    EXPECT_EQ(test::decorations_of(ps, ps_interface[1], spv::DecorationBuiltIn)[0][0], uint32_t(spv::BuiltInFragCoord));
    EXPECT_EQ(test::decorations_of(vs, vs_interface[1], spv::DecorationBuiltIn)[0][0], uint32_t(spv::BuiltInPosition));
    EXPECT_EQ(test::decorations_of(vs, vs_interface[0], spv::DecorationBuiltIn)[0][0], uint32_t(spv::BuiltInVertexIndex));
    // The effect declares no point size; the generator adds this output itself, as the last of the
    // vertex interface.
    EXPECT_EQ(test::decorations_of(vs, vs_interface[5], spv::DecorationBuiltIn)[0][0], uint32_t(spv::BuiltInPointSize));
}

// A target read by an inout parameter is a varying of its own; only outputs are numbered by
// their target index.
TEST(Interface, InoutTargetsDoNotClashWithOtherInputs) {
    test::compiled_effect effect = compile_valid(std::string(fullscreen_vs) + R"(
void PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0, inout float4 color : SV_TARGET)
{
    color = float4(uv, color.xy);
}
technique T { pass { VertexShader = VS; PixelShader = PS; } }
)");
    ASSERT_TRUE(effect.parsed);
    const auto ps = module_of(effect, effect.generator->module.techniques[0].passes[0].pixel_shader);
    const std::vector<uint32_t> interface = entry_interface(ps); // position, uv, color in, color out
    // The inout parameter becomes two variables, one input and one output, hence four ids for
    // three parameters.
    ASSERT_EQ(interface.size(), 4u);
    // Inputs and outputs have separate location spaces, so uv and the colour output may both be at
    // 0. The colour input may not, as it would then overlap uv.
    EXPECT_EQ(location_of(ps, interface[1]), 0u);
    EXPECT_NE(location_of(ps, interface[2]), 0u);
    EXPECT_EQ(location_of(ps, interface[3]), 0u);
}

TEST(Interface, HugeSemanticIndexGetsALocationOfItsOwn) {
    test::compiled_effect effect = compile_valid(R"(
void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float4 far : TEXCOORD4000000000,
        out float2 uv : TEXCOORD1)
{
    position = float4(0, 0, 0, 1); far = 1; uv = 0;
}
float4 PS(float4 far : TEXCOORD4000000000, float2 uv : TEXCOORD1) : SV_TARGET { return far + uv.x; }
technique T { pass { VertexShader = VS; PixelShader = PS; } }
)");
    ASSERT_TRUE(effect.parsed);
    const fx_pass &pass = effect.generator->module.techniques[0].passes[0];
    const auto vs = module_of(effect, pass.vertex_shader);
    const auto ps = module_of(effect, pass.pixel_shader);
    const uint32_t far = location_of(vs, entry_interface(vs)[2]);
    // TEXCOORD3 reserves the indices below it, but doing the same for index 4000000000 would use
    // up that many locations. Such a semantic gets a single low location instead, and the stages
    // still have to agree on it.
    EXPECT_LT(far, 2u);
    EXPECT_EQ(location_of(ps, entry_interface(ps)[0]), far);
    EXPECT_EQ(location_of(ps, entry_interface(ps)[1]), location_of(vs, entry_interface(vs)[3]));
}

TEST(Interface, IntegerPixelInputsAreFlat) {
    test::compiled_effect effect = compile_valid(R"(
struct Varyings { float4 position : SV_POSITION; uint layer : TEXCOORD0; float2 uv : TEXCOORD1; };
Varyings VS(uint id : SV_VERTEXID, int2 cell : TEXCOORD5)
{
    Varyings o; o.position = float4(cell, 0, 1); o.layer = id; o.uv = 0; return o;
}
float4 PS(Varyings v, int2 cell : TEXCOORD2, noperspective float blend : TEXCOORD3) : SV_TARGET
{
    return float4(v.uv, (float)(v.layer + cell.x), blend);
}
technique T { pass { VertexShader = VS; PixelShader = PS; } }
)");
    ASSERT_TRUE(effect.parsed);
    const fx_pass &pass = effect.generator->module.techniques[0].passes[0];
    const auto ps = module_of(effect, pass.pixel_shader);
    const std::vector<uint32_t> inputs = entry_interface(ps); // position, layer, uv, cell, blend, target
    // The struct parameter is split into one variable per member, so its three members come before
    // cell and blend.
    ASSERT_EQ(inputs.size(), 6u);
    // Integers cannot be interpolated, and Vulkan requires integer fragment inputs to be Flat. The
    // case covers one inside a struct and one that is a plain parameter.
    EXPECT_TRUE(test::has_decoration(ps, inputs[1], spv::DecorationFlat));
    EXPECT_TRUE(test::has_decoration(ps, inputs[3], spv::DecorationFlat));
    EXPECT_FALSE(test::has_decoration(ps, inputs[2], spv::DecorationFlat));
    EXPECT_FALSE(test::has_decoration(ps, inputs[4], spv::DecorationFlat));
    EXPECT_TRUE(test::has_decoration(ps, inputs[4], spv::DecorationNoPerspective));

    // Vertex inputs take no interpolation decorations.
    const auto vs = module_of(effect, pass.vertex_shader);
    const std::vector<uint32_t> vertex_inputs = entry_interface(vs);
    // Input 1 is the vertex shader's own int2 cell, an integer as well, so only the stage makes
    // the difference.
    EXPECT_FALSE(test::has_decoration(vs, vertex_inputs[1], spv::DecorationFlat));
}

TEST(Interface, IntegerPixelInputsAreFlatEvenWithoutTheQualifier) {
    // Driven directly: the parser already marks integer inputs, other callers may not.
    std::unique_ptr<codegen> generator = new_spirv_generator(true, false, false, false, true);
    fx_function ps;
    ps.return_type = make_type(fx_type::t_float, 4);
    ps.name = "PS";
    ps.unique_name = "F__PS";
    ps.return_semantic = "SV_TARGET";
    fx_member cell;
    cell.type = make_type(fx_type::t_int, 2);
    // Only the direction is set and no interpolation qualifier, so a Flat decoration has to come
    // from the generator's look at the type.
    cell.type.qualifiers = fx_type::q_in;
    cell.name = "cell";
    cell.semantic = "TEXCOORD0";
    ps.parameter_list.push_back(cell);
    // The calls have to keep this order: the function is declared, a block is opened under a new
    // id and closed by its return, and the function is ended before an entry point is made for it.
    generator->declare_function({}, ps);
    generator->begin_block(generator->new_block_id());
    generator->end_block_return(generator->make_filled_constant(ps.return_type, 1));
    generator->end_function();
    // The stage has to be set before declare_entry_point, which gets it through this same
    // fx_function. The entry point is then found under unique_name as it was given here.
    ps.shader_stage = fx_shader_stage::pixel;
    generator->declare_entry_point(ps);

    const std::string module = test::entry_module(*generator, ps.unique_name);
    EXPECT_EQ(test::validation_errors(module), "");
    const auto spirv = test::instructions_of(module);
    EXPECT_TRUE(test::has_decoration(spirv, entry_interface(spirv)[0], spv::DecorationFlat));
}

TEST(EntryPoints, NamesAndExecutionModes) {
    test::compiled_effect effect = compile_valid(std::string(fullscreen_vs) + R"(
texture2D target { Width = 16; Height = 16; Format = R32F; };
storage2D<float> output { Texture = target; };
float4 PS(float4 p : SV_POSITION) : SV_TARGET { return p; }
void CS(uint3 id : SV_DISPATCHTHREADID) { tex2Dstore(output, int2(id.xy), 1.0); }
technique T
{
    pass { VertexShader = VS; PixelShader = PS; }
    pass { VertexShader = VS; PixelShader = PS; }
    pass { ComputeShader = CS<16, 16, 1>; DispatchSizeX = 1; DispatchSizeY = 1; }
}
)");
    ASSERT_TRUE(effect.parsed);
    const fx_module &module = effect.generator->module;
    // Two passes naming the same shaders share one entry point each.
    ASSERT_EQ(module.entry_points.size(), 3u);
    EXPECT_EQ(module.entry_points[0].name, "E__VS");
    EXPECT_EQ(module.entry_points[0].stage, fx_shader_stage::vertex);
    EXPECT_EQ(module.entry_points[1].name, "E__PS");
    // The thread group size is part of a compute entry point's name, so CS<16, 16, 1> becomes
    // E__CS_16_16_1, and the pass refers to it by that full name.
    EXPECT_EQ(module.entry_points[2].name, "E__CS_16_16_1");
    EXPECT_EQ(module.entry_points[2].stage, fx_shader_stage::compute);
    EXPECT_EQ(module.techniques[0].passes[2].compute_shader, "E__CS_16_16_1");

    const std::string compute = test::disassemble(test::entry_module(*effect.generator, "E__CS_16_16_1"));
    EXPECT_NE(compute.find("OpEntryPoint GLCompute"), std::string::npos);
    EXPECT_NE(compute.find("LocalSize 16 16 1"), std::string::npos);
    const std::string pixel = test::disassemble(test::entry_module(*effect.generator, "E__PS"));
    EXPECT_NE(pixel.find("OpEntryPoint Fragment"), std::string::npos);
    EXPECT_NE(pixel.find("OriginUpperLeft"), std::string::npos);
    const std::string vertex = test::disassemble(test::entry_module(*effect.generator, "E__VS"));
    EXPECT_NE(vertex.find("OpEntryPoint Vertex"), std::string::npos);
    EXPECT_NE(vertex.find("OpFNegate"), std::string::npos); // the position's y is flipped
    // Execution modes are needed by the other two stages here, for the origin and for the group
    // size, but not by a vertex shader.
    EXPECT_EQ(vertex.find("OpExecutionMode"), std::string::npos);

    // Each module holds its own entry point only, and none of the others' interface.
    for (const fx_entry_point &point : module.entry_points) {
        const auto spirv = module_of(effect, point.name);
        EXPECT_EQ(count_instructions(spirv, spv::OpEntryPoint), 1u) << point.name;
        const std::vector<uint32_t> interface = entry_interface(spirv);
        // Every input and output variable must be in the interface list, and the counts must
        // match; together this also rules out listed ids that have no such variable in the module.
        size_t variables = 0;
        for (const module_instruction &instruction : spirv) {
            if (instruction.opcode != spv::OpVariable)
                continue;
            // Uniforms, samplers and storages have other storage classes and are not counted;
            // SPIR-V 1.3 lists only inputs and outputs in the interface.
            const uint32_t storage = instruction.operands[2];
            if (storage == spv::StorageClassInput || storage == spv::StorageClassOutput) {
                ++variables;
                EXPECT_NE(std::find(interface.begin(), interface.end(), instruction.operands[1]), interface.end());
            }
        }
        EXPECT_EQ(variables, interface.size()) << point.name;
    }
}

TEST(EntryPoints, ModulesAreStableAndUnknownNamesRefused) {
    test::compiled_effect effect = compile_valid(std::string(fullscreen_vs) +
                                                 "float4 PS() : SV_TARGET { return 1; }\n"
                                                 "technique T { pass { VertexShader = VS; PixelShader = PS; } }");
    ASSERT_TRUE(effect.parsed);
    std::string output = "untouched";
    EXPECT_FALSE(effect.generator->entry_point_output("E__Missing", output));
    // A refused name must leave the caller's string as it was, not empty it.
    EXPECT_EQ(output, "untouched");
    EXPECT_EQ(effect.generator->whole_module_output(), "");

    // The pixel module is built, then the vertex module, then the pixel module again: equal bytes
    // show that building one leaves nothing behind that changes the next.
    const std::string first = test::entry_module(*effect.generator, "E__PS");
    EXPECT_EQ(test::entry_module(*effect.generator, "E__VS").size() > 0, true);
    EXPECT_EQ(test::entry_module(*effect.generator, "E__PS"), first);
    const std::vector<uint32_t> words = test::words_of(first);
    // The header is five words: magic number, version, generator, id bound and schema. More than
    // five means that instructions follow it.
    ASSERT_GT(words.size(), 5u);
    EXPECT_EQ(words[0], 0x07230203u);
    // Version 1.3, with the major number in the third byte and the minor in the second.
    EXPECT_EQ(words[1], 0x00010300u);
    EXPECT_EQ(words[3], effect.generator->next_id); // the bound is the generator's counter
}

} // namespace
} // namespace fxlang
