#include "compiler/spirv/spirv_instruction.hpp"

namespace fxlang {

namespace {

char *put_word(char *out, uint32_t word) {
    out[0] = static_cast<char>(word & 0xFF);
    out[1] = static_cast<char>((word >> 8) & 0xFF);
    out[2] = static_cast<char>((word >> 16) & 0xFF);
    out[3] = static_cast<char>((word >> 24) & 0xFF);
    return out + 4;
}

} // namespace

void append_word(std::string &output, uint32_t word) {
    char bytes[4];
    put_word(bytes, word);
    output.append(bytes, 4);
}

spirv_instruction &spirv_instruction::add_word(uint32_t word) {
    // Most instructions take a few words: one allocation instead of one per doubling.
    if (operands.capacity() == 0)
        operands.reserve(4);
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

bool spirv_instruction::write_to(std::string &output) const {
    const size_t count = 1 + (result_type != 0) + (result != 0) + operands.size();
    if (count > 0xFFFF)
        return false;
    // Modules run to megabytes: size the output once per instruction, then fill it in place.
    const size_t offset = output.size();
    output.resize(offset + size_t(count) * 4);
    char *out = put_word(&output[offset], static_cast<uint32_t>(count << 16) | opcode);
    if (result_type != 0)
        out = put_word(out, result_type);
    if (result != 0)
        out = put_word(out, result);
    for (uint32_t word : operands)
        out = put_word(out, word);
    return true;
}

} // namespace fxlang
