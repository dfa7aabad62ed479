/*
 * Compiles effect source into a generator, has that generator write single entry points as SPIR-V
 * binaries, and gives tests two ways to look at them. validation_errors and disassemble pass the
 * binary to the external SPIR-V tools through scratch files, while instructions_of decodes it in
 * process for checks on opcodes and decorations. The generator in a compiled_effect must stay
 * alive until the last entry_module call, since the modules are requested from it one at a time.
 */
#include "spirv_test_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "compiler/frontend/parser.hpp"
#include "support/scratch_folder.hpp"

namespace fxlang::test {

namespace {

std::string temporary_path(const char *suffix) {
    return testing_support::ScratchPath(suffix);
}

std::string read_file(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a SPIR-V tool on the module; returns its combined output and whether it succeeded. The
// tools are Debian's, named by their paths: others first on PATH (a Vulkan SDK's, say) may
// judge and print by other rules.
std::string run_tool(const std::string &tool, const std::string &arguments, const std::string &module, bool &ok) {
    const std::string input = temporary_path(".spv");
    const std::string output = temporary_path(".txt");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool opens it.
    std::ofstream(input, std::ios::binary) << module;
    const std::string command = tool + " " + arguments + " " + input + " > " + output + " 2>&1";
    ok = std::system(command.c_str()) == 0;
    std::string text = read_file(output);
    std::remove(input.c_str());
    std::remove(output.c_str());
    return text;
}

} // namespace

compiled_effect compile_effect(const std::string &source, bool debug_info, bool spec_constants, bool sixteen_bit) {
    compiled_effect result;
    result.generator = new_spirv_generator(true, debug_info, spec_constants, sixteen_bit, true);
    fx_parser parser;
    result.parsed = parser.parse_effect(source, result.generator.get());
    result.messages = parser.messages;
    return result;
}

std::string entry_module(codegen &generator, const std::string &name) {
    std::string module;
    generator.entry_point_output(name, module);
    return module;
}

std::string validation_errors(const std::string &module) {
    bool ok = false;
    std::string text = run_tool("/usr/bin/spirv-val", "--target-env vulkan1.1", module, ok);
    if (ok)
        return {};
    // An empty result means the module passed, so a tool that fails without printing still has to
    // return some text.
    return text.empty() ? std::string("spirv-val failed") : text;
}

std::string disassemble(const std::string &module) {
    bool ok = false;
    return run_tool("/usr/bin/spirv-dis", "--raw-id --no-header --no-color", module, ok);
}

// Bytes are joined lowest first, so 03 02 23 07 gives 0x07230203. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended over the higher bits; one to three bytes left over
// at the end are dropped.
std::vector<uint32_t> words_of(const std::string &module) {
    std::vector<uint32_t> words(module.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t b = 0; b < 4; ++b)
            words[i] |= static_cast<uint32_t>(static_cast<unsigned char>(module[i * 4 + b])) << (8 * b);
    return words;
}

std::vector<module_instruction> instructions_of(const std::string &module) {
    const std::vector<uint32_t> words = words_of(module);
    std::vector<module_instruction> result;
    // A SPIR-V module opens with five header words; instructions start after them.
    for (size_t i = 5; i < words.size();) {
        const uint32_t count = words[i] >> 16;
        // A count of zero would never advance i, and a count past the end would read beyond the
        // words; decoding stops there and keeps what it has.
        if (count == 0 || i + count > words.size())
            break;
        module_instruction &instruction = result.emplace_back();
        instruction.opcode = words[i] & 0xFFFF;
        instruction.operands.assign(words.begin() + static_cast<ptrdiff_t>(i) + 1,
                                    words.begin() + static_cast<ptrdiff_t>(i + count));
        i += count;
    }
    return result;
}

std::vector<std::vector<uint32_t>> decorations_of(const std::vector<module_instruction> &module, uint32_t target,
                                                  uint32_t decoration) {
    std::vector<std::vector<uint32_t>> result;
    for (const module_instruction &instruction : module) {
        // The size check also keeps begin() + 2 below within the operands.
        if (instruction.opcode != 71 /* OpDecorate */ || instruction.operands.size() < 2)
            continue;
        if (instruction.operands[0] == target && instruction.operands[1] == decoration)
            result.emplace_back(instruction.operands.begin() + 2, instruction.operands.end());
    }
    return result;
}

bool has_decoration(const std::vector<module_instruction> &module, uint32_t target, uint32_t decoration) {
    return !decorations_of(module, target, decoration).empty();
}

} // namespace fxlang::test
