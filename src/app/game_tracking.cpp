#include "app/app.hpp"

#include <stb/stb_image.h>

#include <system_error>

#include "app/names.hpp"
#include "core/atomic_file.hpp"
#include "core/game_settings.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "platform/windows/overlay_window.hpp"
#include "platform/escaped_text.hpp"

namespace {

constexpr double SearchInterval = 0.5;
constexpr double BackgroundSearchInterval = 2.0;
constexpr double CaptureRetryDelay = 2.0;
constexpr double MenuHintSeconds = 6.0;
constexpr double OpenWindowsInterval = 2.0;
constexpr int SmallestLogoWidth = 64;

const char* GameOrEveryGame(const std::string& key)
{
    return key.empty() ? "every game" : key.c_str();
}

// The game picture is replaced only when it is missing or too small; its width is read from
// the file's header, so that a lack of image memory never counts as a broken picture.
bool LogoNeedsIcon(const std::filesystem::path& logo)
{
    std::string bytes;
    switch (ReadExistingFile(logo, bytes)) {
    case FileState::Missing: return true;
    case FileState::Unreadable:
    case FileState::Refused: return false;
    case FileState::Read: break;
    }
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                              &height, &channels) == 0)
        width = 0;
    return width < SmallestLogoWidth;
}

}  // namespace

void App::TrackGame()
{
    scriptStarts.Update(games);
    if (!overlayOn || gVulkan.deviceLost) {
        if (attachedWindow) DetachGame();
        return;
    }
    const double now = Now();
    if (attachedWindow) {
        if (!desktop.IsWindowOfProcess(*attachedWindow)) {
            Log(LogInfo, "%s closed.", platform::Name(attachedWindow->title));
            DetachGame();
        } else if (!desktop.IsCapturing()) {
            const platform::WindowHandle failed = attachedWindow->handle;
            captureProblem = desktop.CaptureError();
            ReportCaptureError();
            DetachGame();
            failedCaptureWindow = failed;
            captureRetryTime = now + CaptureRetryDelay;
        }
        if (attachedWindow && (chosenWindow || menuOpen || gameInFront)) return;
    }
    if (now < nextWindowSearch || now < captureRetryTime) return;
    nextWindowSearch = now + SearchInterval;

    std::optional<platform::Window> candidate;
    if (chosenWindow) {
        candidate = FindGameWindow(desktop, chosenWindow, games, std::nullopt, nullptr, &scriptStarts);
    } else {
        candidate = FindForegroundGame();
        if (!candidate && !attachedWindow && now >= nextBackgroundSearch) {
            nextBackgroundSearch = now + BackgroundSearchInterval;
            std::vector<GameProcess> windowless;
            candidate =
                FindGameWindow(desktop, std::nullopt, games, desktop.ForegroundWindow(), &windowless, &scriptStarts);
            WarnHiddenGames(windowless);
        }
    }
    if (!candidate || (attachedWindow && candidate->handle == attachedWindow->handle)) return;
    if (attachedWindow) DetachGame();
    AttachGame(*candidate);
}

std::optional<platform::Window> App::FindForegroundGame()
{
    const platform::WindowHandle foreground = desktop.ForegroundWindow();
    if (foreground == 0 || foreground == lastRejectedWindow || (attachedWindow && foreground == attachedWindow->handle))
        return std::nullopt;
    std::optional<platform::Window> window = desktop.WindowFromHandle(foreground);
    if (!window) return std::nullopt;
    const int32_t game = FindGame(games, PathsOfProcess(window->processId));
    if (game < 0) {
        lastRejectedWindow = foreground;
        return std::nullopt;
    }
    window->title = games[static_cast<size_t>(game)].Name;
    return window;
}

std::vector<std::string> App::PathsOfProcess(uint32_t processId)
{
    const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(processId);
    if (!process) return {};
    return GamePathsOf(games, ReadListedFiles(games, &scriptStarts), *process, ParentsOf(desktop, *process));
}

void App::AttachGame(const platform::Window& window)
{
    const bool sameAsFailed = window.handle == failedCaptureWindow;
    const std::string executable = desktop.ProcessProgram(window.processId);
    const std::vector<std::string> paths = PathsOfProcess(window.processId);
    if (!sameAsFailed)
        Log(LogInfo, "Attaching: window=%llu, pid=%d, title=%s, executable=%s.",
            static_cast<unsigned long long>(window.handle), static_cast<int>(window.processId),
            platform::Name(window.title), platform::Name(executable));
    std::string error;
    if (!desktop.StartCapture(window, error)) {
        captureProblem = "Could not capture " + platform::EscapedText(window.title) + ": " + error;
        ReportCaptureError();
        failedCaptureWindow = window.handle;
        captureRetryTime = Now() + CaptureRetryDelay;
        return;
    }
    attachedWindow = window;
    attachedExecutable = executable;
    attachedPaths = paths;
    latestFrame = platform::CapturedFrame();
    slotImportFailed = false;
    noRoomWidth = 0;
    noRoomHeight = 0;
    previousCursorValid = false;
    captureProblem.clear();
    if (!sameAsFailed) Log(LogInfo, "Capturing %s", platform::Name(window.title));
    ApplyGameSettings();
    effectResolution = ReadEffectResolution(gameKey, folders.settings);
    desktop.SetCaptureResolution(effectResolution);
    Log(LogInfo, "Effect resolution: %d%%.", effectResolution);
    hdrOutputWish = ReadHdrOutput(gameKey, folders.settings);
    Log(LogInfo, "HDR output: %s.", platform::Said(hdrOutputWish ? "on" : "off"));
    desktop.SetHdrOutput(hdrOutputWish && overlay.window != nullptr && overlay.target.SupportsHdr());
    nextHdrCheck = Now() + 1.0;
    if (!menuHintShown) {
        ShowToast("opens the Corvanta menu", MenuHintSeconds, ShortcutText(1));
        menuHintShown = true;
    }
}

