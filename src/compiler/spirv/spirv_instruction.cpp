#include "compiler/spirv/spirv_instruction.hpp"

#include "spirv.hpp"

namespace fxlang {

namespace {

char *put_word(char *out, uint32_t word)
{
    out[0] = static_cast<char>(word & 0xFF);
    out[1] = static_cast<char>((word >> 8) & 0xFF);
    out[2] = static_cast<char>((word >> 16) & 0xFF);
    out[3] = static_cast<char>((word >> 24) & 0xFF);
    return out + 4;
}

} // namespace

void append_word(std::string &output, uint32_t word)
{
    char bytes[4];
    put_word(bytes, word);
    output.append(bytes, 4);
}

spirv_instruction &spirv_instruction::add_word(uint32_t word)
{
    // Most instructions take a few words: one allocation instead of one per doubling.
    if (operands.capacity() == 0) operands.reserve(4);
    operands.push_back(word);
    return *this;
}

spirv_instruction &spirv_instruction::add_string(std::string_view text)
{
    // The terminating zero must land inside a word, so a length that is a
    // multiple of four gets a whole zero word after it.
    const size_t words = text.size() / 4 + 1;
    for (size_t w = 0; w < words; ++w) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            const size_t i = w * 4 + b;
            if (i < text.size()) word |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * b);
        }
        operands.push_back(word);
    }
    return *this;
}

bool spirv_instruction::write_to(std::string &output) const
{
    const size_t count = word_count();
    if (count > max_instruction_words) return false;
    // Modules run to megabytes: size the output once per instruction, then fill it in place.
    const size_t offset = output.size();
    output.resize(offset + size_t(count) * 4);
    char *out = put_word(&output[offset], static_cast<uint32_t>(count << 16) | opcode);
    if (result_type != 0) out = put_word(out, result_type);
    if (result != 0) out = put_word(out, result);
    for (uint32_t word : operands) out = put_word(out, word);
    return true;
}

namespace {

// Words of a string operand that starts at index: it ends in the word with a zero byte.
size_t string_words(const std::vector<uint32_t> &operands, size_t index)
{
    size_t words = 0;
    while (index + words < operands.size()) {
        const uint32_t word = operands[index + words++];
        if ((word & 0xFF) == 0 || (word & 0xFF00) == 0 || (word & 0xFF0000) == 0 || (word & 0xFF000000) == 0) break;
    }
    return words;
}

} // namespace

bool operand_is_id(const spirv_instruction &instruction, size_t index)
{
    switch (instruction.opcode) {
    // Literals only.
    case spv::OpCapability:
    case spv::OpMemoryModel:
    case spv::OpSource:
    case spv::OpString:
    case spv::OpExtInstImport:
    case spv::OpTypeInt:
    case spv::OpTypeFloat:
    case spv::OpConstant:
    case spv::OpSpecConstant: return false;
    // An id, then literals.
    case spv::OpName:
    case spv::OpMemberName:
    case spv::OpDecorate:
    case spv::OpMemberDecorate:
    case spv::OpExecutionMode:
    case spv::OpTypeVector:
    case spv::OpTypeMatrix:
    case spv::OpTypeImage:
    case spv::OpCompositeExtract:
    case spv::OpSelectionMerge:
    case spv::OpLine: return index == 0;
    case spv::OpCompositeInsert:
    case spv::OpVectorShuffle:
    case spv::OpLoopMerge: return index <= 1;
    case spv::OpBranchConditional: // then branch weights
        return index <= 2;
    // A literal, then an id.
    case spv::OpTypePointer:
    case spv::OpVariable:
    case spv::OpFunction: return index == 1;
    case spv::OpExtInst: // the instruction's number within its set
        return index != 1;
    case spv::OpSwitch: // selector, default, then literal and label pairs
        return index <= 1 || index % 2 == 1;
    // The image-operands mask sits after the fixed operands.
    case spv::OpImageSampleImplicitLod:
    case spv::OpImageSampleExplicitLod:
    case spv::OpImageFetch:
    case spv::OpImageRead: return index != 2;
    case spv::OpImageGather:
    case spv::OpImageWrite: return index != 3;
    case spv::OpEntryPoint: // execution model, function, name, interface ids
        return index == 1 || index >= 2 + string_words(instruction.operands, 2);
    default: return true;
    }
}

} // namespace fxlang
