#include "launcher/interface/window_interface.hpp"

#include "app/app.hpp"
#include "launcher/debug_view.hpp"
#include "launcher/interface/in_game.hpp"
#include "launcher/interface/interface_frame.hpp"
#include "launcher/interface/interface_setup.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/pictures/backdrops.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "launcher/tray/interface_context.hpp"
#include "ui/animation.hpp"
#include "ui/fonts.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

namespace launcher {

namespace {

constexpr double PictureSweepPeriod = 2.0;

void NoteFrame(App& app)
{
    BackdropFrame frame;
    frame.now = app.Now();
    frame.attached = app.attachedWindow.has_value();
    frame.serial = static_cast<uint64_t>(app.latestFrame.serial);
    frame.gameInFront = app.gameInFront;
    NoteBackdropFrame(frame);
}

ImVec2 WindowSize(GLFWwindow* window)
{
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    return ImVec2(static_cast<float>(width), static_cast<float>(height));
}

// The in-game tray and its sheets, while the menu is open or closing.
void DrawMenu(App& app, float scale, InterfaceState& state)
{
    if (app.menuOpen) CaptureShortcutKey(app, app.overlay.window);
    RunInterfaceFrame(app, true, [&](Model& model, Host& host) {
        model.menu_key = app.ShortcutText(1);
        model.menu_closing = app.menuClosing;
        if (app.attachedWindow) model.status.detail.clear();
        if (!DrawLauncherViews(model, host, scale, state)) {
            app.menuClosing = false;
            ResetViewState(state);
        }
    });
}

class ProgramWindows final : public AppInterface {
public:
    bool InitWindow(App& app, WindowRecord& window, std::string& error) override
    {
        return InitLauncherUi(app, window, UiOf(window), error);
    }
    void SetWindowIcons(GLFWwindow* window) override { launcher::SetWindowIcons(window); }
    void DrawLauncherFrame(App& app) override
    {
        BeginUiFrame(app, launcherUi_, launcherUi_.contentScale);
        DrawLauncher(app, launcherUi_);
        PresentUi(launcherUi_);
    }
    bool MenuBackdropReadsPicture(App& app, bool screenshotFrame) override
    {
        return launcher::MenuBackdropReadsPicture(app, overlayUi_, screenshotFrame);
    }
    void DrawMenuBackdrop(App& app, VkCommandBuffer commands, const GpuImage& picture, bool screenshotFrame) override
    {
        launcher::DrawMenuBackdrop(app, overlayUi_, commands, picture, screenshotFrame);
    }
    void DrawOverlayFrame(App& app) override
    {
        BeginUiFrame(app, overlayUi_, InGameUiScale(app, overlayUi_, WindowSize(app.overlay.window)));
        DrawOverlayUi(app, overlayUi_);
        const ImGuiIO& io = ImGui::GetIO();
        app.interfaceWheel = io.MouseWheel;
        app.interfaceItemActive = ImGui::IsAnyItemActive();
        app.interfaceWantsMouse = io.WantCaptureMouse;
        app.interfaceWantsText = io.WantTextInput;
        PresentUi(overlayUi_);
    }
    void ResetOverlayMenu(App& app) override { launcher::ResetOverlayMenu(app, overlayUi_.state); }
    void ReleaseMenuInput(App& app) override { launcher::ReleaseMenuInput(app); }
    void ReleaseBackdrops() override { launcher::ReleaseBackdrops(); }
    void ShutdownWindow(WindowRecord& window) override { ShutdownLauncherUi(window, UiOf(window)); }

private:
    UiWindow& UiOf(const WindowRecord& window) { return window.target.overlay ? overlayUi_ : launcherUi_; }

    UiWindow launcherUi_;
    UiWindow overlayUi_{true};
};

}  // namespace

AppInterface& ProgramInterface()
{
    // The program's one interface: main hands it to the App, which draws both windows with it.
    static ProgramWindows windows;
    return windows;
}

void DrawLauncher(App& app, UiWindow& window)
{
    const double now = app.Now();
    if (now - window.state.picturesSwept > PictureSweepPeriod) {
        window.state.picturesSwept = now;
        ForgetPictures([](const std::string&) { return true; });
    }
    CaptureShortcutKey(app, app.launcher.window);
    RunInterfaceFrame(app, false, [&](Model& model, Host& host) {
        DrawLauncherViews(model, host, window.contentScale, window.state);
    });
    app.launcherRedrawNow = ui::IsAnimating();
}

namespace {

BackdropWish MenuBackdropWish(App& app, const UiWindow& overlay, bool screenshotFrame)
{
    const ImVec2 size = WindowSize(app.overlay.window);
    BackdropWish wish;
    wish.blur = app.menuOpen || app.menuClosing;
    wish.screenshot = screenshotFrame;
    wish.blurScale = InGameUiScale(app, overlay, ImVec2(std::max(1.0f, size.x), std::max(1.0f, size.y)));
    wish.windowWidth = static_cast<uint32_t>(std::max(1.0f, size.x));
    return wish;
}

}  // namespace

bool MenuBackdropReadsPicture(App& app, const UiWindow& overlay, bool screenshotFrame)
{
    NoteFrame(app);
    return BackdropsRead(MenuBackdropWish(app, overlay, screenshotFrame));
}

void DrawMenuBackdrop(App& app, const UiWindow& overlay, VkCommandBuffer commands, const GpuImage& picture,
                      bool screenshotFrame)
{
    NoteFrame(app);
    UpdateBackdrops(commands, picture, app.latestFrame.sdrWhite, MenuBackdropWish(app, overlay, screenshotFrame));
}

void DrawOverlayUi(App& app, UiWindow& overlay)
{
    app.hoveredSetting = nullptr;
    app.activeSetting = nullptr;
    if (app.menuOpen && !app.toastDetail.empty()) app.toastExpiry = 0;
    const float scale = InGameUiScale(app, overlay, ImGui::GetIO().DisplaySize);
    DrawAddonOverlays(app, scale);
    if (scale <= 0) {
        if (app.menuClosing) ResetOverlayMenu(app, overlay.state);
        return;
    }
    const ContextScope current(InterfaceContext{&overlay.state}, scale);
    if (app.menuOpen || app.menuClosing) DrawMenu(app, scale, overlay.state);
    ui::BaseStyle(ImGui::GetStyle());
    ui::PushFont(14.5f, false);
    DrawMaskPicture(app, overlay.state);
    DrawToast(app, overlay.state);
    DrawDebugInfo(app, scale / app.settings.MenuScale, overlay.state.debugPanel);
    ui::PopFont();
}

}  // namespace launcher
