/*
 * Builds and tears down the Vulkan objects that one effect needs to run. Runtime::CreateEffectGpu
 * checks the effect, makes the uniform buffer, shader modules and descriptor pool, then walks each
 * technique's passes through CreatePass, which goes from targets to descriptor sets to pipeline.
 * The helpers report trouble as an Outcome, where an empty optional means success and a filled one
 * travels up to FailEffectGpu. Handles are written into the EffectGpu as soon as they exist, so
 * DestroyEffectObjects can release a half-built effect as well as a finished one. The device comes
 * from the global gVulkan, while the back buffer, stencil image, samplers and pipeline cache
 * belong to the Runtime.
 */
#include "effects/effect_gpu.hpp"

#include <algorithm>
#include <optional>

#include "core/gpu/descriptor_writes.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "core/log.hpp"
#include "effects/effect_limits.hpp"
#include "effects/pass_pipelines.hpp"
#include "effects/runtime.hpp"
#include "platform/escaped_text.hpp"

namespace fx {

namespace {

using Outcome = std::optional<EffectProblem>;

// Linear search by exact unique name, null when nothing matches. The pointer leads into
// module.textures and holds only while that vector is left unchanged.
const fxlang::fx_texture* FindTexture(const fxlang::fx_module& module, const std::string& uniqueName)
{
    for (const fxlang::fx_texture& texture : module.textures)
        if (texture.unique_name == uniqueName) return &texture;
    return nullptr;
}

// Works on an effect in any state of completion, because each handle is tested before it is
// destroyed, and a second call finds nothing left to do. Vulkan requires that no pending command
// buffer still uses these objects, and this function does not wait, so the caller has to make sure
// of it. The images listed in modified_images and the samplers in color_bindings are not destroyed
// here, as the pass only refers to them.
void DestroyEffectObjects(EffectGpu& gpu)
{
    const VkDevice device = gVulkan.device;
    for (std::vector<PassGpu>& passes : gpu.passes) {
        for (PassGpu& pass : passes) {
            if (pass.pipeline) vkDestroyPipeline(device, pass.pipeline, nullptr);
            if (pass.framebuffer) vkDestroyFramebuffer(device, pass.framebuffer, nullptr);
            if (pass.render_pass) vkDestroyRenderPass(device, pass.render_pass, nullptr);
            if (pass.layout) vkDestroyPipelineLayout(device, pass.layout, nullptr);
            for (VkDescriptorSetLayout setLayout : pass.set_layouts)
                if (setLayout) vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
            // Resetting the whole record drops the set handles too, which die with the pool
            // further down.
            pass = PassGpu{};
        }
    }
    gpu.passes.clear();
    for (auto& [name, module] : gpu.shader_modules)
        if (module) vkDestroyShaderModule(device, module, nullptr);
    gpu.shader_modules.clear();
    // Destroying the pool frees its sets.
    if (gpu.descriptor_pool) vkDestroyDescriptorPool(device, gpu.descriptor_pool, nullptr);
    gpu.descriptor_pool = VK_NULL_HANDLE;
    gVulkan.DestroyBuffer(gpu.uniform_buffer);
}

// Makes one module for each SPIR-V entry and stores it under the same name, by which the passes
// look it up later. It stops at the first shader that fails; the modules already stored stay in
// the map for FailEffectGpu to destroy.
Outcome CreateShaderModules(const Effect& effect, EffectGpu& gpu)
{
    // The context switches on each shader feature of the check whenever the device offers it.
    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceFeatures(gVulkan.physicalDevice, &features);
    for (const auto& [name, words] : effect.spirv) {
        if (!ShaderFitsDevice(words, features)) return EffectProblem{"the graphics card rejected a shader", name};
        // The demotion rewrites words in place, so it gets a copy. effect.spirv keeps the words as
        // they were, and Redirectable still reads them from there.
        std::vector<uint32_t> code = words;
        DemoteWorkgroupVariables(code);
        VkShaderModuleCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
        // Vulkan wants the size in bytes, not in words.
        info.codeSize = code.size() * sizeof(uint32_t);
        info.pCode = code.data();
        VkShaderModule module = VK_NULL_HANDLE;
        if (!VulkanSucceeded("vkCreateShaderModule", vkCreateShaderModule(gVulkan.device, &info, nullptr, &module)))
            return EffectProblem{"the graphics card rejected a shader", name};
        gpu.shader_modules[name] = module;
    }
    return std::nullopt;
}

// Sizes the pool exactly from the slots of all passes, so it has to be kept in step with what
// CreateLayoutsAndSets and CreateInPlaceTextures allocate. Two passes with 3 and 1 texture slots
// and one storage slot between them give 2 uniform buffers, 2 * 4 = 8 image samplers, 1 storage
// image and 4 * 2 = 8 sets.
Outcome CreateDescriptorPool(const Effect& effect, EffectGpu& gpu)
{
    uint32_t passCount = 0;
    uint32_t textureCount = 0;
    uint32_t storageCount = 0;
    for (const fxlang::fx_technique& technique : effect.module.techniques) {
        for (const fxlang::fx_pass& pass : technique.passes) {
            ++passCount;
            textureCount += static_cast<uint32_t>(pass.texture_slots.size());
            storageCount += static_cast<uint32_t>(pass.storage_slots.size());
        }
    }
    std::vector<VkDescriptorPoolSize> sizes;
    // Vulkan allows neither a zero descriptor count nor zero sets, hence the minimum of one for an
    // effect without passes, and the tests that leave out the other types when nothing uses them.
    sizes.push_back({VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, std::max(1u, passCount)});
    // Each pass may have a second texture set (CreateInPlaceTextures).
    if (textureCount > 0) sizes.push_back({VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2 * textureCount});
    if (storageCount > 0) sizes.push_back({VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, storageCount});
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Three sets for each pass (uniforms, textures, storage) and a fourth for the possible second
    // texture set.
    info.maxSets = std::max(1u, 4 * passCount);
    info.poolSizeCount = static_cast<uint32_t>(sizes.size());
    info.pPoolSizes = sizes.data();
    if (!VulkanSucceeded("vkCreateDescriptorPool",
                         vkCreateDescriptorPool(gVulkan.device, &info, nullptr, &gpu.descriptor_pool))) {
        gpu.descriptor_pool = VK_NULL_HANDLE;
        return EffectProblem{"out of descriptors", effect.file_name};
    }
    return std::nullopt;
}

// The colour attachments of a graphics pass.
struct PassTargets {
    // The three vectors run in parallel: entry k holds the image, the view and the format of
    // attachment k.
    std::vector<const GpuImage*> images;
    std::vector<VkImageView> views;
    std::vector<VkFormat> formats;
    // The smallest width and height among the attachments, which become the framebuffer's size.
    uint32_t width = 0;
    uint32_t height = 0;
};

// Null when the target cannot be drawn into.
GpuImage* TargetImage(Runtime& runtime, Effect& effect, const std::string& name)
{
    const fxlang::fx_texture* texture = FindTexture(effect.module, name);
    if (!texture) return nullptr;
    GpuImage* image = nullptr;
    // Drawing into "COLOR" goes to the back buffer itself. Sampling is a different matter:
    // WriteDescriptors looks out for back_buffer_copy there, so a pass can read the old picture
    // while it draws the new one.
    if (texture->semantic == "COLOR") {
        image = &runtime.back_buffer;
    } else {
        image = runtime.UploadTextures(*texture, effect);
    }
    // The runtime's empty and depth images are refused as targets, and so is an image that has no
    // attachment view.
    if (!image || image == &runtime.empty_image || image == &runtime.depth_image || !image->attachmentView)
        return nullptr;
    return image;
}

// Turns the target names of a graphics pass into attachments and notes on the pass what it will
// change: the back buffer through a flag, other images through modified_images. It has to run
// before WriteDescriptors and CreateGraphicsPass, which both read the result.
Outcome CollectTargets(Runtime& runtime, Effect& effect, const fxlang::fx_pass& pass, const std::string& label,
                       PassGpu& passGpu, PassTargets& targets)
{
    for (size_t k = 0; k < pass.target_names.size(); ++k) {
        const std::string& name = pass.target_names[k];
        GpuImage* image = nullptr;
        if (name.empty()) {
            // An empty first name stands for the back buffer, while a later empty name ends the
            // list. So {"", "A"} draws into the back buffer and A, but {"A", "", "B"} draws into A
            // alone.
            if (k > 0) break;
            image = &runtime.back_buffer;
        } else {
            image = TargetImage(runtime, effect, name);
            if (!image) return EffectProblem{"a render target is missing", label};
        }
        if (image == &runtime.back_buffer)
            passGpu.writes_back_buffer = true;
        else
            passGpu.modified_images.push_back(image);
        // The sRGB view is used only when the pass asks for it and the format has an sRGB
        // counterpart; SrgbTwin giving back the same format counts as having none. View and format
        // must be switched together, since Vulkan requires a framebuffer view to have the format
        // its render pass declares.
        const VkFormat twin = SrgbTwin(image->format);
        const bool srgb = pass.srgb_output && twin != image->format;
        targets.images.push_back(image);
        targets.views.push_back(srgb ? image->srgbAttachmentView : image->attachmentView);
        targets.formats.push_back(srgb ? twin : image->format);
        // The first image sets the size and later ones can only shrink it, because a framebuffer
        // may not be larger than any of its attachments. Targets of 1920x1080 and 960x1200 give
        // 960x1080.
        targets.width = targets.images.size() == 1 ? image->width : std::min(targets.width, image->width);
        targets.height = targets.images.size() == 1 ? image->height : std::min(targets.height, image->height);
    }
    passGpu.target_count = static_cast<uint32_t>(targets.images.size());
    if (!targets.images.empty()) passGpu.render_size = {targets.images[0]->width, targets.images[0]->height};
    return std::nullopt;
}

// All bindings of a set share one descriptor type and are visible to every shader stage, so the
// same helper serves graphics and compute passes. An empty list is valid and gives a layout
// without bindings; null means that Vulkan refused.
VkDescriptorSetLayout CreateSetLayout(VkDescriptorType type, const std::vector<uint32_t>& bindings)
{
    std::vector<VkDescriptorSetLayoutBinding> entries;
    for (uint32_t binding : bindings) {
        VkDescriptorSetLayoutBinding entry{};
        entry.binding = binding;
        entry.descriptorType = type;
        entry.descriptorCount = 1;
        entry.stageFlags = VK_SHADER_STAGE_ALL;
        entries.push_back(entry);
    }
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<uint32_t>(entries.size());
    info.pBindings = entries.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateDescriptorSetLayout",
                         vkCreateDescriptorSetLayout(gVulkan.device, &info, nullptr, &layout)))
        return VK_NULL_HANDLE;
    return layout;
}

