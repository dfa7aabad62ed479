#include "app/render_mode.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <stb/stb_image.h>

#include "app/folders_left_out.hpp"
#include "app/entries_left_out.hpp"
#include "core/atomic_file.hpp"
#include "core/comma_list.hpp"
#include "core/data_folder.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/settings.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "effects/pipeline_cache_file.hpp"
#include "effects/preset_document.hpp"
#include "effects/image_budget.hpp"
#include "effects/runtime.hpp"
#include "platform/escaped_text.hpp"
#include "platform/files/new_files.hpp"
#include "platform/pictures.hpp"
#include "platform/files/regular_files.hpp"
#include "platform/sentence.hpp"

namespace {

constexpr auto LoadingPoll = std::chrono::milliseconds(20);
constexpr int RenderedFrames = 3;
// The picture sits inside a larger image, as a captured window does in its texture.
constexpr uint32_t SourceMarginX = 16;
constexpr uint32_t SourceMarginY = 8;
constexpr uint32_t SourceOffsetX = 7;
constexpr uint32_t SourceOffsetY = 3;

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> bgra;  // alpha 255
};

bool DecodePicture(const std::string& path, Picture& picture)
{
    // Read once through the one reader: a pipe never holds the run up, another user's link in a
    // shared folder is not followed.
    std::string bytes;
    if (!platform::ReadRegularFile(path, ImageMemoryBudget::kBlockLimit, bytes) || bytes.empty()) return false;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (rgba == nullptr) return false;
    picture.width = static_cast<uint32_t>(width);
    picture.height = static_cast<uint32_t>(height);
    picture.bgra.resize(size_t{picture.width} * picture.height);
    for (size_t i = 0; i < picture.bgra.size(); ++i) {
        const stbi_uc* pixel = rgba + i * 4;
        picture.bgra[i] = uint32_t{pixel[2]} | uint32_t{pixel[1]} << 8 | uint32_t{pixel[0]} << 16 | 0xFF000000u;
    }
    stbi_image_free(rgba);
    return true;
}

// The picture in an image of its own, at an offset, for the effects to copy from.
struct SourceImage {
    GpuImage image;
    GpuBuffer staging;

    ~SourceImage()
    {
        DestroyImage(gVulkan, image);
        gVulkan.DestroyBuffer(staging);
    }
};

bool UploadSource(const Picture& picture, const std::string& inputPath, SourceImage& source)
{
    if (!CreateImage(gVulkan, source.image, picture.width + SourceMarginX, picture.height + SourceMarginY, 1,
                     VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT))
        return false;
    const VkDeviceSize bytes = picture.bgra.size() * 4;
    if (!gVulkan.CreateBuffer(source.staging, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false)) return false;
    std::memcpy(source.staging.mapped, picture.bgra.data(), bytes);

    VkCommandBuffer commands = gVulkan.BeginOneShot();
    if (commands == VK_NULL_HANDLE) {
        platform::PrintLine(stderr, "The graphics card is out of memory.");
        return false;
    }
    InitImageLayout(commands, source.image);
    VkClearColorValue magenta{};
    magenta.float32[0] = 1.0f;
    magenta.float32[2] = 1.0f;
    magenta.float32[3] = 1.0f;
    VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(commands, source.image.image, VK_IMAGE_LAYOUT_GENERAL, &magenta, 1, &range);
    FullBarrier(commands);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageOffset = {static_cast<int32_t>(SourceOffsetX), static_cast<int32_t>(SourceOffsetY), 0};
    copy.imageExtent = {picture.width, picture.height, 1};
    vkCmdCopyBufferToImage(commands, source.staging.buffer, source.image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    if (!gVulkan.SubmitOneShot(commands)) {
        platform::PrintLine(stderr, "Could not hand %s to the graphics card.", platform::Name(inputPath));
        return false;
    }
    return true;
}

void WaitForEffects(fx::Runtime& runtime)
{
    runtime.Update();
    while (runtime.IsLoading()) {
        std::this_thread::sleep_for(LoadingPoll);
        runtime.Update();
    }
    runtime.Update();
}

bool RenderFrames(fx::Runtime& runtime, const fx::InputPicture& input, const std::string& presetPath)
{
    for (int frame = 0; frame < RenderedFrames; ++frame) {
        VkCommandBuffer commands = gVulkan.BeginOneShot();
        if (commands == VK_NULL_HANDLE) {
            platform::PrintLine(stderr, "The graphics card is out of memory.");
            return false;
        }
        runtime.SetInput(commands, input, true);
        runtime.Render(commands, true);
        if (!gVulkan.SubmitOneShot(commands)) {
            platform::PrintLine(stderr, "The graphics card could not apply %s.", platform::Name(presetPath));
            return false;
        }
    }
    return true;
}

// Red, green and blue of every pixel, read back as RGBA, against the input.
bool SourceMatches(const std::vector<uint8_t>& rgba, const Picture& picture)
{
    if (rgba.size() != picture.bgra.size() * 4) return false;
    for (size_t i = 0; i < picture.bgra.size(); ++i) {
        const uint32_t bgra = picture.bgra[i];
        const uint8_t* pixel = &rgba[i * 4];
        if (pixel[0] != ((bgra >> 16) & 0xFF) || pixel[1] != ((bgra >> 8) & 0xFF) || pixel[2] != (bgra & 0xFF))
            return false;
    }
    return true;
}

int CountFailedTechniques(const fx::Runtime& runtime)
{
    const std::vector<std::string> listed = fx::SplitTechniqueList(runtime.PresetValue("", "Techniques"));
    int problems = 0;
    for (const fx::Technique& technique : runtime.techniques) {
        if (!technique.enabled || technique.effect_index >= runtime.effects.size()) continue;
        const fx::Effect& effect = runtime.effects[technique.effect_index];
        // One that did not compile was named with its preset entry already.
        if (!effect.compiled || effect.gpu) continue;
        const std::string id = fx::TechniqueId(technique, effect);
        const bool inPreset = std::any_of(listed.begin(), listed.end(), [&](const std::string& entry) {
            return EqualsIgnoreCase(entry, id) || EqualsIgnoreCase(entry, technique.name);
        });
        platform::PrintLine(stderr, "%s%s", platform::Said(inPreset ? "Failed: " : "Failed, and not in the preset: "),
                            platform::Name(id));
        if (inPreset) ++problems;
    }
    return problems;
}

// The output name is the user's to choose, so a file or link there is replaced; the picture is
// written under a temporary name first, so that a failed write leaves nothing half-written there.
bool WritePicture(const std::vector<uint8_t>& rgba, const Picture& picture, const std::string& outputPath)
{
    std::vector<uint8_t> png;
    if (rgba.size() == picture.bgra.size() * 4)
        png = platform::PngFromRgba(rgba.data(), static_cast<int>(picture.width), static_cast<int>(picture.height),
                                    false);
    if (png.empty()) {
        platform::PrintLine(stderr, "Could not write %s: the picture could not be encoded.",
                            platform::Name(outputPath));
        return false;
    }
    const std::filesystem::path output(outputPath);
    // The user names the file, so its folder may be a shared one such as /tmp: the picture is
    // made afresh there and replaces what had the name, never writing through it.
    std::error_code error;
    platform::FolderProblem problem;
    const platform::HeldFolder folder =
        platform::HoldFolderOf(output, error, &problem, platform::FolderUse::NewFilesOnly);
    if (folder)
        error = platform::WriteFileBeneath(folder, output.filename(),
                                           std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), {},
                                           0666, platform::FileFor::User);
    if (error) {
        const std::string why =
            folder || error != std::errc::operation_not_permitted ? error.message() : problem.Text();
        platform::PrintLine(stderr, "Could not write %s: %s.", platform::Name(outputPath), platform::Said(why));
        return false;
    }
    return true;
}

