/*
 * Runs the life of the loaded effects: device objects at the start, answers to changes of size,
 * format and files, and teardown. Loaded effects arrive in results under results_lock; Update
 * takes them over, sorts the techniques, reports, and lets PrepareEffectGpu build GPU objects.
 * While keep_effects is set, the old effects stay until the preset's new ones are ready, and one
 * Update swaps them. Some requests only set a flag that a later Update acts on. Shutdown must run
 * while the device still exists, because the destructor ends only the threads.
 */
#include "effects/runtime.hpp"

#include <algorithm>

#include "core/comma_list.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_result.hpp"
#include "core/log.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "effects/pipeline_cache_file.hpp"
#include "effects/runtime_images.hpp"
#include "platform/escaped_text.hpp"

namespace fx {
namespace {

// Init tries these in order and takes the first that works as a depth-stencil attachment; if none
// does, stencil_format stays undefined.
constexpr VkFormat StencilCandidates[] = {
    VK_FORMAT_S8_UINT,
    VK_FORMAT_D16_UNORM_S8_UINT,
    VK_FORMAT_D24_UNORM_S8_UINT,
    VK_FORMAT_D32_SFLOAT_S8_UINT,
};

constexpr auto ResizeDebounce = std::chrono::milliseconds(250);
constexpr auto GpuBudgetPerUpdate = std::chrono::milliseconds(8);
constexpr uint32_t TimestampQueries = 768;

bool DeviceUsable()
{
    return gVulkan.device != VK_NULL_HANDLE && !gVulkan.deviceLost;
}

void WaitForDevice()
{
    if (gVulkan.device != VK_NULL_HANDLE) vkDeviceWaitIdle(gVulkan.device);
}

void LogLoadSummary(const char* label, const std::vector<Effect>& effects, uint64_t count)
{
    // Only the first count effects are tallied. A count of 5 with 3 effects gives n = 3, so the
    // loop stays within the vector.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, effects.size()));
    size_t failed = 0;
    size_t fromCache = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!effects[i].compiled) ++failed;
        if (effects[i].from_cache) ++fromCache;
    }
    Log(LogInfo, "%s: %zu compiled (%zu from the cache), %zu failed.", platform::Said(label), n - failed, fromCache,
        failed);
}

bool ReadsInput(const Effect& effect)
{
    return std::any_of(effect.settings.begin(), effect.settings.end(), [](const UniformSetting& setting) {
        return setting.source_kind == SourceKind::key || setting.source_kind == SourceKind::mousebutton;
    });
}

}  // namespace

// An absent or empty value removes the definition, and a file left without definitions loses its
// map entry. Erasing before adding keeps one entry per name; a changed one moves to the end of the
// list.
void StoreEffectDefinition(EffectDefinitions& definitions, const std::string& fileName, const std::string& name,
                           const std::optional<std::string>& value)
{
    std::vector<Definition>& list = definitions[fileName];
    std::erase_if(list, [&](const Definition& definition) { return definition.name == name; });
    if (value && !value->empty()) list.push_back({name, *value});
    if (list.empty()) definitions.erase(fileName);
}

Runtime::Runtime() = default;

Runtime::~Runtime()
{
    StopWatcher();
    CancelLoading();
    JoinLoaderThreads(true);
}

void Runtime::JoinLoaderThreads(bool all)
{
    std::erase_if(workers, [all](const std::unique_ptr<LoaderThread>& worker) {
        // Update passes all as false, so it joins only workers that have set finished and does not
        // wait for a load still running.
        if (!all && !worker->finished) return false;
        if (worker->thread.joinable()) worker->thread.join();
        return true;
    });
}