std::vector<uint32_t> BindingsOf(const std::vector<fxlang::fx_binding>& slots)
{
    std::vector<uint32_t> bindings;
    for (const fxlang::fx_binding& slot : slots) bindings.push_back(slot.binding);
    return bindings;
}

// Gives each pass the same three sets: 0 for uniforms, 1 for textures, 2 for storage images. A
// set's number is its position in set_layouts, so a pass without textures still gets an empty set
// 1, which keeps storage images at number 2. The descriptor pool must exist by now.
Outcome CreateLayoutsAndSets(const fxlang::fx_pass& pass, const std::string& label, EffectGpu& gpu, PassGpu& passGpu)
{
    passGpu.set_layouts[0] = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, {0});
    if (!passGpu.set_layouts[0]) return EffectProblem{"out of memory", label};
    passGpu.set_layouts[1] = CreateSetLayout(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, BindingsOf(pass.texture_slots));
    if (!passGpu.set_layouts[1]) return EffectProblem{"out of memory", label};
    passGpu.set_layouts[2] = CreateSetLayout(VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, BindingsOf(pass.storage_slots));
    if (!passGpu.set_layouts[2]) return EffectProblem{"out of memory", label};

    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 3;
    layoutInfo.pSetLayouts = passGpu.set_layouts.data();
    if (!VulkanSucceeded("vkCreatePipelineLayout",
                         vkCreatePipelineLayout(gVulkan.device, &layoutInfo, nullptr, &passGpu.layout))) {
        passGpu.layout = VK_NULL_HANDLE;
        return EffectProblem{"out of memory", label};
    }

    VkDescriptorSetAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocation.descriptorPool = gpu.descriptor_pool;
    allocation.descriptorSetCount = 3;
    allocation.pSetLayouts = passGpu.set_layouts.data();
    if (!VulkanSucceeded("vkAllocateDescriptorSets",
                         vkAllocateDescriptorSets(gVulkan.device, &allocation, passGpu.sets.data()))) {
        passGpu.sets = {};
        return EffectProblem{"out of descriptors", label};
    }
    return std::nullopt;
}

