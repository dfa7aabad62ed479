#include "app/app.hpp"

#include <stb/stb_image.h>

#include <algorithm>
#include <system_error>

#include "app/names.hpp"
#include "core/atomic_file.hpp"
#include "core/game_settings.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "platform/escaped_text.hpp"
#include "platform/windows/overlay_window.hpp"
#include "platform/escaped_text.hpp"

namespace {

constexpr double SearchInterval = 0.5;
constexpr double BackgroundSearchInterval = 2.0;
constexpr double CaptureRetryDelay = 2.0;
constexpr double MenuHintSeconds = 6.0;
constexpr double OpenWindowsInterval = 2.0;
constexpr int SmallestLogoWidth = 64;
// How long the windows are looked at for a run that has not found its game while another game
// is attached: past the time it would be told.
constexpr uint64_t WaitingRunTicks = 3000;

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
    const double now = Now();
    if (scriptStarts.Update(games, now)) {
        // A run that began may make a window seen before its game.
        judgedWindows.clear();
        nextBackgroundSearch = 0;
    }
    std::erase_if(untoldFiles, [&](const auto& file) {
        return std::none_of(games.begin(), games.end(),
                            [&](const GameEntry& game) { return game.Executable == file.first; });
    });
    for (const auto& [key, sentence] : scriptStarts.Problems()) gameFindingWarnings.Find(key, sentence);
    for (const auto& [path, sentence] : untoldFiles) gameFindingWarnings.Find("untold:" + path, sentence);
    gameFindingWarnings.EndRound();
    if (!overlayOn || gVulkan.deviceLost) {
        if (attachedWindow) DetachGame();
        return;
    }
    if (attachedWindow) {
        if (!desktop.IsWindowOfProcess(*attachedWindow)) {
            Log(LogInfo, "%s closed.", platform::Name(attachedWindow->title));
            DetachGame();
        } else if (!desktop.IsCapturing()) {
            const platform::WindowHandle failed = attachedWindow->handle;
            captureProblem = desktop.CaptureError();
            ReportCaptureError();
            const uint32_t failedProcess = attachedWindow->processId;
            DetachGame();
            failedCaptureWindow = failed;
            failedCaptureProcess = failedProcess;
            captureRetryTime = now + CaptureRetryDelay;
        }
        if (attachedWindow && (chosenWindow || menuOpen || gameInFront)) return;
    }
    if (now < nextWindowSearch || now < captureRetryTime) return;
    nextWindowSearch = now + SearchInterval;

    std::optional<platform::Window> candidate;
    int rank = 0;
    if (chosenWindow) {
        candidate = FindGameWindow(desktop, chosenWindow, games, std::nullopt, nullptr, &scriptStarts);
    } else {
        candidate = FindForegroundGame();
        rank = 2;
        // A window taken from a run gives way to a surer one, or to the run's game once its other
        // program shows a window; while a run waits for its game, its windows are seen even with
        // another game attached.
        // A listed program that starts others may be a launcher whose game shows a window later.
        const bool keep = attachedWindow && attachedRank >= 2 && !attachedInRun;
        if (!candidate && (!keep || RunsWaiting()) && now >= nextBackgroundSearch) {
            nextBackgroundSearch = now + BackgroundSearchInterval;
            std::vector<GameProcess> windowless;
            std::vector<int32_t> untold;
            const JudgedWindows before = judgedWindows;
            candidate = FindGameWindow(desktop, std::nullopt, games, desktop.ForegroundWindow(), &windowless,
                                       &scriptStarts, &judgedWindows, &rank, &untold);
            // A new window's process may have been started by a run since the follower last looked.
            const bool newWindow = std::any_of(judgedWindows.begin(), judgedWindows.end(),
                                               [&](const auto& judged) { return before.count(judged.first) == 0; });
            if (newWindow) scriptStarts.LookForNewProcesses();
            WarnHiddenGames(windowless);
            TellUntold(untold);
            TellUnidentified(newWindow);
            if (keep) candidate.reset();
        }
    }
    if (!candidate || (attachedWindow && candidate->handle == attachedWindow->handle)) return;
    if (attachedWindow) DetachGame();
    AttachGame(*candidate);
    if (attachedWindow) attachedRank = chosenWindow ? 0 : rank;
}

void App::MarkAttachedRun(uint32_t processId)
{
    attachedInRun = false;
    const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(processId);
    if (!process) return;
    const std::vector<platform::ProcessEntry> parents = ParentsOf(desktop, *process);
    const std::vector<ListedFile> files = ReadListedFiles(games, &scriptStarts);
    for (size_t i = 0; i < games.size() && i < files.size(); ++i) {
        const ListedRun* found = RunOf(files[i], *process, parents);
        if (found == nullptr) continue;
        attachedInRun = true;
        // The copy's run, in the list the copy was made from.
        for (ListedRun& run : scriptStarts.Runs()[games[i].Executable])
            if (run.root == found->root && run.rootStart == found->rootStart) run.attached = true;
    }
}

bool App::RunsWaiting()
{
    const uint64_t clock = platform::ProcessClockNow();
    for (const auto& [path, runs] : scriptStarts.Runs())
        for (const ListedRun& run : runs)
            if (run.ended == 0 && !run.attached && !run.told && clock < run.began + WaitingRunTicks) return true;
    return false;
}

