#pragma once

// Runs spirv-val (Vulkan 1.1 rules) on a module the way a driver would receive it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"

namespace testing_support {

// A module's bytes, as a compiler writes them, in the words Vulkan takes.
inline std::vector<uint32_t> SpirvWords(const std::string& bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// spirv-val's complaints about the module, empty when it passes.
inline std::string SpirvValidatorComplaints(const void* words, size_t bytes) {
    const std::string base = ScratchPath("-spirv-val");
    std::ofstream(base + ".spv", std::ios::binary).write(static_cast<const char*>(words), static_cast<std::streamsize>(bytes));
    // Debian's validator, named by its path: another one first on PATH (a Vulkan SDK's, say)
    // may judge by other rules.
    const std::string command = "/usr/bin/spirv-val --target-env vulkan1.1 " + base + ".spv > " + base + ".txt 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    std::ostringstream text;
    text << std::ifstream(base + ".txt").rdbuf();
    std::remove((base + ".spv").c_str());
    std::remove((base + ".txt").c_str());
    return ok ? std::string() : "spirv-val failed: " + text.str();
}

}  // namespace testing_support
