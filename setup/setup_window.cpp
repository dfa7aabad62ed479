/*
 * Opens one Vulkan window through GLFW, runs its frame loop on the calling thread and takes it
 * down again. RunWindow first fills the shared Window state with the found installation, the
 * folder and the first page; OpenWindow then builds the window, the device, the input and the
 * renderer in that order, and RunLoop handles events, rescales and draws until GLFW or a page asks
 * to close. Window is what the pages share, while this file's own window holds the GLFW and Vulkan
 * objects. Jobs are joined before CloseWindow destroys anything, and GLFW is terminated after
 * that.
 */
#include "setup/setup_window.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/window_target.hpp"
#include "platform/desktop_services.hpp"
#include "platform/font_files.hpp"
#include "setup/embedded_resources.hpp"
#include "setup/install_names.hpp"
#include "setup/setup_jobs.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_pages.hpp"
#include "setup/setup_window_state.hpp"
#include "ui/animation.hpp"
#include "ui/fonts.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/interface_renderer.hpp"
#include "ui/kit_state.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"
#include "ui/window_input.hpp"
#include "platform/sentence.hpp"

#include <imgui_internal.h>

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>

namespace setup {

namespace {

// The size at scale 1; SizeWindow multiplies it, so a scale of 1.5 gives 1350 by 960.
constexpr int kDesignWidth = 900;
constexpr int kDesignHeight = 640;
constexpr const char* kSetupCaption = "Corvanta Setup";
constexpr int kFramesAfterInput = 3;
constexpr double kIdleWait = 0.5;

// A decoded picture, RGBA.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// Decodes the embedded logo to four channels, whatever its own count, and scales it to a square of
// the given size. Every failure ends in a picture without pixels, so callers test pixels.empty()
// and need no error path.
Picture DecodeLogo(int size)
{
    Picture picture;
    try {
        const std::span<const unsigned char> bytes = EmbeddedResource(kLogoResource);
        int width = 0, height = 0, channels = 0;
        stbi_uc* decoded =
            stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
        if (decoded == nullptr) return picture;
        picture.pixels.resize(static_cast<size_t>(size) * size * 4);
        // Channel 3 is the alpha. With the flags at 0 the resizer weights colours by it, so the
        // colour of transparent pixels does not bleed into the logo's edges.
        const bool resized =
            stbir_resize_uint8_srgb(decoded, width, height, 0, picture.pixels.data(), size, size, 0, 4, 3, 0) != 0;
        stbi_image_free(decoded);
        if (!resized) return {};
        picture.width = picture.height = size;
    } catch (const std::exception&) {
        // A damaged setup program still opens its window, without the logo.
    }
    return picture;
}

// The window's Vulkan objects and the kit's records.
struct SetupWindow {
    GLFWwindow* window = nullptr;
    WindowTarget target;
    ui::WindowInput input;
    ui::InterfaceRenderer renderer;
    GpuImage logoImage;
    float scale = 1.0f;
    float pendingScale = 0.0f;
};

SetupWindow window;

// Builds the new image in full before touching the old one, so a failure at any step leaves the
// logo shown so far in place.
bool UploadLogo(int size)
{
    const Picture picture = DecodeLogo(size);
    if (picture.pixels.empty()) return false;
    GpuImage image;
    if (!CreateImage(gVulkan, image, picture.width, picture.height, 1, VK_FORMAT_R8G8B8A8_UNORM,
                     VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT))
        return false;
    GpuBuffer staging;
    if (!gVulkan.CreateBuffer(staging, picture.pixels.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false)) {
        DestroyImage(gVulkan, image);
        return false;
    }
    std::memcpy(staging.mapped, picture.pixels.data(), picture.pixels.size());
    VkCommandBuffer commands = gVulkan.BeginOneShot();
    InitImageLayout(commands, image);
    // The row length and image height stay 0, which Vulkan reads as rows packed without gaps, just
    // as the decoded pixels lie.
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height), 1};
    // The copy names the general layout, which the image must already be in when it runs;
    // InitImageLayout is therefore recorded first.
    vkCmdCopyBufferToImage(commands, staging.buffer, image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    FullBarrier(commands);
    const bool submitted = gVulkan.SubmitOneShot(commands);
    gVulkan.DestroyBuffer(staging);
    if (!submitted) {
        DestroyImage(gVulkan, image);
        return false;
    }
    if (Window.logo != nullptr) window.renderer.RemoveTexture(Window.logo);
    // The old picture may still be read by frames in flight.
    vkDeviceWaitIdle(gVulkan.device);
    DestroyImage(gVulkan, window.logoImage);
    window.logoImage = image;
    Window.logo = window.renderer.AddTexture(image.sampledView);
    return true;
}

void SetWindowIcon(GLFWwindow* handle)
{
    Picture icon = DecodeLogo(64);
    if (icon.pixels.empty()) return;
    GLFWimage image{icon.width, icon.height, icon.pixels.data()};
    // GLFW copies the pixels before it returns, so the picture may go at the end of this function.
    glfwSetWindowIcon(handle, 1, &image);
}

void LoadSetupFonts()
{
    std::vector<ui::FontFace> regular, bold;
    if (std::string file = platform::UiFontFile(false); !file.empty()) regular.push_back({file, 0, nullptr, 0});
    if (std::string file = platform::UiFontFile(true); !file.empty()) bold.push_back({file, 0, nullptr, 0});
    ui::LoadFonts(ui::InterRegularFace(), regular, ui::InterSemiBoldFace(), bold, ui::InterBoldFace());
}

// The scale, the dark theme, the style and the logo at its size on screen.
void ApplySetupScale(float scale)
{
    ui::Scale = scale;
    ui::SetTheme(true);
    // A fresh style each time, so that a change of scale does not build on the values the last one
    // left.
    ImGuiStyle style;
    ui::ApplyTheme(style);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 150.0f / 255.0f);
    ImGui::GetStyle() = style;
    if (ui::UpdateFontBakes(scale)) window.renderer.UploadFonts();
    UploadLogo(static_cast<int>(std::lround(80 * scale)));
}

