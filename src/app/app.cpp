/*
 * Brings the application up, handles its launcher window and quit requests, and takes it down
 * again. Init loads settings and games, then starts the platform layer, Vulkan, the effect runtime
 * and the add-ons, and creates both windows before wiring callbacks and global shortcuts. Closing
 * the launcher, the tray and the end of the session all lead to the launcher's GLFW should-close
 * flag, which carries the wish to quit. Shutdown releases things roughly in reverse, since windows
 * and effects depend on the device, while EndWithoutDisplay leaves the windows alone.
 */
#include "app/app.hpp"

#include "app/entries_left_out.hpp"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <system_error>

#include "app/folders_left_out.hpp"
#include "app/entries_left_out.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "effects/builtin/fsr_pass.hpp"
#include "platform/hotkeys.hpp"
#include "platform/launcher_frame.hpp"
#include "platform/message_window.hpp"
#include "platform/sentence.hpp"
#include "platform/windows/overlay_window.hpp"
#include "platform/escaped_text.hpp"

namespace {

// The windows' user pointers belong to their interface input; the one App is found here.
App* gCallbackApp = nullptr;

// GLFW takes a plain function pointer, which cannot capture an App, so the call goes through
// gCallbackApp. That is null before the launcher exists and again after Shutdown.
void OnLauncherCloseCallback(GLFWwindow*)
{
    if (gCallbackApp != nullptr) gCallbackApp->OnLauncherClose();
}

// Drops the directory and the last extension only: "racing/night.v2.ini" gives "night.v2".
std::string PresetName(const std::filesystem::path& preset)
{
    return preset.stem().string();
}

}  // namespace

// The values fill AppFolders by position. Several are plain paths, so swapping two of them would
// still compile; keep this order in step with the struct.
AppFolders CurrentAppFolders()
{
    return {DataFolder(),        CurrentSettingsFolders(), PresetsRootFolder(),
            ScreenshotsFolder(), SystemDiscoveryPlaces(),  DataFolderWritable()};
}

// The folders parameter is moved from before installer is built, so the moved-to member must be
// read through this->folders. It also relies on folders being declared before installer in the
// class, as members are initialised in declaration order.
App::App(Desktop& desktop, AppFolders folders, AppClock clock)
    : desktop(desktop),
      folders(std::move(folders)),
      clock(clock),
      installer(InstallerFolders{this->folders.dataFolder, this->folders.presetsRoot})
{
    addons.dataFolder = this->folders.dataFolder;
    addons.runtime = &runtime;
}

App::~App() = default;

// The injected clock wins when there is one. Otherwise the time is GLFW's, which counts from
// GLFW's initialisation and so means nothing before the platform has started.
double App::Now() const
{
    return clock != nullptr ? clock() : glfwGetTime();
}

// Discovery runs only when games.ini is absent or its presence cannot be checked, so it fills
// foundGames on a first start and not on later ones. A failed load leaves an empty list and does
// not stop the start.
void App::LoadGameList()
{
    const std::filesystem::path path = folders.dataFolder / "games.ini";
    try {
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        if (!exists || error) foundGames = DiscoverInstalledGames(folders.discovery);
        games = LoadGames(path);
    } catch (const GamesFileUnreadable& error) {
        // An exception with an empty message is not logged here, but the list is still cleared and
        // the file still kept.
        if (*error.what() != '\0') Log(LogWarning, "Could not load games.ini: %s", platform::ErrorSaid(error));
        games.clear();
        // Only this handler sets the flag. It stands ahead of the general one because handlers are
        // tried in order and the first match is taken.
        gamesFileKept = true;
    } catch (const std::exception& error) {
        Log(LogWarning, "Could not load games.ini: %s", platform::ErrorSaid(error));
        games.clear();
    }
}