void App::TellUntold(const std::vector<int32_t>& entries)
{
    for (const int32_t entry : entries) {
        const std::string& path = games[static_cast<size_t>(entry)].Executable;
        untoldFiles[path] = platform::Sentence(
            "Corvanta could not tell which window of %s is the game. Choose the game's window "
            "with Pick a window, or list the game's own program instead.",
            platform::Name(path));
    }
}

void App::TellUnidentified(bool newWindow)
{
    // A process seen still becoming the file's program is looked for again at the follower's next
    // look: only what is untold after a look made since it was first seen is said, and only once
    // a window came that may be its (a run that ended at once has none).
    const uint64_t looks = scriptStarts.Looks();
    std::vector<int32_t> entries;
    for (const auto& [path, count] : scriptStarts.Unidentified()) {
        Unidentified& known = unidentifiedFiles[path];
        if (count <= known.told) {
            known = {count, count, looks, false};
            continue;
        }
        if (count != known.seen) {
            known.seen = count;
            known.looks = looks;
            known.window = newWindow;
            scriptStarts.LookForNewProcesses();
            continue;
        }
        known.window = known.window || newWindow;
        if (looks == known.looks || !known.window) continue;
        known.told = count;
        for (size_t i = 0; i < games.size(); ++i)
            if (games[i].Executable == path) entries.push_back(static_cast<int32_t>(i));
    }
    std::erase_if(unidentifiedFiles,
                  [&](const auto& known) { return scriptStarts.Unidentified().count(known.first) == 0; });
    TellUntold(entries);
}

std::optional<platform::Window> App::FindForegroundGame()
{
    const platform::WindowHandle foreground = desktop.ForegroundWindow();
    if (foreground == 0) return std::nullopt;
    std::optional<platform::Window> window = desktop.WindowFromHandle(foreground);
    if (!window ||
        (attachedWindow && foreground == attachedWindow->handle && window->processId == attachedWindow->processId))
        return std::nullopt;
    // A window id comes back for the window of a later program, which is a new window.
    const RejectedWindow seen{foreground, window->processId, desktop.ProcessStartTime(window->processId).value_or(0)};
    if (seen == lastRejected) return std::nullopt;
    int rank = 0;
    const int32_t game = FindGame(games, PathsOfProcess(window->processId, &rank));
    // A run's window is left to the background search, which weighs the run's windows together;
    // so is one of a process with another window, which being in front does not tell apart.
    const auto sameProcess = [&](const platform::Window& other) {
        return other.processId == window->processId && other.handle != window->handle;
    };
    if (game < 0 || rank < 2 || std::ranges::any_of(desktop.ListWindows(), sameProcess)) {
        lastRejected = seen;
        return std::nullopt;
    }
    window->title = games[static_cast<size_t>(game)].Name;
    return window;
}

std::vector<std::string> App::PathsOfProcess(uint32_t processId, int* rank)
{
    const std::optional<platform::ProcessEntry> process = desktop.ReadProcess(processId);
    if (!process) return {};
    return GamePathsOf(games, ReadListedFiles(games, &scriptStarts), *process, ParentsOf(desktop, *process), rank);
}

void App::AttachGame(const platform::Window& window)
{
    const bool sameAsFailed = window.handle == failedCaptureWindow && window.processId == failedCaptureProcess;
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
        failedCaptureProcess = window.processId;
        captureRetryTime = Now() + CaptureRetryDelay;
        return;
    }
    attachedWindow = window;
    MarkAttachedRun(window.processId);
    // A listed program that the follower saw only still becoming itself runs now: what it runs is
    // noted at once, and tells its run at the next look, which it may not outlive. Told whatever
    // the follower has said so far, which may not tell of that opening yet.
    scriptStarts.TellAttached(window.processId);
    // The player's own choice of window answers every question of which window is the game.
    const int32_t listed = FindGame(games, paths);
    if (chosenWindow && chosenWindow->handle == window.handle)
        untoldFiles.clear();
    else if (listed >= 0)
        untoldFiles.erase(games[static_cast<size_t>(listed)].Executable);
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
    // A window picked for a listed game is that game's, whatever else its process is known as.
    const GameEntry* game = PickedGame();
    for (size_t i = 0; game == nullptr && i < games.size(); ++i)
        if (GameMatches(games[i], attachedPaths)) game = &games[i];
    if (game != nullptr) gameKey = GameFolderName(game->Name);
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

void App::ChooseWindow(const std::optional<platform::Window>& window, const std::string& forGame)
{
    // The same window picked for another game is attached again, with that game's settings.
    const bool same = attachedWindow && window && window->handle == attachedWindow->handle && forGame == chosenFor;
    chosenWindow = window;
    chosenFor = window ? forGame : "";
    nextWindowSearch = 0;
    captureRetryTime = 0;
    if (attachedWindow && !same) DetachGame();
}

const GameEntry* App::PickedGame() const
{
    if (chosenFor.empty() || !chosenWindow || !attachedWindow || chosenWindow->handle != attachedWindow->handle)
        return nullptr;
    const auto game = std::ranges::find(games, chosenFor, &GameEntry::Executable);
    return game == games.end() ? nullptr : &*game;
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
    lastRejected = {};
    judgedWindows.clear();
    if (gamesFileKept) {
        LogToMessages(LogWarning, "games.ini could not be read at start, so the game list is not saved over it.");
        return;
    }
    if (!SaveGamesFile(folders.dataFolder / "games.ini", games))
        LogToMessages(LogWarning, "Could not save the game list.");
}
