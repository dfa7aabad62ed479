/*
 * Makes reduced copies of the game's picture on the GPU for the menu's blur, the live preview and
 * the screenshot, and hands them to ImGui as textures. NoteBackdropFrame must come first in a
 * frame, because the timing and the serials are taken from it. UpdateBackdrops then records the
 * copies that are wished for or due, and BackdropTexture returns one if it may be shown. Asking
 * for the preview is also what keeps it being made.
 */
#include "launcher/pictures/backdrops.hpp"

#include "core/gpu/vulkan_context.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "ui/interface_renderer.hpp"

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

constexpr double PreviewAskedWithin = 1.0;
constexpr double PreviewPeriodInFront = 1.0;
constexpr double PreviewPeriod = 1.0 / 30.0;
constexpr float BlurRadius = 30;
constexpr float BlurSaturation = 1.7f;

// Process-wide: the GPU images are made once in the overlay's frame and shown in both windows'
// contexts, and the frame they are timed by is the App's one frame, noted from either window.
BackdropTarget gTargets[3];
backdrop::Target gBlurScratch;
BackdropFrame gFrame;
double gNextPreview = 0;

// Makes the target's image of that size, counting a new generation when it must be made anew.
bool EnsureSize(VkCommandBuffer commands, BackdropTarget& target, uint32_t width, uint32_t height)
{
    if (target.target.image.image != VK_NULL_HANDLE && target.width == width && target.height == height) return true;
    // The new generation tells TargetTexture that a texture registered for the old image must be
    // replaced.
    ++target.generation;
    target.ready = false;
    target.width = width;
    target.height = height;
    return backdrop::EnsureTarget(commands, target.target, width, height);
}

void UpdateBlur(VkCommandBuffer commands, const GpuImage& picture, float sdrWhite, const BackdropWish& wish)
{
    BackdropTarget& blur = gTargets[MenuBlur];
    // Turns a radius in window pixels into picture pixels. With a scale of 1, a picture 3840 wide
    // and a window 1920 wide, it is 60; the blur runs on a quarter-size image, so 15 is passed on.
    const float radius = wish.blurScale * BlurRadius * static_cast<float>(picture.width) /
                         static_cast<float>(std::max(1u, wish.windowWidth));
    const uint32_t width = std::max(1u, picture.width / 4);
    const uint32_t height = std::max(1u, picture.height / 4);
    blur.serial = gFrame.serial;
    if (!EnsureSize(commands, blur, width, height)) return;
    blur.ready = backdrop::EnsureTarget(commands, gBlurScratch, width, height) &&
                 backdrop::Downsample(commands, picture, blur.target, sdrWhite) &&
                 backdrop::Blur(commands, blur.target, gBlurScratch, radius * 0.25f, BlurSaturation);
}

void UpdatePreview(VkCommandBuffer commands, const GpuImage& picture, float sdrWhite)
{
    BackdropTarget& preview = gTargets[LivePreview];
    gNextPreview = gFrame.now + (gFrame.gameInFront ? PreviewPeriodInFront : PreviewPeriod);
    const uint32_t divisor = PreviewDivisor(picture.width);
    const uint32_t width = std::max(1u, picture.width / divisor);
    const uint32_t height = std::max(1u, picture.height / divisor);
    // The launcher's frame may still be drawing the old picture.
    const bool resized =
        preview.target.image.image != VK_NULL_HANDLE && (preview.width != width || preview.height != height);
    // A resize replaces the image, which must not happen while the GPU still reads it. Waiting is
    // slow, but happens only when the size changes.
    if (resized) vkDeviceWaitIdle(gVulkan.device);
    preview.ready = EnsureSize(commands, preview, width, height) &&
                    backdrop::Downsample(commands, picture, preview.target, sdrWhite);
    preview.serial = gFrame.serial;
}

void UpdateScreenshotCopy(VkCommandBuffer commands, const GpuImage& picture, float sdrWhite)
{
    BackdropTarget& copy = gTargets[ScreenshotCopy];
    copy.ready = EnsureSize(commands, copy, std::max(1u, picture.width / 2), std::max(1u, picture.height / 2)) &&
                 backdrop::Downsample(commands, picture, copy.target, sdrWhite);
    copy.serial = gFrame.serial;
}

