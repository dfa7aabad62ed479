/*
 * Turns a picture source into an ImGui texture over several frames. PictureTexture finds or makes
 * the entry for a source and pixel size, starts a decode on a detached thread, polls its future in
 * later calls, then records the upload into the open frame's command buffer. The decode thread
 * gets its own copies of the source and size and never touches the table, so the table needs no
 * lock. The upload buffer has to outlive the frame that reads it: FreePictureUploads frees it
 * afterwards, and ForgetPictures drops entries that are no longer asked for.
 */
#include "launcher/pictures/game_pictures.hpp"

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/own_file_left_out.hpp"
#include "effects/image_decoding.hpp"
#include "launcher/pictures/launcher_assets.hpp"
#include "platform/crash_handler.hpp"
#include "platform/desktop_services.hpp"
#include "platform/pictures.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/regular_files.hpp"
#include "ui/interface_renderer.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <thread>

namespace launcher {

namespace {

// Each window's pictures, kept by its ImGui context and dropped with it; one table for the
// process because the decoding threads and their count are shared by both windows.
std::map<ImGuiContext*, PictureSet>& PictureSets()
{
    // A std::map keeps its elements in place, so a PictureSet reference stays valid when another
    // context's set is added.
    static std::map<ImGuiContext*, PictureSet> sets;
    return sets;
}

bool DecodeReady(const std::future<DecodedPicture>& decode)
{
    // A zero wait only polls, so the frame never stalls here. The future must be valid, which is
    // why callers test valid() first.
    return decode.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

int DecodesInFlight()
{
    // Only running decodes count. A finished one gives its place back at once, even if no frame
    // has taken its result yet.
    int count = 0;
    for (auto& [context, set] : PictureSets())
        for (auto& [key, entry] : set.pictures)
            if (entry.decode.valid() && !DecodeReady(entry.decode)) ++count;
    return count;
}

size_t TextureCount(const PictureSet& set)
{
    size_t count = 0;
    for (const auto& [key, entry] : set.pictures)
        if (entry.texture != 0) ++count;
    return count;
}

std::vector<uint8_t> CopyPixels(const LoadedImage& image, int& width, int& height)
{
    // The sizes are written only for a usable image. The products are made in size_t at 4 bytes a
    // pixel: 512 x 512 gives 1,048,576 bytes.
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return {};
    width = image.width;
    height = image.height;
    const auto* pixels = static_cast<const uint8_t*>(image.pixels);
    return std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

// Only the formats a game picture comes in are decoded, told by their first bytes, not by the
// name: a damaged or hostile file of another kind never reaches the other decoders.
bool IsGamePictureFormat(const std::string& bytes)
{
    return bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("BM");
}

// Records the upload of the decoded pixels into the frame; false leaves nothing behind.
bool UploadPicture(PictureSet& set, PictureEntry& entry, const DecodedPicture& decoded, int pixels)
{
    // The decoded pixels must be exactly side x side x 4 bytes, because the copy below covers the
    // whole square.
    const uint32_t side = static_cast<uint32_t>(pixels);
    if (!CreateImage(gVulkan, entry.image, side, side, 1, VK_FORMAT_R8G8B8A8_UNORM,
                     VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT))
        return false;
    if (!gVulkan.CreateBuffer(entry.upload, decoded.pixels.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false)) {
        DestroyImage(gVulkan, entry.image);
        return false;
    }
    std::memcpy(entry.upload.mapped, decoded.pixels.data(), decoded.pixels.size());
    // The image has to be in a known layout before the copy, which names GENERAL. The row length
    // left at zero in the copy means tightly packed rows, as DownscalePicture writes them.
    InitImageLayout(set.frameCommands, entry.image);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {side, side, 1};
    vkCmdCopyBufferToImage(set.frameCommands, entry.upload.buffer, entry.image.image, VK_IMAGE_LAYOUT_GENERAL, 1,
                           &copy);
    // The copy has to finish before later commands of the same frame sample the image.
    FullBarrier(set.frameCommands);
    // Without a renderer the upload still succeeds, but the texture stays 0 and nothing is shown.
    entry.texture = set.renderer != nullptr ? set.renderer->AddTexture(entry.image.sampledView) : 0;
    return true;
}

// A game's presets folder is the user's: its "logo.png" is opened only where nobody else can
// change it nor any folder on the way, wherever the user's link leads, and a refusal is named once.
// A picture file (a store's, which may lie on another account's disk) is opened as it stands.
int OpenPictureFile(const std::filesystem::path& source)
{
    // A path that cannot be examined counts as no directory and goes on to the plain open, which
    // fails by itself if the file is missing.
    std::error_code error;
    if (!std::filesystem::is_directory(source, error)) return platform::OpenRegularFile(source, error);
    platform::FolderProblem problem;
    const int fd = platform::OpenJudgedFile(source / "logo.png", problem);
    // Only a refusal over permissions is named. A folder that simply has no logo.png stays silent,
    // as that is an ordinary case.
    if (problem.error == std::errc::operation_not_permitted) WarnOfOwnFileLeftOut(problem, {});
    return fd;
}

}  // namespace

bool EndsInExe(const std::string& path)
{
    // Something must stand before the extension: ".exe" alone has four characters and does not
    // count.
    return path.size() > 4 && (path.ends_with(".exe") || path.ends_with(".EXE"));
}

std::vector<unsigned char> LoadGamePicture(const std::string& source, int& width, int& height)
{
    if (EndsInExe(source)) {
        platform::IconPicture icon = platform::ExecutableIcon(source);
        width = icon.width;
        height = icon.height;
        // The move is spelled out because returning a member of a local object would otherwise
        // copy it.
        return std::move(icon.rgba);
    }
    // The program's own logo is the picture cache's to decode.
    if (source.empty() || source == "logo") return {};
    // Opened once; the bytes are counted in the budget before they are read.
    const platform::UniqueDescriptor file(OpenPictureFile(source));
    // The size comes from the open descriptor, not the path, so it describes the same file that is
    // read below.
    struct stat facts {};
    if (file.fd < 0 || fstat(file.fd, &facts) != 0) return {};
    const auto size = static_cast<uint64_t>(facts.st_size);
    ImageBudgetClaim claim;
    std::string bytes;
    // The order matters: an empty or oversized file is turned away before it claims budget, the
    // claim comes before the read, and the format is judged before the decoder runs. The claim
    // stays in scope until the decode has returned.
    if (size == 0 || size > ImageMemoryBudget::kBlockLimit || !claim.Resize(size) ||
        !platform::ReadRegularFile(file.fd, size, bytes) || !IsGamePictureFormat(bytes))
        return {};
    return CopyPixels(DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false), width,
                      height);
}

PictureSet& CurrentPictures()
{
    // The first call for a context makes an empty set. Without a current context the key would be
    // null, so PictureTexture and PictureColor check for one first.
    return PictureSets()[ImGui::GetCurrentContext()];
}

void RemovePictureSet(ImGuiContext* context)
{
    // A future from a packaged_task does not wait when destroyed, so a decode still running cannot
    // hold this up.
    PictureSets().erase(context);
}

std::vector<uint8_t> DownscalePicture(const uint8_t* rgba, int width, int height, int size)
{
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
    if (rgba == nullptr || width <= 0 || height <= 0 || size <= 0) return out;
    for (int i = 0; i < size; ++i) {
        // Box i spans the rows from i * height / size up to the next box's start, so boxes neither
        // overlap nor leave gaps when shrinking: 5 rows into 2 give rows 0-1 and 2-4. When
        // enlarging, the span could be empty, so max keeps one row. The product is made in 64 bits
        // to avoid overflow.
        const int top = static_cast<int>(static_cast<int64_t>(i) * height / size);
        const int bottom = std::max(top + 1, static_cast<int>(static_cast<int64_t>(i + 1) * height / size));
        for (int j = 0; j < size; ++j) {
            const int left = static_cast<int>(static_cast<int64_t>(j) * width / size);
            const int right = std::max(left + 1, static_cast<int>(static_cast<int64_t>(j + 1) * width / size));
            // Colours are weighted by alpha so that transparent pixels do not darken edges. An
            // opaque red and a transparent black pixel give red 255 * 255 / 255 = 255 with alpha
            // 255 / 2 = 127.
            uint64_t alpha = 0, sums[3] = {0, 0, 0};
            for (int y = top; y < bottom; ++y) {
                const uint8_t* row = rgba + (static_cast<size_t>(y) * width + left) * 4;
                for (int x = left; x < right; ++x, row += 4) {
                    alpha += row[3];
                    for (int c = 0; c < 3; ++c) sums[c] += static_cast<uint64_t>(row[c]) * row[3];
                }
            }
            uint8_t* pixel = &out[(static_cast<size_t>(i) * size + j) * 4];
            // A fully transparent box keeps the zeros from the fill, which also avoids dividing by
            // zero.
            if (alpha > 0)
                for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(sums[c] / alpha);
            const uint64_t count = static_cast<uint64_t>(bottom - top) * static_cast<uint64_t>(right - left);
            pixel[3] = static_cast<uint8_t>(alpha / count);
        }
    }
    return out;
}

ImU32 AverageColor(const std::vector<uint8_t>& rgba)
{
    uint64_t alpha = 0, sums[3] = {0, 0, 0};
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        alpha += rgba[i + 3];
        for (int c = 0; c < 3; ++c) sums[c] += static_cast<uint64_t>(rgba[i + c]) * rgba[i + 3];
    }
    // 0 can stand for no colour because every real result has alpha 255.
    if (alpha == 0) return 0;
    return IM_COL32(sums[0] / alpha, sums[1] / alpha, sums[2] / alpha, 255);
}

std::vector<uint8_t> LoadPictureSource(const std::string& source, int& width, int& height)
{
    if (source == "logo")
        return CopyPixels(DecodeImage(kLogoPicture.data(), kLogoPicture.size(), false), width, height);
    return LoadGamePicture(source, width, height);
}

DecodedPicture DecodePicture(const std::string& source, int size)
{
    DecodedPicture result;
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = LoadPictureSource(source, width, height);
    // The claim covers the scaled pixels and travels with the result: a 128 pixel picture claims
    // 65,536 bytes. Empty pixels tell the main thread that the decode failed.
    if (pixels.empty() || !result.claim.Resize(static_cast<uint64_t>(size) * size * 4)) return result;
    result.pixels = DownscalePicture(pixels.data(), width, height, size);
    result.color = AverageColor(result.pixels);
    return result;
}

ImTextureID PictureTexture(const std::string& source, float size)
{
    if (ImGui::GetCurrentContext() == nullptr) return 0;
    // 48 points at a framebuffer scale of 1.5 make 72 pixels. The pixel size is part of the key,
    // so a new scale gets its own entry.
    const int pixels = static_cast<int>(std::lround(size * ImGui::GetIO().DisplayFramebufferScale.x));
    PictureSet& set = CurrentPictures();
    PictureEntry& entry = set.pictures[{source, pixels}];
    // Set before any return, so that ForgetPictures sees the request even while the picture is not
    // ready.
    entry.used = true;
    if (entry.texture != 0) return entry.texture;
    if (pixels < 1 || pixels > LargestPicture) return 0;
    if (TextureCount(set) >= TexturesPerContext) return 0;
    if (!entry.decodeStarted) {
        // decodeStarted is still false here, so a later call tries again once a decode has
        // finished.
        if (DecodesInFlight() >= DecodesAtOnce) return 0;
        // Stays set after a failure, so a bad source is not decoded again every frame.
        // ForgetPictures drops such an entry, and the next request starts afresh.
        entry.decodeStarted = true;
        // A thread of its own rather than std::async, whose future would wait for the decode
        // when a picture is released early.
        try {
            std::packaged_task<DecodedPicture()> task([source, pixels] { return DecodePicture(source, pixels); });
            entry.decode = task.get_future();
            std::thread([task = std::move(task)]() mutable {
                platform::ThreadSignalStack signalStack;
                task();
            }).detach();
        } catch (const std::exception&) {
            entry.decode = {};
            return 0;
        }
    }
    if (!entry.decode.valid() || !DecodeReady(entry.decode)) return 0;
    DecodedPicture decoded;
    try {
        // get() rethrows what the decode threw and leaves the future invalid, so the result is
        // taken once.
        decoded = entry.decode.get();
    } catch (const std::exception&) {
        return 0;
    }
    if (decoded.pixels.empty() || set.frameCommands == VK_NULL_HANDLE) return 0;
    entry.color = decoded.color;
    if (!UploadPicture(set, entry, decoded, pixels)) entry.texture = 0;
    return entry.texture;
}

ImU32 PictureColor(const std::string& source)
{
    if (ImGui::GetCurrentContext() == nullptr) return 0;
    PictureSet& set = CurrentPictures();
    // No pixel size sorts below INT32_MIN, so this lands on the source's smallest size: with 32
    // and 64 stored, on 32. The lookup neither makes an entry nor marks one as used.
    const auto found = set.pictures.lower_bound({source, INT32_MIN});
    if (found == set.pictures.end() || found->first.first != source) return 0;
    return found->second.color;
}

void ReleasePicture(PictureEntry& entry, ui::InterfaceRenderer* renderer)
{
    // The texture was made from the image's view, so it is removed before the image is destroyed.
    if (entry.texture != 0 && renderer != nullptr) renderer->RemoveTexture(entry.texture);
    entry.texture = 0;
    if (entry.upload.buffer != VK_NULL_HANDLE) gVulkan.DestroyBuffer(entry.upload);
    DestroyImage(gVulkan, entry.image);
    // A decode still running finishes on its own thread; its result is simply never taken.
    entry.decode = {};
}

void FreePictureUploads(PictureSet& set)
{
    for (auto& [key, entry] : set.pictures)
        if (entry.upload.buffer != VK_NULL_HANDLE) gVulkan.DestroyBuffer(entry.upload);
}

void ForgetPictures(const std::function<bool(const std::string& source)>& keep)
{
    PictureSet& set = CurrentPictures();
    for (auto it = set.pictures.begin(); it != set.pictures.end();) {
        PictureEntry& entry = it->second;
        // Reads and clears the mark, so an entry must be asked for again before the next sweep to
        // count as used.
        const bool wasUsed = entry.used;
        entry.used = false;
        // A running decode is kept even when unused, so DecodesInFlight still counts its thread.
        const bool decoding = entry.decode.valid() && !DecodeReady(entry.decode);
        // A finished result waits only while the picture is still wanted.
        const bool pending = wasUsed && entry.decode.valid() && DecodeReady(entry.decode);
        const bool kept = wasUsed && entry.texture != 0 && (it->first.first == "logo" || keep(it->first.first));
        // An upload buffer may still be read by the frame it was recorded in, so its entry stays
        // until FreePictureUploads has run.
        if (entry.upload.buffer != VK_NULL_HANDLE || decoding || pending || kept) {
            ++it;
            continue;
        }
        ReleasePicture(entry, set.renderer);
        it = set.pictures.erase(it);
    }
}

}  // namespace launcher
