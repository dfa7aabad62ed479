/*
 * Draws ImGui's finished draw data with Vulkan, inside a render pass the caller has begun. Init
 * makes the one pipeline, sampler and descriptor pool; UploadFonts turns the atlas into a texture;
 * Render copies all vertices and indices into the buffers of the current frame slot and records
 * one indexed draw per visible command. A texture ID is a descriptor set from the pool, so fonts
 * and pictures take the same path. The frame counter ties it together: it picks the slot and
 * decides when a removed texture's set may be freed.
 */
#include "ui/interface_renderer.hpp"

#include "core/gpu/descriptor_writes.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/graphics_pipeline.hpp"
#include "core/gpu/vulkan_result.hpp"

#include <algorithm>
#include <cstring>
#include <span>

// Generated from the interface shaders at build time.
extern const std::span<const unsigned char> kInterfaceVertexShader;
extern const std::span<const unsigned char> kInterfaceFragmentShader;

namespace ui {

namespace {

// Counts every live set: the font's, those from AddTexture, and removed ones still waiting to be
// freed.
constexpr uint32_t MaxTextures = 1024;
constexpr VkDeviceSize SmallestBuffer = 64 * 1024;

// Pushed to the vertex stage as raw bytes, so its layout must match the shader's push constant
// block.
struct Transform {
    float Scale[2];
    float Translate[2];
};

// Clears the handle as well, which lets Shutdown run after a partly failed Init or a second time
// without destroying anything twice.
template <typename Handle, typename Destroy>
void DestroyHandle(Handle& handle, Destroy destroy)
{
    if (handle) destroy(gVulkan.device, handle, nullptr);
    handle = VK_NULL_HANDLE;
}

VkShaderModule MakeShader(std::span<const unsigned char> code)
{
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan counts the size in bytes but reads 32-bit words: the embedded code must be aligned to
    // four bytes and its length a multiple of four.
    info.codeSize = code.size();
    info.pCode = reinterpret_cast<const uint32_t*>(code.data());
    VkShaderModule module = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateShaderModule", vkCreateShaderModule(gVulkan.device, &info, nullptr, &module)))
        return VK_NULL_HANDLE;
    return module;
}

VkPipeline MakePipeline(VkRenderPass renderPass, VkPipelineLayout layout)
{
    VkShaderModule vertex = MakeShader(kInterfaceVertexShader);
    VkShaderModule fragment = MakeShader(kInterfaceFragmentShader);
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vertex && fragment) {
        const VkPipelineShaderStageCreateInfo stages[2] = {
            ShaderStageOf(VK_SHADER_STAGE_VERTEX_BIT, vertex, "main"),
            ShaderStageOf(VK_SHADER_STAGE_FRAGMENT_BIT, fragment, "main"),
        };

        const VkVertexInputBindingDescription binding = {0, sizeof(ImDrawVert), VK_VERTEX_INPUT_RATE_VERTEX};
        // The locations 0, 1 and 2 must match the vertex shader's inputs. The UNORM format hands
        // the packed colour bytes to the shader as floats from 0 to 1.
        const VkVertexInputAttributeDescription attributes[3] = {
            {0, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(ImDrawVert, pos)},
            {1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(ImDrawVert, uv)},
            {2, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(ImDrawVert, col)},
        };
        VkPipelineVertexInputStateCreateInfo vertexInput{};
        vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
        vertexInput.vertexBindingDescriptionCount = 1;
        vertexInput.pVertexBindingDescriptions = &binding;
        vertexInput.vertexAttributeDescriptionCount = 3;
        vertexInput.pVertexAttributeDescriptions = attributes;

        // Straight alpha over the picture below; the alpha that is left stays meaningful for
        // an interface image composited later.
        VkPipelineColorBlendAttachmentState blend{};
        blend.blendEnable = VK_TRUE;
        blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        blend.colorBlendOp = VK_BLEND_OP_ADD;
        // One and not source alpha, so that coverage adds up properly: alpha 0.5 over a cleared
        // target leaves 0.5, where a source alpha factor would leave 0.25. A second layer of 0.5
        // gives 0.5 + 0.5 x 0.5 = 0.75.
        blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        blend.alphaBlendOp = VK_BLEND_OP_ADD;
        blend.colorWriteMask =
            VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;

        GraphicsPipelineSetup setup;
        setup.stages = stages;
        setup.vertexInput = &vertexInput;
        setup.blends = {&blend, 1};
        setup.layout = layout;
        setup.renderPass = renderPass;
        MakeGraphicsPipeline(gVulkan.device, VK_NULL_HANDLE, setup, pipeline);
    }
    // A pipeline no longer needs its shader modules once it is made, so they go whether or not it
    // was. Either may be null here.
    DestroyHandle(vertex, vkDestroyShaderModule);
    DestroyHandle(fragment, vkDestroyShaderModule);
    return pipeline;
}

// Makes the one-channel atlas read as white with the coverage in alpha: a texel of 0.4 samples as
// (1, 1, 1, 0.4). The same fragment shader can then serve glyphs and colour pictures.
VkImageView MakeCoverageView(VkImage image)
{
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = VK_FORMAT_R8_UNORM;
    info.components = {VK_COMPONENT_SWIZZLE_ONE, VK_COMPONENT_SWIZZLE_ONE, VK_COMPONENT_SWIZZLE_ONE,
                       VK_COMPONENT_SWIZZLE_R};
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkCreateImageView", vkCreateImageView(gVulkan.device, &info, nullptr, &view)))
        return VK_NULL_HANDLE;
    return view;
}

// Grows the buffer to hold the bytes; its old contents are not kept.
bool EnsureBuffer(GpuBuffer& buffer, VkDeviceSize bytes, VkBufferUsageFlags usage)
{
    if (buffer.buffer && buffer.size >= bytes) return true;
    // The old buffer goes at once, so the GPU must be done with the frame that last used this
    // slot.
    gVulkan.DestroyBuffer(buffer);
    // Doubling keeps a slowly growing interface from reallocating in each frame: 100,000 bytes get
    // a buffer of 131,072.
    VkDeviceSize size = SmallestBuffer;
    while (size < bytes) size *= 2;
    return gVulkan.CreateBuffer(buffer, size, usage, true, false);
}

void FlushBuffer(const GpuBuffer& buffer)
{
    // Coherent memory needs no flush. Otherwise the writes must be flushed before the GPU reads
    // them, and the whole size is named because a partial range would have to keep to the device's
    // atom size.
    if (buffer.coherent) return;
    VkMappedMemoryRange range{};
    range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
    range.memory = buffer.memory;
    range.size = VK_WHOLE_SIZE;
    vkFlushMappedMemoryRanges(gVulkan.device, 1, &range);
}

VkDescriptorSet SetOf(ImTextureID texture)
{
    return reinterpret_cast<VkDescriptorSet>(texture);
}

}  // namespace