void App::DetachGame()
{
    ReturnInputToGame(false);
    if (windowInterface != nullptr) windowInterface->ReleaseMenuInput(*this);
    if (gVulkan.device != VK_NULL_HANDLE) vkDeviceWaitIdle(gVulkan.device);
    latestFrame = platform::CapturedFrame();
    slotInUse.reset();
    desktop.StopCapture();
    if (attachedWindow) {
        if (attachedWindow->handle != failedCaptureWindow)
            Log(LogInfo, "Stopped capturing %s.", platform::Name(attachedWindow->title));
        attachedWindow.reset();
    }
    attachedExecutable.clear();
    attachedPaths.clear();
    gameKey.clear();
    if (overlayVisible) {
        platform::ShowOverlay(overlay.window, false);
        overlayVisible = false;
    }
}

void App::ApplyGameSettings()
{
    gameKey.clear();
    for (const GameEntry& game : games) {
        if (GameMatches(game, attachedPaths)) {
            gameKey = GameFolderName(game.Name);
            break;
        }
    }
    ApplyFrameRateLimit();
    LoadInterfaceMask();
    if (gameKey.empty()) return;

    const std::filesystem::path folder = PresetsFolder();
    const std::filesystem::path logo = folder / "logo.png";
    if (LogoNeedsIcon(logo) && attachedWindow && !MakePresetFolder(folder))
        attachedWindow->SaveIcon(folders.presetsRoot, logo.lexically_relative(folders.presetsRoot));

    const std::filesystem::path preset = ReadGamePreset(gameKey, folders.settings);
    if (preset.empty()) {
        WriteGamePreset(gameKey, runtime.preset_path, folders.settings);
        return;
    }
    std::error_code error;
    if (preset == runtime.preset_path || !std::filesystem::exists(preset, error)) return;
    if (!LoadPreset(preset, settings.AutoSavePresets, false))
        ShowToast("Save or discard the changes to " + runtime.preset_path.stem().string() + " to switch to " +
                      preset.stem().string(),
                  ToastSeconds, "");
}

void App::ApplyEffectResolution()
{
    const int value = ReadEffectResolution(gameKey, folders.settings);
    if (value != effectResolution) {
        Log(LogInfo, "Effect resolution: %d%% for %s.", value, platform::Name(GameOrEveryGame(gameKey)));
        effectResolution = value;
    }
    desktop.SetCaptureResolution(effectResolution);
}

void App::ApplyFrameRateLimit()
{
    const int value = ReadFrameRateLimit(gameKey, folders.settings);
    if (value == pacing.frameRateLimit) return;
    Log(LogInfo, "Frame rate limit: %d for %s.", value, platform::Name(GameOrEveryGame(gameKey)));
    pacing.frameRateLimit = value;
}

void App::ApplyHdrOutput()
{
    const bool value = ReadHdrOutput(gameKey, folders.settings);
    if (value == hdrOutputWish) return;
    Log(LogInfo, "HDR output: %s for %s.", platform::Said(value ? "on" : "off"),
        platform::Name(GameOrEveryGame(gameKey)));
    hdrOutputWish = value;
    nextHdrCheck = 0;
}

void App::LoadInterfaceMask()
{
    uimask::SetRects(ReadUiMask(gameKey, folders.settings));
    uimask::UseMaskFile(ReadDetectUi(gameKey, folders.settings),
                        gameKey.empty() ? std::filesystem::path() : PresetsFolder() / "interface.png");
}

void App::ChooseWindow(const std::optional<platform::Window>& window)
{
    chosenWindow = window;
    nextWindowSearch = 0;
    captureRetryTime = 0;
    if (attachedWindow && (!window || window->handle != attachedWindow->handle)) DetachGame();
}

const std::vector<platform::Window>& App::OpenWindows()
{
    const double now = Now();
    if (now - openWindowsTime > OpenWindowsInterval) {
        openWindows = desktop.ListWindows();
        openWindowsTime = now;
    }
    return openWindows;
}

void App::ReportCaptureError()
{
    if (captureProblem.empty() || captureProblem == lastLoggedCaptureProblem) return;
    Log(LogWarning, "%s", platform::Said(captureProblem));
    lastLoggedCaptureProblem = captureProblem;
}

void App::WarnHiddenGames(const std::vector<GameProcess>&)
{
    // Every window of a game can be captured here, so nothing is reported.
}

void App::SaveGames()
{
    lastRejectedWindow = 0;
    if (gamesFileKept) {
        LogToMessages(LogWarning, "games.ini could not be read at start, so the game list is not saved over it.");
        return;
    }
    if (!SaveGamesFile(folders.dataFolder / "games.ini", games))
        LogToMessages(LogWarning, "Could not save the game list.");
}
