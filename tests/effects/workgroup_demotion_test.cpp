/*
 * Checks that DemoteWorkgroupVariables turns workgroup storage into private storage in graphics
 * modules and leaves compute modules as they are. One test edits a tiny hand-built word stream and
 * compares single words; the other compiles a real effect, demotes the module of each entry point
 * and runs the result through the SPIR-V validator.
 */
#include "effects/effect_gpu.hpp"

#include <gtest/gtest.h>

#include <spirv/unified1/spirv.h>

#include <cstring>

#include "compiler/codegen.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"
#include "support/spirv_validator.hpp"

namespace fx {
namespace {

// A SPIR-V instruction starts with a word holding its length in words, this one included, in the
// upper 16 bits and its opcode in the lower 16.
uint32_t Op(uint32_t count, uint32_t opcode) { return (count << 16) | opcode; }

// Header, entry point of the model, then a workgroup pointer type and variable.
std::vector<uint32_t> Module(uint32_t model)
{
    // The header fills words 0 to 4, the entry point 5 to 8, the pointer type 9 to 12 and the
    // variable 13 to 16. The storage classes therefore sit at 11 and 16, the indices the test
    // reads; adding a word before them shifts both.
    return {SpvMagicNumber, 0x00010300, 0, 20, 0,
            Op(4, SpvOpEntryPoint), model, 1, 0x0000006D,  // "m"
            Op(4, SpvOpTypePointer), 2, SpvStorageClassWorkgroup, 3,
            Op(4, SpvOpVariable), 2, 4, SpvStorageClassWorkgroup};
}

TEST(WorkgroupDemotion, GraphicsStagesGetPrivateVariablesComputeKeepsWorkgroup)
{
    std::vector<uint32_t> pixel = Module(SpvExecutionModelFragment);
    DemoteWorkgroupVariables(pixel);
    EXPECT_EQ(pixel[11], SpvStorageClassPrivate);
    EXPECT_EQ(pixel[16], SpvStorageClassPrivate);

    const std::vector<uint32_t> compute = Module(SpvExecutionModelGLCompute);
    std::vector<uint32_t> kept = compute;
    DemoteWorkgroupVariables(kept);
    EXPECT_EQ(kept, compute);

    // A damaged instruction stream is left alone as a whole.
    for (uint32_t brokenCount : {0u, 9u}) {
        // A length of 0 would never move a reader forward, and 9 words from index 13 would run
        // past the 17 in the stream. The pointer type before the damage is intact, so equality
        // also shows that nothing was rewritten halfway.
        std::vector<uint32_t> damaged = Module(SpvExecutionModelFragment);
        damaged[13] = Op(brokenCount, SpvOpVariable);
        const std::vector<uint32_t> before = damaged;
        DemoteWorkgroupVariables(damaged);
        EXPECT_EQ(damaged, before) << brokenCount;
    }
}

// What reaches the driver is the demoted module: every graphics module of an effect whose
// compute pass uses group-shared memory with atomics must still validate after demotion.
TEST(WorkgroupDemotion, DemotedModulesOfAComputeEffectValidate)
{
    // The effect mixes a compute pass with a graphics pass, so group-shared variables are declared
    // in the same source as VS and PS, which never use them.
    const BuiltinCompile compiled = CompileBuiltinEffect(R"(
groupshared uint counter;
groupshared int values[4];
texture2D tex { Width = 8; Height = 8; Format = R32U; };
storage2D<uint> store { Texture = tex; };
uint bump(uint amount) { return atomicAdd(counter, amount); }
void CS(uint3 id : SV_DISPATCHTHREADID, uint index : SV_GROUPINDEX)
{
    if (index == 0) counter = 0;
    barrier();
    const uint old = bump(1u);
    atomicMax(values[index % 4], int(index));
    barrier();
    tex2Dstore(store, id.xy, counter + values[1] + old);
}
void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION)
{
    position = float4(id == 2 ? 3.0 : -1.0, id == 1 ? 3.0 : -1.0, 0.0, 1.0);
}
float4 PS(float4 position : SV_POSITION) : SV_TARGET { return position; }
technique T
{
    pass { ComputeShader = CS<8, 8>; DispatchSizeX = 1; DispatchSizeY = 1; }
    pass { VertexShader = VS; PixelShader = PS; }
}
)", L"groupshared.fx");
    ASSERT_TRUE(compiled.generator) << compiled.messages;
    for (const fxlang::fx_entry_point& entry : compiled.generator->module.entry_points) {
        std::string bytes;
        ASSERT_TRUE(compiled.generator->entry_point_output(entry.name, bytes)) << entry.name;
        // The output arrives as bytes in a string and is copied into 32-bit words, which gives the
        // demotion properly aligned data it can change in place.
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        DemoteWorkgroupVariables(words);
        EXPECT_EQ(testing_support::SpirvValidatorComplaints(words.data(), words.size() * 4), "") << entry.name;
    }
}

}  // namespace
}  // namespace fx
