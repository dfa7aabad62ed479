/*
 * Each pass of the loop sleeps until there is something to do, then brings the effects runtime,
 * the game tracking and the overlay up to date before it takes a captured frame, renders the
 * overlay and last redraws the launcher. Later steps read what earlier ones left in App: whether a
 * window is attached, the overlay visible or the menu open decides who gets the focus and whether
 * a frame is due. Work not needed on every pass keeps a time of its own and returns early until
 * its interval has passed.
 */
#include "app/app.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "platform/hotkeys.hpp"
#include "platform/message_window.hpp"
#include "platform/windows/overlay_window.hpp"

namespace {

constexpr double StateLineInterval = 30.0;
constexpr double RefreshCheckInterval = 2.0;
constexpr double AutoSaveInterval = 1.0;

// Each attribute is a request to the X server: a hidden window is asked nothing more.
bool WindowShown(GLFWwindow* window)
{
    return window != nullptr && glfwGetWindowAttrib(window, GLFW_VISIBLE) &&
           !glfwGetWindowAttrib(window, GLFW_ICONIFIED);
}

// The pointer over the window counts as much as the focus, so a launcher that is only hovered is
// paced as active too.
bool WindowActive(GLFWwindow* window)
{
    return glfwGetWindowAttrib(window, GLFW_FOCUSED) || glfwGetWindowAttrib(window, GLFW_HOVERED);
}

std::vector<MonitorMode> MonitorModes()
{
    std::vector<MonitorMode> modes;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        // GLFW returns null when it cannot read a monitor's mode; that monitor is left out, so the
        // list may be shorter than count.
        if (mode == nullptr) continue;
        MonitorMode entry;
        glfwGetMonitorPos(monitors[i], &entry.x, &entry.y);
        entry.width = mode->width;
        entry.height = mode->height;
        entry.refreshRate = mode->refreshRate;
        modes.push_back(entry);
    }
    return modes;
}

}  // namespace

void App::Run()
{
    // The listed files are watched from here on: a game started from now is followed.
    scriptStarts.Update(games, Now());
    Log(LogInfo, "Waiting for a supported game...");
    // Due at once, so the first pass already logs a state line.
    nextStateLine = Now();
    StartBeacon();
    while (!glfwWindowShouldClose(launcher.window)) {
        BeaconHeartbeat();
        // Filled from the state the previous pass left, since the wait comes before any of this
        // pass's updates.
        WaitMoment moment;
        moment.now = Now();
        moment.overlayVisible = overlayVisible;
        moment.menuShown = menuOpen || menuClosing;
        moment.launcherShown = WindowShown(launcher.window);
        moment.launcherRedrawNow = launcherRedrawNow;
        moment.launcherActive = moment.launcherShown && WindowActive(launcher.window);
        moment.lastLauncherDraw = lastLauncherDraw;
        platform::WaitForEvents(EventWaitTime(pacing, moment));
        loopPasses.fetch_add(1, std::memory_order_relaxed);

        platform::PollHotkeys();
        runtime.Update();
        PollInstaller();
        CollectScreenshots();
        addons.Upkeep();
        TrackGame();
        IconifyLauncherOnceManaged();
        UpdatePresence();
        // The focus on the overlay counts as the game being in front, so using the menu is not
        // taken for leaving the game. Without an attached window this is false whatever has the
        // focus.
        gameInFront = attachedWindow && (desktop.IsForegroundProcess(attachedWindow->processId) || OverlayFocused());
        UpdateHotkeys();
        PlaceOverlay();
        // The in-game menu animates away while closing; once the overlay is hidden nothing would
        // draw that, so the closing ends here.
        if (menuClosing && (windowInterface == nullptr || !overlayVisible)) {
            if (windowInterface != nullptr) windowInterface->ResetOverlayMenu(*this);
            menuClosing = false;
        }
        UpdateMenuFocus();
        const bool newFrame = TakeNewFrame();
        if (Now() >= nextStateLine) LogState();
        PaceAndRender(newFrame);
        AutoSave();
        RedrawLauncher();
    }
}

void App::PollInstaller()
{
    const bool running = installer.Status().running;
    if (installer.TakeInstalledFlag()) {
        effectsInstalledTime = -10;
        // With unsaved changes the preset is not loaded again, which would replace them; only a
        // reload is requested.
        if (runtime.preset_changed) {
            runtime.RequestReload();
        } else {
            runtime.LoadPreset(settings.PresetPath);
            runtime.RequestReload();
        }
    }
    runtime.installing = running;
}

bool App::OverlayFocused() const
{
    // A hidden overlay cannot have the focus, and is not asked.
    return overlayVisible && glfwGetWindowAttrib(overlay.window, GLFW_FOCUSED);
}