ImTextureID TargetTexture(BackdropTarget& target, int kind, ImVec2* size)
{
    // Noted before any test can return, so a request for a preview that does not exist yet still
    // makes it due.
    target.lastRequest = gFrame.now;
    if (!BackdropShowable(target, kind, gFrame, ImGui::GetCurrentContext())) return 0;
    ui::InterfaceRenderer* renderer = CurrentPictures().renderer;
    if (renderer == nullptr) return 0;
    if (target.texture != 0 && target.textureGeneration != target.generation) {
        renderer->RemoveTexture(target.texture);
        target.texture = 0;
    }
    if (target.texture == 0) {
        target.texture = renderer->AddTexture(target.target.image.sampledView);
        // A texture belongs to the ImGui context that registered it. Until it is forgotten,
        // BackdropShowable refuses the target to other contexts.
        target.owner = ImGui::GetCurrentContext();
        target.textureGeneration = target.generation;
    }
    if (size != nullptr) *size = ImVec2(static_cast<float>(target.width), static_cast<float>(target.height));
    return target.texture;
}

}  // namespace

bool BackdropShowable(const BackdropTarget& target, int kind, const BackdropFrame& frame, ImGuiContext* context)
{
    if (!target.ready || !frame.attached) return false;
    // Only the live blur follows the picture on screen; the preview and the screenshot's copy
    // keep showing their last picture until they are made again.
    if (kind == MenuBlur && target.serial != frame.serial) return false;
    return target.texture == 0 || target.owner == context;
}

void NoteBackdropFrame(const BackdropFrame& frame)
{
    gFrame = frame;
}

uint32_t PreviewDivisor(uint32_t pictureWidth)
{
    // Rounds up so that the preview is at most 1280 wide, and at least halves the picture: 3840
    // gives 3 and a width of 1280, while 1920 gives 2 and a width of 960.
    return std::max(2u, (pictureWidth + 1279) / 1280);
}

namespace {

bool PreviewDue()
{
    // Due only if somebody asked within the last PreviewAskedWithin and the period since the last
    // one is over, so an unwatched preview costs nothing.
    return gFrame.now - gTargets[LivePreview].lastRequest < PreviewAskedWithin && gFrame.now >= gNextPreview;
}

}  // namespace

bool BackdropsRead(const BackdropWish& wish)
{
    return (wish.blur || wish.screenshot || PreviewDue()) && gFrame.attached;
}

void UpdateBackdrops(VkCommandBuffer commands, const GpuImage& picture, float sdrWhite, const BackdropWish& wish)
{
    const bool preview = PreviewDue();
    if (!BackdropsRead(wish) || picture.image == VK_NULL_HANDLE) return;
    backdrop::BeginFrame(commands);
    if (wish.blur) UpdateBlur(commands, picture, sdrWhite, wish);
    if (preview) UpdatePreview(commands, picture, sdrWhite);
    if (wish.screenshot) UpdateScreenshotCopy(commands, picture, sdrWhite);
}

// The kind is used as an index without a check, so it must be one of the three targets. The image
// is kept, and the next successful update makes it ready again.
void MarkBackdropNotReady(int kind)
{
    gTargets[kind].ready = false;
}

bool BackdropReady(int kind)
{
    return gTargets[kind].ready;
}

ImTextureID BackdropTexture(int kind, ImVec2* size)
{
    if (kind == LivePreview && gFrame.gameInFront) {
        // Kept fresh once a second while the game is in front, but not shown.
        gTargets[LivePreview].lastRequest = gFrame.now;
        return 0;
    }
    if (kind < MenuBlur || kind > ScreenshotCopy) return 0;
    return TargetTexture(gTargets[kind], kind, size);
}

// Only drops the handles and does not call the renderer. Afterwards another context can register
// the same images.
void ForgetBackdropTextures(ImGuiContext* context)
{
    for (BackdropTarget& target : gTargets) {
        if (target.owner != context) continue;
        target.owner = nullptr;
        target.texture = 0;
    }
}

void ReleaseBackdrops()
{
    // Vulkan requires that the GPU has finished with these images before they are destroyed.
    // Resetting each target also clears its size and ready flag, so the next update makes the
    // image anew.
    for (BackdropTarget& target : gTargets) {
        backdrop::DestroyTarget(target.target);
        target = BackdropTarget();
    }
    backdrop::DestroyTarget(gBlurScratch);
    backdrop::Shutdown();
}

}  // namespace launcher