// Returns false with error set at the first step that fails, and leaves what was already started
// for the caller to shut down. The order matters: settings feed the runtime, the runtime and
// windows need the Vulkan device, and the add-ons need a runtime that is ready.
bool App::Init(std::string& error)
{
    settings = LoadSettings(folders.settings);
    ApplyFrameRateLimit();
    Log(LogInfo, "Settings: auto_save=%d, preset=%s, definitions=%s.", settings.AutoSavePresets ? 1 : 0,
        platform::Name(settings.PresetPath), platform::Name(JoinDefinitions(settings.PreprocessorDefinitions)));
    Log(LogInfo, "Settings: discord_presence=%d.", settings.DiscordPresence ? 1 : 0);
    Log(LogInfo, "Settings: update_checks=%d.", settings.CheckForUpdates ? 1 : 0);
    StartOnlineServices();
    for (const std::filesystem::path& path : settings.EffectSearchPaths)
        Log(LogInfo, "Effect search path: %s.", platform::Name(path));
    for (const std::filesystem::path& path : settings.TextureSearchPaths)
        Log(LogInfo, "Texture search path: %s.", platform::Name(path));
    // Each row holds a pointer to a Settings member, so one loop reads all shortcuts without
    // naming them.
    for (const ShortcutSetting& row : ShortcutTable) {
        const std::string keys = FormatShortcut(settings.*row.shortcut);
        // "name=." would read as a line cut short.
        if (keys.empty())
            Log(LogInfo, "Shortcut: %s has none.", platform::Said(row.description));
        else
            Log(LogInfo, "Shortcut: %s=%s.", platform::Said(row.description), platform::Said(keys));
    }
    LoadGameList();
    WarnOfFoldersLeftOut();

    if (!platform::StartPlatform(error)) return false;
    if (!gVulkan.Init(false, error)) return false;
    Log(LogInfo, "Frames stay on the graphics card: %s", platform::Said(FramePathText(gVulkan)));
    if (!runtime.Init(settings)) {
        error = "Could not prepare the graphics card for effects.";
        return false;
    }
    runtime.LoadPreset(settings.PresetPath);
    addons.Init(runtime, addonServices);
    if (!CreateLauncherWindow(error) || !CreateOverlayWindow(error)) return false;
    if (windowInterface != nullptr) {
        if (!windowInterface->InitWindow(*this, launcher, error)) return false;
        windowInterface->SetWindowIcons(launcher.window);
        if (!windowInterface->InitWindow(*this, overlay, error)) return false;
    }
    WireCallbacks();
    // Without a tray, a launcher started minimised is iconified, where the user can find it.
    const bool iconified = startMinimized && !platform::TrayIconShown();
    // Three outcomes: a normal start shows the window, a minimised start without a tray shows it
    // iconified, and a minimised start with a tray leaves it hidden until ShowLauncher.
    if (!startMinimized || iconified) platform::ShowGlfwWindow(launcher.window, iconified);
    // Long enough for any manager to take a new window in.
    if (iconified) iconifyLauncherUntil = glfwGetTime() + 10.0;
    // Comes after WireCallbacks, so the hotkey callback is in place before the first key can fire.
    RegisterGlobalShortcuts();
    return true;
}

void App::WarnOfFoldersLeftOut()
{
    // The add-ons' folders are judged, and named, as they are scanned. These are named through
    // the runtime, so that neither its loads nor a preset in one of them name them again, and
    // the loads take them off the Messages page once they pass.
    for (const FolderLeftOut& folder : FoldersLeftOut(settings, folders.presetsRoot, folders.dataFolder / "cache"))
        runtime.NameFolderLeftOut(folder.folder, folder.problem);
    for (const EntryLeftOut& entry : EntriesLeftOut(settings, folders.presetsRoot))
        runtime.load_warnings.Name(entry.key, entry.sentence);
}