// While the menu is open, missing focus means something only after the overlay has had it once:
// unfocused, focused, unfocused returns the input to the game on the third pass, not on the first.
// With the menu closed, an overlay that still has the focus passes it to the game's window.
void App::UpdateMenuFocus()
{
    const bool overlayFocused = OverlayFocused();
    if (menuOpen) {
        if (overlayFocused)
            overlayFocusSeen = true;
        else if (overlayFocusSeen)
            ReturnInputToGame(false);
        return;
    }
    if (overlayVisible && overlayFocused && attachedWindow) desktop.ActivateWindow(*attachedWindow);
}

bool App::TakeNewFrame()
{
    if (!attachedWindow || !desktop.TakeLatestFrame(latestFrame)) return false;
    // A frame that arrived shows that capture works, so the remembered failure is forgotten.
    failedCaptureWindow = 0;
    lastLoggedCaptureProblem.clear();
    return true;
}

void App::LogState()
{
    nextStateLine = Now() + StateLineInterval;
    Log(LogInfo,
        "State: window=%llu, pid=%d, capture=%d, visible=%d, menu=%d, in_front=%d, frame=%ux%u, serial=%llu, "
        "gpu_frame=%d, effects_loading=%d, device_lost=%d, preset=%s.",
        static_cast<unsigned long long>(attachedWindow ? attachedWindow->handle : 0),
        attachedWindow ? static_cast<int>(attachedWindow->processId) : 0, overlayOn ? 1 : 0, overlayVisible ? 1 : 0,
        menuOpen ? 1 : 0, gameInFront ? 1 : 0, latestFrame.width, latestFrame.height,
        static_cast<unsigned long long>(latestFrame.serial), latestFrame.image != VK_NULL_HANDLE ? 1 : 0,
        runtime.IsLoading() ? 1 : 0, gVulkan.deviceLost ? 1 : 0, platform::Name(runtime.preset_path));
}

void App::CheckRefreshRate()
{
    const double now = Now();
    if (now < nextRefreshCheck) return;
    nextRefreshCheck = now + RefreshCheckInterval;
    int x = 0, y = 0, width = 0, height = 0;
    glfwGetWindowPos(overlay.window, &x, &y);
    glfwGetWindowSize(overlay.window, &width, &height);
    // The overlay's centre picks the monitor: at x = 1800 and 1000 wide it is 2300, which lies on
    // a second monitor that begins at 1920.
    pacing.refreshPeriod = RefreshPeriodAt(x + width / 2, y + height / 2, MonitorModes());
}

void App::PaceAndRender(bool newFrame)
{
    PacingMoment moment;
    moment.now = Now();
    moment.newFrame = newFrame;
    moment.overlayVisible = overlayVisible;
    moment.hasPicture = FrameHasPicture();
    moment.menuOpen = menuOpen;
    moment.menuClosing = menuClosing;
    moment.toastVisible = ToastVisible();
    // Comes before FrameDue, which is given the pacing whose refresh period this may change.
    if (moment.overlayVisible && moment.hasPicture) CheckRefreshRate();
    if (!FrameDue(pacing, moment)) return;
    RenderFrame();
    // Passes the time FrameDue judged, not one read after RenderFrame, so the time spent drawing
    // is not added to it.
    FrameRendered(pacing, moment.now);
}

void App::AutoSave()
{
    const double now = Now();
    // Limits how often a stream of edits is written: after a save at 10.0, a change at 10.4 waits
    // for the first pass later than 11.0. While the runtime is preparing, the save is put off to a
    // later pass.
    if (!settings.AutoSavePresets || !runtime.preset_changed || runtime.IsPreparing() ||
        now - lastAutoSave <= AutoSaveInterval)
        return;
    runtime.SavePreset();
    lastAutoSave = now;
}

void App::RedrawLauncher()
{
    if (!WindowShown(launcher.window)) {
        // A request made for a hidden window is dropped, not kept until it is shown.
        launcherRedrawNow = false;
        return;
    }
    const double now = Now();
    if (now - lastLauncherDraw < LauncherRedrawInterval(launcherRedrawNow, WindowActive(launcher.window))) return;
    // Cleared before the drawing, so a request made while the interface draws still holds for the
    // next pass.
    launcherRedrawNow = false;
    WindowTarget& target = launcher.target;
    if (!target.BeginFrame(true)) return;
    // Set only once a frame has begun, so a failed attempt does not count as a draw.
    lastLauncherDraw = now;
    VkClearColorValue background{};
    background.float32[0] = 11.0f / 255.0f;
    background.float32[1] = 11.0f / 255.0f;
    background.float32[2] = 12.0f / 255.0f;
    background.float32[3] = 1.0f;
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Vulkan allows this clear only outside a render pass, so it must come before
    // FinishWindowFrame or the interface begins one.
    vkCmdClearColorImage(target.commandBuffer, target.currentImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &background,
                         1, &range);
    if (windowInterface != nullptr)
        windowInterface->DrawLauncherFrame(*this);
    else
        FinishWindowFrame(target);
}

void App::FinishWindowFrame(WindowTarget& target)
{
    target.BeginRenderPass();
    if (target.hdr) target.ResumeSwapchainPass();
    target.EndFrame();
}