// Everything after the runtime started; 1 for a step that failed, else the problem count.
int ApplyPreset(fx::Runtime& runtime, const Picture& picture, const std::string& inputPath,
                const std::string& presetPath, const std::string& outputPath, bool gpuSource)
{
    if (!runtime.LoadPreset(std::filesystem::absolute(presetPath))) {
        // A preset left out was named already, with why and where a link led.
        if (runtime.preset_state != FileState::Refused)
            platform::PrintLine(stderr, "Could not read %s.", platform::Name(presetPath));
        return -1;
    }
    // Without its preset the picture would come out untouched, which a script would take for
    // success; an empty preset is still one.
    if (runtime.preset_state == FileState::Missing) {
        platform::PrintLine(stderr, "There is no preset %s.", platform::Name(presetPath));
        return -1;
    }
    runtime.Resize(picture.width, picture.height, picture.width, picture.height);
    WaitForEffects(runtime);

    int problems = 0;
    for (const fx::PresetEffectProblem& problem : runtime.PresetEffectProblems()) {
        platform::PrintLine(stderr, "%s%s", platform::Said(problem.failed ? "Did not compile: " : "Missing: "),
                            platform::Name(problem.entry));
        ++problems;
    }

    fx::InputPicture input;
    SourceImage source;
    if (gpuSource) {
        if (!UploadSource(picture, inputPath, source)) return -1;
        input.image = source.image.image;
        input.x = SourceOffsetX;
        input.y = SourceOffsetY;
    } else {
        input.pixels = picture.bgra.data();
    }
    if (!RenderFrames(runtime, input, presetPath)) return -1;

    if (gpuSource && !SourceMatches(runtime.ReadInput(input), picture)) {
        platform::PrintLine(stderr, "The picture read from the source image differs from the input.");
        ++problems;
    }
    problems += CountFailedTechniques(runtime);

    if (!WritePicture(runtime.ReadOutput(), picture, outputPath)) return -1;
    return problems;
}

}  // namespace

int RunRender(const std::string& inputPath, const std::string& presetPath, const std::string& outputPath,
              bool gpuSource, const std::vector<MaskRect>& masks)
{
    uimask::SetRects(masks);
    std::string error;
    if (!gVulkan.Init(true, error)) {
        platform::PrintLine(stderr, "%s", platform::Said(error));
        return 1;
    }
    Picture picture;
    if (!DecodePicture(inputPath, picture)) {
        platform::PrintLine(stderr, "Could not read %s.", platform::Name(inputPath));
        gVulkan.Shutdown();
        return 1;
    }

    int problems = -1;
    {
        fx::Runtime runtime;
        const Settings settings = LoadSettings();
        // Named through the runtime, so that neither its load nor a preset in one names them again.
        for (const FolderLeftOut& folder : FoldersLeftOut(settings, PresetsRootFolder(), fx::CacheFolder()))
            runtime.NameFolderLeftOut(folder.folder, folder.problem);
        for (const EntryLeftOut& entry : EntriesLeftOut(settings)) {
            platform::PrintLine(stderr, "%s", platform::Said(entry.sentence));
            runtime.load_warnings.Named(entry.key, entry.sentence);
        }
        if (runtime.Init(settings))
            problems = ApplyPreset(runtime, picture, inputPath, presetPath, outputPath, gpuSource);
        runtime.Shutdown();
    }
    gVulkan.Shutdown();
    return problems == 0 ? 0 : 1;
}
