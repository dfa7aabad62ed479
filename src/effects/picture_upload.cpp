/*
 * Records a full-screen draw that reads the source pixels through a texel buffer view and writes
 * them into a target image. Record checks the arguments and turns an exception into a lasting
 * false; RecordDraw brings the cached objects up to date and then fills the command buffer. Each
 * cached part is remembered with what it was made for: the pipeline objects by format, the
 * framebuffer by image handle, the descriptor by buffer view. Create starts with Destroy, so a new
 * format rebuilds all of them.
 */
#include "effects/picture_upload.hpp"

#include <map>
#include <span>
#include <string>
#include <stdexcept>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/graphics_pipeline.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"

extern const std::span<const unsigned char> kPictureUploadVertexShader;
extern const std::span<const unsigned char> kPictureUploadFragmentShader;

namespace fx {

namespace {

// The texel index of a row's start: the row pitch in 4-byte pixels.
VkPipelineLayout CreateLayoutWithRowPitch(VkDescriptorSetLayout setLayout)
{
    // The one constant is a signed 32-bit texel count at offset 0 for the fragment stage; the
    // vkCmdPushConstants call in RecordDraw has to use the same stage, offset and size.
    const VkPushConstantRange rowPitch{VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(int32_t)};
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = 1;
    info.pSetLayouts = &setLayout;
    info.pushConstantRangeCount = 1;
    info.pPushConstantRanges = &rowPitch;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    CheckVk(vkCreatePipelineLayout(gVulkan.device, &info, nullptr, &layout), "create a pipeline layout");
    return layout;
}

VkDescriptorPool CreateTexelPool()
{
    const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER, 1};
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    info.maxSets = 1;
    info.poolSizeCount = 1;
    info.pPoolSizes = &size;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    CheckVk(vkCreateDescriptorPool(gVulkan.device, &info, nullptr, &pool), "create a descriptor pool");
    return pool;
}

VkShaderModule CreateShader(std::span<const unsigned char> code)
{
    VkShaderModule module = ShaderModuleOf(code);
    if (module == VK_NULL_HANDLE) throw std::runtime_error("could not create a shader");
    return module;
}

}  // namespace

bool PictureUpload::Record(VkCommandBuffer commands, VkBufferView texels, uint64_t rowPitch, const GpuImage& target)
{
    // The pitch must be a whole number of 4-byte texels, and their count must fit an int32_t: 7680
    // bytes give 1920 texels, while 7682 is turned down. Such a refusal leaves failed_ alone, so
    // the next call is tried afresh.
    if (failed_ || texels == VK_NULL_HANDLE || rowPitch % 4 != 0 || rowPitch / 4 > INT32_MAX) return false;
    try {
        RecordDraw(commands, texels, rowPitch, target);
        return true;
    } catch (const std::exception& error) {
        Log(LogError, "Drawing the game's picture in place stopped: %s. It is copied instead.", error.what());
        // Holds for the life of the object, as not even Destroy clears it. Objects made before the
        // throw stay in their members until Destroy releases them.
        failed_ = true;
        return false;
    }
}

