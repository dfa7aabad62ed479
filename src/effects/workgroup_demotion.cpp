#include "effects/effect_gpu.hpp"

#include <spirv/unified1/spirv.h>

namespace fx {

void DemoteWorkgroupVariables(std::vector<uint32_t>& words)
{
    // Graphics stages have no workgroup memory; a groupshared variable there becomes an
    // ordinary per-invocation one. Rewrites happen only after the whole module walked cleanly.
    std::vector<size_t> operands;
    size_t at = 5;
    while (at < words.size()) {
        const uint32_t count = words[at] >> 16;
        const uint32_t opcode = words[at] & 0xFFFF;
        if (count == 0 || at + count > words.size()) return;
        if (opcode == SpvOpEntryPoint && count > 1 && words[at + 1] == SpvExecutionModelGLCompute) return;
        if (opcode == SpvOpTypePointer && count > 2 && words[at + 2] == SpvStorageClassWorkgroup)
            operands.push_back(at + 2);
        if (opcode == SpvOpVariable && count > 3 && words[at + 3] == SpvStorageClassWorkgroup)
            operands.push_back(at + 3);
        at += count;
    }
    for (size_t operand : operands) words[operand] = SpvStorageClassPrivate;
}

}  // namespace fx
