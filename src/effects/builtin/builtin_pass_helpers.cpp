/*
 * Wraps the steps for building and recording a full-screen pass: compiling effect text, making
 * shader modules and Vulkan objects, and drawing one triangle. Building functions report a Vulkan
 * failure by throwing through CheckVk, so a caller can run them in sequence under a single
 * handler. Shader modules live only inside BuildWithShaderModules, whereas the other objects
 * belong to the caller, who must destroy them. The drawing functions only record commands and
 * expect the pipeline, both sets and the sizes ready in a TriangleDraw.
 */
#include "effects/builtin/builtin_pass_helpers.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "core/gpu/framebuffer.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/graphics_pipeline.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "effects/pass_pipelines.hpp"

void CheckVk(VkResult result, const char* what)
{
    // Any other code throws, positive status codes included. Running out of device memory, for
    // example, reads "could not create a sampler (VkResult -2)".
    if (result == VK_SUCCESS) return;
    throw std::runtime_error(std::string("could not ") + what + " (VkResult " +
                             std::to_string(static_cast<int32_t>(result)) + ")");
}

// The handles left in the map are dead afterwards, so the map must not be used to make pipelines
// or be passed here again.
void DestroyShaderModules(const std::map<std::string, VkShaderModule>& modules)
{
    for (const auto& [name, module] : modules)
        if (module != VK_NULL_HANDLE) vkDestroyShaderModule(gVulkan.device, module, nullptr);
}

void BuildWithShaderModules(const std::function<void(std::map<std::string, VkShaderModule>&)>& build)
{
    std::map<std::string, VkShaderModule> modules;
    try {
        build(modules);
    } catch (...) {
        // The map holds whatever was made before the exception, which then goes on to the caller
        // unchanged.
        DestroyShaderModules(modules);
        throw;
    }
    // Vulkan lets a module go once the pipelines made from it exist. build must therefore finish
    // its pipelines before returning and keep no module handle.
    DestroyShaderModules(modules);
}

BuiltinCompile CompileBuiltinEffect(std::string_view text, const std::wstring& fileName)
{
    BuiltinCompile result;
    auto preprocessor = std::make_unique<fxlang::fx_preprocessor>();
    std::string source(text);
    // Ends the last line with a newline when the text lacks one, empty text included.
    if (source.empty() || source.back() != '\n') source += '\n';
    preprocessor->process_text(std::move(source), fileName);
    // The parser writes into this generator, which the caller then owns; preprocessor and parser
    // are dropped on return.
    std::unique_ptr<fxlang::codegen> generator = fxlang::new_spirv_generator(true, false, false, false, true);
    if (!generator) throw std::bad_alloc();
    auto parser = std::make_unique<fxlang::fx_parser>();
    // A warning counts as a failure too: the text is ours and must compile cleanly.
    const bool parsed = preprocessor->messages.empty() && parser->parse_effect(preprocessor->output, generator.get());
    // Both message texts are passed on even after a success, so callers test generator to learn
    // the outcome.
    result.messages = preprocessor->messages + parser->messages;
    if (parsed) result.generator = std::move(generator);
    return result;
}

bool MakeShaderModule(fxlang::codegen& generator, const std::string& entryPoint,
                      std::map<std::string, VkShaderModule>& modules)
{
    // Passes may share an entry point, such as a common vertex shader; the second request reuses
    // the module.
    if (modules.count(entryPoint) != 0) return true;
    std::string bytes;
    if (!generator.entry_point_output(entryPoint, bytes)) return false;
    // Vulkan wants the code as aligned 32-bit words, which a string of bytes does not promise,
    // hence the copy. 1000 bytes become 250 words, while codeSize is again counted in bytes.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::copy_n(bytes.data(), words.size() * 4, reinterpret_cast<char*>(words.data()));
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = words.size() * 4;
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    CheckVk(vkCreateShaderModule(gVulkan.device, &info, nullptr, &module), "create a shader");
    // Stored only after success, so the map gains no null module and a failed name can be asked
    // for again.
    modules[entryPoint] = module;
    return true;
}

VkDescriptorSetLayout CreateSetLayout(const std::vector<VkDescriptorSetLayoutBinding>& bindings)
{
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    CheckVk(vkCreateDescriptorSetLayout(gVulkan.device, &info, nullptr, &layout), "create a descriptor layout");
    return layout;
}

VkDescriptorSetLayout CreateSetLayout(VkDescriptorType type)
{
    return CreateSetLayout({{0, type, 1, VK_SHADER_STAGE_ALL, nullptr}});
}

// The place in the array is the set number the shaders use, and DrawTriangle binds its sets in the
// same order.
VkPipelineLayout CreatePipelineLayout(const VkDescriptorSetLayout (&setLayouts)[2])
{
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = 2;
    info.pSetLayouts = setLayouts;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    CheckVk(vkCreatePipelineLayout(gVulkan.device, &info, nullptr, &layout), "create a pipeline layout");
    return layout;
}

