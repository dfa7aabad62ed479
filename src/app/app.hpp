#pragma once

// The application object: it owns the settings, the effect runtime, the effect installer, the
// game lists, the launcher and overlay windows, the latest captured frame and the pacing state,
// and runs every service from start-up to shut-down on the main thread.
//
// An App is made without touching the display, the graphics card or the platform layer; only
// Init does. The desktop, the clock and the folders it works in are given at construction, so
// that tests run the real object over a scripted desktop and a temporary data folder.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "addons/addons.hpp"
#include "app/addon_services.hpp"
#include "app/app_interface.hpp"
#include "app/desktop.hpp"
#include "app/frame_pacing.hpp"
#include "app/frame_stats.hpp"
#include "app/frame_timing_log.hpp"
#include "app/game_discovery.hpp"
#include "app/game_list.hpp"
#include "app/preset_folders.hpp"
#include "app/script_starts.hpp"
#include "app/screenshots.hpp"
#include "core/data_folder.hpp"
#include "core/gpu/window_target.hpp"
#include "core/recurring_warnings.hpp"
#include "core/settings.hpp"
#include "effects/effect_installer.hpp"
#include "effects/runtime.hpp"
#include "platform/capture/captured_frame.hpp"
#include "platform/windows/window.hpp"

struct GLFWwindow;

// Where the App keeps and finds its files.
struct AppFolders {
    std::filesystem::path dataFolder;
    SettingsFolders settings;
    std::filesystem::path presetsRoot;
    std::filesystem::path screenshots;
    DiscoveryPlaces discovery;
    // False for an install of another user's: nothing is installed or updated there.
    bool dataFolderWritable = true;
};
AppFolders CurrentAppFolders();

// A window of the program with what it presents through; the interface keeps its own state
// for each.
struct WindowRecord {
    GLFWwindow* window = nullptr;
    WindowTarget target;
};

// Watches the steps of each overlay frame (the loop benchmark times them). Mark is called with
// the frame's command buffer after each recorded step; FrameDone after the frame was presented.
class FrameProbe {
public:
    enum Step { Begun, Uploaded, EffectsDone, Scaled };
    virtual ~FrameProbe() = default;
    virtual void Mark(VkCommandBuffer commands, Step step) = 0;
    virtual void FrameDone(const platform::CapturedFrame& frame) = 0;
};

// Seconds on the main loop's clock.
using AppClock = double (*)();

// How long toasts from shortcuts, presets, screenshots and frame timings stay.
inline constexpr double ToastSeconds = 3.0;

// A screenshot being written by its background task.
struct PendingScreenshot {
    std::future<ScreenshotResult> result;
};

class App {
public:
    App(Desktop& desktop = SystemDesktop(), AppFolders folders = CurrentAppFolders(), AppClock clock = nullptr);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up and shut-down.
    bool Init(std::string& error);
    void Run();
    void Shutdown();
    void RequestQuit();
    void OnSessionEnd();
    // The display went away with the desktop session: saves as the session end does and stops
    // what needs no display; the windows, the capture and the device go with the process.
    void EndWithoutDisplay();
    void OnLauncherClose();
    void ShowLauncher();
    void IconifyLauncherOnceManaged();

    // The online services: the update check at start, the usage beacon on the main loop's clock
    // and the Discord presence of the attached game.
    void StartOnlineServices();
    void StartBeacon();
    void BeaconHeartbeat();
    void StopBeacon();
    void UpdatePresence();

    // The main loop's parts.
    void RenderFrame();
    void BuildInput();
    void PlaceOverlay();
    double Now() const;

    // Game tracking and per-game settings.
    void TrackGame();
    std::optional<platform::Window> FindForegroundGame();
    std::vector<std::string> PathsOfProcess(uint32_t processId, int* rank = nullptr);
    void AttachGame(const platform::Window& window);
    void DetachGame();
    void ApplyGameSettings();
    void ApplyEffectResolution();
    void ApplyFrameRateLimit();
    void ApplyHdrOutput();
    void LoadInterfaceMask();
    // forGame: the Executable of the listed game the window was picked for, which it is then
    // taken for whatever its process is known as.
    void ChooseWindow(const std::optional<platform::Window>& window, const std::string& forGame = {});
    // The listed game the attached window was picked for, when it still is listed; else null.
    const GameEntry* PickedGame() const;
    const std::vector<platform::Window>& OpenWindows();
    void ReportCaptureError();
    void WarnHiddenGames(const std::vector<GameProcess>& processes);
    // Names each listed entry whose windows could not be told apart, until its game is attached.
    void TellUntold(const std::vector<int32_t>& entries);
    // Tells of each listed file executed by a process that could not be found since the last time.
    void TellUnidentified(bool newWindow);
    // A run of a listed file runs and has not found its game.
    bool RunsWaiting();
    // The run whose game the process is has found it: nothing to tell of it.
    void MarkAttachedRun(uint32_t processId);
    void SaveGames();