// Sizes the window and centres it in the primary monitor's work area. At scale 1 in an area of
// 1920 by 1080 at the origin, it lands at 510, 220. Without a monitor only the size is set.
void SizeWindow(float scale)
{
    const int width = static_cast<int>(std::lround(kDesignWidth * scale));
    const int height = static_cast<int>(std::lround(kDesignHeight * scale));
    glfwSetWindowSize(window.window, width, height);
    int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) return;
    glfwGetMonitorWorkarea(monitor, &x, &y, &areaWidth, &areaHeight);
    glfwSetWindowPos(window.window, x + (areaWidth - width) / 2, y + (areaHeight - height) / 2);
}

// Closing during an install asks it to stop and closes once it has; during an uninstall the
// window stays.
void OnCloseRequest(GLFWwindow* handle)
{
    if (InstallJob.Running()) {
        if (CurrentProgress) CurrentProgress->cancel.exchange(true);
        Window.closeWhenDone = true;
        // GLFW has already set the close flag when it calls this, and RunLoop ends on that flag,
        // so it is cleared to keep the window open.
        glfwSetWindowShouldClose(handle, GLFW_FALSE);
    } else if (UninstallJob.Running()) {
        glfwSetWindowShouldClose(handle, GLFW_FALSE);
    }
}

// Only notes the scale. It is called while events are handled, and applying it replaces the style,
// the fonts and the logo, so RunLoop does that between two frames.
void OnContentScale(GLFWwindow*, float, float yScale)
{
    window.pendingScale = yScale;
}

void DrawFrame()
{
    ui::BeginWindowFrame(window.input);
    DrawSetupPage();
    // Ends the ImGui frame before the target may decline one, so the next pass can start a new
    // frame even when nothing was drawn.
    ImGui::Render();
    if (!window.target.BeginFrame(true)) return;
    const VkClearColorValue black = {{0.0f, 0.0f, 0.0f, 1.0f}};
    const VkImageSubresourceRange range = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Vulkan does not allow this clear inside a render pass, so it is recorded before the pass
    // begins.
    vkCmdClearColorImage(window.target.commandBuffer, window.target.currentImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         &black, 1, &range);
    window.target.BeginRenderPass();
    window.renderer.Render(ImGui::GetDrawData(), window.target.commandBuffer);
    window.target.EndFrame();
}

// ImGui fades the dimming behind a modal dialog in over a few frames of its own.
bool ModalDimFading()
{
    const float ratio = ImGui::GetCurrentContext()->DimBgRatio;
    return ratio > 0.0f && ratio < 1.0f;
}

bool InputArrived()
{
    const ImGuiIO& io = ImGui::GetIO();
    // A button held still counts as input, so the window keeps drawing at full rate until it is
    // released.
    return io.MouseDelta.x != 0 || io.MouseDelta.y != 0 || ImGui::IsAnyMouseDown() || io.InputQueueCharacters.Size > 0;
}

