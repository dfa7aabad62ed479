// Storages over every texture format: the image format and capabilities the module declares,
// with a compute shader that reads and writes the storage.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "spirv.hpp"
#include "spirv_test_support.hpp"

namespace fxlang {
namespace {

struct storage_case {
    const char *format;  // what follows "Format =", empty for a texture without properties
    const char *element; // element type of the storage
    uint32_t image_format;
    // True where the format needs StorageImageExtendedFormats; Rgba8 and R32f, for instance, come
    // with the Shader capability.
    bool extended;
};

// RG11B10F and R11G11B10F are two spellings that must lead to the same image format; they are
// tried with different element types.
const storage_case storage_cases[] = {
    {"R8", "float4", spv::ImageFormatR8, true},
    {"R16", "float4", spv::ImageFormatR16, true},
    {"R16F", "float4", spv::ImageFormatR16f, true},
    {"R32I", "int", spv::ImageFormatR32i, false},
    {"R32U", "uint", spv::ImageFormatR32ui, false},
    {"R32F", "float", spv::ImageFormatR32f, false},
    {"RG8", "float4", spv::ImageFormatRg8, true},
    {"RG16", "float4", spv::ImageFormatRg16, true},
    {"RG16F", "float4", spv::ImageFormatRg16f, true},
    {"RG32F", "float4", spv::ImageFormatRg32f, true},
    {"RGBA8", "float4", spv::ImageFormatRgba8, false},
    {"RGBA16", "float4", spv::ImageFormatRgba16, true},
    {"RGBA16F", "float4", spv::ImageFormatRgba16f, false},
    {"RGBA32I", "int4", spv::ImageFormatRgba32i, false},
    {"RGBA32U", "uint4", spv::ImageFormatRgba32ui, false},
    {"RGBA32F", "float4", spv::ImageFormatRgba32f, false},
    {"RGB10A2", "float4", spv::ImageFormatRgb10A2, true},
    {"RG11B10F", "float", spv::ImageFormatR11fG11fB10f, true},
    {"R11G11B10F", "float4", spv::ImageFormatR11fG11fB10f, true},
    // Formats no storage image can name in SPIR-V.
    {"", "float4", spv::ImageFormatUnknown, false},
    {"87", "float4", spv::ImageFormatUnknown, false},
};

// Builds a compute shader that both reads and writes the storage, so a format of Unknown calls for
// the read and the write capability alike. Adding 1 has to work for each element type in the
// table, integer or float, scalar or vector.
std::string storage_effect(const storage_case &entry) {
    // An empty format leaves out the whole property block, which gives plain "texture2D Tex;".
    const std::string properties =
        entry.format[0] ? std::string(" { Width = 8; Height = 8; Format = ") + entry.format + "; }" : "";
    return "texture2D Tex" + properties + ";\n" +
           "storage2D<" + entry.element + "> Store { Texture = Tex; };\n"
           "void CS(uint3 id : SV_DISPATCHTHREADID)\n"
           "{\n"
           "    tex2Dstore(Store, int2(id.xy), tex2Dfetch(Store, int2(id.yx)) + 1);\n"
           "}\n"
           "technique T { pass { ComputeShader = CS<8, 8, 1>; DispatchSizeX = 1; DispatchSizeY = 1; } }\n";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// storage_case; otherwise a failure would print the struct's raw bytes.
void PrintTo(const storage_case &entry, std::ostream *out) { *out << (entry.format[0] ? entry.format : "none"); }

class StorageFormats : public testing::TestWithParam<storage_case> {};

TEST_P(StorageFormats, DeclareTheImageFormatAndOnlyTheCapabilitiesItNeeds) {
    const storage_case &entry = GetParam();
    test::compiled_effect effect = test::compile_effect(storage_effect(entry));
    ASSERT_TRUE(effect.parsed) << effect.messages;
    ASSERT_EQ(effect.generator->module.entry_points.size(), 1u);
    const std::string module = test::entry_module(*effect.generator, effect.generator->module.entry_points[0].name);
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(test::validation_errors(module), "") << test::disassemble(module);

    std::set<uint32_t> capabilities;
    std::set<uint32_t> storage_formats;
    for (const test::module_instruction &instruction : test::instructions_of(module)) {
        if (instruction.opcode == spv::OpCapability)
            capabilities.insert(instruction.operands[0]);
        // OpTypeImage operands are the result id, sampled type, dim, depth, arrayed, multisampled,
        // sampled and format. A sampled value of 2 marks an image used without a sampler, so
        // operand 7 is read for storage images, and images meant for sampling are passed over.
        if (instruction.opcode == spv::OpTypeImage && instruction.operands[6] == 2)
            storage_formats.insert(instruction.operands[7]);
    }
    // Comparing whole sets also fails when no storage image is declared or when a second format
    // turns up.
    EXPECT_EQ(storage_formats, std::set<uint32_t>{entry.image_format}) << test::disassemble(module);
    EXPECT_EQ(capabilities.count(spv::CapabilityStorageImageExtendedFormats), entry.extended ? 1u : 0u);
    const size_t without_format = entry.image_format == spv::ImageFormatUnknown ? 1u : 0u;
    EXPECT_EQ(capabilities.count(spv::CapabilityStorageImageReadWithoutFormat), without_format);
    EXPECT_EQ(capabilities.count(spv::CapabilityStorageImageWriteWithoutFormat), without_format);
}

INSTANTIATE_TEST_SUITE_P(Formats, StorageFormats, testing::ValuesIn(storage_cases),
                         [](const testing::TestParamInfo<storage_case> &info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the empty format becomes "none", as in none_float4;
                             // the element type is appended, as in R32I_int.
                             return std::string(info.param.format[0] ? info.param.format : "none") + "_" +
                                    info.param.element;
                         });

} // namespace
} // namespace fxlang