bool InterfaceRenderer::Init(VkRenderPass renderPass, uint32_t framesInFlight, std::string& error)
{
    RenderPass = renderPass;
    // At least one slot, because Render takes the frame number modulo this count.
    Frames.resize(framesInFlight > 0 ? framesInFlight : 1);

    VkDescriptorSetLayoutBinding binding{};
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setInfo.bindingCount = 1;
    setInfo.pBindings = &binding;

    const VkPushConstantRange pushRange = {VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(Transform)};
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 1;
    // Only the address is taken here. The handle is filled in by the first call of the chain
    // below, before vkCreatePipelineLayout reads it.
    layoutInfo.pSetLayouts = &SetLayout;
    layoutInfo.pushConstantRangeCount = 1;
    layoutInfo.pPushConstantRanges = &pushRange;

    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    samplerInfo.magFilter = VK_FILTER_LINEAR;
    samplerInfo.minFilter = VK_FILTER_LINEAR;
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    samplerInfo.addressModeU = samplerInfo.addressModeV = samplerInfo.addressModeW =
        VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.maxLod = 0.25f;

    const VkDescriptorPoolSize poolSize = {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, MaxTextures};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Without this flag single sets could not be given back, as Render and UploadFonts do.
    poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    poolInfo.maxSets = MaxTextures;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;

    // The order matters: the pipeline layout needs the set layout, and the pipeline needs the
    // pipeline layout. The chain stops at the first failure, and Shutdown then releases whatever
    // was made.
    const bool made =
        VulkanSucceeded("vkCreateDescriptorSetLayout",
                        vkCreateDescriptorSetLayout(gVulkan.device, &setInfo, nullptr, &SetLayout)) &&
        VulkanSucceeded("vkCreatePipelineLayout",
                        vkCreatePipelineLayout(gVulkan.device, &layoutInfo, nullptr, &PipelineLayout)) &&
        VulkanSucceeded("vkCreateSampler", vkCreateSampler(gVulkan.device, &samplerInfo, nullptr, &Sampler)) &&
        VulkanSucceeded("vkCreateDescriptorPool", vkCreateDescriptorPool(gVulkan.device, &poolInfo, nullptr, &Pool)) &&
        (Pipeline = MakePipeline(renderPass, PipelineLayout)) != VK_NULL_HANDLE;
    if (!made) {
        error = "Could not prepare the graphics card to draw the interface.";
        Shutdown();
        return false;
    }
    return true;
}