// Draws while something changes: three frames after any input, then one every half second;
// every frame while a job or an animation runs.
void RunLoop()
{
    int framesLeft = kFramesAfterInput;
    while (!glfwWindowShouldClose(window.window) && !Window.closeRequested) {
        if (framesLeft > 0) {
            glfwPollEvents();
        } else {
            const auto start = std::chrono::steady_clock::now();
            glfwWaitEventsTimeout(kIdleWait);
            // A wait that ends early means an event came. One after 0.2 seconds sets the count to
            // 3, and the frames below take it to 2, 1 and 0 before the loop waits again. A wait
            // that ran its full time leaves the count alone, so a single frame follows.
            if (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kIdleWait))
                framesLeft = kFramesAfterInput;
        }
        if (glfwGetWindowAttrib(window.window, GLFW_ICONIFIED)) {
            // A minimised window draws nothing and sleeps without a time limit until the next
            // event.
            glfwWaitEvents();
            continue;
        }
        if (window.pendingScale > 0) {
            ApplySetupScale(window.pendingScale);
            SizeWindow(window.pendingScale);
            window.pendingScale = 0;
        }
        DrawFrame();
        if (InputArrived()) framesLeft = kFramesAfterInput;
        // A count of at least 1 makes the next pass poll instead of wait; a higher count left by
        // input is kept.
        if (InstallJob.Running() || UninstallJob.Running() || ui::IsAnimating() || ModalDimFading())
            framesLeft = std::max(framesLeft, 1);
        else
            --framesLeft;
    }
}

// Safe after an OpenWindow that failed at any step.
void CloseWindow()
{
    // Vulkan forbids destroying objects the GPU still uses, hence the wait. What was made from the
    // device goes before gVulkan shuts down.
    if (gVulkan.device != VK_NULL_HANDLE) {
        vkDeviceWaitIdle(gVulkan.device);
        window.renderer.Shutdown();
        DestroyImage(gVulkan, window.logoImage);
        window.target.Destroy();
    }
    if (window.input.Context != nullptr) ui::DetachWindowInput(window.input);
    if (window.window != nullptr) glfwDestroyWindow(window.window);
    gVulkan.Shutdown();
}

bool OpenWindow(std::string& error)
{
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // Hidden until the fonts, the style and the logo are ready; OpenWindow shows it as its last
    // step.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "CorvantaSetup");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "CorvantaSetup");
    window.window = glfwCreateWindow(kDesignWidth, kDesignHeight, kSetupCaption, nullptr, nullptr);
    if (window.window == nullptr) {
        error = "Setup could not open its window. Use --silent to install without one.";
        return false;
    }
    float xScale = 1, yScale = 1;
    glfwGetWindowContentScale(window.window, &xScale, &yScale);
    window.scale = std::max(1.0f, yScale);
    SizeWindow(window.scale);
    glfwSetWindowCloseCallback(window.window, OnCloseRequest);
    glfwSetWindowContentScaleCallback(window.window, OnContentScale);
    SetWindowIcon(window.window);
    gVulkan.programName = "the setup";
    window.target.name = "setup window";
    if (!gVulkan.Init(false, error) || !window.target.Create(window.window, false, error)) {
        // Installing needs no window, so that is the way on until Vulkan is mended.
        error = "Setup could not start its window because Vulkan is unavailable: " + error +
                " Or install without a window: corvanta-setup --silent.";
        return false;
    }
    ui::AttachWindowInput(window.input, window.window);
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from writing its settings and log files into the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ui::Scale = window.scale;
    LoadSetupFonts();
    // The fonts must be loaded before they are uploaded, and the renderer must be up before
    // ApplySetupScale, which adds the logo to it as a texture.
    if (!window.renderer.Init(window.target.renderPass, 2, error) || !window.renderer.UploadFonts()) return false;
    ApplySetupScale(window.scale);
    glfwShowWindow(window.window);
    return true;
}

}  // namespace

int RunWindow(const SetupOptions& options)
{
    Window.found = FindInstallation();
    std::filesystem::path folder;
    std::error_code error;
    // A folder from the command line wins over a found installation, and that over the default.
    if (!options.dir.empty())
        folder = std::filesystem::absolute(options.dir, error);
    else if (Window.found)
        folder = Window.found->folder;
    else
        folder = DefaultInstallFolder();
    SetFolderField(folder.string());
    Window.page = FirstSetupPage(options.uninstall);

    if (glfwInit() != GLFW_TRUE) {
        const std::string problem = "Setup could not open its window. Use --silent to install without one.";
        platform::PrintLine(stderr, "%s", platform::Said(problem));
        platform::ShowErrorBox(kSetupCaption, problem);
        return 1;
    }
    std::string problem;
    const bool opened = OpenWindow(problem);
    if (opened)
        RunLoop();
    else {
        SetupLog("%s", platform::Said(problem));
        platform::PrintLine(stderr, "%s", platform::Said(problem));
    }
    // Comes before the teardown, so that no job is still running when the window's objects go.
    JoinJobs();
    CloseWindow();
    glfwTerminate();
    // Drawn with Xlib alone, as what failed may be Vulkan itself.
    if (!opened) platform::ShowErrorBox(kSetupCaption, problem);
    return opened ? 0 : 1;
}

}  // namespace setup
