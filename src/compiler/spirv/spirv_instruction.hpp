#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fxlang {

// An instruction's word count shares its first word with the opcode: 16 bits.
inline constexpr size_t max_instruction_words = 0xFFFF;

// One SPIR-V instruction as the generator keeps it until a module is written.
struct spirv_instruction {
    uint32_t opcode = 0;
    uint32_t result_type = 0;
    uint32_t result = 0;
    std::vector<uint32_t> operands;

    spirv_instruction &add_word(uint32_t word);
    spirv_instruction &add_string(std::string_view text);
    size_t word_count() const { return 1 + (result_type != 0) + (result != 0) + operands.size(); }

    // Appends the encoded words to the output, least significant byte first. An instruction
    // longer than max_instruction_words is not written: false.
    [[nodiscard]] bool write_to(std::string &output) const;
};

using spirv_instructions = std::vector<spirv_instruction>;

// Whether operand word `index` of the instruction names an id rather than holding a literal
// (a number, a string, a mask), for the instructions the generator makes.
bool operand_is_id(const spirv_instruction &instruction, size_t index);

void append_word(std::string &output, uint32_t word);

} // namespace fxlang
