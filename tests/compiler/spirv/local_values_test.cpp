// Locals that are only loaded and stored become values, and parameters a function only reads
// are taken by value; what needs memory keeps it. (What the values compute is checked against
// glslang's by the differential test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "spirv.hpp"
#include "spirv_test_support.hpp"

namespace fxlang {
namespace {

using test::module_instruction;

// The instructions of each function of a module, by the function's position in it.
std::vector<std::vector<module_instruction>> functions_of(const std::vector<module_instruction> &module) {
    std::vector<std::vector<module_instruction>> functions;
    bool inside = false;
    for (const module_instruction &instruction : module) {
        if (instruction.opcode == spv::OpFunction) {
            functions.emplace_back();
            inside = true;
        }
        if (inside)
            functions.back().push_back(instruction);
        if (instruction.opcode == spv::OpFunctionEnd)
            inside = false;
    }
    return functions;
}

size_t count(const std::vector<module_instruction> &function, uint32_t opcode) {
    return static_cast<size_t>(std::count_if(function.begin(), function.end(), [&](const module_instruction &instruction) {
        return instruction.opcode == opcode;
    }));
}

// The opcode that defines each type id of the module.
std::map<uint32_t, uint32_t> type_opcodes(const std::vector<module_instruction> &module) {
    std::map<uint32_t, uint32_t> opcodes;
    for (const module_instruction &instruction : module)
        if (instruction.opcode >= spv::OpTypeVoid && instruction.opcode <= spv::OpTypeForwardPointer)
            opcodes[instruction.operands[0]] = instruction.opcode;
    return opcodes;
}

TEST(LocalValues, LocalsAndReadParametersBecomeValues) {
    test::compiled_effect effect = test::compile_effect(R"(
struct S { float a; float3 b; };
float reads(float3 v, S s) { return v.y + s.b.z * s.a; }
float writes(float x) { x += 1.0; return x * x; }
void fills(out float x) { x = 2.0; }
float4 PS(float4 position : SV_POSITION) : SV_TARGET
{
    float r = position.x;
    if (position.y > 4.0)
        r = -r;
    S s;
    s.a = r;
    s.b = position.xyz;
    for (int i = 0; i < 3; ++i)
        s.b.x += float(i);
    float table[3] = { 1.0, 2.0, 3.0 };
    float filled;
    fills(filled);
    return float4(reads(s.b, s), writes(r), table[int(position.x) % 3], filled);
}
void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION) { position = float4(id, 0, 0, 1); }
technique T { pass { VertexShader = VS; PixelShader = PS; } }
)");
    ASSERT_TRUE(effect.parsed) << effect.messages;
    const std::string module = test::entry_module(*effect.generator, "E__PS");
    ASSERT_EQ(test::validation_errors(module), "") << test::disassemble(module);
    const std::vector<module_instruction> instructions = test::instructions_of(module);
    const std::map<uint32_t, uint32_t> types = type_opcodes(instructions);
    const auto functions = functions_of(instructions);
    ASSERT_EQ(functions.size(), 5u) << test::disassemble(module); // reads, writes, fills, PS, the wrapper
    const auto &reads = functions[0], &writes = functions[1], &fills = functions[2], &ps = functions[3];
    const auto parameter_is_pointer = [&](const std::vector<module_instruction> &function, size_t parameter) {
        size_t seen = 0;
        for (const module_instruction &instruction : function)
            if (instruction.opcode == spv::OpFunctionParameter && seen++ == parameter)
                return types.at(instruction.operands[0]) == spv::OpTypePointer;
        return false;
    };

    // Read whole and in parts: values, and parts extracted.
    EXPECT_FALSE(parameter_is_pointer(reads, 0));
    EXPECT_FALSE(parameter_is_pointer(reads, 1));
    EXPECT_EQ(count(reads, spv::OpLoad), 0u);
    EXPECT_GE(count(reads, spv::OpCompositeExtract), 3u);
    // Written in the callee, or written for the caller: the parameter stays memory.
    EXPECT_TRUE(parameter_is_pointer(writes, 0));
    EXPECT_TRUE(parameter_is_pointer(fills, 0));
    // In the shader: the branch and the loop join values in phis, parts of the struct are
    // inserted, and only the run-time indexed table and the out argument keep memory.
    EXPECT_GE(count(ps, spv::OpPhi), 2u);
    EXPECT_GE(count(ps, spv::OpCompositeInsert), 2u);
    EXPECT_EQ(count(ps, spv::OpVariable), 3u) << test::disassemble(module); // table, filled, and the copy for writes
}

} // namespace
} // namespace fxlang
