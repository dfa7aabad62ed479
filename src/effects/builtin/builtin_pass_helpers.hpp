#pragma once

#include <vulkan/vulkan.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/fx_module.hpp"
#include "core/gpu/descriptor_writes.hpp"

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

// Runs build with an empty map of shader modules and frees whatever it made there, also
// when build throws: the modules are only needed while the pipelines are made.
void BuildWithShaderModules(const std::function<void(std::map<std::string, VkShaderModule>&)>& build);

// The entry point's module made into a shader module once per name (CheckVk "create a
// shader"); false, with the reason in the generator's messages, when it gives no module.
bool MakeShaderModule(fxlang::codegen& generator, const std::string& entryPoint,
                      std::map<std::string, VkShaderModule>& modules);

// The Vulkan objects the built-in passes make alike; each failure throws through CheckVk.
constexpr VkColorComponentFlags AllChannels =
    VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;

VkDescriptorSetLayout CreateSetLayout(const std::vector<VkDescriptorSetLayoutBinding>& bindings);
// One binding 0 of type, seen by every stage.
VkDescriptorSetLayout CreateSetLayout(VkDescriptorType type);
VkPipelineLayout CreatePipelineLayout(const VkDescriptorSetLayout (&setLayouts)[2]);
VkDescriptorPool CreateDescriptorPool(uint32_t uniformBuffers, uint32_t sampledImages, uint32_t maxSets);
// Linear filtering, clamped to the edge.
VkSampler CreateLinearSampler(VkSamplerMipmapMode mipmapMode);

// One subpass writing every format as a colour target, all in the general layout. afterTransfer
// makes the drawing wait for transfer writes made before the pass.
VkRenderPass CreateColorRenderPass(const std::vector<VkFormat>& formats, VkAttachmentLoadOp load,
                                   bool afterTransfer = false);
VkFramebuffer CreateFramebuffer(VkRenderPass renderPass, const std::vector<VkImageView>& views, uint32_t width,
                                uint32_t height);

// A pipeline that draws one triangle over the target, its viewport and scissor set when drawing.
struct FullScreenPipelineRequest {
    VkShaderModule vertex = VK_NULL_HANDLE;
    const char* vertexEntry = nullptr;
    VkShaderModule pixel = VK_NULL_HANDLE;
    const char* pixelEntry = nullptr;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    std::vector<VkPipelineColorBlendAttachmentState> blends;  // one a colour target
};
VkPipeline CreateFullScreenPipeline(const FullScreenPipelineRequest& request);

void AllocateDescriptorSets(VkDescriptorPool pool, const VkDescriptorSetLayout* layouts, uint32_t count,
                            VkDescriptorSet* sets);

struct TriangleDraw {
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkDescriptorSet sets[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    uint32_t width = 0;  // the viewport
    uint32_t height = 0;
    VkRect2D area{};  // the scissor
};
// Records the draw inside a render pass already begun.
void DrawTriangle(VkCommandBuffer cmd, const TriangleDraw& draw);
// Records the draw in its own pass over draw.area, then a full barrier for the next reader.
void DrawTriangleInPass(VkCommandBuffer cmd, VkRenderPass renderPass, VkFramebuffer framebuffer,
                        const TriangleDraw& draw);
