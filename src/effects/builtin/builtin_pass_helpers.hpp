#pragma once

#include <vulkan/vulkan.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/fx_module.hpp"

namespace fxlang {
class codegen;
}

// A failed building step of a built-in pass becomes one exception worded after the step,
// so that each pass needs only one handler: "could not <what> (VkResult <n>)".
void CheckVk(VkResult result, const char* what);

// Frees the shader modules a pass made; the map itself stays its owner's.
void DestroyShaderModules(const std::map<std::string, VkShaderModule>& modules);

// One compile of a built-in pass's effect text with the program's own compiler, with the
// options every built-in pass uses. On failure the preprocessor's and then the parser's
// messages are in messages and generator is null.
struct BuiltinCompile {
    std::unique_ptr<fxlang::codegen> generator;
    std::string messages;
};
BuiltinCompile CompileBuiltinEffect(std::string_view text, const std::wstring& fileName);

// The entry point's module made into a shader module once per name (CheckVk "create a
// shader"); false when the generator has no such entry point.
bool MakeShaderModule(fxlang::codegen& generator, const std::string& entryPoint,
                      std::map<std::string, VkShaderModule>& modules);
