#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/definition.hpp"
#include "core/recurring_warnings.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"
#include "core/settings.hpp"
#include "effects/effect.hpp"
#include "effects/effect_gpu.hpp"
#include "effects/effect_loading.hpp"
#include "effects/input_picture.hpp"
#include "effects/preset_document.hpp"
#include "effects/presets.hpp"
#include "effects/technique.hpp"
#include "effects/texture_files.hpp"
#include "effects/uniform_setting.hpp"

namespace fx {

// One technique whose GPU time is being measured in a frame slot.
struct TimingRecord {
    uint64_t position = 0;  // in the run list
    uint64_t effect_index = 0;
    std::string name;
};

// A picture of the back buffer's size and format that the frame's last pass may draw into in
// place of the back buffer, such as the window's image: a render pass with one such colour
// attachment, in the transfer-destination layout before and after, and its framebuffer.
struct FinalTarget {
    VkRenderPass render_pass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct LoaderArguments;
struct CompileBatch;

// Per-effect definitions by effect file name, compared ignoring ASCII case.
using EffectDefinitions = std::map<std::string, std::vector<Definition>, IgnoreCaseLess>;

// Sets (or, with no or an empty value, removes) one definition of an effect file; an effect
// left without definitions loses its entry.
void StoreEffectDefinition(EffectDefinitions& definitions, const std::string& fileName, const std::string& name,
                           const std::optional<std::string>& value);

// The effect runtime: finds, compiles, loads and runs the effects over one picture. Everything
// runs on the main thread except the loader thread, the compile jobs, the texture decodes and
// the folder watcher, which share only the members marked for them.
struct Runtime {
    using Clock = std::chrono::steady_clock;

    // Installer state: while set, a folder-watcher change does not start a reload.
    bool installing = false;

    // Frame input, written by the application before each frame.
    bool overlay_open = false;
    float mouse_x = 0.0f;
    float mouse_y = 0.0f;
    std::array<uint8_t, 256> keys_down{};
    std::array<uint8_t, 256> keys_pressed{};
    std::array<uint8_t, 5> buttons_down{};
    std::array<uint8_t, 5> buttons_pressed{};
    float mouse_delta_x = 0.0f;
    float mouse_delta_y = 0.0f;
    float wheel_delta = 0.0f;
    bool item_active = false;
    bool item_hovered = false;
    const UniformSetting* active_setting = nullptr;
    const UniformSetting* hovered_setting = nullptr;
    bool screenshot_frame = false;
    bool timings_on = false;

    Settings settings;

    // Sizes: the effect images' size (0 when there are none), the requested effect size and
    // the captured picture's size.
    uint32_t image_width = 0;
    uint32_t image_height = 0;
    uint32_t effect_width = 0;
    uint32_t effect_height = 0;
    uint32_t picture_width = 0;
    uint32_t picture_height = 0;
    bool resize_pending = false;
    Clock::time_point resize_time{};

    // Images every effect shares.
    GpuImage scale_image;
    GpuBuffer scale_staging;
    bool hdr = false;
    float sdr_white = 0.0f;
    GpuImage back_buffer;
    GpuImage back_buffer_copy;
    GpuImage depth_image;
    bool depth_wanted = false;
    GpuImage empty_image;
    GpuImage stencil_image;
    VkFormat stencil_format = VK_FORMAT_UNDEFINED;

    GpuBuffer direct_staging;
    GpuBuffer readback_buffer;
    // A captured picture that SetInput left where the capture put it, for the pass that runs
    // first to sample there; Render copies it into the back buffer if that pass does not run.
    InputPicture input_in_place;
    PassGpu* in_place_pass = nullptr;

    VkPipelineCache pipeline_cache = VK_NULL_HANDLE;
    DeviceLimits device_limits;

    // Texture pool, samplers and uploads.
    std::map<std::string, PoolTexture> texture_pool;
    std::vector<CachedSampler> samplers;
    std::vector<TextureFile> texture_files;
    bool texture_files_listed = false;
    // The settings' folders as the last load judged them; nothing reads the settings' lists.
    JudgedFolders effect_folders;
    JudgedFolders texture_folders;
    // Warnings of the loads (what the judgement left out of the settings' folders, also named at
    // start, and that no effects were found) and of the reports on the preset (its effects that
    // are not installed or did not compile): each named once, and taken off the Messages page
    // once a load shows that it no longer holds.
    RecurringWarnings load_warnings;
    RecurringWarnings preset_warnings;
    VkCommandBuffer upload_commands = VK_NULL_HANDLE;
    VkFence upload_fence = VK_NULL_HANDLE;
    std::vector<GpuBuffer> upload_staging;
    std::vector<SubmittedUpload> submitted_uploads;
    std::vector<VkFormat> mipmap_warned;

