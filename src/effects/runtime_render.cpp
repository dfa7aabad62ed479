/*
 * Records a frame of effects into the caller's command buffer and measures the GPU time of each
 * technique. Render walks the run list in order, refreshes the copy of the back buffer that passes
 * sample, records each pass with a barrier after it, and may send the last pass straight to a
 * final target. RunnableGpu is the one test of what runs, shared by the recording loop and by the
 * searches for the first and last pass. Whether a pass may be redirected is found out by drawing
 * it twice in a separate submission, and the answer is kept on the pass. Timings go through three
 * slots used in turn, so results are read three frames after they were recorded.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "core/log.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "effects/pass_pipelines.hpp"
#include "effects/runtime.hpp"

namespace fx {

namespace {

// Each timed technique takes a start and an end query, so 128 techniques fill the 256 queries of a
// slot. Three slots use indices 0 to 767, and the pool has to be that large.
constexpr uint32_t kQueriesPerSlot = 256;
constexpr size_t kTimedTechniquesPerSlot = 128;

// An image copy neither scales nor converts: both images must cover the given size and have
// compatible formats.
void CopyWhole(VkCommandBuffer commands, const GpuImage& from, const GpuImage& to, uint32_t width, uint32_t height)
{
    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = {width, height, 1};
    vkCmdCopyImage(commands, from.image, VK_IMAGE_LAYOUT_GENERAL, to.image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
}

// A redirected pass draws into the final target's framebuffer, which its pipeline fits: one
// colour attachment of the same format. textures replaces the pass's own texture set.
void RecordPass(VkCommandBuffer commands, const PassGpu& pass, const FinalTarget* redirect, VkDescriptorSet textures)
{
    const VkPipelineBindPoint bindPoint =
        pass.compute ? VK_PIPELINE_BIND_POINT_COMPUTE : VK_PIPELINE_BIND_POINT_GRAPHICS;
    vkCmdBindPipeline(commands, bindPoint, pass.pipeline);
    // The sets are copied so that a replaced texture set applies to this recording only and the
    // pass keeps its own.
    std::array<VkDescriptorSet, 3> sets = pass.sets;
    sets[1] = textures;
    vkCmdBindDescriptorSets(commands, bindPoint, pass.layout, 0, 3, sets.data(), 0, nullptr);
    if (pass.compute) {
        vkCmdDispatch(commands, pass.dispatch[0], pass.dispatch[1], pass.dispatch[2]);
        return;
    }
    // Up to eight targets and the stencil attachment, all cleared to zero.
    const std::array<VkClearValue, 9> clears{};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = redirect ? redirect->render_pass : pass.render_pass;
    begin.framebuffer = redirect ? redirect->framebuffer : pass.framebuffer;
    begin.renderArea.extent = {pass.render_size[0], pass.render_size[1]};
    // Clear values are indexed by attachment, with the stencil after the colour targets. Two
    // targets and a cleared stencil need a count of 3 to reach index 2; an attachment that is not
    // cleared on load ignores its value.
    begin.clearValueCount = pass.clear_stencil ? pass.target_count + 1 : pass.clear_targets ? pass.target_count : 0;
    begin.pClearValues = clears.data();
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdDraw(commands, pass.vertex_count, 1, 0, 0);
    vkCmdEndRenderPass(commands);
}

}  // namespace

// The order of the tests matters: both indices are checked before they are used, and the effect's
// GPU objects are known to exist before their passes are counted. Null means that the technique is
// skipped this frame.
EffectGpu* Runtime::RunnableGpu(const Technique& technique)
{
    if (!technique.enabled || (screenshot_frame && !technique.enabled_in_screenshot)) return nullptr;
    if (technique.effect_index >= effects.size()) return nullptr;
    Effect& effect = effects[technique.effect_index];
    if (!effect.compiled || !effect.gpu || effect.gpu_failed) return nullptr;
    if (technique.technique_index >= effect.gpu->passes.size()) return nullptr;
    return effect.gpu.get();
}

// The pointer leads into the effect's own pass list, so it is good only while that list is neither
// rebuilt nor freed.
PassGpu* Runtime::FirstPass()
{
    for (const Technique& technique : techniques) {
        EffectGpu* const gpu = RunnableGpu(technique);
        if (gpu && !gpu->passes[technique.technique_index].empty())
            return &gpu->passes[technique.technique_index].front();
    }
    return nullptr;
}

size_t Runtime::LastTechnique()
{
    // The decrement inside the condition lets an unsigned index count down to 0: three techniques
    // are visited as 2, 1, 0, and an empty list ends at once.
    for (size_t position = techniques.size(); position-- > 0;) {
        const EffectGpu* gpu = RunnableGpu(techniques[position]);
        if (gpu && !gpu->passes[techniques[position].technique_index].empty()) return position;
    }
    return techniques.size();
}

// The probe runs only while the coverage is unknown. A probe that fails is stored as Partial, so
// it is not repeated every frame; the pass then simply draws into the back buffer.
bool Runtime::DrawsWhole(PassGpu& pass)
{
    if (!pass.redirectable) return false;
    if (pass.coverage == PassGpu::Coverage::Unknown) pass.coverage = ProbeCoverage(pass);
    return pass.coverage == PassGpu::Coverage::Whole;
}

// Draws the pass over a picture cleared to black and over one cleared to white: only where it
// covers every pixel do the two agree. Its geometry reads nothing that changes, so once holds.
PassGpu::Coverage Runtime::ProbeCoverage(const PassGpu& pass)
{
    RenderPassRequest request;
    // The pass's own pipeline is bound within this render pass, so its attachments have to match:
    // a single colour target in the back buffer's format.
    request.target_formats = {back_buffer.format};
    request.clear_targets = true;
    const VkRenderPass renderPass = CreatePassRenderPass(gVulkan.device, request);
    std::array<GpuImage, 2> pictures;
    std::array<VkFramebuffer, 2> framebuffers{};
    bool drawn = renderPass != VK_NULL_HANDLE;
    for (size_t i = 0; i < 2 && drawn; ++i) {
        drawn = CreateImage(gVulkan, pictures[i], image_width, image_height, 1, back_buffer.format,
                            VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
        VkFramebufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        info.renderPass = renderPass;
        info.attachmentCount = 1;
        info.pAttachments = &pictures[i].attachmentView;
        info.width = image_width;
        info.height = image_height;
        info.layers = 1;
        drawn = drawn && VulkanSucceeded("vkCreateFramebuffer",
                                         vkCreateFramebuffer(gVulkan.device, &info, nullptr, &framebuffers[i]));
    }
    const VkCommandBuffer commands = drawn ? gVulkan.BeginOneShot() : VK_NULL_HANDLE;
    if (commands) {
        for (size_t i = 0; i < 2; ++i) {
            InitImageLayout(commands, pictures[i]);
            VkClearValue clear{};
            // Picture 0 is cleared to 0.0 and picture 1 to 1.0 in all four channels. An uncovered
            // pixel keeps that difference, and so does one blended with what was there, so a
            // blending pass counts as partial as well.
            clear.color.float32[0] = clear.color.float32[1] = clear.color.float32[2] = clear.color.float32[3] =
                static_cast<float>(i);
            VkRenderPassBeginInfo begin{};
            begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
            begin.renderPass = renderPass;
            begin.framebuffer = framebuffers[i];
            begin.renderArea.extent = {image_width, image_height};
            begin.clearValueCount = 1;
            begin.pClearValues = &clear;
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pass.pipeline);
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pass.layout, 0, 3, pass.sets.data(), 0,
                                    nullptr);
            vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
            vkCmdDraw(commands, pass.vertex_count, 1, 0, 0);
            vkCmdEndRenderPass(commands);
        }
        FullBarrier(commands);
    }
    drawn = commands && gVulkan.SubmitOneShot(commands);
    std::array<std::vector<uint8_t>, 2> pixels;
    for (size_t i = 0; i < 2 && drawn; ++i) pixels[i] = ReadImage(pictures[i].image, 0, 0, false);
    // Runs after failures too, when some handles are still null. Each framebuffer goes before the
    // image whose view it refers to.
    for (size_t i = 0; i < 2; ++i) {
        if (framebuffers[i]) vkDestroyFramebuffer(gVulkan.device, framebuffers[i], nullptr);
        DestroyImage(gVulkan, pictures[i]);
    }
    if (renderPass) vkDestroyRenderPass(gVulkan.device, renderPass, nullptr);
    // A failed read-back can leave both vectors empty, and two empty vectors compare equal;
    // without the emptiness test that would pass for full coverage.
    const bool whole = drawn && !pixels[0].empty() && pixels[0] == pixels[1];
    return whole ? PassGpu::Coverage::Whole : PassGpu::Coverage::Partial;
}

bool Runtime::Render(VkCommandBuffer commandBuffer, bool effectsShown, const FinalTarget* final)
{
    if (image_width == 0 || image_height == 0) return false;
    const Clock::time_point now = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_frame_time);
    frame_time_ms = static_cast<float>(elapsed.count()) / 1000000.0f;
    last_frame_time = now;
    ++frame_count;
    const uint32_t slot = frame_count % 3;
    // Has to come before the reset below, which discards this slot's old results, and before new
    // records are added to the same list.
    ReadTimings(slot);

    const bool timing = query_pool && timings_on && effectsShown;
    if (timing) vkCmdResetQueryPool(commandBuffer, query_pool, slot * kQueriesPerSlot, kQueriesPerSlot);
    if (!effectsShown) {
        UploadInputLeftInPlace(commandBuffer);
        uimask::RestoreInterface(commandBuffer, back_buffer);
        return false;
    }
    // Toggles are applied before the first and last passes are looked up, since switching a
    // technique can change both.
    HandleToggleKeys();
    // A toggle key changed which pass runs first.
    if (in_place_pass != FirstPass()) UploadInputLeftInPlace(commandBuffer);

    // The interface put back over the back buffer afterwards would miss the final target.
    const size_t lastPosition = LastTechnique();
    PassGpu* last = nullptr;
    if (final && !uimask::RestorePending() && lastPosition < techniques.size()) {
        const Technique& technique = techniques[lastPosition];
        last = &effects[technique.effect_index].gpu->passes[technique.technique_index].back();
    }
    // DrawsWhole stands last because its first call for a pass draws and reads back two pictures;
    // that cost is spared when the target does not fit anyway.
    const bool redirect = last && final->format == back_buffer.format && final->width == image_width &&
                          final->height == image_height && DrawsWhole(*last);

    std::vector<TimingRecord>& records = timing_records[slot];
    // The copy that "COLOR" samples is refreshed before the first pass and after every pass
    // that drew into the back buffer.
    bool copyNeeded = true;
    for (size_t position = 0; position < techniques.size(); ++position) {
        Technique& technique = techniques[position];
        EffectGpu* const runnable = RunnableGpu(technique);
        if (!runnable) continue;
        Effect& effect = effects[technique.effect_index];
        EffectGpu& gpu = *runnable;

        // An effect with several techniques in the run list gets its uniforms updated and uploaded
        // once per frame, by whichever of them runs first.
        if (gpu.uniform_frame != frame_count) {
            UpdateSpecialUniforms(effect);
            // Bounded by both sizes, so that neither the buffer nor the stored values are overrun.
            const size_t bytes = std::min<size_t>(gpu.uniform_buffer.size, effect.values.size());
            if (gpu.uniform_buffer.mapped && bytes > 0)
                std::memcpy(gpu.uniform_buffer.mapped, effect.values.data(), bytes);
            gpu.uniform_frame = frame_count;
        }

        uint32_t startQuery = UINT32_MAX;
        if (timing && records.size() < kTimedTechniquesPerSlot) {
            // Taken before the record is added, so its index is the current count. In slot 1 the
            // third technique gets 256 + 2 x 2 = 260 for its start and 261 for its end.
            startQuery = slot * kQueriesPerSlot + 2 * static_cast<uint32_t>(records.size());
            records.push_back({position, technique.effect_index, technique.name});
            vkCmdWriteTimestamp(commandBuffer, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, query_pool, startQuery);
        }

        for (PassGpu& pass : gpu.passes[technique.technique_index]) {
            // The first pass samples a picture left in place; the copy holds nothing yet.
            const bool inPlace = &pass == in_place_pass;
            // The copy is made only when another pass is about to run, so drawing by the last pass
            // costs none. A pass that draws only into other textures leaves the copy valid for the
            // next one. After an in-place pass the flag is still set, and the second pass gets its
            // copy here.
            if (copyNeeded && !inPlace) {
                CopyWhole(commandBuffer, back_buffer, back_buffer_copy, image_width, image_height);
                FullBarrier(commandBuffer);
                copyNeeded = false;
            }
            RecordPass(commandBuffer, pass, redirect && position == lastPosition && &pass == last ? final : nullptr,
                       inPlace ? InPlaceTextures(pass) : pass.sets[1]);
            FullBarrier(commandBuffer);
            if (pass.writes_back_buffer) copyNeeded = true;
            if (pass.auto_mipmaps)
                for (GpuImage* image : pass.modified_images) GenerateMipmaps(commandBuffer, *image);
        }

        if (startQuery != UINT32_MAX)
            vkCmdWriteTimestamp(commandBuffer, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, query_pool, startQuery + 1);
        if (technique.timeout > 0) {
            // A time-out counts only the frames in which its technique ran.
            technique.time_left -= frame_time_ms;
            // The frame that uses up the time still shows the technique. With 20 ms left and
            // frames of 16.7 ms, 3.3 ms remain after the first and the second switches it off.
            if (technique.time_left <= 0.0f) {
                technique.enabled = false;
                technique.time_left = 0.0f;
            }
        }
    }
    // Both describe this frame's picture only; a kept pointer could match a pass in a later frame
    // whose picture was not left in place.
    input_in_place = InputPicture{};
    in_place_pass = nullptr;
    uimask::RestoreInterface(commandBuffer, back_buffer);
    return redirect;
}

void Runtime::ReadTimings(uint32_t slot)
{
    std::vector<TimingRecord>& records = timing_records[slot];
    // Two results per record, each a value and its availability.
    std::array<uint64_t, 4 * kTimedTechniquesPerSlot> results{};
    bool counted = false;
    if (!records.empty() && !gVulkan.deviceLost && query_pool) {
        const VkResult read =
            vkGetQueryPoolResults(gVulkan.device, query_pool, slot * kQueriesPerSlot,
                                  2 * static_cast<uint32_t>(records.size()), sizeof results, results.data(),
                                  2 * sizeof(uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WITH_AVAILABILITY_BIT);
        // VK_NOT_READY is no failure here: some queries may be finished and others not, and the
        // availability value beside each result tells which.
        counted = read == VK_NOT_READY || VulkanSucceeded("vkGetQueryPoolResults", read);
    }
    size_t r = 0;
    for (size_t position = 0; position < techniques.size(); ++position) {
        Technique& technique = techniques[position];
        // Records were added in rising position, so one cursor walks both lists. With records for
        // positions 0 and 2, technique 1 matches neither and shows 0, while the cursor waits at
        // the second record.
        if (r >= records.size() || records[r].position != position) {
            technique.gpu_ms = 0.0f;
            continue;
        }
        const TimingRecord& record = records[r];
        const uint64_t* pair = &results[4 * r];
        ++r;
        // The run list changed since the frame was recorded.
        if (record.effect_index != technique.effect_index || record.name != technique.name) {
            technique.gpu_ms = 0.0f;
            continue;
        }
        // An unfinished measurement leaves the last shown time in place instead of dropping it to
        // 0.
        if (!counted || pair[1] == 0 || pair[3] == 0) continue;
        // The mask keeps the difference right when the counter wraps. With 8 valid bits, a start
        // of 250 and an end of 4 give (4 - 250) & 255 = 10 ticks.
        const uint64_t ticks = (pair[2] - pair[0]) & timestamp_mask;
        const float ms = static_cast<float>(static_cast<double>(ticks) * timestamp_ms);
        // Smooths the display: the first measurement is taken whole, later ones move the value a
        // tenth of the way, so 2.0 ms followed by 3.0 ms gives 2.1 ms.
        technique.gpu_ms = technique.gpu_ms <= 0.0f ? ms : technique.gpu_ms + (ms - technique.gpu_ms) * 0.1f;
    }
    records.clear();
}

void Runtime::GenerateMipmaps(VkCommandBuffer commandBuffer, const GpuImage& image)
{
    if (image.mipLevels < 2) return;
    const VkFilter filter = gVulkan.FormatSupports(image.format, VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT)
                                ? VK_FILTER_LINEAR
                                : VK_FILTER_NEAREST;
    // Blitting needs the format as both source and destination. The warning is given once per
    // format, as this is reached again whenever such an image is modified.
    if (!gVulkan.FormatSupports(image.format, VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT)) {
        if (std::find(mipmap_warned.begin(), mipmap_warned.end(), image.format) != mipmap_warned.end()) return;
        mipmap_warned.push_back(image.format);
        Log(LogWarning, "The graphics card cannot make mipmaps of format %d, so effects see them empty.",
            static_cast<int>(image.format));
        return;
    }
    // Halving stops at 1, since a blit needs a non-empty region: 8x2 becomes 4x1, 2x1 and 1x1.
    const auto extent = [](uint32_t size, uint32_t level) { return static_cast<int32_t>(std::max(1u, size >> level)); };
    for (uint32_t level = 1; level < image.mipLevels; ++level) {
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level - 1, 0, 1};
        blit.srcOffsets[1] = {extent(image.width, level - 1), extent(image.height, level - 1),
                              extent(image.depth, level - 1)};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
        blit.dstOffsets[1] = {extent(image.width, level), extent(image.height, level), extent(image.depth, level)};
        vkCmdBlitImage(commandBuffer, image.image, VK_IMAGE_LAYOUT_GENERAL, image.image, VK_IMAGE_LAYOUT_GENERAL, 1,
                       &blit, filter);
        // The next level reads the one just written, so each blit has to finish before the
        // following one starts.
        FullBarrier(commandBuffer);
    }
}

}  // namespace fx