void InterfaceRenderer::Shutdown()
{
    if (!gVulkan.device) return;
    // Nothing below may be destroyed while submitted work still uses it. Texture IDs handed out
    // earlier are invalid from here on, since their sets go with the pool.
    vkDeviceWaitIdle(gVulkan.device);
    for (FrameBuffers& frame : Frames) {
        gVulkan.DestroyBuffer(frame.Vertices);
        gVulkan.DestroyBuffer(frame.Indices);
    }
    Frames.clear();
    Retired.clear();
    // Destroying the pool frees every set made from it.
    DestroyHandle(Pool, vkDestroyDescriptorPool);
    FontSet = VK_NULL_HANDLE;
    DestroyHandle(FontView, vkDestroyImageView);
    DestroyImage(gVulkan, FontImage);
    DestroyHandle(Pipeline, vkDestroyPipeline);
    DestroyHandle(Sampler, vkDestroySampler);
    DestroyHandle(PipelineLayout, vkDestroyPipelineLayout);
    DestroyHandle(SetLayout, vkDestroyDescriptorSetLayout);
    RenderPass = VK_NULL_HANDLE;
}

// Needs a successful Init, as the font's set comes from its pool. Call it again whenever the atlas
// is rebuilt; the old image, view and set are then replaced. On failure it returns false, and what
// was made so far is left for the next upload or Shutdown to release.
bool InterfaceRenderer::UploadFonts()
{
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    if (!pixels || width <= 0 || height <= 0) return false;

    if (FontImage.image) {
        // Frames in flight may still read the old atlas.
        vkQueueWaitIdle(gVulkan.queue);
        if (FontSet) vkFreeDescriptorSets(gVulkan.device, Pool, 1, &FontSet);
        FontSet = VK_NULL_HANDLE;
        DestroyHandle(FontView, vkDestroyImageView);
        DestroyImage(gVulkan, FontImage);
    }
    // One byte a pixel: an atlas of 512 x 256 takes 131,072 bytes.
    const VkDeviceSize bytes = static_cast<VkDeviceSize>(width) * static_cast<VkDeviceSize>(height);
    GpuBuffer staging;
    if (!CreateImage(gVulkan, FontImage, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1,
                     VK_FORMAT_R8_UNORM, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT) ||
        !gVulkan.CreateBuffer(staging, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false)) {
        // The image may exist already when it was the staging buffer that failed.
        DestroyImage(gVulkan, FontImage);
        return false;
    }
    std::memcpy(staging.mapped, pixels, bytes);
    FlushBuffer(staging);
    VkCommandBuffer commands = gVulkan.BeginOneShot();
    bool uploaded = false;
    if (commands) {
        InitImageLayout(commands, FontImage);
        // The row length and image height stay zero, which tells Vulkan that the rows are tightly
        // packed, as ImGui's atlas is.
        VkBufferImageCopy copy{};
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
        vkCmdCopyBufferToImage(commands, staging.buffer, FontImage.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
        // Orders the copy before later work that samples the atlas.
        FullBarrier(commands);
        uploaded = gVulkan.SubmitOneShot(commands);
    }
    gVulkan.DestroyBuffer(staging);
    // A failure passes down the chain: without an upload there is no view, without a view no set,
    // and the atlas then gets a null texture ID.
    FontView = uploaded ? MakeCoverageView(FontImage.image) : VK_NULL_HANDLE;
    FontSet = FontView ? SetOf(AddTexture(FontView)) : VK_NULL_HANDLE;
    atlas->SetTexID(reinterpret_cast<ImTextureID>(FontSet));
    return FontSet != VK_NULL_HANDLE;
}

// The view stays the caller's and must live until no frame draws with the set. The layout is the
// one the image is in when sampled. Returns null when no set can be allocated, for instance from a
// full pool.
ImTextureID InterfaceRenderer::AddTexture(VkImageView view, VkImageLayout layout)
{
    VkDescriptorSetAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocation.descriptorPool = Pool;
    allocation.descriptorSetCount = 1;
    allocation.pSetLayouts = &SetLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (!VulkanSucceeded("vkAllocateDescriptorSets", vkAllocateDescriptorSets(gVulkan.device, &allocation, &set)))
        return nullptr;
    WriteSampledImage(set, 0, Sampler, view, layout);
    return reinterpret_cast<ImTextureID>(set);
}

void InterfaceRenderer::RemoveTexture(ImTextureID texture)
{
    // Freeing is put off, since frames still in flight may draw with the set. FrameCount is the
    // number of the last frame rendered, the latest one that can have used it.
    if (texture) Retired.push_back({SetOf(texture), FrameCount});
}

// Call it once for each frame, even when there is nothing to draw: each call moves on to the next
// buffer slot and lets removed textures go. The render pass begun on the command buffer must be
// compatible with the one given to Init.
void InterfaceRenderer::Render(const ImDrawData* data, VkCommandBuffer commandBuffer)
{
    ++FrameCount;
    // Sets removed before the oldest frame still in flight was recorded are free to go.
    std::erase_if(Retired, [this](const RetiredSet& retired) {
        // With two slots, a set removed after frame 10 is kept in frames 11 and 12 (10 + 2 >= 12)
        // and freed in frame 13.
        if (retired.Frame + Frames.size() >= FrameCount) return false;
        vkFreeDescriptorSets(gVulkan.device, Pool, 1, &retired.Set);
        return true;
    });
    if (!data || data->TotalVtxCount <= 0) return;
    const float framebufferWidth = data->DisplaySize.x * data->FramebufferScale.x;
    const float framebufferHeight = data->DisplaySize.y * data->FramebufferScale.y;
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return;

    // With two slots, frame 7 writes to slot 1, last used by frame 5. The caller must have waited
    // for that frame to finish, or the copies below would overwrite data the GPU is still reading.
    FrameBuffers& frame = Frames[FrameCount % Frames.size()];
    const VkDeviceSize vertexBytes = static_cast<VkDeviceSize>(data->TotalVtxCount) * sizeof(ImDrawVert);
    const VkDeviceSize indexBytes = static_cast<VkDeviceSize>(data->TotalIdxCount) * sizeof(ImDrawIdx);
    if (!EnsureBuffer(frame.Vertices, vertexBytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT) ||
        !EnsureBuffer(frame.Indices, indexBytes, VK_BUFFER_USAGE_INDEX_BUFFER_BIT)) {
        return;
    }
    auto* vertices = static_cast<ImDrawVert*>(frame.Vertices.mapped);
    auto* indices = static_cast<ImDrawIdx*>(frame.Indices.mapped);
    // All lists go into the two buffers one after another, so each list's indices, which count
    // from its own first vertex, need a base when drawn.
    for (const ImDrawList* list : std::span(data->CmdLists, static_cast<size_t>(data->CmdListsCount))) {
        std::memcpy(vertices, list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        std::memcpy(indices, list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        vertices += list->VtxBuffer.Size;
        indices += list->IdxBuffer.Size;
    }
    FlushBuffer(frame.Vertices);
    FlushBuffer(frame.Indices);

    // Kept as a lambda because a draw list can ask for the same state again through
    // ImDrawCallback_ResetRenderState.
    const auto setUpState = [&] {
        vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, Pipeline);
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(commandBuffer, 0, 1, &frame.Vertices.buffer, &offset);
        vkCmdBindIndexBuffer(commandBuffer, frame.Indices.buffer, 0,
                             sizeof(ImDrawIdx) == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
        const VkViewport viewport = {0, 0, framebufferWidth, framebufferHeight, 0, 1};
        vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
        Transform transform;
        // Maps the display area to Vulkan's -1 to 1, with y pointing down in both, so nothing is
        // flipped. For a width of 800 starting at 100, Scale is 0.0025 and Translate -1.25: x =
        // 100 gives -1 and x = 900 gives 1. The size cannot be zero after the check above.
        transform.Scale[0] = 2.0f / data->DisplaySize.x;
        transform.Scale[1] = 2.0f / data->DisplaySize.y;
        transform.Translate[0] = -1.0f - data->DisplayPos.x * transform.Scale[0];
        transform.Translate[1] = -1.0f - data->DisplayPos.y * transform.Scale[1];
        vkCmdPushConstants(commandBuffer, PipelineLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof transform, &transform);
    };
    setUpState();

    const ImVec2 clipOffset = data->DisplayPos;
    const ImVec2 clipScale = data->FramebufferScale;
    uint32_t vertexBase = 0;
    uint32_t indexBase = 0;
    VkDescriptorSet bound = VK_NULL_HANDLE;
    for (const ImDrawList* list : std::span(data->CmdLists, static_cast<size_t>(data->CmdListsCount))) {
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.UserCallback) {
                if (command.UserCallback == ImDrawCallback_ResetRenderState) {
                    setUpState();
                    // Forgetting the bound set makes the next draw bind its own again, whatever a
                    // callback bound in between.
                    bound = VK_NULL_HANDLE;
                } else {
                    // Nothing is restored afterwards, so a callback that changes the command
                    // buffer's state must be followed by a reset command.
                    command.UserCallback(list, &command);
                }
                continue;
            }
            // Clip rectangles are in display coordinates, the scissor in framebuffer pixels. With
            // a scale of 2 and no offset, a clip from -5 to 50 becomes 0 to 100; the clamp to 0 is
            // needed because Vulkan forbids negative scissor offsets.
            const float x0 = std::max((command.ClipRect.x - clipOffset.x) * clipScale.x, 0.0f);
            const float y0 = std::max((command.ClipRect.y - clipOffset.y) * clipScale.y, 0.0f);
            const float x1 = std::min((command.ClipRect.z - clipOffset.x) * clipScale.x, framebufferWidth);
            const float y1 = std::min((command.ClipRect.w - clipOffset.y) * clipScale.y, framebufferHeight);
            // Also keeps negative extents out of the unsigned conversion below.
            if (x1 <= x0 || y1 <= y0 || command.ElemCount == 0) continue;
            const VkRect2D scissor = {{static_cast<int32_t>(x0), static_cast<int32_t>(y0)},
                                      {static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0)}};
            vkCmdSetScissor(commandBuffer, 0, 1, &scissor);
            const VkDescriptorSet set = SetOf(command.TextureId);
            // Consecutive commands with the same texture share one binding.
            if (set != bound) {
                vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, PipelineLayout, 0, 1, &set, 0,
                                        nullptr);
                bound = set;
            }
            // If the first list has 400 vertices and 600 indices, a command of the second with
            // IdxOffset 30 and VtxOffset 0 starts at index 630, and an index value of 5 there
            // fetches vertex 405.
            vkCmdDrawIndexed(commandBuffer, command.ElemCount, 1, indexBase + command.IdxOffset,
                             static_cast<int32_t>(vertexBase + command.VtxOffset), 0);
        }
        // Advanced by the whole list, also when some of its commands were skipped, to stay in step
        // with the copies above.
        vertexBase += static_cast<uint32_t>(list->VtxBuffer.Size);
        indexBase += static_cast<uint32_t>(list->IdxBuffer.Size);
    }
}

}  // namespace ui