    // Shortcut actions, the menu switch and toasts.
    void OnHotkey(int32_t id, bool pressed);
    void ToggleMenu();
    // The effects shortcut, from start to end (Init).
    void RegisterGlobalShortcuts();
    void UpdateHotkeys();
    void SetHotkeysSuspended(bool suspend);
    bool ValidateShortcuts(const ShortcutKeys& shortcuts, std::string& error);
    std::string ShortcutText(int32_t id) const;
    void ToggleOverlay();
    void ReturnInputToGame(bool moveFocus);
    void ShowToast(const std::string& text, double seconds, const std::string& detail);
    bool ToastVisible() const;

    // Presets.
    std::filesystem::path PresetsFolder() const;
    // Makes the folder, which lies below the presets root, without following a link below the root.
    std::error_code MakePresetFolder(const std::filesystem::path& folder) const;
    std::vector<PresetFolder> ListPresets() const;
    bool FolderInCycle(const PresetFolder& folder) const;
    void StepPreset(int step);
    bool LoadPreset(const std::filesystem::path& path, bool saveFirst, bool force);
    void SetPresetPath(const std::filesystem::path& path);
    bool CreatePreset(const std::string& name, bool saveCurrent, std::string& message);
    bool MovePreset(const std::filesystem::path& preset, const std::filesystem::path& folder, std::string& message);
    bool EffectsInstalled();

    // Screenshots and frame timings.
    void RequestScreenshot(ScreenshotKind kind, bool toClipboard);
    void SaveScreenshot();
    void CollectScreenshots();
    void WaitForScreenshots();
    void SaveFrameTimings();

    // The frame-timing summary for the debug view.
    struct PacingInfo {
        int32_t frameRateLimit = 0;
        int32_t refreshRate = 60;
        bool gpuFrame = false;
        bool hdrPicture = false;
        bool upscalerUsed = false;
    };
    PacingInfo GetPacingInfo() const;

    Desktop& desktop;
    AppFolders folders;
    AppClock clock;
    // What draws in the windows; none in the App's own tests.
    AppInterface* windowInterface = nullptr;