bool Runtime::Init(const Settings& newSettings)
{
    settings = newSettings;

    stencil_format = VK_FORMAT_UNDEFINED;
    for (VkFormat candidate : StencilCandidates) {
        if (gVulkan.FormatSupports(candidate, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)) {
            stencil_format = candidate;
            break;
        }
    }

    pipeline_cache = CreatePipelineCacheFromFile();
    device_limits = ReadDeviceLimits();

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(gVulkan.physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(gVulkan.physicalDevice, &familyCount, families.data());
    const float period = gVulkan.properties.limits.timestampPeriod;
    if (gVulkan.queueFamily < familyCount && period > 0.0f) {
        // Zero valid bits means that this queue family cannot write timestamps, so no query pool
        // is made.
        const uint32_t bits = families[gVulkan.queueFamily].timestampValidBits;
        if (bits != 0) {
            VkQueryPoolCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
            info.queryType = VK_QUERY_TYPE_TIMESTAMP;
            info.queryCount = TimestampQueries;
            if (!VulkanSucceeded("vkCreateQueryPool", vkCreateQueryPool(gVulkan.device, &info, nullptr, &query_pool)))
                query_pool = VK_NULL_HANDLE;
            // Shifting a 64-bit value by 64 is undefined, so that case gets all ones directly.
            // With 36 valid bits the mask is 2^36 - 1 = 68719476735.
            timestamp_mask = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
            // The period is in nanoseconds per tick, so this is milliseconds per tick: a period of
            // 40 gives 0.00004.
            timestamp_ms = period / 1000000.0;
        }
    }

    if (!CreateClearedImage(empty_image, 1, 1, VK_FORMAT_R8G8B8A8_UNORM)) return false;
    return CreateDepthImage();
}

void Runtime::Resize(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t effectWidth, uint32_t effectHeight)
{
    const bool pictureChanged = pictureWidth != picture_width || pictureHeight != picture_height;
    picture_width = pictureWidth;
    picture_height = pictureHeight;

    if (effectWidth != effect_width || effectHeight != effect_height) {
        const bool kept = keep_effects;
        effect_width = effectWidth;
        effect_height = effectHeight;
        // A load whose effects were still waiting for the swap was meant for the former size, so
        // it is dropped. The local kept remembers that a reload is now owed.
        if (kept) {
            CancelLoading();
            keep_effects = false;
        }
        // With a scale image the loaded effects go on running at their old size. If images are
        // 1920x1080 and the size goes to 1280x720 and back before the delay ends, the pending
        // reload is cleared, unless a load was cancelled above. Each change of size restarts the
        // delay.
        if (image_width != 0 && image_height != 0 && CreateScaleImage()) {
            // Resizing a window sends many sizes; reload once they settle.
            resize_pending = kept || image_width != effect_width || image_height != effect_height;
            resize_time = Clock::now();
            return;
        }
        DestroyEffectGpu();
        if (EnsureImages()) ReloadNow(false);
        return;
    }

    // Here only the picture's size changed, so the effects stay as they are and just the scale
    // image is made anew.
    if (!pictureChanged || image_width == 0 || image_height == 0) return;
    if (CreateScaleImage()) return;
    CancelLoading();
    // Zero sizes put the runtime at rest: ReadImage and PrepareEffectGpu return early, and the
    // next Resize to a real size differs from zero and starts afresh.
    image_width = image_height = effect_width = effect_height = 0;
    keep_effects = false;
    resize_pending = false;
}

void Runtime::SetPictureFormat(bool newHdr, float newSdrWhite)
{
    // Taken even when the format stays the same; a new white level alone reloads nothing.
    sdr_white = newSdrWhite;
    if (newHdr == hdr) return;
    hdr = newHdr;
    Log(LogInfo, "The game's picture is %s now, so effects compile again for it.",
        platform::Said(hdr ? "HDR, in scRGB" : "SDR"));
    if (image_width == 0 || image_height == 0) return;

    CancelLoading();
    keep_effects = false;
    // Comes before UnloadEffects, which empties effects and techniques. Update keeps the same
    // order when it swaps.
    SyncPreset();
    UnloadEffects();
    DestroyImage(gVulkan, scale_image);
    gVulkan.DestroyBuffer(scale_staging);
    // The images take the current effect size at once, so a size still waiting out the delay is
    // picked up here too.
    image_width = effect_width;
    image_height = effect_height;
    if (CreateEffectImages() && CreateScaleImage()) {
        ReloadNow(false);
        return;
    }
    image_width = image_height = effect_width = effect_height = 0;
    resize_pending = false;
}

void Runtime::SetDepthImageWanted(bool wanted)
{
    if (wanted == depth_wanted) return;
    depth_wanted = wanted;
    // The effects stay loaded; only their GPU objects go, and PrepareEffectGpu builds them again
    // in later updates.
    DestroyEffectGpu();
    if (!CreateDepthImage()) Log(LogError, "Could not create a %ux%u image for depth.", image_width, image_height);
}

bool Runtime::WantsKeys() const
{
    const Effect* examined = nullptr;
    for (const Technique& technique : techniques) {
        // A toggle key counts even on a disabled technique, since the key may be what switches it
        // on.
        if (technique.toggle_key.key_code != 0) return true;
        if (!technique.enabled || technique.effect_index >= effects.size()) continue;
        const Effect& effect = effects[technique.effect_index];
        // Spares a second scan when neighbouring techniques share an effect. It is only a
        // shortcut: scanning again would give the same answer.
        if (&effect == examined) continue;
        if (ReadsInput(effect)) return true;
        examined = &effect;
    }
    return false;
}

void Runtime::RequestReload()
{
    SyncPreset();
    reload_requested = true;
}

bool Runtime::IsPreparing() const
{
    // report_preset stays set until Update has taken over the loaded effects, so the gap between
    // the end of loading and that hand-over still counts as preparing.
    return loading_preset || report_preset || reload_requested || resize_pending ||
           (gpu_pending && !gVulkan.deviceLost);
}

bool Runtime::IsLoading() const
{
    return IsPreparing() || loading || report_all;
}

void Runtime::Update()
{
    JoinLoaderThreads(false);

    if (resize_pending && Clock::now() - resize_time >= ResizeDebounce) ReloadNow(true);
    if (reload_requested) ReloadNow(false);
    // While installing is set, the exchange is not evaluated, so the flag survives and the reload
    // follows once installing ends.
    if (!installing && files_changed.exchange(false)) {
        Log(LogInfo, "Effect files changed, so effects load again.");
        ReloadNow(true);
    }

    std::deque<Effect> taken;
    bool stillLoading = false;
    bool presetLoading = false;
    {
        // The loading flags and the queue are read under one lock so that they match: when a flag
        // says that loading is over, the batch taken here is complete for it.
        std::lock_guard lock(results_lock);
        stillLoading = loading;
        presetLoading = loading_preset;
        // While old effects are kept on screen, new ones wait in the queue instead of mixing with
        // them.
        if (!(keep_effects && presetLoading)) taken.swap(results);
    }

    // The preset's effects are ready: the kept ones make way for them in one step.
    bool swapped = false;
    bool swapFailed = false;
    if (keep_effects && !presetLoading) {
        keep_effects = false;
        SyncPreset();
        UnloadEffects();
        if (EnsureImages()) {
            all_loaded = false;
        } else {
            // Without images the new effects cannot run, so the batch is dropped and the preset
            // report below is cut short.
            taken.clear();
            swapFailed = true;
        }
        swapped = true;
    }

    const bool added = !taken.empty();
    for (Effect& effect : taken) AddLoadedEffect(std::move(effect));
    taken.clear();
    if (added) {
        // Sorted once for the whole batch, after every effect has been added.
        SortTechniques(techniques, effects, sorting_keys);
        ++technique_version;
    }

    // Must follow the adding above, because the report looks the effects up in the list.
    if (report_preset && !presetLoading) ReportPresetLoaded(swapFailed);

    if (report_all && !stillLoading) {
        report_all = false;
        all_loaded = true;
        LogLoadSummary("Effects loaded", effects, effects.size());
        StartWatcher();
    }

    // Right after a swap the time budget is lifted, so that the new effects appear together rather
    // than one by one.
    PrepareEffectGpu(swapped);
}

void Runtime::ReportPresetLoaded(bool swapFailed)
{
    report_preset = false;
    if (preset_effect_count > 0) LogLoadSummary("Effects the preset uses loaded", effects, preset_effect_count);

    bool reverted = false;
    // Emptied before use, so a revert is tried once and the reload it asks for cannot trigger it
    // again.
    std::optional<DefinitionRevert> revert = std::move(pending_revert);
    pending_revert.reset();
    if (revert) {
        const auto effect = std::find_if(effects.begin(), effects.end(), [&](const Effect& e) {
            return EqualsIgnoreCase(e.file_name, revert->file_name);
        });
        // The old value returns only if the effect was loaded and failed. Results are then
        // reported after the reload requested here, not now.
        if (effect != effects.end() && !effect->compiled) {
            StoreEffectDefinition(effect_definitions, revert->file_name, revert->name, revert->old_value);
            Log(LogWarning, "%s did not compile with that value of %s, so it went back to the one before.",
                platform::Name(revert->file_name), platform::Name(revert->name));
            preset_changed = true;
            reload_requested = true;
            reverted = true;
        }
    }
    // A reload that kept the old effects on screen (after an edit the watcher saw) reports too:
    // an effect it broke or mended is named or withdrawn now, not at some later load.
    if (reverted || swapFailed) return;
    ReportPresetEffects();
}

void Runtime::PrepareEffectGpu(bool unlimited)
{
    if (image_width == 0 || image_height == 0 || !DeviceUsable()) {
        gpu_pending = false;
        return;
    }
    // Gives the technique's effect if it still needs GPU objects, otherwise null. A failed effect
    // does not count, so it cannot keep gpu_pending set forever.
    const auto waiting = [this](const Technique& technique) -> Effect* {
        if (!technique.enabled || technique.effect_index >= effects.size()) return nullptr;
        Effect& effect = effects[technique.effect_index];
        return effect.compiled && !effect.gpu && !effect.gpu_failed ? &effect : nullptr;
    };
    const Clock::time_point start = Clock::now();
    for (const Technique& technique : techniques) {
        Effect* effect = waiting(technique);
        // An effect whose images are not ready is passed over but still counts as waiting, so a
        // later update tries it again.
        if (effect == nullptr || !ImagesReady(*effect)) continue;
        // The clock is checked before each effect, not during one, so a slow effect can overrun
        // the budget, and at least one effect gets its turn per update.
        if (!unlimited && Clock::now() - start > GpuBudgetPerUpdate) break;
        CreateEffectGpu(*effect);
    }
    SubmitUploads();
    gpu_pending = std::any_of(techniques.begin(), techniques.end(),
                              [&](const Technique& technique) { return waiting(technique); });
}

void Runtime::UnloadEffects()
{
    // The GPU may still be using the effects' objects, so it must be idle before they are
    // destroyed.
    WaitForDevice();
    DestroyEffectGpu();
    SavePipelineCache();
    effects.clear();
    techniques.clear();
    ++technique_version;
    ++effects_revision;
    texture_pool.clear();
    texture_files.clear();
    texture_files_listed = false;
    // Forgets changes seen so far; otherwise an edit noticed before this unload would cause one
    // more reload.
    std::lock_guard lock(watch_lock);
    pending_snapshot = WatchSnapshot{};
    files_changed = false;
}

void Runtime::Shutdown()
{
    // Threads end first, so that none is still working when the device objects below go away.
    StopWatcher();
    CancelLoading();
    JoinLoaderThreads(true);
    if (gVulkan.device == VK_NULL_HANDLE) return;

    vkDeviceWaitIdle(gVulkan.device);
    uimask::Destroy();
    DestroyEffectGpu();
    // The cache has to be saved before its handle is destroyed on the next line.
    SavePipelineCache();
    vkDestroyPipelineCache(gVulkan.device, pipeline_cache, nullptr);
    pipeline_cache = VK_NULL_HANDLE;
    // Vulkan ignores a null handle here, so a device without timestamps needs no check.
    vkDestroyQueryPool(gVulkan.device, query_pool, nullptr);
    query_pool = VK_NULL_HANDLE;
    for (std::vector<TimingRecord>& records : timing_records) records.clear();
    for (CachedSampler& sampler : samplers) vkDestroySampler(gVulkan.device, sampler.sampler, nullptr);
    samplers.clear();
    for (GpuImage* image : {&back_buffer, &back_buffer_copy, &depth_image, &empty_image, &stencil_image, &scale_image})
        DestroyImage(gVulkan, *image);
    for (GpuBuffer* buffer : {&direct_staging, &scale_staging, &readback_buffer}) gVulkan.DestroyBuffer(*buffer);
}

}  // namespace fx
