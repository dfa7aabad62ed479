#include "effects/builtin/builtin_pass_helpers.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "core/gpu/vulkan_context.hpp"

void CheckVk(VkResult result, const char* what) {
    if (result == VK_SUCCESS) return;
    throw std::runtime_error(std::string("could not ") + what + " (VkResult " +
                             std::to_string(static_cast<int32_t>(result)) + ")");
}

void DestroyShaderModules(const std::map<std::string, VkShaderModule>& modules) {
    for (const auto& [name, module] : modules)
        if (module != VK_NULL_HANDLE) vkDestroyShaderModule(gVulkan.device, module, nullptr);
}

BuiltinCompile CompileBuiltinEffect(std::string_view text, const std::wstring& fileName) {
    BuiltinCompile result;
    auto preprocessor = std::make_unique<fxlang::fx_preprocessor>();
    std::string source(text);
    if (source.empty() || source.back() != '\n') source += '\n';
    preprocessor->process_text(std::move(source), fileName);
    std::unique_ptr<fxlang::codegen> generator =
        fxlang::new_spirv_generator(true, false, false, false, true);
    if (!generator) throw std::bad_alloc();
    auto parser = std::make_unique<fxlang::fx_parser>();
    // A warning counts as a failure too: the text is ours and must compile cleanly.
    const bool parsed = preprocessor->messages.empty() &&
                        parser->parse_effect(preprocessor->output, generator.get());
    result.messages = preprocessor->messages + parser->messages;
    if (parsed) result.generator = std::move(generator);
    return result;
}

bool MakeShaderModule(fxlang::codegen& generator, const std::string& entryPoint,
                      std::map<std::string, VkShaderModule>& modules) {
    if (modules.count(entryPoint) != 0) return true;
    std::string bytes;
    if (!generator.entry_point_output(entryPoint, bytes)) return false;
    std::vector<uint32_t> words(bytes.size() / 4);
    std::copy_n(bytes.data(), words.size() * 4, reinterpret_cast<char*>(words.data()));
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = words.size() * 4;
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    CheckVk(vkCreateShaderModule(gVulkan.device, &info, nullptr, &module), "create a shader");
    modules[entryPoint] = module;
    return true;
}