    // GPU time per technique.
    VkQueryPool query_pool = VK_NULL_HANDLE;
    uint64_t timestamp_mask = 0;
    double timestamp_ms = 0.0;  // milliseconds per tick
    std::array<std::vector<TimingRecord>, 3> timing_records;

    // Loaded effects and the run list of techniques.
    std::vector<Effect> effects;
    std::vector<Technique> techniques;
    std::vector<std::string> sorting_keys;
    // By technique id, for the records that keep the places of an effect that did not compile.
    std::map<std::string, KnownTechnique> known_techniques;

    // The current preset and what it adds to every compile.
    std::filesystem::path preset_path;
    PresetIni preset;
    std::vector<Definition> preset_definitions;
    EffectDefinitions effect_definitions;
    std::vector<AddonValue> addon_values;
    uint64_t preset_version = 0;
    // How the current preset's file was found when it loaded: missing, read, or left out (named
    // already, with why).
    FileState preset_state = FileState::Missing;

    // Raised whenever the technique list is rebuilt, emptied or reordered.
    uint64_t technique_version = 0;
    // Raised whenever an effect is added or the effects are unloaded, so by every load: a load
    // that breaks or mends an effect keeps their number, and what shows them keys on this.
    uint64_t effects_revision = 0;
    bool preset_changed = false;
    std::optional<DefinitionRevert> pending_revert;

    // The current load.
    std::vector<std::unique_ptr<LoaderThread>> workers;
    std::atomic<uint64_t> load_generation{0};
    std::atomic<bool> loading{false};
    std::atomic<bool> loading_preset{false};
    bool reload_requested = false;
    // Set by a preset load that asks for a reload: that reload is part of its round and judges
    // with the account databases that the preset load read.
    bool accounts_read_for_reload = false;
    bool keep_effects = false;
    bool gpu_pending = false;
    bool report_all = false;
    bool report_preset = false;
    uint64_t preset_effect_count = 0;
    bool all_loaded = false;
    std::atomic<uint64_t> progress_done{0};
    std::atomic<uint64_t> progress_total{0};

    // Finished compiles on their way to the main thread.
    std::mutex results_lock;
    std::deque<Effect> results;

    // The folder watcher.
    std::filesystem::file_time_type snapshot_time{};
    std::vector<std::filesystem::path> effect_files;
    std::thread watcher;
    std::mutex watch_lock;
    std::condition_variable watch_wake;
    bool watch_stop = false;
    WatchSnapshot pending_snapshot;
    uint64_t snapshot_serial = 0;
    std::atomic<bool> files_changed{false};

    // For the frame-time, frame-count and timer sources.
    Clock::time_point start_time = Clock::now();
    Clock::time_point last_frame_time = start_time;
    float frame_time_ms = 0.0f;
    uint32_t frame_count = 0;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Life cycle, sizes and the per-frame step.
    bool Init(const Settings& newSettings);
    void Resize(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t effectWidth, uint32_t effectHeight);
    void SetPictureFormat(bool newHdr, float newSdrWhite);
    void SetDepthImageWanted(bool wanted);
    bool WantsKeys() const;
    void RequestReload();
    void Update();
    void UnloadEffects();
    void Shutdown();
    // Effects are being prepared: a load of the preset's effects or its report is outstanding,
    // a reload or resize waits, or effects wait for their GPU objects on a working device.
    bool IsPreparing() const;
    // Preparing, or not every effect has loaded yet.
    bool IsLoading() const;
    // Joins the finished loader threads, or all of them.
    void JoinLoaderThreads(bool all);
    // Names what the preset lacks, unless a definition was reverted (its reload follows) or the
    // kept effects could not make way for the new ones (nothing was loaded to report on).
    void ReportPresetLoaded(bool swapFailed);
    // Creates GPU objects for enabled effects, within a time budget unless unlimited.
    void PrepareEffectGpu(bool unlimited);

    // Loading and reloading.
    void ReloadNow(bool keep);
    // The load's warnings: what the judgement of the effect and texture folders left out, and
    // that no effects were found.
    void ReportLoadWarnings(const std::vector<fxlang::folder_left_out>& folders,
                            const std::vector<platform::FolderProblem>& entries, bool noEffects);
    void CancelLoading();
    void StartWatcher();
    void StopWatcher();
    void LoadAll(LoaderArguments arguments);
    void RunCompileJobs(CompileBatch& batch, uint64_t end, uint64_t count);
    void CompileJob(CompileBatch& batch);
    void WatchFiles();

    // Compiled-effect cache.
    void SavePipelineCache();

    // Texture files.
    void ShareTextures(Effect& effect, uint64_t effectIndex);
    bool ImagesReady(Effect& effect);
    GpuImage* UploadTextures(const fxlang::fx_texture& texture, Effect& effect);
    void SubmitUploads();

