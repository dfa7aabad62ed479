/*
 * Draws a pixel shader over a whole float picture and hands the values back to the CPU. The
 * constructor makes what stays the same between draws: vertex module, layouts, descriptor sets,
 * buffers, target image and render pass. Each render fills the uniform buffer, makes a module and
 * a pipeline for the given shader, then records clear, draw and copy into one command buffer and
 * reads the mapped copy. Renders share the target and both buffers, so they must run one after
 * another, and gVulkan must be initialised before construction and outlive the renderer.
 */
#include "pixel_renderer.hpp"

#include <cstring>
#include <stdexcept>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"

namespace differential {

namespace {

// Four 32-bit floats, 16 bytes a pixel; the size of the readback buffer and the copy into the
// result depend on it.
constexpr VkFormat picture_format = VK_FORMAT_R32G32B32A32_SFLOAT;
constexpr VkDeviceSize uniform_capacity = 65536;

// Destroys what a render made, on every way out.
struct render_objects {
    // Null until created, so the destructor skips what a throw kept from being made.
    VkShaderModule pixel = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    ~render_objects() {
        if (pipeline != VK_NULL_HANDLE)
            vkDestroyPipeline(gVulkan.device, pipeline, nullptr);
        if (pixel != VK_NULL_HANDLE)
            vkDestroyShaderModule(gVulkan.device, pixel, nullptr);
    }
};

} // namespace

VkShaderModule make_shader_module(const std::vector<uint32_t> &words) {
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan wants the size in bytes, not words.
    info.codeSize = words.size() * 4;
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    CheckVk(vkCreateShaderModule(gVulkan.device, &info, nullptr, &module), "create a shader");
    return module;
}

pixel_renderer::pixel_renderer(uint32_t width, uint32_t height, const std::vector<uint32_t> &vertex_shader)
    : width_(width), height_(height) {
    vertex_ = make_shader_module(vertex_shader);
    set_layouts_[0] = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    // Set 1 has no bindings, but the pipeline layout and the draw both take two sets.
    set_layouts_[1] = CreateSetLayout(std::vector<VkDescriptorSetLayoutBinding>{});
    layout_ = CreatePipelineLayout(set_layouts_);
    pool_ = CreateDescriptorPool(1, 1, 2);
    AllocateDescriptorSets(pool_, set_layouts_, 2, sets_);
    // Both buffers are written or read through their mapped pointers. For a 32 by 16 picture the
    // readback takes 8192 bytes.
    if (!gVulkan.CreateBuffer(uniforms_, uniform_capacity, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false) ||
        !gVulkan.CreateBuffer(readback_, VkDeviceSize{width} * height * 16, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true,
                              true))
        throw std::runtime_error("could not create the buffers");
    WriteUniformBuffer(sets_[0], uniforms_.buffer);
    // The image is drawn to, copied from, and cleared by a transfer command, and each use needs
    // its flag.
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                                    VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (!CreateImage(gVulkan, target_, width, height, 1, picture_format, usage))
        throw std::runtime_error("could not create the picture");
    // The load operation keeps the image's contents, so the clear recorded before the pass
    // survives where the shader discards.
    render_pass_ = CreateColorRenderPass({picture_format}, VK_ATTACHMENT_LOAD_OP_LOAD, true);
    framebuffer_ = CreateFramebuffer(render_pass_, {target_.attachmentView}, width, height);
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    InitImageLayout(cmd, target_);
    if (!gVulkan.SubmitOneShot(cmd))
        throw std::runtime_error("could not prepare the picture");
}

pixel_renderer::~pixel_renderer() {
    VkDevice device = gVulkan.device;
    // Nothing may be destroyed while the device still uses it.
    vkDeviceWaitIdle(device);
    if (framebuffer_ != VK_NULL_HANDLE)
        vkDestroyFramebuffer(device, framebuffer_, nullptr);
    if (render_pass_ != VK_NULL_HANDLE)
        vkDestroyRenderPass(device, render_pass_, nullptr);
    DestroyImage(gVulkan, target_);
    gVulkan.DestroyBuffer(readback_);
    gVulkan.DestroyBuffer(uniforms_);
    if (pool_ != VK_NULL_HANDLE)
        vkDestroyDescriptorPool(device, pool_, nullptr);
    if (layout_ != VK_NULL_HANDLE)
        vkDestroyPipelineLayout(device, layout_, nullptr);
    for (VkDescriptorSetLayout set_layout : set_layouts_)
        if (set_layout != VK_NULL_HANDLE)
            vkDestroyDescriptorSetLayout(device, set_layout, nullptr);
    if (vertex_ != VK_NULL_HANDLE)
        vkDestroyShaderModule(device, vertex_, nullptr);
}

std::vector<float> pixel_renderer::render(const std::vector<uint32_t> &pixel_shader, const std::string &entry_point,
                                          const std::vector<uint32_t> &uniform_words) {
    // The limit is 16384 words.
    if (uniform_words.size() * 4 > uniform_capacity)
        throw std::runtime_error("the uniforms do not fit the buffer");
    // Zeroing the whole buffer keeps the uniforms of an earlier render from reaching this shader.
    std::memset(uniforms_.mapped, 0, uniform_capacity);
    if (!uniform_words.empty()) std::memcpy(uniforms_.mapped, uniform_words.data(), uniform_words.size() * 4);

    // Declared before anything can throw, so module and pipeline are released on each path out,
    // after the submission below.
    render_objects objects;
    objects.pixel = make_shader_module(pixel_shader);
    FullScreenPipelineRequest request;
    request.vertex = vertex_;
    request.vertexEntry = "E__VS";
    request.pixel = objects.pixel;
    // The pointer stays good because entry_point outlives the request.
    request.pixelEntry = entry_point.c_str();
    request.layout = layout_;
    request.renderPass = render_pass_;
    VkPipelineColorBlendAttachmentState blend{};
    blend.colorWriteMask = AllChannels;
    request.blends = {blend};
    objects.pipeline = CreateFullScreenPipeline(request);

    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    // Discarded pixels read as this clear value in both pictures.
    const VkClearColorValue clear{{-7.0f, -7.0f, -7.0f, -7.0f}};
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(cmd, target_.image, VK_IMAGE_LAYOUT_GENERAL, &clear, 1, &range);
    // The draw must not start before the clear has landed in the image.
    FullBarrier(cmd);
    TriangleDraw draw;
    draw.pipeline = objects.pipeline;
    draw.layout = layout_;
    draw.sets[0] = sets_[0];
    draw.sets[1] = sets_[1];
    draw.width = width_;
    draw.height = height_;
    draw.area = {{0, 0}, {width_, height_}};
    DrawTriangleInPass(cmd, render_pass_, framebuffer_, draw);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {width_, height_, 1};
    vkCmdCopyImageToBuffer(cmd, target_.image, VK_IMAGE_LAYOUT_GENERAL, readback_.buffer, 1, &copy);
    FullBarrier(cmd);
    if (!gVulkan.SubmitOneShot(cmd))
        throw std::runtime_error("could not draw the picture");
    // Makes the device's writes visible through the mapped pointer, so it must come after the
    // submission and before the memcpy.
    gVulkan.InvalidateBuffer(readback_);
    // The copy region leaves the buffer row length at zero, which packs rows tightly, so one
    // memcpy takes the whole picture.
    std::vector<float> pixels(size_t(width_) * height_ * 4);
    std::memcpy(pixels.data(), readback_.mapped, pixels.size() * 4);
    return pixels;
}

} // namespace differential
