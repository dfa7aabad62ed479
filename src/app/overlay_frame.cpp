/*
 * Takes the latest captured frame through the effects and into the overlay window, and decides
 * when that window is shown. RenderFrame sizes the runtime, waits for the previous frame, hands
 * over the picture and the input, renders, and then scales the result into the window unless the
 * last effect pass drew there directly. A frame slot imported into Vulkan stays referenced through
 * slotInUse while the graphics card may read it. PlaceOverlay shares the noRoomWidth and
 * noRoomHeight fields with RenderFrame, which uses them to keep the overlay hidden for a picture
 * size that did not fit.
 */
#include "app/app.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "effects/builtin/fsr_pass.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "platform/hotkeys.hpp"
#include "platform/windows/overlay_window.hpp"

namespace {

constexpr double HdrCheckInterval = 1.0;

// Left, right, middle, X1 and X2 as the virtual keys effects read them by.
constexpr int MouseButtonKeys[5] = {1, 2, 4, 5, 6};

// A plain copy when the picture already has the window's size and format, else a linear blit.
void BlitWhole(VkCommandBuffer commands, const GpuImage& source, VkImage target, VkExtent2D extent, VkFormat format)
{
    // vkCmdCopyImage neither scales nor converts, so size and format must both match. Either way
    // the source has to be in the general layout and the target in the transfer destination layout
    // when the commands run.
    if (source.width == extent.width && source.height == extent.height && source.format == format) {
        VkImageCopy copy{};
        copy.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.extent = {extent.width, extent.height, 1};
        vkCmdCopyImage(commands, source.image, VK_IMAGE_LAYOUT_GENERAL, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                       &copy);
        return;
    }
    // The first corner of both regions stays at zero, so the blit stretches the whole source over
    // the whole extent.
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.srcOffsets[1] = {static_cast<int32_t>(source.width), static_cast<int32_t>(source.height), 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.dstOffsets[1] = {static_cast<int32_t>(extent.width), static_cast<int32_t>(extent.height), 1};
    vkCmdBlitImage(commands, source.image, VK_IMAGE_LAYOUT_GENERAL, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                   &blit, VK_FILTER_LINEAR);
}

// A slot's pixels as the graphics card reads them in place: a buffer to copy from, and where
// the device can lay one over them, an image to sample.
struct SlotBuffer final : platform::SlotDeviceView {
    // The buffer and the image are two views of the same slot memory. The slot owns this object
    // through deviceView, so it must outlive the GPU work that reads either one.
    GpuBuffer buffer;
    GpuImage image;
    ~SlotBuffer() override
    {
        DestroyImage(gVulkan, image);
        gVulkan.DestroyBuffer(buffer);
    }
};

const SlotBuffer* SlotBufferOf(const platform::CapturedFrame& frame)
{
    // Null for a frame without a slot, for a slot not imported yet, and for a device view of
    // another type.
    return frame.slot ? dynamic_cast<const SlotBuffer*>(frame.slot->deviceView.get()) : nullptr;
}

VkBuffer BufferOf(const platform::CapturedFrame& frame)
{
    const SlotBuffer* view = SlotBufferOf(frame);
    return view != nullptr ? view->buffer.buffer : VK_NULL_HANDLE;
}

// The image over the slot's rows, moved once into the layout every frame reads it in; false
// where the device cannot lay one over them.
bool LayImageOverRows(platform::Slot& slot, GpuImage& image)
{
    if (!ImportHostImage(gVulkan, image, slot.Pixels(), slot.memory->Size(), slot.width, slot.height, slot.rowPitch,
                         VK_FORMAT_B8G8R8A8_UNORM))
        return false;
    // The layout change is submitted once, at import, so that no frame has to record it. If it
    // cannot be recorded or submitted, the image is destroyed and the buffer alone serves the
    // slot.
    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    if (commands) InitImageLayout(commands, image);
    if (commands && gVulkan.SubmitOneShot(commands)) return true;
    DestroyImage(gVulkan, image);
    return false;
}

// The overlay's current image as the target of the effects' last pass.
fx::FinalTarget WindowImageTarget(const WindowTarget& target)
{
    fx::FinalTarget window;
    // An index without a framebuffer gives an empty target. WindowMayTakeLastPass tests the same
    // bound, so RenderFrame does not offer such a target to the runtime.
    if (target.imageIndex >= target.drawFramebuffers.size()) return window;
    window.render_pass = target.drawRenderPass;
    window.framebuffer = target.drawFramebuffers[target.imageIndex];
    window.format = target.format;
    window.width = target.extent.width;
    window.height = target.extent.height;
    return window;
}

}  // namespace

bool App::WindowMayTakeLastPass(const WindowTarget& target, bool screenshot)
{
    // Screenshots and the backdrops read the finished picture from the runtime's back buffer.
    if (screenshot || target.imageIndex >= target.drawFramebuffers.size()) return false;
    // Without an interface no backdrop needs the back buffer, so the last pass may go straight to
    // the window.
    return windowInterface == nullptr || !windowInterface->MenuBackdropReadsPicture(*this, screenshot);
}

void App::ImportFrameSlot()
{
    platform::Slot* slot = latestFrame.slot.get();
    // A slot that already has a view is left alone, so each is imported once and reused when it
    // comes round again. After a failure slotImportFailed stops further attempts, which also keeps
    // the warning from repeating with every frame. HDR frames and frames without mapped rows take
    // the other paths.
    if (!gVulkan.hostMemoryImport || slotImportFailed || slot == nullptr || slot->deviceView ||
        latestFrame.mapped == nullptr || latestFrame.hdr)
        return;
    auto view = std::make_unique<SlotBuffer>();
    if (!gVulkan.ImportHostBuffer(view->buffer, slot->Pixels(), slot->memory->Size(),
                                  VK_BUFFER_USAGE_TRANSFER_SRC_BIT)) {
        Log(LogWarning, "Could not use the game's picture on the graphics card. Copying it instead.");
        slotImportFailed = true;
        return;
    }
    // Without the image, the pixels are still copied from the buffer.
    if (slot->format == platform::kFormatBgra8) LayImageOverRows(*slot, view->image);
    // The view is attached only once the buffer import has worked, so BufferOf finds either a
    // usable buffer or nothing.
    slot->deviceView = std::move(view);
}

bool App::FrameHasPicture() const
{
    // A frame can arrive as a GPU image, as mapped rows or as a block of pixels; one of them is
    // enough.
    return latestFrame.image != VK_NULL_HANDLE || latestFrame.mapped != nullptr || !latestFrame.pixels.empty();
}

fx::InputPicture App::FramePicture() const
{
    // Passes on whichever sources the frame has and leaves the choice to the receiver. It has to
    // run after ImportFrameSlot, or the buffer of a newly arrived slot would still be null.
    fx::InputPicture picture;
    if (!latestFrame.pixels.empty()) picture.pixels = reinterpret_cast<const uint32_t*>(latestFrame.pixels.data());
    picture.image = latestFrame.image;
    picture.x = static_cast<uint32_t>(latestFrame.originX);
    picture.y = static_cast<uint32_t>(latestFrame.originY);
    picture.external = latestFrame.external;
    picture.rows = latestFrame.mapped;
    picture.row_pitch = latestFrame.rowPitch;
    picture.buffer = BufferOf(latestFrame);
    return picture;
}

void App::RenderFrame()
{
    double now = Now();
    WindowTarget& target = overlay.target;
    // The wish for HDR output is renewed at most once per interval, not with every frame.
    if (now >= nextHdrCheck) {
        nextHdrCheck = now + HdrCheckInterval;
        desktop.SetHdrOutput(hdrOutputWish && target.SupportsHdr());
    }
    target.SetHdr(latestFrame.hdr, latestFrame.sdrWhite);
    runtime.SetPictureFormat(latestFrame.hdr, latestFrame.sdrWhite);
    runtime.Resize(latestFrame.width, latestFrame.height, latestFrame.width, latestFrame.height);
    if (runtime.image_width == 0 || runtime.image_height == 0) {
        // A size of zero while effects load or after a lost device is no lack of room, so it is
        // passed over without a message. Otherwise the refused size must be stored before
        // PlaceOverlay runs, since that is what makes it hide the window.
        if (!runtime.IsLoading() && !gVulkan.deviceLost) {
            noRoomWidth = latestFrame.width;
            noRoomHeight = latestFrame.height;
            LogToMessages(LogWarning,
                          "The graphics card has no room for effects on a %ux%u picture. The overlay stays hidden "
                          "until the game's window changes size.",
                          noRoomWidth, noRoomHeight);
            ReturnInputToGame(true);
            PlaceOverlay();
        }
        return;
    }
    // Zero stands for no refused size, which lets PlaceOverlay show the overlay again.
    noRoomWidth = 0;
    noRoomHeight = 0;
    // Taken before the wait in BeginFrame, so the work time reported below includes that wait.
    const double workStart = now;
    // Waits for the previous frame's fence: the per-frame buffers and descriptor sets of the
    // effects and passes are rewritten only once the GPU is done with them.
    if (!target.BeginFrame(true)) return;
    // The frame is HDR but the window's target did not follow, so HDR output is switched off.
    // Moving the next check a full interval ahead keeps the block above from switching it back on
    // with the very next frame.
    if (latestFrame.hdr && !target.hdr) {
        desktop.SetHdrOutput(false);
        nextHdrCheck = now + HdrCheckInterval;
    }
    ImportFrameSlot();
    // The graphics card reads the slot until the next frame has waited for this one.
    const bool slotOnDevice = latestFrame.image != VK_NULL_HANDLE || BufferOf(latestFrame) != VK_NULL_HANDLE;
    // Replacing the reference lets go of the previous frame's slot, which is allowed only now that
    // BeginFrame has waited for the GPU. A frame that the device does not read in place holds no
    // slot.
    slotInUse = slotOnDevice ? latestFrame.slot : nullptr;
    pacing.lastFrameTime = now;

    runtime.overlay_open = menuOpen;
    runtime.timings_on = settings.DebugInfo;
    int overlayWidth = 1, overlayHeight = 1;
    glfwGetWindowSize(overlay.window, &overlayWidth, &overlayHeight);
    double cursorX = 0, cursorY = 0;
    glfwGetCursorPos(overlay.window, &cursorX, &cursorY);
    // Scales the cursor from window to picture coordinates: at 960 in a window 1920 wide, over a
    // picture 2560 wide, it becomes 1280. The lower bound of 1 prevents a division by zero when
    // the window has no size.
    runtime.mouse_x = static_cast<float>(cursorX * runtime.image_width / std::max(overlayWidth, 1));
    runtime.mouse_y = static_cast<float>(cursorY * runtime.image_height / std::max(overlayHeight, 1));
    // Read once, so that the pass choice, the backdrop and the save at the end agree even if the
    // request changes while the frame is drawn.
    const bool screenshot = screenshotRequested;
    // Needs the mouse position set just above, from which it works out the movement since the last
    // frame.
    BuildInput();

    // Comparing shows the plain picture: the frame still passes through the runtime and the
    // scaling, but without effects or add-ons.
    const bool effectsActive = effectsOn && !comparingByKey && !comparingInMenu;
    uimask::SetFrameSerial(static_cast<uint64_t>(latestFrame.serial));
    if (probe) probe->Mark(target.commandBuffer, FrameProbe::Begun);
    // The add-ons' path feeds the runtime and renders the effects itself when any add-on takes part.
    const bool addonsRan =
        effectsActive && addons.RunFrame(target, FramePicture(), static_cast<uint64_t>(latestFrame.serial));
    // Stays false when the add-ons rendered, so their result is taken from the back buffer and
    // scaled like an ordinary one.
    bool drawnInPlace = false;
    if (!addonsRan) {
        fx::InputPicture picture = FramePicture();
        const SlotBuffer* slotBuffer = SlotBufferOf(latestFrame);
        if (slotBuffer != nullptr && slotBuffer->image.image) picture.rows_image = &slotBuffer->image;
        runtime.SetInput(target.commandBuffer, picture, effectsActive);
        if (probe) probe->Mark(target.commandBuffer, FrameProbe::Uploaded);
        const fx::FinalTarget window = WindowImageTarget(target);
        drawnInPlace = runtime.Render(target.commandBuffer, effectsActive,
                                      WindowMayTakeLastPass(target, screenshot) ? &window : nullptr);
    }
    if (probe) probe->Mark(target.commandBuffer, FrameProbe::EffectsDone);

    // The runtime ends a pass drawn in place with a barrier of its own.
    upscalerUsed = false;
    if (!drawnInPlace) {
        // The effects' writes to the back buffer must be finished and visible before the upscaler
        // or the copy reads it.
        FullBarrier(target.commandBuffer);
        upscalerUsed = fsr::Apply(target.commandBuffer, static_cast<uint32_t>(effectResolution), runtime.back_buffer,
                                  target.currentImage, target.extent.width, target.extent.height);
        // The upscaler reports false when it did not draw, and the window image still has to be
        // filled.
        if (!upscalerUsed)
            BlitWhole(target.commandBuffer, runtime.back_buffer, target.currentImage, target.extent, target.format);
    }
    if (probe) probe->Mark(target.commandBuffer, FrameProbe::Scaled);
    if (windowInterface != nullptr) {
        // A picture drawn in place was not read by the backdrops (WindowMayTakeLastPass).
        if (!drawnInPlace)
            windowInterface->DrawMenuBackdrop(*this, target.commandBuffer, runtime.back_buffer, screenshot);
        windowInterface->DrawOverlayFrame(*this);
    } else {
        FinishWindowFrame(target);
    }
    if (probe) probe->FrameDone(latestFrame);

    now = Now();
    const double work = (now - workStart) * 1000.0;
    frameStats.Update(now, static_cast<uint64_t>(latestFrame.serial), work, latestFrame.time);
    if (settings.DebugInfo) {
        frameTimings.Record(now, static_cast<uint64_t>(latestFrame.serial), work, latestFrame.time);
        // Techniques without a measured GPU time are skipped, and the index is checked before it
        // is used to look up the effect. Clearing in the other branch means that timings start
        // afresh when the debug display is turned on again.
        for (const fx::Technique& technique : runtime.techniques)
            if (technique.gpu_ms > 0 && technique.effect_index < runtime.effects.size())
                frameTimings.AddEffectTime(fx::TechniqueId(technique, runtime.effects[technique.effect_index]),
                                           static_cast<float>(technique.gpu_ms));
    } else {
        frameTimings.Clear();
    }
    if (screenshot) SaveScreenshot();
}

void App::BuildInput()
{
    // Zeroed, so that without focus, or when nobody wants keys, everything counts as released.
    uint8_t keys[256] = {};
    uint8_t buttons[5] = {};
    const bool focus = menuOpen || gameInFront;
    bool suppress = false;
    if (focus && (runtime.WantsKeys() || addons.WantsInput())) {
        platform::ReadKeyboardState(keys, buttons);
        // While the overlay or the game had focus but nobody wanted keys, the held state went
        // stale. The first read after that would report a key held all along as newly pressed, so
        // presses are dropped for one frame. The held state is still stored, so the next frame
        // sees no new press either.
        suppress = keysSkipped;
        keysSkipped = false;
    } else {
        keysSkipped = focus;
    }
    // The general Shift, Ctrl and Alt codes are derived from their left and right keys, so an
    // effect may ask for either form.
    keys[16] = keys[160] || keys[161];
    keys[17] = keys[162] || keys[163];
    keys[18] = keys[164] || keys[165];
    for (int i = 0; i < 5; ++i) keys[MouseButtonKeys[i]] = buttons[i];

    const bool typing = menuOpen && interfaceWantsText;
    for (int key = 0; key < 256; ++key) {
        const bool down = keys[key] != 0;
        // A press is the change from up to down, so it must be worked out before keys_down is
        // overwritten. Typing in the menu blocks presses but not the held state.
        runtime.keys_pressed[key] = down && !runtime.keys_down[key] && !typing && !suppress;
        runtime.keys_down[key] = down;
    }
    for (int button = 0; button < 5; ++button) {
        const bool down = buttons[button] != 0;
        runtime.buttons_pressed[button] = down && !runtime.buttons_down[button] && !suppress;
        runtime.buttons_down[button] = down;
    }
    // The first frame has no earlier position, so it reports no movement instead of a jump from
    // the corner.
    runtime.mouse_delta_x = previousCursorValid ? runtime.mouse_x - previousCursorX : 0.0f;
    runtime.mouse_delta_y = previousCursorValid ? runtime.mouse_y - previousCursorY : 0.0f;
    previousCursorX = runtime.mouse_x;
    previousCursorY = runtime.mouse_y;
    previousCursorValid = true;
    // Wheel, item and setting states belong to the menu. They are reset while it is closed, so
    // that effects do not act on leftovers.
    runtime.wheel_delta = menuOpen ? interfaceWheel : 0.0f;
    runtime.item_active = menuOpen && interfaceItemActive;
    runtime.item_hovered = menuOpen && interfaceWantsMouse;
    runtime.active_setting = menuOpen ? activeSetting : nullptr;
    runtime.hovered_setting = menuOpen ? hoveredSetting : nullptr;
    runtime.screenshot_frame = screenshotRequested;
}

void App::PlaceOverlay()
{
    // Differs as soon as either side changes: after 3840x2160 was refused, a picture of 3840x2100
    // is tried again.
    const bool sized = latestFrame.width != noRoomWidth || latestFrame.height != noRoomHeight;
    const bool keepWithGame = !menuOpen && !gameInFront && settings.KeepEffectsVisible;
    platform::WindowRect bounds;
    // The bounds may be used only when this is true. It also implies an attached window, so the
    // handle can be read further down.
    const bool seen = attachedWindow && desktop.VisibleWindowRect(attachedWindow->handle, bounds);
    // A game that cannot be seen (minimised, on another desktop) is not copied at all.
    if (attachedWindow) desktop.SetCapturePaused(!seen);
    const bool show = overlayOn && seen && FrameHasPicture() && sized && (menuOpen || gameInFront || keepWithGame);
    if (show) {
        desktop.SetCaptureIdle(false);
        // Repeated on every call while shown, because the stacking order can change without the
        // game's window moving.
        platform::PlaceOverlayAbove(overlay.window, attachedWindow->handle);
        const bool moved = bounds.x != lastOverlayBounds.x || bounds.y != lastOverlayBounds.y ||
                           bounds.width != lastOverlayBounds.width || bounds.height != lastOverlayBounds.height;
        // Position and size are set before the window is shown, so it does not appear at its old
        // place first.
        if (!overlayVisible || moved) {
            Log(LogInfo, "Overlay placed: bounds=%d,%d %dx%d, frame=%ux%u.", bounds.x, bounds.y, bounds.width,
                bounds.height, latestFrame.width, latestFrame.height);
            glfwSetWindowPos(overlay.window, bounds.x, bounds.y);
            glfwSetWindowSize(overlay.window, bounds.width, bounds.height);
            lastOverlayBounds = bounds;
        }
        if (!overlayVisible) {
            platform::ShowOverlay(overlay.window, true);
            overlayVisible = true;
        }
        return;
    }
    desktop.SetCaptureIdle(true);
    // Already hidden, so neither the log line nor the hide call is repeated.
    if (!overlayVisible) return;
    Log(LogInfo, "Overlay hidden: capture=%d, frame=%d, sized=%d, in_front=%d, menu=%d, keep_visible=%d, covered=%d.",
        overlayOn ? 1 : 0, FrameHasPicture() ? 1 : 0, sized ? 1 : 0, gameInFront ? 1 : 0, menuOpen ? 1 : 0,
        settings.KeepEffectsVisible ? 1 : 0, 0);
    platform::ShowOverlay(overlay.window, false);
    overlayVisible = false;
}