// The counts are totals for the whole pool, not per set, and Vulkan requires both to be above 0.
// The pool is made without the flag for freeing single sets, so sets last until the pool is reset
// or destroyed.
VkDescriptorPool CreateDescriptorPool(uint32_t uniformBuffers, uint32_t sampledImages, uint32_t maxSets)
{
    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, uniformBuffers},
                                          {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, sampledImages}};
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    info.maxSets = maxSets;
    info.poolSizeCount = 2;
    info.pPoolSizes = sizes;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    CheckVk(vkCreateDescriptorPool(gVulkan.device, &info, nullptr, &pool), "create a descriptor pool");
    return pool;
}

VkSampler CreateLinearSampler(VkSamplerMipmapMode mipmapMode)
{
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = mipmapMode;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.minLod = 0.0f;
    // High enough to leave every mip level of an image within reach.
    info.maxLod = 1000.0f;
    VkSampler sampler = VK_NULL_HANDLE;
    CheckVk(vkCreateSampler(gVulkan.device, &info, nullptr, &sampler), "create a sampler");
    return sampler;
}

VkRenderPass CreateColorRenderPass(const std::vector<VkFormat>& formats, VkAttachmentLoadOp load, bool afterTransfer)
{
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> references;
    for (VkFormat format : formats) {
        // The size before the push is the index of the attachment about to be added, so shader
        // output 0 goes to the first format, output 1 to the second.
        references.push_back({static_cast<uint32_t>(attachments.size()), VK_IMAGE_LAYOUT_GENERAL});
        attachments.push_back(fx::ColorAttachmentOf(format, load));
    }
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = static_cast<uint32_t>(references.size());
    // Taken after the loop, because growing the vectors can move their contents.
    subpass.pColorAttachments = references.data();
    const VkSubpassDependency dependency = TransferWritesBeforeDrawing();
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    // Without the dependency, the caller's own barriers must order earlier transfers before the
    // drawing.
    if (afterTransfer) {
        info.dependencyCount = 1;
        info.pDependencies = &dependency;
    }
    VkRenderPass renderPass = VK_NULL_HANDLE;
    CheckVk(vkCreateRenderPass(gVulkan.device, &info, nullptr, &renderPass), "create a render pass");
    return renderPass;
}

// The views must match the render pass's formats in number and order, and each must be at least
// width by height.
VkFramebuffer CreateFramebuffer(VkRenderPass renderPass, const std::vector<VkImageView>& views, uint32_t width,
                                uint32_t height)
{
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    CheckVk(MakeFramebuffer(renderPass, views, {width, height}, framebuffer), "create a framebuffer");
    return framebuffer;
}

// The request needs one blend entry for each colour target of its render pass. The render pass
// serves as a pattern: the pipeline also works in others compatible with it. Entry names are bare
// pointers, so their strings must live until this returns.
VkPipeline CreateFullScreenPipeline(const FullScreenPipelineRequest& request)
{
    const VkPipelineShaderStageCreateInfo stages[2] = {
        ShaderStageOf(VK_SHADER_STAGE_VERTEX_BIT, request.vertex, request.vertexEntry),
        ShaderStageOf(VK_SHADER_STAGE_FRAGMENT_BIT, request.pixel, request.pixelEntry),
    };
    GraphicsPipelineSetup setup;
    setup.stages = stages;
    setup.blends = request.blends;
    setup.layout = request.layout;
    setup.renderPass = request.renderPass;
    VkPipeline pipeline = VK_NULL_HANDLE;
    CheckVk(MakeGraphicsPipeline(gVulkan.device, VK_NULL_HANDLE, setup, pipeline), "create a pipeline");
    return pipeline;
}

// layouts and sets both hold count entries, and sets[i] gets the layout layouts[i]. An exhausted
// pool can surface here as an exception.
void AllocateDescriptorSets(VkDescriptorPool pool, const VkDescriptorSetLayout* layouts, uint32_t count,
                            VkDescriptorSet* sets)
{
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorPool = pool;
    info.descriptorSetCount = count;
    info.pSetLayouts = layouts;
    CheckVk(vkAllocateDescriptorSets(gVulkan.device, &info, sets), "allocate descriptors");
}

void DrawTriangle(VkCommandBuffer cmd, const TriangleDraw& draw)
{
    // The order of the binds and settings does not matter, but all must come before the draw. They
    // stay in force in the command buffer afterwards, so later drawing has to set its own.
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, draw.pipeline);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, draw.layout, 0, 2, draw.sets, 0, nullptr);
    const VkViewport viewport{0.0f, 0.0f, static_cast<float>(draw.width), static_cast<float>(draw.height), 0.0f, 1.0f};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &draw.area);
    // Three vertices without a vertex buffer: the vertex shader has to work out the corners from
    // the vertex index.
    vkCmdDraw(cmd, 3, 1, 0, 0);
}

// Must be called outside a render pass, since passes cannot be nested.
void DrawTriangleInPass(VkCommandBuffer cmd, VkRenderPass renderPass, VkFramebuffer framebuffer,
                        const TriangleDraw& draw)
{
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffer;
    // The render area equals the scissor. No clear values are given, so the render pass must not
    // clear its attachments on load.
    begin.renderArea = draw.area;
    vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
    DrawTriangle(cmd, draw);
    vkCmdEndRenderPass(cmd);
    // Lets the next pass sample what was just drawn, as Blur does with its scratch target.
    FullBarrier(cmd);
}
