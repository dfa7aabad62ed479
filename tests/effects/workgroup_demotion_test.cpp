#include "effects/effect_gpu.hpp"

#include <gtest/gtest.h>

#include <spirv/unified1/spirv.h>

namespace fx {
namespace {

uint32_t Op(uint32_t count, uint32_t opcode) { return (count << 16) | opcode; }

// Header, entry point of the model, then a workgroup pointer type and variable.
std::vector<uint32_t> Module(uint32_t model)
{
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
        std::vector<uint32_t> damaged = Module(SpvExecutionModelFragment);
        damaged[13] = Op(brokenCount, SpvOpVariable);
        const std::vector<uint32_t> before = damaged;
        DemoteWorkgroupVariables(damaged);
        EXPECT_EQ(damaged, before) << brokenCount;
    }
}

}  // namespace
}  // namespace fx
