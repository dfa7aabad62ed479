#include "compiler/spirv/spirv_instruction.hpp"

namespace fxlang {

void append_word(std::string &output, uint32_t word) {
    output.push_back(static_cast<char>(word & 0xFF));
    output.push_back(static_cast<char>((word >> 8) & 0xFF));
    output.push_back(static_cast<char>((word >> 16) & 0xFF));
    output.push_back(static_cast<char>((word >> 24) & 0xFF));
}

spirv_instruction &spirv_instruction::add_word(uint32_t word) {
    operands.push_back(word);
    return *this;
}

spirv_instruction &spirv_instruction::add_string(std::string_view text) {
    // The terminating zero must land inside a word, so a length that is a
    // multiple of four gets a whole zero word after it.
    const size_t words = text.size() / 4 + 1;
    for (size_t w = 0; w < words; ++w) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            const size_t i = w * 4 + b;
            if (i < text.size())
                word |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * b);
        }
        operands.push_back(word);
    }
    return *this;
}

void spirv_instruction::write_to(std::string &output) const {
    const uint32_t count = 1 + (result_type != 0) + (result != 0) + static_cast<uint32_t>(operands.size());
    append_word(output, (count << 16) | opcode);
    if (result_type != 0)
        append_word(output, result_type);
    if (result != 0)
        append_word(output, result);
    for (uint32_t word : operands)
        append_word(output, word);
}

} // namespace fxlang