    // Presets. LoadPreset is false when the file exists but cannot be read (or is too large); it
    // is then loaded as empty.
    bool LoadPreset(const std::filesystem::path& path);
    void ApplyPresetToEffect(Effect& effect, uint64_t effectIndex);
    PresetIni BuildPresetFile(PresetIni document, const std::vector<std::string>& keys) const;
    bool WritePreset(const std::filesystem::path& path, PresetIni document, SaveAsked asked);
    // A save the program makes by itself (an auto-save, before another preset is loaded) is not
    // tried again after a failure until the preset or its file changes; one the user asks for is
    // tried Now. A failure is said once for each cause in a run.
    bool SavePreset(SaveAsked asked = SaveAsked::WhenChanged);
    bool SavePresetAs(const std::filesystem::path& path);
    void SyncPreset();
    std::string DefinitionValue(const std::string& fileName, const std::string& name) const;
    void SetDefinition(const std::string& fileName, const std::string& name, const std::string& value);
    std::string PresetValue(const std::string& section, const std::string& key) const;
    void SetPresetValue(const std::string& section, const std::string& key, const std::string& value);
    std::vector<std::string> PresetEffectFiles() const;
    std::vector<PresetEffectProblem> PresetEffectProblems() const;
    // Whether an entry of the preset's Techniques names the effect file, so that the preset's
    // report names it when it does not compile.
    bool PresetNamesFile(const std::string& fileName) const;
    // Names the preset's effects that do not run, and withdraws what the last report named and
    // no longer holds.
    void ReportPresetEffects();

    // Techniques.
    void AddLoadedEffect(Effect&& effect);
    // For an effect that did not compile: one record for each of its techniques that the preset
    // lists, on or off, so that each keeps its place in the run order (and its tile) until the
    // effect compiles again. They never run.
    void AddPlaceHolders(uint64_t effectIndex);
    // A warning on the messages, unless the folder was named as left out for that reason (why:
    // the element that failed and why, see platform::FolderProblem::Text).
    void NameFolderLeftOut(const std::filesystem::path& folder, const platform::FolderProblem& problem);
    std::vector<std::string> SortingKeys() const;
    static void SortTechniques(std::vector<Technique>& runList, const std::vector<Effect>& effectList,
                               const std::vector<std::string>& storedOrder);
    void MoveTechnique(uint64_t from, uint64_t to);
    void SetTechniqueEnabled(uint64_t index, bool on);
    void RemoveTechnique(uint64_t index);

    // Uniform values and special sources.
    void GetUniformInts(const Effect& effect, const UniformSetting& setting, int32_t* out, uint64_t count) const;
    void GetUniformFloats(const Effect& effect, const UniformSetting& setting, float* out, uint64_t count) const;
    void SetUniformInts(Effect& effect, const UniformSetting& setting, const int32_t* in, uint64_t count);
    void SetUniformFloats(Effect& effect, const UniformSetting& setting, const float* in, uint64_t count);
    void ResetUniform(Effect& effect, const UniformSetting& setting);
    void UpdateSpecialUniforms(Effect& effect);

    // GPU objects of effects.
    bool CreateEffectGpu(Effect& effect);
    void FreeEffectGpu(Effect& effect);
    void DestroyEffectGpu();
    VkSampler GetSampler(const fxlang::fx_sampler& sampler);

    // Frame input, rendering and read-back.
    void SetInput(VkCommandBuffer commandBuffer, const InputPicture& picture, bool effectsShown);
    // The frame's first pass when it can sample the picture's rows image where it lies: it
    // draws every pixel of the back buffer, so the back buffer needs no copy of the picture.
    PassGpu* PassSamplingInPlace(const GpuImage& rows);
    void UploadInputLeftInPlace(VkCommandBuffer commandBuffer);
    // The texture set that samples the picture left in place for "COLOR".
    VkDescriptorSet InPlaceTextures(PassGpu& pass);
    // With a final target, the last pass draws there instead when it covers every pixel of
    // the back buffer the same way: true then, and the back buffer lacks that pass's drawing.
    bool Render(VkCommandBuffer commandBuffer, bool effectsShown, const FinalTarget* final = nullptr);
    std::vector<uint8_t> ReadOutput();
    std::vector<uint8_t> ReadInput(const InputPicture& picture);
    std::vector<uint8_t> ReadImage(VkImage image, uint32_t x, uint32_t y, bool external);
    bool EnsureImages();
    bool CreateEffectImages();
    bool CreateScaleImage();
    bool CreateDepthImage();
    void GenerateMipmaps(VkCommandBuffer commandBuffer, const GpuImage& image);
    void ReadTimings(uint32_t slot);
    EffectGpu* RunnableGpu(const Technique& technique);
    // The position of the last technique that draws anything, or the run list's size.
    size_t LastTechnique();
    // The first pass the frame runs, or null.
    PassGpu* FirstPass();
    bool DrawsWhole(PassGpu& pass);
    PassGpu::Coverage ProbeCoverage(const PassGpu& pass);
    void HandleToggleKeys();
    void ReleaseFinishedUploads(bool all);
};

}  // namespace fx
