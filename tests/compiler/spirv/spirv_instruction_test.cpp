/*
 * Checks how spirv_instruction packs strings into operand words and how write_to lays an
 * instruction out as little-endian bytes, against values written out in the tests, with no parser
 * or generator involved.
 */
#include <gtest/gtest.h>

#include "compiler/spirv/spirv_instruction.hpp"

namespace fxlang {
namespace {

// Four characters fill a word, so "abcd" needs a second word just for the ending zero, while "abc"
// has room for it in the first.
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
    EXPECT_TRUE(load.write_to(bytes));
    EXPECT_TRUE(store.write_to(bytes));
    // The first word holds the word count above the opcode: 4 for the load (opcode word, type,
    // result, operand), 3 for the store, which has no type or result. That makes 16 + 12 = 28
    // bytes, given explicitly because the literal contains zeros.
    const std::string expected("\x3D\x00\x04\x00\x07\x00\x00\x00\x09\x00\x00\x00\x05\x00\x00\x00"
                               "\x3E\x00\x03\x00\x05\x00\x00\x00\x09\x00\x00\x00",
                               28);
    EXPECT_EQ(bytes, expected);
}

// The word count is the high half of the first word: a longer instruction is refused whole.
TEST(SpirvInstruction, InstructionsBeyondASixteenBitWordCountAreNotWritten) {
    spirv_instruction longest;
    longest.opcode = 44; // OpConstantComposite
    longest.result_type = 3;
    longest.result = 4;
    // The opcode word, type and result take 3 of the 65535 words.
    longest.operands.assign(0xFFFF - 3, 1);
    std::string bytes;
    ASSERT_TRUE(longest.write_to(bytes));
    EXPECT_EQ(bytes.size(), 0xFFFFu * 4);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x2C\x00\xFF\xFF", 4));

    spirv_instruction too_long = longest;
    too_long.add_word(1);
    std::string untouched = "x";
    EXPECT_FALSE(too_long.write_to(untouched));
    EXPECT_EQ(untouched, "x");
}

} // namespace
} // namespace fxlang