    int effectResolution = 100;
    bool hdrOutputWish = false;
    FrameStats frameStats;
    FrameTimingLog frameTimings;
    Settings settings;
    fx::Runtime runtime;
    EffectInstaller installer;
    AddonServices addonServices{*this};
    Addons addons;
    GameList games;
    ScriptStarts scriptStarts;          // the runs of the listed program files, followed for their games
    std::vector<FoundGame> foundGames;  // installed games found at start, offered by the launcher
    std::optional<platform::Window> chosenWindow;
    std::string chosenFor;  // the Executable of the listed game the chosen window was picked for
    std::optional<platform::Window> attachedWindow;
    std::string attachedExecutable;          // its ProcessProgram: under Wine the Windows program, never Wine
    std::vector<std::string> attachedPaths;  // every path a listed game may know it by (GamePathsOf)
    std::string gameKey;                     // the attached listed game's key; empty: the values for every game
    bool quitQuestionPending = false;
    bool startMinimized = false;
    // While a launcher started iconified waits for the window manager to take it in, the time
    // (glfwGetTime) after which there is no manager to wait for; 0 otherwise.
    double iconifyLauncherUntil = 0;
    bool overlayOn = true;
    bool menuOpen = false;
    bool menuClosing = false;
    bool launcherRedrawNow = false;
    bool gameInFront = false;
    bool effectsOn = true;
    bool comparingByKey = false;
    bool comparingInMenu = false;
    bool overlayVisible = false;
    bool maskPreview = false;
    const fx::UniformSetting* activeSetting = nullptr;
    const fx::UniformSetting* hoveredSetting = nullptr;
    std::string toastText;
    std::string toastDetail;
    double toastExpiry = 0;
    std::string captureProblem;
    WindowRecord launcher;
    WindowRecord overlay;
    platform::CapturedFrame latestFrame;
    std::shared_ptr<platform::Slot> slotInUse;
    // Set when a slot could not be read in place; the capture's pictures are then copied until
    // the next capture starts.
    bool slotImportFailed = false;
    platform::WindowRect lastOverlayBounds;
    double effectsInstalledTime = -10;
    bool effectsInstalled = false;
    bool hotkeysRegistered = false;
    bool hotkeysSuspended = false;
    // A shortcut that another program holds, by its settings key: named on the Messages page
    // once, and withdrawn once the action has keys of its own.
    RecurringWarnings shortcutWarnings;
    bool overlayFocusSeen = false;
    bool menuHintShown = false;
    bool screenshotRequested = false;
    ScreenshotKind screenshotKind = ScreenshotWithEffects;
    bool screenshotToClipboard = false;
    std::vector<PendingScreenshot> pendingScreenshots;
    ScreenshotNamer screenshotNamer;
    uint32_t noRoomWidth = 0;
    uint32_t noRoomHeight = 0;
    float previousCursorX = 0;
    float previousCursorY = 0;
    bool previousCursorValid = false;
    // Copied from the overlay's last interface frame.
    float interfaceWheel = 0;
    bool interfaceItemActive = false;
    bool interfaceWantsMouse = false;
    bool interfaceWantsText = false;
    bool keysSkipped = false;
    double nextWindowSearch = 0;
    double nextBackgroundSearch = 0;
    // The window in front that is no listed game's, by its process too: its id comes back for the
    // windows of later programs.
    struct RejectedWindow {
        platform::WindowHandle handle = 0;
        uint32_t processId = 0;
        uint64_t startTime = 0;
        bool operator==(const RejectedWindow&) const = default;
    };
    RejectedWindow lastRejected;
    // What the background search found of each open window, kept while the list and the runs
    // of its files stay the same.
    JudgedWindows judgedWindows;
    // What keeps a listed game from being found (a file that cannot be watched or read, a run
    // whose game could not be told), on the Messages page while it holds. A listed file whose
    // game could not be told stays so until its game is attached, the player picks a window or
    // the file leaves the list.
    RecurringWarnings gameFindingWarnings;
    std::map<std::string, std::string> untoldFiles;
    // By listed path: the count of its untold runs last seen, when (the follower's looks), and told.
    struct Unidentified {
        uint64_t seen = 0, told = 0, looks = 0;
        bool window = false;  // a window came since it was seen
    };
    std::map<std::string, Unidentified> unidentifiedFiles;
    int attachedRank = 0;        // how sure the attached game is (GamePathsOf); 0 when chosen
    bool attachedInRun = false;  // its process is of a listed file's run
    PacingState pacing;
    double nextRefreshCheck = 0;
    double nextHdrCheck = 0;
    bool upscalerUsed = false;
    double lastLauncherDraw = 0;
    double lastAutoSave = 0;
    double nextStateLine = 0;
    double captureRetryTime = 0;
    platform::WindowHandle failedCaptureWindow = 0;
    uint32_t failedCaptureProcess = 0;  // the failed window's process: a window id comes back for others
    std::string lastLoggedCaptureProblem;
    std::vector<platform::Window> openWindows;
    double openWindowsTime = -10;
    FrameProbe* probe = nullptr;
    // Passes of the main loop so far; read by the loop benchmark from another thread.
    std::atomic<uint64_t> loopPasses{0};
    // Set when games.ini could not be read at start: the list is then never saved over it.
    bool gamesFileKept = false;

private:
    void LoadGameList();
    void WarnOfFoldersLeftOut();
    bool CreateLauncherWindow(std::string& error);
    bool CreateOverlayWindow(std::string& error);
    void WireCallbacks();
    // Registers the row's keys; when another program holds them the row's warning is named (if
    // report is set), and once they are registered it is withdrawn.
    bool TakeShortcut(const ShortcutSetting& row, const Shortcut& shortcut, bool report);
    void PollInstaller();
    void UpdateMenuFocus();
    bool OverlayFocused() const;
    void LogState();
    void PaceAndRender(bool newFrame);
    void AutoSave();
    void RedrawLauncher();
    void CheckRefreshRate();
    bool TakeNewFrame();
    bool FrameHasPicture() const;
    fx::InputPicture FramePicture() const;
    // Lets the graphics card read the frame's slot in place from now on, when it can.
    void ImportFrameSlot();
    // Whether the effects' last pass may draw straight into the overlay's image this frame.
    bool WindowMayTakeLastPass(const WindowTarget& target, bool screenshot);
    void FinishWindowFrame(WindowTarget& target);
    void DestroyWindow(WindowRecord& record);
};
