#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/codegen.hpp"

namespace fxlang::test {

// One effect compiled by the real parser and the SPIR-V generator.
struct compiled_effect {
    bool parsed = false;
    std::string messages;
    std::unique_ptr<codegen> generator;
};

compiled_effect compile_effect(const std::string &source, bool debug_info = false, bool spec_constants = false,
                               bool sixteen_bit = false);

// The module of one entry point; empty when the generator knows no such name.
std::string entry_module(codegen &generator, const std::string &name);

// Output of running spirv-val (target vulkan1.1) on the module; empty when it passes.
std::string validation_errors(const std::string &module);

// spirv-dis text of the module, without the header comments.
std::string disassemble(const std::string &module);

// The module as 32-bit words.
std::vector<uint32_t> words_of(const std::string &module);

// One decoded instruction of a module.
struct module_instruction {
    uint32_t opcode = 0;
    std::vector<uint32_t> operands; // every word after the first, result type and result included
};

std::vector<module_instruction> instructions_of(const std::string &module);

// Literal words of every OpDecorate of that target and decoration (one entry per decoration).
std::vector<std::vector<uint32_t>> decorations_of(const std::vector<module_instruction> &module, uint32_t target,
                                                  uint32_t decoration);
bool has_decoration(const std::vector<module_instruction> &module, uint32_t target, uint32_t decoration);

} // namespace fxlang::test