void PictureUpload::RecordDraw(VkCommandBuffer commands, VkBufferView texels, uint64_t rowPitch,
                               const GpuImage& target)
{
    // The format comes first: Create destroys the framebuffer along with the old render pass, and
    // the cleared framedImage_ makes the next test build a new one.
    if (target.format != format_) Create(target.format);
    // The framebuffer is matched by image handle alone, not by view or size. A new image could be
    // given a destroyed one's handle, which is why ForgetTarget has to run before the target goes.
    if (target.image != framedImage_) {
        ForgetTarget();
        framebuffer_ = CreateFramebuffer(renderPass_, {target.attachmentView}, target.width, target.height);
        framedImage_ = target.image;
    }
    // The frame before has finished (its fence was waited for), so the set may change here.
    if (texels != writtenTexels_) {
        VkWriteDescriptorSet write = DescriptorWrite(set_, 0, VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER);
        write.pTexelBufferView = &texels;
        vkUpdateDescriptorSets(gVulkan.device, 1, &write, 0, nullptr);
        writtenTexels_ = texels;
    }

    const VkRect2D area{{0, 0}, {target.width, target.height}};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass_;
    begin.framebuffer = framebuffer_;
    begin.renderArea = area;
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout_, 0, 1, &set_, 0, nullptr);
    const int32_t texelsPerRow = static_cast<int32_t>(rowPitch / 4);
    vkCmdPushConstants(commands, layout_, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof texelsPerRow, &texelsPerRow);
    const VkViewport viewport{0.0f, 0.0f, static_cast<float>(target.width), static_cast<float>(target.height),
                              0.0f, 1.0f};
    // The size is given here and not in the pipeline request, so a change of size alone needs no
    // new pipeline.
    vkCmdSetViewport(commands, 0, 1, &viewport);
    vkCmdSetScissor(commands, 0, 1, &area);
    // No vertex buffer is bound, so the vertex shader has to place the three vertices by itself.
    vkCmdDraw(commands, 3, 1, 0, 0);
    vkCmdEndRenderPass(commands);
}

void PictureUpload::Create(VkFormat format)
{
    Destroy();
    format_ = format;
    setLayout_ = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER);
    layout_ = CreateLayoutWithRowPitch(setLayout_);
    pool_ = CreateTexelPool();
    AllocateDescriptorSets(pool_, &setLayout_, 1, &set_);
    // Every pixel is drawn, so what the target held does not matter.
    renderPass_ = CreateColorRenderPass({format}, VK_ATTACHMENT_LOAD_OP_DONT_CARE);
    BuildWithShaderModules([&](std::map<std::string, VkShaderModule>& modules) {
        FullScreenPipelineRequest request;
        // Each module goes into the map as soon as it is made, so the helper that passed the map
        // can still reach the first when making the second throws.
        request.vertex = modules["vertex"] = CreateShader(kPictureUploadVertexShader);
        request.vertexEntry = "main";
        request.pixel = modules["pixel"] = CreateShader(kPictureUploadFragmentShader);
        request.pixelEntry = "main";
        request.layout = layout_;
        request.renderPass = renderPass_;
        VkPipelineColorBlendAttachmentState blend{};
        blend.colorWriteMask = AllChannels;
        request.blends = {blend};
        pipeline_ = CreateFullScreenPipeline(request);
    });
}

void PictureUpload::ForgetTarget()
{
    if (framebuffer_) vkDestroyFramebuffer(gVulkan.device, framebuffer_, nullptr);
    framebuffer_ = VK_NULL_HANDLE;
    framedImage_ = VK_NULL_HANDLE;
}

void PictureUpload::Destroy()
{
    if (gVulkan.device == VK_NULL_HANDLE) return;
    ForgetTarget();
    if (pipeline_) vkDestroyPipeline(gVulkan.device, pipeline_, nullptr);
    if (renderPass_) vkDestroyRenderPass(gVulkan.device, renderPass_, nullptr);
    // Destroying the pool frees its set.
    if (pool_) vkDestroyDescriptorPool(gVulkan.device, pool_, nullptr);
    if (layout_) vkDestroyPipelineLayout(gVulkan.device, layout_, nullptr);
    if (setLayout_) vkDestroyDescriptorSetLayout(gVulkan.device, setLayout_, nullptr);
    // With the handles cleared a second Destroy finds nothing to release, and the undefined
    // format_ makes the next RecordDraw call Create again.
    pipeline_ = VK_NULL_HANDLE;
    renderPass_ = VK_NULL_HANDLE;
    pool_ = VK_NULL_HANDLE;
    set_ = VK_NULL_HANDLE;
    writtenTexels_ = VK_NULL_HANDLE;
    layout_ = VK_NULL_HANDLE;
    setLayout_ = VK_NULL_HANDLE;
    format_ = VK_FORMAT_UNDEFINED;
}

}  // namespace fx