// Fills the three sets that CreateLayoutsAndSets allocated. The records are collected first and
// sent in a single update at the end, so a missing texture or sampler returns before anything has
// been written to the sets.
Outcome WriteDescriptors(Runtime& runtime, Effect& effect, const fxlang::fx_pass& pass, const std::string& label,
                         const PassTargets& targets, EffectGpu& gpu, PassGpu& passGpu)
{
    const fxlang::fx_module& module = effect.module;
    // The write records point into these, so they must not grow while writes are collected.
    std::vector<VkDescriptorImageInfo> images;
    // Room for every slot up front: a push_back that reallocated would leave the pImageInfo
    // pointers of earlier writes dangling.
    images.reserve(pass.texture_slots.size() + pass.storage_slots.size());
    std::vector<VkWriteDescriptorSet> writes;

    // The write record points at this local, which therefore has to live until
    // vkUpdateDescriptorSets has run.
    const VkDescriptorBufferInfo uniforms{gpu.uniform_buffer.buffer, 0, VK_WHOLE_SIZE};
    writes.push_back(DescriptorWrite(passGpu.sets[0], 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER));
    writes.back().pBufferInfo = &uniforms;

    for (const fxlang::fx_binding& slot : pass.texture_slots) {
        if (slot.index >= module.samplers.size()) return EffectProblem{"a texture is missing", label};
        const fxlang::fx_sampler& sampler = module.samplers[slot.index];
        const fxlang::fx_texture* texture = FindTexture(module, sampler.texture);
        const GpuImage* image = texture ? runtime.UploadTextures(*texture, effect) : nullptr;
        if (!image) return EffectProblem{"a texture is missing", label};
        // A pass cannot read what it draws into.
        if (std::find(targets.images.begin(), targets.images.end(), image) != targets.images.end())
            image = &runtime.empty_image;
        // The swap for the empty image above comes before the view is chosen, so the descriptor
        // never refers to an attachment of the same pass. For a compute pass the target list is
        // empty and nothing is swapped. A pass that draws the back buffer and samples its copy is
        // not affected either, as those are two images.
        const VkSampler handle = runtime.GetSampler(sampler);
        if (!handle) return EffectProblem{"out of samplers", label};
        if (image == &runtime.back_buffer_copy)
            passGpu.color_bindings.push_back({slot.binding, handle, slot.srgb != 0});
        // Remembered with sampler and sRGB choice, so that these bindings can later be written
        // again with another picture. CreateInPlaceTextures also uses the list to decide whether a
        // second texture set is worth having.
        images.push_back({handle, slot.srgb ? image->srgbSampledView : image->sampledView, VK_IMAGE_LAYOUT_GENERAL});
        writes.push_back(DescriptorWrite(passGpu.sets[1], slot.binding, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER));
        writes.back().pImageInfo = &images.back();
    }

    for (const fxlang::fx_binding& slot : pass.storage_slots) {
        if (slot.index >= module.storages.size()) return EffectProblem{"a storage texture is missing", label};
        const fxlang::fx_storage& storage = module.storages[slot.index];
        const fxlang::fx_texture* texture = FindTexture(module, storage.texture);
        GpuImage* image = texture ? runtime.UploadTextures(*texture, effect) : nullptr;
        // A storage binding names one mip level, and each level has a view of its own. With 4
        // views, levels 0 to 3 are accepted and level 4 is refused.
        if (!image || storage.mip_level >= image->mipStorageViews.size())
            return EffectProblem{"a storage texture is missing", label};
        // A storage image counts as modified by the pass, just like a render target.
        passGpu.modified_images.push_back(image);
        images.push_back({VK_NULL_HANDLE, image->mipStorageViews[storage.mip_level], VK_IMAGE_LAYOUT_GENERAL});
        writes.push_back(DescriptorWrite(passGpu.sets[2], slot.binding, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE));
        writes.back().pImageInfo = &images.back();
    }

    vkUpdateDescriptorSets(gVulkan.device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
    return std::nullopt;
}

// Needs the pass layout from CreateLayoutsAndSets and the module that CreateShaderModules stored
// under the shader's name; the same name is handed on to the pipeline.
Outcome CreateComputePass(Runtime& runtime, const fxlang::fx_pass& pass, const std::string& label, EffectGpu& gpu,
                          PassGpu& passGpu)
{
    const auto module = gpu.shader_modules.find(pass.compute_shader);
    if (module == gpu.shader_modules.end()) return EffectProblem{"its compute shader is missing", label};
    passGpu.pipeline = CreatePassComputePipeline(gVulkan.device, runtime.pipeline_cache, module->second,
                                                 pass.compute_shader.c_str(), passGpu.layout);
    if (!passGpu.pipeline) return EffectProblem{"the graphics card rejected a compute shader", label};
    // A size of zero becomes one, because a dispatch with a zero dimension runs nothing: 240 x 135
    // x 0 turns into 240 x 135 x 1.
    passGpu.dispatch = {std::max(1u, pass.size_x), std::max(1u, pass.size_y), std::max(1u, pass.size_z)};
    return std::nullopt;
}

// Decides whether a pass could draw into another picture with the same result. Blending, stencil,
// a partial colour mask or a discard would let old pixels show through, and a vertex shader that
// reads resources could move its geometry from frame to frame. Whether the triangles cover every
// pixel is not settled here; that is what PassGpu::coverage is for.
bool Redirectable(const Runtime& runtime, const Effect& effect, const fxlang::fx_pass& pass, const PassTargets& targets,
                  const VkViewport& viewport, const PassGpu& passGpu)
{
    const auto vertex = effect.spirv.find(pass.vertex_shader);
    const auto pixel = effect.spirv.find(pass.pixel_shader);
    // The order of the tests matters: formats[0] may be read only once target_count is known to be
    // 1, and the shader words only once both lookups have succeeded. Comparing the floats exactly
    // is fine, since an unset pass size is converted from the same integer as the target size.
    return passGpu.writes_back_buffer && passGpu.target_count == 1 && !passGpu.uses_stencil && !pass.blend_on[0] &&
           pass.color_mask[0] == 0xF && targets.formats[0] == runtime.back_buffer.format &&
           TopologyOf(pass.topology) == VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST &&
           viewport.width == static_cast<float>(targets.width) &&
           viewport.height == static_cast<float>(targets.height) && vertex != effect.spirv.end() &&
           pixel != effect.spirv.end() && ShaderReadsOnlyItsInputs(vertex->second) && !ShaderMayDiscard(pixel->second);
}

// Makes render pass, framebuffer and pipeline, in that order because each one needs the one
// before. stencilUsed is shared by the passes of one technique, so the result depends on calling
// this in pass order.
Outcome CreateGraphicsPass(Runtime& runtime, const Effect& effect, const fxlang::fx_pass& pass,
                           const std::string& label, const PassTargets& targets, bool& stencilUsed, EffectGpu& gpu,
                           PassGpu& passGpu)
{
    const uint32_t w = targets.width;
    const uint32_t h = targets.height;
    VkViewport viewport{};
    // A pass may set its own drawing size; zero means the size of the targets. The scissor keeps
    // to the targets in either case.
    viewport.width = static_cast<float>(pass.size_x != 0 ? pass.size_x : w);
    viewport.height = static_cast<float>(pass.size_y != 0 ? pass.size_y : h);
    viewport.maxDepth = 1.0f;
    const VkRect2D scissor{{0, 0}, {w, h}};

    if (pass.stencil_on) {
        if (!runtime.stencil_image.image) {
            Log(LogInfo, "%s (%s) uses stencil, which the graphics card does not have.",
                platform::Name(effect.file_name), platform::Name(label));
        } else {
            const float imageWidth = static_cast<float>(runtime.image_width);
            const float imageHeight = static_cast<float>(runtime.image_height);
            // Stencil is used only when viewport and targets both have exactly the runtime's image
            // size. With a 1920x1080 image, a pass that draws into a 960x540 target is still
            // created, but without stencil.
            passGpu.uses_stencil = viewport.width == imageWidth && viewport.height == imageHeight &&
                                   w == runtime.image_width && h == runtime.image_height;
            // The first pass of a technique that really uses stencil clears it, and later ones
            // build on what it left. A pass that lost its stencil to the size test does not count
            // as the first.
            if (passGpu.uses_stencil && !stencilUsed) {
                passGpu.clear_stencil = true;
                stencilUsed = true;
            }
        }
    }

    RenderPassRequest renderPass;
    renderPass.target_formats = targets.formats;
    renderPass.clear_targets = passGpu.clear_targets;
    renderPass.uses_stencil = passGpu.uses_stencil;
    renderPass.clear_stencil = passGpu.clear_stencil;
    renderPass.stencil_format = runtime.stencil_format;
    passGpu.render_pass = CreatePassRenderPass(gVulkan.device, renderPass);
    if (!passGpu.render_pass) return EffectProblem{"out of memory", label};

    std::vector<VkImageView> views = targets.views;
    // The stencil view goes behind the colour views. Vulkan matches views to render pass
    // attachments by index, so this order and the one in CreatePassRenderPass have to agree.
    if (passGpu.uses_stencil) views.push_back(runtime.stencil_image.attachmentView);
    VkFramebufferCreateInfo framebuffer{};
    framebuffer.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebuffer.renderPass = passGpu.render_pass;
    framebuffer.attachmentCount = static_cast<uint32_t>(views.size());
    framebuffer.pAttachments = views.data();
    framebuffer.width = w;
    framebuffer.height = h;
    framebuffer.layers = 1;
    if (!VulkanSucceeded("vkCreateFramebuffer",
                         vkCreateFramebuffer(gVulkan.device, &framebuffer, nullptr, &passGpu.framebuffer))) {
        passGpu.framebuffer = VK_NULL_HANDLE;
        return EffectProblem{"out of memory", label};
    }

    const auto vertex = gpu.shader_modules.find(pass.vertex_shader);
    // A vertex shader is required, while a pass without a pixel shader goes on with a null module.
    if (vertex == gpu.shader_modules.end()) return EffectProblem{"its vertex shader is missing", label};
    const auto pixel =
        pass.pixel_shader.empty() ? gpu.shader_modules.end() : gpu.shader_modules.find(pass.pixel_shader);

    GraphicsPipelineRequest request;
    request.pass = &pass;
    request.vertex = vertex->second;
    request.pixel = pixel == gpu.shader_modules.end() ? VK_NULL_HANDLE : pixel->second;
    request.layout = passGpu.layout;
    request.render_pass = passGpu.render_pass;
    request.target_count = passGpu.target_count;
    request.viewport = viewport;
    request.scissor = scissor;
    request.uses_stencil = passGpu.uses_stencil;
    request.independent_blend = gVulkan.independentBlend;
    passGpu.pipeline = CreatePassGraphicsPipeline(gVulkan.device, runtime.pipeline_cache, request);
    if (!passGpu.pipeline) return EffectProblem{"the graphics card rejected a shader", label};
    // Comes last because the test reads uses_stencil, which is settled further up.
    passGpu.redirectable = Redirectable(runtime, effect, pass, targets, viewport, passGpu);
    return std::nullopt;
}

// A copy of the texture set of a pass that may run first, for the runtime to point its "COLOR"
// bindings at the captured picture. Without one the pass simply samples the copy.
void CreateInPlaceTextures(const fxlang::fx_pass& pass, EffectGpu& gpu, PassGpu& passGpu)
{
    // Without a binding that samples "COLOR" there is nothing to point elsewhere, so the ordinary
    // texture set will do.
    if (!passGpu.redirectable || passGpu.color_bindings.empty()) return;
    VkDescriptorSetAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocation.descriptorPool = gpu.descriptor_pool;
    allocation.descriptorSetCount = 1;
    allocation.pSetLayouts = &passGpu.set_layouts[1];
    // Running out here does not fail the effect: the null handle means that there is no second
    // set.
    if (vkAllocateDescriptorSets(gVulkan.device, &allocation, &passGpu.in_place_textures) != VK_SUCCESS) {
        passGpu.in_place_textures = VK_NULL_HANDLE;
        return;
    }
    // Every texture binding is copied, not just the "COLOR" ones, so the second set is complete on
    // its own. The source set must have been written already, which is why CreatePass calls this
    // after WriteDescriptors.
    std::vector<VkCopyDescriptorSet> copies;
    for (const fxlang::fx_binding& slot : pass.texture_slots) {
        VkCopyDescriptorSet copy{};
        copy.sType = VK_STRUCTURE_TYPE_COPY_DESCRIPTOR_SET;
        copy.srcSet = passGpu.sets[1];
        copy.srcBinding = slot.binding;
        copy.dstSet = passGpu.in_place_textures;
        copy.dstBinding = slot.binding;
        copy.descriptorCount = 1;
        copies.push_back(copy);
    }
    vkUpdateDescriptorSets(gVulkan.device, 0, nullptr, static_cast<uint32_t>(copies.size()), copies.data());
}

// Builds one pass in an order its parts depend on: targets are known before descriptors are
// written, since a texture that is also a target gets replaced, and the pipeline layout exists
// before the pipeline. A compute pass skips the targets and ends with its pipeline.
Outcome CreatePass(Runtime& runtime, Effect& effect, const fxlang::fx_technique& technique, const fxlang::fx_pass& pass,
                   bool& stencilUsed, EffectGpu& gpu, PassGpu& passGpu)
{
    passGpu.compute = !pass.compute_shader.empty();
    passGpu.clear_targets = pass.clear_targets != 0;
    passGpu.auto_mipmaps = pass.auto_mipmaps != 0;
    passGpu.vertex_count = pass.vertex_count;
    const std::string label = PassLabel(technique, pass);

    PassTargets targets;
    if (!passGpu.compute) {
        if (Outcome failed = CollectTargets(runtime, effect, pass, label, passGpu, targets)) return failed;
    }
    if (Outcome failed = CreateLayoutsAndSets(pass, label, gpu, passGpu)) return failed;
    if (Outcome failed = WriteDescriptors(runtime, effect, pass, label, targets, gpu, passGpu)) return failed;
    if (passGpu.compute) return CreateComputePass(runtime, pass, label, gpu, passGpu);
    if (Outcome failed = CreateGraphicsPass(runtime, effect, pass, label, targets, stencilUsed, gpu, passGpu))
        return failed;
    CreateInPlaceTextures(pass, gpu, passGpu);
    return std::nullopt;
}

}  // namespace

