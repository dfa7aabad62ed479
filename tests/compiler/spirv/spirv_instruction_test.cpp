#include <gtest/gtest.h>

#include "compiler/spirv/spirv_instruction.hpp"

namespace fxlang {
namespace {

TEST(SpirvInstruction, StringsEndInsideAWordWithAZeroByte) {
    const struct {
        const char *text;
        std::vector<uint32_t> words;
    } cases[] = {
        {"", {0}},
        {"abc", {0x00636261}},
        {"abcd", {0x64636261, 0}},
        {"GLSL.std.450", {0x4C534C47, 0x6474732E, 0x3035342E, 0}},
    };
    for (const auto &entry : cases) {
        spirv_instruction instruction;
        instruction.add_string(entry.text);
        EXPECT_EQ(instruction.operands, entry.words) << entry.text;
    }
}

TEST(SpirvInstruction, EncodingCountsOnlyPresentFields) {
    spirv_instruction load;
    load.opcode = 61; // OpLoad
    load.result_type = 7;
    load.result = 9;
    load.add_word(5);
    spirv_instruction store;
    store.opcode = 62; // OpStore
    store.add_word(5).add_word(9);

    std::string bytes;
    load.write_to(bytes);
    store.write_to(bytes);
    const std::string expected("\x3D\x00\x04\x00\x07\x00\x00\x00\x09\x00\x00\x00\x05\x00\x00\x00"
                               "\x3E\x00\x03\x00\x05\x00\x00\x00\x09\x00\x00\x00",
                               28);
    EXPECT_EQ(bytes, expected);
}

} // namespace
} // namespace fxlang
