/*
 * Runs the life of an ImGui interface in a GLFW window, for the launcher and for the overlay.
 * InitLauncherUi attaches input, callbacks, fonts and the renderer; a frame then goes from
 * BeginUiFrame through the drawing to PresentUi; ShutdownLauncherUi takes it down. BeginUiFrame
 * makes the window's ImGui context current and lends the frame's command buffer to the picture
 * set; PresentUi relies on that context and takes the buffer back. The GLFW callbacks find their
 * window through records registered at init and cleared at shutdown.
 */
#include "launcher/interface/interface_setup.hpp"

#include "app/app.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "effects/builtin/backdrop_pass.hpp"
#include "effects/image_decoding.hpp"
#include "launcher/model/addon_install.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/launcher_state.hpp"
#include "launcher/pictures/backdrops.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "launcher/pictures/launcher_assets.hpp"
#include "launcher/tray/tray.hpp"
#include "platform/font_files.hpp"
#include "platform/message_window.hpp"
#include "ui/fonts.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

namespace launcher {

namespace {

// GLFW's callbacks are plain C functions that carry no user data of ours (the kit's input holds
// the window's user pointer), so the App, the kit's focus callback they chain to and the
// interface records they look windows up in are kept for the process.
App* gApp = nullptr;
GLFWwindowfocusfun gKitFocusCallback = nullptr;
UiWindow* gCallbackWindows[2] = {};  // the launcher window's and the overlay's, while set up

UiWindow* UiWindowOfGlfw(GLFWwindow* window)
{
    // A record counts only while its input has a context, so a callback outside that time finds
    // nothing.
    for (UiWindow* ui : gCallbackWindows)
        if (ui != nullptr && ui->input.Window == window && ui->input.Context) return ui;
    return nullptr;
}

void OnContentScale(GLFWwindow* window, float, float)
{
    // Only a flag is set here; BeginUiFrame reads the new scale before the next frame starts.
    if (UiWindow* ui = UiWindowOfGlfw(window)) ui->contentScaleChanged = true;
}

// The kit's own focus handling first, then the guard of a shortcut recording.
void OnLauncherFocus(GLFWwindow* window, int focused)
{
    if (gKitFocusCallback != nullptr) gKitFocusCallback(window, focused);
    const UiWindow* ui = UiWindowOfGlfw(window);
    if (!focused && gApp != nullptr && ui != nullptr && !ui->overlay) OnLauncherFocusLost(*gApp);
}

}  // namespace

float ContentScaleOf(GLFWwindow* window)
{
    float x = 1, y = 1;
    glfwGetWindowContentScale(window, &x, &y);
    // A scale of 0.75 counts as 1, while 1.5 stays. Only the horizontal scale is used.
    return std::max(1.0f, x);
}

std::vector<ui::FontFace> BuildFontFallbacks(bool bold)
{
    std::vector<ui::FontFace> faces;
    const std::string main = platform::UiFontFile(bold);
    if (!main.empty()) {
        ui::FontFace face;
        face.Path = main;
        faces.push_back(face);
    }
    for (const ui::FontFace& face : ui::SystemFallbackFaces(bold)) {
        // A face is a repeat only when path and index both match, so another index from the same
        // file is kept.
        const bool repeated = std::any_of(faces.begin(), faces.end(), [&](const ui::FontFace& known) {
            return known.Path == face.Path && known.Index == face.Index;
        });
        if (!repeated) faces.push_back(face);
    }
    return faces;
}

bool InitLauncherUi(App& app, WindowRecord& record, UiWindow& window, std::string& error)
{
    gApp = &app;
    window.record = &record;
    window.overlay = record.target.overlay;
    gCallbackWindows[window.overlay ? 1 : 0] = &window;
    // Comes before ImGui::GetIO, which needs a current context, and before the focus callback
    // below, so that GLFW hands back the kit's callback for chaining.
    ui::AttachWindowInput(window.input, record.window);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    window.contentScale = ContentScaleOf(record.window);
    window.contentScaleChanged = false;
    glfwSetWindowContentScaleCallback(record.window, OnContentScale);
    if (!window.overlay) gKitFocusCallback = glfwSetWindowFocusCallback(record.window, OnLauncherFocus);

    ui::LoadFonts(ui::InterRegularFace(), BuildFontFallbacks(false), ui::InterSemiBoldFace(), BuildFontFallbacks(true),
                  ui::InterBoldFace());
    ui::UpdateFontBakes(window.contentScale);
    CurrentPictures().renderer = &window.renderer;
    tray::BackdropTexture = BackdropTexture;

    std::string rendererError;
    const uint32_t frames = std::max(record.target.imageCount, record.target.minImageCount);
    // UploadFonts runs only after a successful Init. A failure undoes nothing set up above;
    // detaching is left to ShutdownLauncherUi.
    if (!window.renderer.Init(record.target.renderPass, frames, rendererError) || !window.renderer.UploadFonts()) {
        error = "Could not start drawing the interface.";
        return false;
    }
    return true;
}

void SetWindowIcons(GLFWwindow* window)
{
    const LoadedImage logo = DecodeImage(kLogoPicture.data(), kLogoPicture.size(), false);
    // A picture that cannot be decoded leaves the icons as they were.
    if (logo.pixels == nullptr) return;
    const auto* pixels = static_cast<const uint8_t*>(logo.pixels);
    std::vector<uint8_t> sizes[3] = {DownscalePicture(pixels, logo.width, logo.height, 32),
                                     DownscalePicture(pixels, logo.width, logo.height, 64),
                                     DownscalePicture(pixels, logo.width, logo.height, 256)};
    GLFWimage images[3];
    const int sides[3] = {32, 64, 256};
    // The images only point into sizes, which must live until GLFW has copied them in the call
    // below.
    for (int i = 0; i < 3; ++i) images[i] = {sides[i], sides[i], sizes[i].data()};
    glfwSetWindowIcon(window, 3, images);
    // The tray shrinks the same picture to its own size.
    platform::SetTrayIconPicture({sizes[2], 256, 256});
}

void BeginUiFrame(App& app, UiWindow& window, float scale)
{
    ImGui::SetCurrentContext(window.input.Context);
    PictureSet& pictures = CurrentPictures();
    pictures.frameCommands = window.record->target.commandBuffer;
    FreePictureUploads(pictures);
    if (window.contentScaleChanged) {
        window.contentScaleChanged = false;
        window.contentScale = ContentScaleOf(window.input.Window);
    }
    BackdropFrame frame;
    frame.now = app.Now();
    frame.attached = app.attachedWindow.has_value();
    frame.serial = static_cast<uint64_t>(app.latestFrame.serial);
    frame.gameInFront = app.gameInFront;
    NoteBackdropFrame(frame);
    // Has to precede BeginWindowFrame, so that the fonts do not change within a frame. A scale of
    // 0, from a display without size, keeps the old bakes, and only changed bakes are uploaded.
    if (scale > 0 && ui::UpdateFontBakes(scale)) window.renderer.UploadFonts();
    ui::BeginWindowFrame(window.input);
}

void PresentUi(UiWindow& window)
{
    WindowTarget& target = window.record->target;
    ImGui::Render();
    target.BeginRenderPass();
    window.renderer.Render(ImGui::GetDrawData(), target.commandBuffer);
    // In HDR a further pass on the swapchain follows, where backdrop::Draw uses uiImage; it has to
    // run after the interface is rendered.
    if (target.hdr) {
        target.ResumeSwapchainPass();
        backdrop::Draw(target.commandBuffer, target.uiImage, target.uiWhite);
    }
    target.EndFrame();
    CurrentPictures().frameCommands = VK_NULL_HANDLE;
}

void ShutdownLauncherUi(WindowRecord& record, UiWindow& window)
{
    // An install's record cancels and waits for its worker as it goes.
    if (!record.target.overlay) TheLauncherState().installs.clear();
    if (window.input.Context == nullptr) return;
    ImGui::SetCurrentContext(window.input.Context);
    // Frames already submitted may still use the textures and buffers freed below.
    if (gVulkan.device != VK_NULL_HANDLE) vkDeviceWaitIdle(gVulkan.device);
    PictureSet& pictures = CurrentPictures();
    // Pictures are released while the renderer still exists, and their set is removed after them.
    for (auto& [key, entry] : pictures.pictures) ReleasePicture(entry, &window.renderer);
    RemovePictureSet(window.input.Context);
    ForgetBackdropTextures(window.input.Context);
    window.renderer.Shutdown();
    glfwSetWindowContentScaleCallback(record.window, nullptr);
    ui::DetachWindowInput(window.input);
    window.record = nullptr;
    gCallbackWindows[window.overlay ? 1 : 0] = nullptr;
    if (!window.overlay) gKitFocusCallback = nullptr;
}

}  // namespace launcher