std::string PassLabel(const fxlang::fx_technique& technique, const fxlang::fx_pass& pass)
{
    return pass.name.empty() ? technique.name : technique.name + "/" + pass.name;
}

// Destroys first and resets afterwards, because gpu may be the very object that effect.gpu keeps
// alive. gpu_failed stays set until DestroyEffectGpu clears it. The constant false lets a caller
// report and return in one statement.
bool FailEffectGpu(Effect& effect, EffectGpu& gpu, const char* reason, const std::string& detail)
{
    LogToMessages(LogWarning, "%s could not start: %s (%s).", platform::Name(effect.file_name), platform::Said(reason),
                  platform::Said(detail));
    DestroyEffectObjects(gpu);
    effect.gpu.reset();
    effect.gpu_failed = true;
    return false;
}

bool Runtime::CreateEffectGpu(Effect& effect)
{
    const std::shared_ptr<EffectGpu> gpu = std::make_shared<EffectGpu>();
    // Nothing the driver cannot take may reach it: a cache file or an effect can ask for anything.
    if (std::optional<EffectProblem> problem = CheckEffect(effect, device_limits))
        return FailEffectGpu(effect, *gpu, problem->reason, problem->detail);
    // At least 16 bytes, since Vulkan allows no empty buffer and each pass binds the uniform
    // buffer even when the effect has no variables.
    const VkDeviceSize uniformBytes = std::max<VkDeviceSize>(16, effect.values.size());
    if (!gVulkan.CreateBuffer(gpu->uniform_buffer, uniformBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false))
        return FailEffectGpu(effect, *gpu, "no memory for its variables", effect.file_name);
    if (Outcome failed = CreateShaderModules(effect, *gpu))
        return FailEffectGpu(effect, *gpu, failed->reason, failed->detail);
    if (Outcome failed = CreateDescriptorPool(effect, *gpu))
        return FailEffectGpu(effect, *gpu, failed->reason, failed->detail);

    const std::vector<fxlang::fx_technique>& techniques = effect.module.techniques;
    // gpu->passes mirrors the module: passes[t][p] belongs to pass p of technique t.
    gpu->passes.resize(techniques.size());
    for (size_t t = 0; t < techniques.size(); ++t) {
        // Starts anew for each technique, so each one clears the stencil for itself.
        bool stencilUsed = false;
        for (const fxlang::fx_pass& pass : techniques[t].passes) {
            // The record enters the vector before it is filled, so that a failure halfway leaves
            // its handles where FailEffectGpu finds them. The reference is good only for this
            // round, as the next emplace_back may move the records.
            gpu->passes[t].emplace_back();
            PassGpu& passGpu = gpu->passes[t].back();
            if (Outcome failed = CreatePass(*this, effect, techniques[t], pass, stencilUsed, *gpu, passGpu))
                return FailEffectGpu(effect, *gpu, failed->reason, failed->detail);
        }
    }

    // Published only when complete, so effect.gpu never leads to a half-built set of objects.
    effect.gpu = gpu;
    Log(LogInfo, "%s is ready.", platform::Name(effect.file_name));
    return true;
}