// The window is created hidden, so nothing appears until Init has finished with it. GLFW_NO_API
// keeps GLFW from making an OpenGL context, which would prevent a Vulkan surface on the same
// window.
bool App::CreateLauncherWindow(std::string& error)
{
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    launcher.window = glfwCreateWindow(1120, 740, "Corvanta", nullptr, nullptr);
    if (launcher.window == nullptr || !launcher.target.Create(launcher.window, false, error)) {
        if (error.empty()) error = "Could not open the launcher window.";
        return false;
    }
    gCallbackApp = this;
    platform::CustomizeLauncherWindow(launcher.window);
    float scaleX = 1.0f, scaleY = 1.0f;
    glfwGetWindowContentScale(launcher.window, &scaleX, &scaleY);
    // The limits are in window units scaled by the monitor's content scale: at 1.5 the smallest
    // size is 1320 by 840. There is no upper limit.
    glfwSetWindowSizeLimits(launcher.window, static_cast<int>(880 * scaleX), static_cast<int>(560 * scaleY),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
    return true;
}

bool App::CreateOverlayWindow(std::string& error)
{
    overlay.window = platform::CreateOverlayWindow();
    if (overlay.window == nullptr) {
        error = "Could not create the overlay window.";
        return false;
    }
    return overlay.target.Create(overlay.window, true, error);
}

// The lambdas capture this, so the App must stay at its address and outlive the callbacks. The
// launcher window must already exist, as its close callback is set here.
void App::WireCallbacks()
{
    platform::TrayCallbacks tray;
    tray.openLauncher = [this] { ShowLauncher(); };
    tray.darkMenus = [this] { return settings.DarkMenu; };
    tray.effectsShown = [this] { return overlayOn; };
    tray.toggleEffects = [this] { ToggleOverlay(); };
    tray.quit = [this] { RequestQuit(); };
    platform::SetTrayCallbacks(std::move(tray));
    glfwSetWindowCloseCallback(launcher.window, OnLauncherCloseCallback);
    // The end of the session is an ordinary quit after the save: everything stops in order.
    platform::SetSessionEndCallback([this] {
        OnSessionEnd();
        glfwSetWindowShouldClose(launcher.window, GLFW_TRUE);
    });
    platform::SetHotkeyCallback([this](int32_t id, bool pressed) { OnHotkey(id, pressed); });
}

void App::RegisterGlobalShortcuts()
{
    for (const ShortcutSetting& row : ShortcutTable) {
        const Shortcut& shortcut = settings.*row.shortcut;
        // A key of 0 means the action has no shortcut. Rows that are not global are skipped too.
        if (!row.global || shortcut.key == 0) continue;
        TakeShortcut(row, shortcut, true);
    }
}

// Meant to be called repeatedly: it does nothing at 0, and otherwise waits until the manager has
// the window or the deadline passes. Clearing the deadline afterwards keeps it from iconifying a
// launcher the user has since opened.
void App::IconifyLauncherOnceManaged()
{
    if (iconifyLauncherUntil == 0) return;
    // Some managers (mutter) show a window that asks to start iconified; once they have taken it
    // in, they iconify it when asked.
    const platform::ManagedState state = platform::WindowManagerState(launcher.window);
    if (state.managed && !state.iconified) glfwIconifyWindow(launcher.window);
    if (state.managed || glfwGetTime() > iconifyLauncherUntil) iconifyLauncherUntil = 0;
}

// The order counts: a hidden window must be shown, and an iconified one restored, before it can
// take the focus.
void App::ShowLauncher()
{
    platform::ShowGlfwWindow(launcher.window, false);
    if (glfwGetWindowAttrib(launcher.window, GLFW_ICONIFIED)) glfwRestoreWindow(launcher.window);
    glfwFocusWindow(launcher.window);
}

void App::OnLauncherClose()
{
    // GLFW raises the flag before calling the close callback. It is lowered first so that hiding
    // to the tray does not end the program and RequestQuit alone decides.
    glfwSetWindowShouldClose(launcher.window, GLFW_FALSE);
    if (platform::TrayIconShown()) {
        glfwHideWindow(launcher.window);
        return;
    }
    RequestQuit();
}

// Quits at once unless there are unsaved changes with auto-save off. In that case the flag stays
// down, and the launcher is brought forward so the pending question can be seen.
void App::RequestQuit()
{
    if (!runtime.preset_changed || settings.AutoSavePresets) {
        glfwSetWindowShouldClose(launcher.window, GLFW_TRUE);
        return;
    }
    quitQuestionPending = true;
    ShowLauncher();
}

// Asks nothing, as there may be no time for an answer: changes are saved with auto-save on and
// otherwise only logged as lost. The log is flushed last because the process may be ended before
// an ordinary shutdown completes.
void App::OnSessionEnd()
{
    const bool saving = runtime.preset_changed && settings.AutoSavePresets;
    Log(LogInfo, "%s", platform::Said(saving ? "The session is ending. Saving presets." : "The session is ending."));
    WaitForScreenshots();
    if (runtime.preset_changed) {
        if (settings.AutoSavePresets)
            runtime.SavePreset();
        else
            Log(LogWarning, "The unsaved changes to %s were not saved.",
                platform::Name(PresetName(runtime.preset_path)));
    }
    FlushLog();
}

void App::EndWithoutDisplay()
{
    Log(LogWarning, "The display closed, so Corvanta is ending.");
    OnSessionEnd();
    desktop.AbandonCapture();
    StopBeacon();
    installer.CancelAndWait();
    // The device is null when start-up failed before Vulkan was ready, and vkDeviceWaitIdle needs
    // a valid one. Waiting comes before the add-ons and the runtime stop, so the graphics card is
    // no longer using what they release.
    if (gVulkan.device != VK_NULL_HANDLE) vkDeviceWaitIdle(gVulkan.device);
    addons.StopAll();
    runtime.Shutdown();
}

// The target goes first because a Vulkan surface must be destroyed before its window. Clearing the
// pointer keeps a second call from destroying the window twice.
void App::DestroyWindow(WindowRecord& record)
{
    record.target.Destroy();
    if (record.window != nullptr) glfwDestroyWindow(record.window);
    record.window = nullptr;
}

void App::Shutdown()
{
    Log(LogInfo, "Shutdown requested. Stopping capture, effects and graphics resources.");
    StopBeacon();
    WaitForScreenshots();
    DetachGame();
    // With auto-save off, changes still unsaved here are dropped.
    if (runtime.preset_changed && settings.AutoSavePresets) runtime.SavePreset();
    installer.CancelAndWait();
    if (gVulkan.device != VK_NULL_HANDLE) vkDeviceWaitIdle(gVulkan.device);
    addons.StopAll();
    if (windowInterface != nullptr) {
        windowInterface->ReleaseBackdrops();
        // The interface's state for each window is shut down before the window itself is
        // destroyed.
        windowInterface->ShutdownWindow(overlay);
    }
    DestroyWindow(overlay);
    if (windowInterface != nullptr) windowInterface->ShutdownWindow(launcher);
    DestroyWindow(launcher);
    // Cleared only when it points here, so shutting down one App does not cut off another's
    // callback.
    if (gCallbackApp == this) gCallbackApp = nullptr;
    runtime.Shutdown();
    fsr::Destroy();
    platform::ShutdownPlatform();
    // Last, because the windows' targets and the effects are released through the device.
    gVulkan.Shutdown();
}

App::PacingInfo App::GetPacingInfo() const
{
    PacingInfo info;
    info.frameRateLimit = pacing.frameRateLimit;
    // Rounds the period's inverse to whole hertz: 0.016683 seconds gives about 59.94, reported as
    // 60. The period must not be zero.
    info.refreshRate = static_cast<int32_t>(std::lround(1.0 / pacing.refreshPeriod));
    info.gpuFrame = latestFrame.image != VK_NULL_HANDLE;
    info.hdrPicture = latestFrame.hdr;
    info.upscalerUsed = upscalerUsed;
    return info;
}