// Does nothing for an effect without objects. It does not wait for the graphics card, so its work
// with them has to be over; DestroyEffectGpu sees to that by waiting for the device first.
void Runtime::FreeEffectGpu(Effect& effect)
{
    if (!effect.gpu) return;
    DestroyEffectObjects(*effect.gpu);
    effect.gpu.reset();
}

// Releases what all effects hold on the device, in a fixed order: pending uploads are gathered,
// the device is waited for, and only then are objects and pooled images destroyed.
void Runtime::DestroyEffectGpu()
{
    if (!gVulkan.device) return;
    if (upload_commands) {
        // Recorded but never submitted: it only needs freeing with its staging buffers.
        vkEndCommandBuffer(upload_commands);
        // The null fence marks a batch that was never submitted. Moving it into the list lets
        // ReleaseFinishedUploads deal with it together with the real submissions.
        submitted_uploads.push_back({upload_commands, VK_NULL_HANDLE, std::move(upload_staging)});
        upload_commands = VK_NULL_HANDLE;
        upload_staging.clear();
    }
    vkDeviceWaitIdle(gVulkan.device);
    ReleaseFinishedUploads(true);
    for (Effect& effect : effects) {
        FreeEffectGpu(effect);
        // A failure belonged to the old objects, so the effect may be tried again later.
        effect.gpu_failed = false;
    }
    for (auto& [key, texture] : texture_pool) DestroyImage(gVulkan, texture.image);
}

}  // namespace fx
