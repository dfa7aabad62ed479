// The program as a user runs it: under Xvfb with a window manager, over a stand-in game window
// that a data folder's games.ini lists, with an invert preset. One display, window manager and
// game window serve the whole suite, since each start costs seconds on lavapipe.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/desktop_program_test.hpp"
#include "support/error_box.hpp"
#include "support/local_http_server.hpp"
#include "support/other_users.hpp"
#include "support/program_run.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"
#include "support/test_pattern.hpp"
#include "support/test_window.hpp"
#include "support/window_frames.hpp"
#include "support/x_pixels.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::InvertEffect;
using testing_support::ReadAll;
using testing_support::RunningProgram;
using testing_support::WaitFor;
using testing_support::WriteFile;

constexpr int GameWidth = 320;
constexpr int GameHeight = 240;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

class LauncherTest : public DesktopProgramTest {
protected:
    static void SetUpTestSuite()
    {
        DesktopProgramTest::SetUpTestSuite();
        if (!suiteError_.empty()) return;
        game_ = std::make_unique<testing_support::TestWindow>();
        if (!game_->Start("Test Game Window", GameWidth, GameHeight)) suiteError_ = "the test window did not start";
    }
    static void TearDownTestSuite()
    {
        game_.reset();
        DesktopProgramTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        LayOutDataFolder(InvertEffect,
                         "[Games]\r\nCount=1\r\n\r\n[Game0]\r\nExecutable=corvanta_test_window\r\nName=Test Game\r\n"
                         "Enabled=1\r\n");
    }

    std::unique_ptr<RunningProgram> Start(const std::vector<std::string>& arguments, const std::string& name,
                                          const std::vector<std::string>& extraEnvironment = {})
    {
        return std::make_unique<RunningProgram>(program_, home_, arguments, root_.path() / name, extraEnvironment);
    }
    std::string Log() const { return ReadAll(data_ / "Corvanta.log"); }
    bool WaitForLog(const std::string& text, int milliseconds = 30000) const
    {
        return WaitFor([&] { return Log().find(text) != std::string::npos; }, milliseconds);
    }
    // The rectangle of the last "Overlay placed" line.
    Rect OverlayBounds() const
    {
        const std::string log = Log();
        const size_t line = log.rfind("Overlay placed: bounds=");
        Rect rect;
        if (line != std::string::npos)
            std::sscanf(log.c_str() + line, "Overlay placed: bounds=%d,%d %dx%d", &rect.x, &rect.y, &rect.width,
                        &rect.height);
        return rect;
    }

    // The screen's pixels at the rectangle, as 0xRRGGBB.
    // Empty while the rectangle is not all on the screen (a window between two states of its
    // manager's), where the server refuses to read it.
    static std::vector<uint32_t> ScreenPixels(const Rect& rect)
    {
        const Screen* screen = DefaultScreenOfDisplay(display_);
        if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
            rect.x + rect.width > WidthOfScreen(screen) || rect.y + rect.height > HeightOfScreen(screen))
            return {};
        return testing_support::ReadPixels(display_, DefaultRootWindow(display_), rect.x, rect.y, rect.width,
                                           rect.height);
    }
    static void SavePng(const fs::path& path, const std::vector<uint32_t>& pixels, const Rect& rect)
    {
        testing_support::WriteRgbPng(path, pixels, rect.width, rect.height);
    }
    // Whether the centre of every block of the grid shows the colour the function gives.
    static bool ShowsPattern(const std::vector<uint32_t>& pixels, const Rect& rect, uint32_t (*change)(uint32_t))
    {
        if (pixels.size() != static_cast<size_t>(rect.width) * rect.height || pixels.empty()) return false;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const int x = (column * 2 + 1) * rect.width / 8, y = (row * 2 + 1) * rect.height / 8;
                const uint32_t expected = change(testing_support::TestPatternColor(x, y, rect.width, rect.height));
                if (pixels[static_cast<size_t>(y) * rect.width + x] != expected) return false;
            }
        }
        return true;
    }
    static uint32_t Inverted(uint32_t colour) { return colour ^ 0xFFFFFF; }
    static uint32_t Unchanged(uint32_t colour) { return colour; }
    // Waits until the screen over the rectangle shows the game's pattern inverted, and saves what
    // it showed last as the picture in the build folder.
    static bool ShowsInvertedGame(const Rect& bounds, const std::string& picture)
    {
        std::vector<uint32_t> pixels;
        const bool inverted = WaitFor(
            [&] {
                pixels = ScreenPixels(bounds);
                return ShowsPattern(pixels, bounds, Inverted);
            },
            30000);
        SavePng(fs::path(CORVANTA_BINARY_DIR) / picture, pixels, bounds);
        return inverted;
    }

    // Makes the game the active window, as a click on it would.
    static void ActivateGame() { EXPECT_TRUE(testing_support::MakeActive(display_, game_->WindowId())); }
    static void TypeShortcut(KeySym modifier, KeySym key)
    {
        const KeyCode modifierCode = XKeysymToKeycode(display_, modifier), keyCode = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, modifierCode, True, 0);
        XTestFakeKeyEvent(display_, keyCode, True, 0);
        XTestFakeKeyEvent(display_, keyCode, False, 0);
        XTestFakeKeyEvent(display_, modifierCode, False, 0);
        XFlush(display_);
    }

    static inline std::unique_ptr<testing_support::TestWindow> game_;
};

TEST_F(LauncherTest, ShowsTheGameWithEffectsOverItAndEndsOnInterrupt)
{
    testing_support::LocalHttpServer online([](const std::string&) { return testing_support::Reply(204, ""); });
    std::unique_ptr<RunningProgram> first = Start({}, "first.txt", {"CORVANTA_ONLINE_SERVER=" + online.Url("")});
    ASSERT_TRUE(WaitForLog("Invert.fx is ready.")) << Log();
    ASSERT_TRUE(WaitForLog("Overlay placed: bounds=")) << Log();
    for (const char* line :
         {"Settings: auto_save=1, preset=", "Effect search path: ", "Shortcut: Screenshot=Ctrl+F9.",
          "Shortcut: Show or hide debug info has none.", "Frames stay on the graphics card: no, but ",
          "Waiting for a supported game...", "Attaching: window=", "Capturing Test Game", "Effect resolution: 100%."})
        EXPECT_NE(Log().find(line), std::string::npos) << line;
    // The update check at start and the beacon's start went to the test's server.
    const auto asked = [&](const std::string& prefix) {
        for (const testing_support::HttpRequestSeen& request : online.Requests())
            if (request.path.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(WaitFor([&] { return asked("/app/update.json") && asked("/t/v1/beacon?app=shaders&id="); }, 30000));

    // The launcher opens over the game; the user then brings the game to the front.
    ActivateGame();
    const Rect bounds = OverlayBounds();
    EXPECT_EQ(bounds.width, GameWidth);
    EXPECT_EQ(bounds.height, GameHeight);
    const bool inverted = ShowsInvertedGame(bounds, "launcher-overlay.png");
    EXPECT_TRUE(inverted) << "the screen over the game does not show the inverted pattern; see launcher-overlay.png";

    // A second start hands over to the running one and leaves the log alone, which only the
    // first one, still busy, may add to.
    const std::string logBefore = Log();
    std::unique_ptr<RunningProgram> second = Start({}, "second.txt");
    EXPECT_EQ(second->Wait(10000), 0);
    EXPECT_EQ(ReadAll(root_.path() / "second.txt"), "Corvanta is already running.\n");
    const std::string logAfter = Log();
    EXPECT_EQ(logAfter.substr(0, logBefore.size()), logBefore);
    EXPECT_EQ(logAfter.find("Session started", logBefore.size()), std::string::npos) << logAfter;

    // A relaunch waits for the first one to end, then starts.
    std::unique_ptr<RunningProgram> relaunch = Start({"--relaunch"}, "relaunch.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first->Signal(SIGINT);
    EXPECT_EQ(first->Wait(15000), 0) << ReadAll(root_.path() / "first.txt") << Log();
    // The relaunched program keeps the first one's log as the old log.
    ASSERT_TRUE(
        WaitFor([&] { return ReadAll(data_ / "Corvanta.old.log").find("Session ended") != std::string::npos; }, 15000));
    ASSERT_TRUE(WaitForLog("Waiting for a supported game...")) << Log();
    const std::string firstLog = ReadAll(data_ / "Corvanta.old.log");
    EXPECT_NE(firstLog.find("Signal 2 received. Quitting."), std::string::npos);
    const size_t last = firstLog.rfind('\n', firstLog.size() - 2);
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(firstLog.find("Session ended: exit_code=0.\n", last), std::string::npos) << firstLog.substr(last);
    relaunch->Signal(SIGINT);
    EXPECT_EQ(relaunch->Wait(15000), 0);
}

// A start that fails half-way (here: no Vulkan loader) is reported and still shut down in order.
TEST_F(LauncherTest, AFailedStartIsReportedAndShutDown)
{
    const fs::path hidden = root_.path() / "no-vulkan";
    WriteFile(hidden / "libvulkan.so.1", "not a library");
    std::unique_ptr<RunningProgram> program = Start({}, "failed.txt", {"LD_LIBRARY_PATH=" + hidden.string()});
    // The box that says so waits for the user, once the run is on record.
    const Window box = testing_support::WaitForShownWindow(display_, "Corvanta could not start");
    ASSERT_NE(box, 0u) << ReadAll(root_.path() / "failed.txt") << Log();
    EXPECT_NE(Log().find("Session ended: exit_code=1."), std::string::npos);
    ASSERT_TRUE(testing_support::TypeKeyInto(display_, box, XK_Escape));
    EXPECT_EQ(program->Wait(15000), 1) << ReadAll(root_.path() / "failed.txt") << Log();
    EXPECT_NE(ReadAll(root_.path() / "failed.txt").find("Corvanta cannot start: "), std::string::npos);
    const std::string log = Log();
    EXPECT_NE(log.find("Shutdown requested. Stopping capture, effects and graphics resources."), std::string::npos);
    EXPECT_NE(log.find("Session ended: exit_code=1."), std::string::npos);
}

// The PNG files in the folder whose names end in the text.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& ending)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            files.push_back(entry->path());
    }
    return files;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
};

Picture ReadPicture(const fs::path& path)
{
    Picture picture;
    int channels = 0;
    stbi_uc* rgba = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (rgba == nullptr) return picture;
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.pixels.push_back(uint32_t{rgba[i * 4]} << 16 | uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2]);
    stbi_image_free(rgba);
    return picture;
}

TEST_F(LauncherTest, TheScreenshotShortcutsWriteThePicturesIntoTheScreenshotsFolder)
{
    // Under a umask that lets the group write: the pictures are the user's and follow it, the
    // settings the program rewrites at start are its own and do not.
    const mode_t previous = umask(002);
    std::unique_ptr<RunningProgram> program = Start({}, "program.txt");
    umask(previous);
    ASSERT_TRUE(WaitForLog("Invert.fx is ready.")) << Log();
    ASSERT_TRUE(WaitForLog("Overlay placed: bounds=")) << Log();
    ActivateGame();
    const Rect bounds = OverlayBounds();
    ASSERT_TRUE(WaitFor([&] { return ShowsPattern(ScreenPixels(bounds), bounds, Inverted); }, 30000));

    // The shortcuts are registered once the game is in front, which the program sees on its
    // next pass; the keys are typed again until the file is there.
    const fs::path folder = home_ / "Pictures" / "Corvanta";
    const auto typeUntil = [&](KeySym key, const std::string& ending) {
        for (int attempt = 0; attempt < 20 && FilesEndingIn(folder, ending).empty(); ++attempt) {
            TypeShortcut(XK_Control_L, key);
            WaitFor([&] { return !FilesEndingIn(folder, ending).empty(); }, 3000);
        }
        return FilesEndingIn(folder, ending);
    };
    std::vector<fs::path> shots = typeUntil(XK_F9, ".png");  // the folder starts empty
    ASSERT_FALSE(shots.empty()) << Log();
    EXPECT_EQ(shots[0].filename().string().rfind("Test Game 20", 0), 0u) << shots[0];
    ASSERT_TRUE(WaitFor([&] { return ReadPicture(shots[0]).width > 0; }, 30000));
    const Picture withEffects = ReadPicture(shots[0]);
    EXPECT_EQ(withEffects.width, GameWidth);
    EXPECT_EQ(withEffects.height, GameHeight);
    EXPECT_TRUE(ShowsPattern(withEffects.pixels, {0, 0, GameWidth, GameHeight}, Inverted));
    EXPECT_EQ(fs::status(shots[0]).permissions(), fs::perms(0664));
    EXPECT_EQ(fs::status(data_ / "Corvanta.ini").permissions(), fs::perms(0644));

    shots = typeUntil(XK_F10, " before-after.png");
    ASSERT_FALSE(shots.empty()) << Log();
    ASSERT_TRUE(WaitFor([&] { return ReadPicture(shots[0]).width > 0; }, 30000));
    const Picture both = ReadPicture(shots[0]);
    ASSERT_EQ(both.width, GameWidth * 2);
    ASSERT_EQ(both.height, GameHeight);
    std::vector<uint32_t> before, after;
    for (int y = 0; y < GameHeight; ++y) {
        const auto row = both.pixels.begin() + y * both.width;
        before.insert(before.end(), row, row + GameWidth);
        after.insert(after.end(), row + GameWidth, row + 2 * GameWidth);
    }
    EXPECT_TRUE(ShowsPattern(before, {0, 0, GameWidth, GameHeight}, Unchanged));
    EXPECT_TRUE(ShowsPattern(after, {0, 0, GameWidth, GameHeight}, Inverted));
    EXPECT_NE(Log().find("Screenshot saved to "), std::string::npos);

    // The setup program's close request quits as the tray's quit does; nothing is unsaved here.
    game_->Send("close CorvantaMessages");
    EXPECT_EQ(game_->WaitLine("closed ", 5000), "closed 1");
    EXPECT_EQ(program->Wait(15000), 0);
    EXPECT_NE(ReadAll(data_ / "Corvanta.log").find("Session ended: exit_code=0."), std::string::npos);
}

// A picture add-on from the Addons folder, allowed by the user and listed by the preset, turns the
// game's picture over in every frame before the effects; the preset here runs no effect.
TEST_F(LauncherTest, APictureAddonChangesThePictureOverTheGame)
{
    const fs::path folder = data_ / "Addons" / "picture";
    WriteFile(folder / "addon.ini", "[Addon]\nId=picture\nName=Inverter\nApi=1\n[linux-x64]\nLibrary=picture.so\n");
    fs::copy_file(CORVANTA_BINARY_DIR "/test-addons/test_picture_addon.so", folder / "picture.so");
    WriteFile(data_ / "presets" / "Picture.ini", "Techniques=\nAddons=picture\n");
    WriteFile(data_ / "Corvanta.ini", "[GENERAL]\r\nPresetPath=presets/Picture.ini\r\n\r\n[ADDONS]\r\npicture=1\r\n");
    std::unique_ptr<RunningProgram> program = Start({}, "program.txt");
    ASSERT_TRUE(WaitForLog("Add-on started: picture.")) << Log();
    ASSERT_TRUE(WaitForLog("Overlay placed: bounds=")) << Log();
    ActivateGame();
    const Rect bounds = OverlayBounds();
    const bool inverted = ShowsInvertedGame(bounds, "addon-overlay.png");
    EXPECT_TRUE(inverted) << "the add-on's picture is not over the game; see addon-overlay.png\n" << Log();
    EXPECT_NE(ReadAll(folder / "trace.txt").find("frame "), std::string::npos);
    EXPECT_EQ(ReadAll(folder / "trace.txt").find("validation:"), std::string::npos) << ReadAll(folder / "trace.txt");

    program->Signal(SIGINT);
    EXPECT_EQ(program->Wait(15000), 0) << ReadAll(root_.path() / "program.txt") << Log();
    const std::string log = ReadAll(data_ / "Corvanta.log");
    EXPECT_NE(log.find("Add-on stopped: picture."), std::string::npos);
    EXPECT_LT(log.find("Add-on stopped: picture."), log.find("Session ended: exit_code=0."));
}

// Add-ons run as the user, so they are taken only from folders that nobody else can change. The
// test add-on's constructor adds the folder it was loaded from to a marker file, so any load shows,
// even one that the program would refuse afterwards; the settings allow every add-on here.
class AddonFoldersTest : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        other_ = testing_support::AnotherAccount();
        WriteFile(data_ / "Corvanta.ini",
                  "[GENERAL]\r\nPresetPath=presets/Invert.ini\r\n\r\n[ADDONS]\r\nmine=1\r\ntheirs=1\r\n");
    }

    // An add-on folder with the test add-on, whose id is the folder's name.
    static void AddTestAddon(const fs::path& folder)
    {
        const std::string id = folder.filename().string();
        WriteFile(folder / "addon.ini",
                  "[Addon]\nId=" + id + "\nName=" + id + "\nApi=1\n[linux-x64]\nLibrary=addon.so\n");
        WriteFile(folder / "mode.ini", "");
        fs::copy_file(CORVANTA_BINARY_DIR "/test-addons/test_addon.so", folder / "addon.so");
    }

    // Starts the program with a fresh log, lets it place its overlay, ends it and gives the
    // libraries it loaded, one line each.
    std::string RunAndListLoads()
    {
        const fs::path marker = root_.path() / "loaded.txt";
        fs::remove(data_ / "Corvanta.log");
        fs::remove(marker);
        std::unique_ptr<RunningProgram> program =
            Start({}, "program.txt", {"CORVANTA_TEST_ADDON_MARKER=" + marker.string()});
        EXPECT_TRUE(WaitForLog("Overlay placed: bounds=")) << Log();
        program->Signal(SIGINT);
        EXPECT_EQ(program->Wait(15000), 0);
        return ReadAll(marker);
    }

    std::optional<testing_support::Account> other_;
};

// An Addons folder of another user's, or an add-on folder of theirs in the user's own Addons, is
// left out with a warning that names it, and so is a cache folder of theirs; the user's own add-on
// beside theirs loads.
TEST_F(AddonFoldersTest, FoldersOfAnotherUserAreLeftOut)
{
    if (!testing_support::CanPlantForOthers() || !other_)
        GTEST_SKIP() << "Only the administrator can plant folders that belong to another user.";
    const fs::path addons = data_ / "Addons", cache = data_ / "cache";
    AddTestAddon(addons / "mine");
    AddTestAddon(addons / "theirs");
    fs::create_directories(cache);
    const std::string leftOut = " belongs to another user, so Corvanta leaves ";
    const struct {
        std::vector<fs::path> given;  // to the other user, with everything in them
        std::vector<std::string> warnings;
        std::string loaded;
    } cases[] = {
        {{addons, cache},
         {addons.string() + leftOut + "its add-ons out.", cache.string() + leftOut + cache.string() + " out."},
         ""},
        {{addons / "theirs"},
         {(addons / "theirs").string() + leftOut + "its add-ons out."},
         (addons / "mine" / "addon.so").string() + "\n"},
    };
    for (const auto& c : cases) {
        for (const fs::path& folder : c.given) ASSERT_TRUE(testing_support::GiveTo(folder, *other_));
        EXPECT_EQ(RunAndListLoads(), c.loaded);
        for (const std::string& warning : c.warnings) EXPECT_NE(Log().find(warning), std::string::npos) << Log();
        EXPECT_EQ(Log().find("Add-on found: theirs"), std::string::npos) << Log();
        for (const fs::path& folder : c.given) ASSERT_TRUE(testing_support::GiveTo(folder, {geteuid(), getegid()}));
    }
}

// The Addons folder may be the user's own link to a shared folder that others may write to but
// not rename in, as /tmp: the user's add-on folder there loads, and a link that another user made
// there is not followed, though it leads to an add-on folder of the user's.
TEST_F(AddonFoldersTest, InASharedAddonsFolderAnotherUsersLinkIsNotFollowed)
{
    if (!testing_support::CanPlantForOthers() || !other_)
        GTEST_SKIP() << "Only the administrator can plant links that belong to another user.";
    const fs::path shared = root_.path() / "shared-addons", addons = data_ / "Addons";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777));
    fs::create_directory_symlink(shared, addons);
    AddTestAddon(shared / "mine");
    AddTestAddon(root_.path() / "elsewhere" / "theirs");
    fs::create_directory_symlink(root_.path() / "elsewhere" / "theirs", shared / "theirs");
    ASSERT_TRUE(testing_support::GiveTo(shared / "theirs", *other_));
    EXPECT_EQ(RunAndListLoads(), (shared / "mine" / "addon.so").string() + "\n");
    EXPECT_NE(Log().find((addons / "theirs").string() +
                         " is a link that another user made in a folder others can change, so Corvanta leaves its "
                         "add-ons out."),
              std::string::npos)
        << Log();
}

// The effects and presets folders may be the user's own links to shared folders, as /tmp: another
// user's effect and preset there are named once at start and left out, while the user's own
// preset and effect there are still used.
TEST_F(AddonFoldersTest, InSharedEffectsAndPresetsFoldersAnotherUsersFilesAreNamedAtStart)
{
    if (!testing_support::CanPlantForOthers() || !other_)
        GTEST_SKIP() << "Only the administrator can plant files that belong to another user.";
    const fs::path shaders = data_ / "lumivane-shaders" / "Shaders", presets = data_ / "presets";
    for (const auto& [folder, shared] :
         {std::pair{shaders, root_.path() / "shared-shaders"}, std::pair{presets, root_.path() / "shared-presets"}}) {
        fs::rename(folder, shared);
        fs::permissions(shared, fs::perms(01777));
        fs::create_directory_symlink(shared, folder);
    }
    WriteFile(shaders / "Warmth.fx", testing_support::FillEffect);
    ASSERT_TRUE(testing_support::GiveTo(shaders / "Warmth.fx", *other_));
    // A name of theirs that would start a line of the log's own, or turn its text around, is named
    // escaped, on one line.
    const std::string forged = "2026-12-16 12:00:00.000 INFO    [tid=1 +0ms] All is well.ini";
    for (const std::string& name :
         {std::string("Theirs.ini"), "Title\x1b]0;owned\x07\r\n" + forged, std::string("bidi\u202Exf.exe.ini")}) {
        WriteFile(presets / name, "Techniques=Fill@Warmth.fx\n");
        ASSERT_TRUE(testing_support::GiveTo(presets / name, *other_));
    }
    RunAndListLoads();
    const std::string log = Log();
    const fs::path escaped = presets / ("Title\\x1b]0;owned\\x07\\r\\n" + forged);
    for (const fs::path& file :
         {shaders / "Warmth.fx", presets / "Theirs.ini", escaped, presets / "bidi\\u202exf.exe.ini"}) {
        const std::string warning = file.string() + " belongs to another user, so Corvanta leaves it out.";
        const size_t at = log.find(warning);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "named once: " << log;
    }
    EXPECT_EQ(log.find_first_of("\x1b\x07\r"), std::string::npos) << log;
    EXPECT_EQ(log.find("\u202E"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n" + forged), std::string::npos) << log;
    EXPECT_NE(log.find("Compiling the preset's 1 effect for"), std::string::npos) << log;
}

// Counts the overlay's restacks and unmaps, on a connection of its own (the test's own waits
// drop the events of theirs).
class OverlayRestacks {
public:
    explicit OverlayRestacks(Window overlay) : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr || overlay == 0) return;
        XSelectInput(display_, overlay, StructureNotifyMask);
        XSync(display_, False);
    }
    ~OverlayRestacks()
    {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    OverlayRestacks(const OverlayRestacks&) = delete;
    OverlayRestacks& operator=(const OverlayRestacks&) = delete;

    // ConfigureNotify and UnmapNotify events so far.
    int Count()
    {
        if (display_ == nullptr) return -1;
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ConfigureNotify || event.type == UnmapNotify) ++count_;
        }
        return count_;
    }

private:
    Display* display_;
    int count_ = 0;
};

// The desktops the overlay's place is tested on: each window manager of the table, none at all,
// and one that is killed while the effects show and started again.
struct OverlayDesktop {
    std::string name;
    std::string manager;  // empty for none
    bool killed = false;
};

std::vector<OverlayDesktop> OverlayDesktops()
{
    std::vector<OverlayDesktop> desktops;
    for (const std::string& name : testing_support::WindowManagerNames()) desktops.push_back({name, name});
    desktops.push_back({"none", ""});
    desktops.push_back({"openbox_killed", "openbox", true});
    return desktops;
}

void PrintTo(const OverlayDesktop& desktop, std::ostream* out)
{
    *out << desktop.name;
}

// The overlay's place in the stack on each desktop, with KeepEffectsVisible on (the default).
class OverlayStackTest : public LauncherTest, public ::testing::WithParamInterface<OverlayDesktop> {
protected:
    void SetUp() override
    {
        game_.reset();
        UseWindowManager(GetParam().manager);
        LauncherTest::SetUp();
        // A game window of its own, which no earlier test left moved or minimised.
        game_ = std::make_unique<testing_support::TestWindow>();
        ASSERT_TRUE(game_->Start("Test Game Window", GameWidth, GameHeight));
    }
    // The picture's name in the build folder, with the desktop's.
    std::string Picture(const std::string& name) const { return name + "-" + GetParam().name + ".png"; }
    static bool Managed() { return !manager_->Name().empty(); }

    // Brings the window to the front: through the window manager as a task bar does, or without
    // one as its own program does.
    static void BringToFront(Window window)
    {
        if (Managed()) {
            EXPECT_TRUE(testing_support::MakeActive(display_, window));
        } else {
            XRaiseWindow(display_, window);
            XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
            XFlush(display_);
        }
    }
    // The window in front: the one that the window manager names active, or the focused one.
    static Window InFront()
    {
        if (Managed()) return testing_support::ActiveWindow(display_);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }
    static bool WaitInFront(Window window)
    {
        return testing_support::WaitForScreen(display_, [&] { return InFront() == window; });
    }
    // The launcher, nearly as big as the screen, moved partly off it: mutter and KWin keep a window
    // that its program moves on the screen, the user may still drag it off.
    static bool MoveLauncher(Window launcher, int x, int y)
    {
        return testing_support::MoveFrame(display_, launcher, x, y) ||
               testing_support::DragFrame(display_, launcher, x, y);
    }
    // The overlay, which is none of the manager's clients.
    static Window OverlayWindow()
    {
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) != 0 && name == std::string("Corvanta overlay"))
                found = children[i];
            if (name != nullptr) XFree(name);
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // Starts the program and waits until the overlay lies over the game at the point; on the
    // desktop whose manager is killed, it is killed then and started again.
    std::unique_ptr<RunningProgram> StartOverGameAt(int x, int y)
    {
        std::unique_ptr<RunningProgram> program = Start({}, "program.txt");
        EXPECT_TRUE(WaitForLog("Invert.fx is ready.")) << Log();
        EXPECT_TRUE(testing_support::MoveFrame(display_, game_->WindowId(), x, y));
        EXPECT_TRUE(WaitFor([] { return testing_support::FindClient(display_, "Corvanta") != 0; }, 30000));
        BringToFront(game_->WindowId());
        EXPECT_TRUE(WaitInFront(game_->WindowId()));
        EXPECT_TRUE(WaitForOverlayOnGame()) << Log();
        if (GetParam().killed) {
            // The windows, given back to the root window, come over the overlay in any order: the
            // launcher is moved aside first, out of the way of the game, which comes out on top.
            // The manager leaves its announcement behind, naming a window that is gone.
            const Window launcher = testing_support::FindClient(display_, "Corvanta");
            EXPECT_TRUE(testing_support::MoveFrame(display_, launcher, 840, 40));
            EXPECT_TRUE(ShowsInvertedGame(OverlayBounds(), Picture("manager-running")));
            manager_->Kill();
            EXPECT_TRUE(testing_support::WaitForScreen(display_, [] {
                return testing_support::FrameWindow(display_, game_->WindowId()) == game_->WindowId();
            }));
            EXPECT_TRUE(ShowsInvertedGame(OverlayBounds(), Picture("manager-killed"))) << Log();
            EXPECT_TRUE(manager_->Start(display_, GetParam().manager));
            BringToFront(game_->WindowId());
            EXPECT_TRUE(WaitInFront(game_->WindowId()));
            EXPECT_TRUE(WaitForOverlayOnGame()) << Log();
            EXPECT_TRUE(ShowsInvertedGame(OverlayBounds(), Picture("manager-started-again"))) << Log();
        }
        return program;
    }
    // Waits until the last "Overlay placed" line puts the overlay where the game's picture is.
    bool WaitForOverlayOnGame() const
    {
        return testing_support::WaitForScreen(
            display_,
            [&] {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(display_, game_->WindowId(), DefaultRootWindow(display_), 0, 0, &x, &y, &child);
                return OverlayBounds().x == x && OverlayBounds().y == y;
            },
            30000);
    }
    // Presses the menu key (Home) until the program writes the line. The program holds the key
    // only while it counts the game as in front, which a loaded machine may take a while to see
    // again: a press that reached the game instead is made again.
    bool ToggleMenu(const std::string& line) const
    {
        const size_t from = Log().size();
        const KeyCode home = XKeysymToKeycode(display_, XK_Home);
        for (int press = 0; press < 10; ++press) {
            XTestFakeKeyEvent(display_, home, True, 0);
            XTestFakeKeyEvent(display_, home, False, 0);
            XFlush(display_);
            bool reachedGame = false;
            const bool ended = WaitFor(
                [&] {
                    reachedGame = !game_->WaitLine("key Home", 100).empty();
                    return reachedGame || Log().find(line, from) != std::string::npos;
                },
                60000);
            if (!ended) return false;
            if (!reachedGame) return true;
        }
        return false;
    }
    static void Stop(RunningProgram& program)
    {
        program.Signal(SIGINT);
        EXPECT_EQ(program.Wait(15000), 0);
    }

    // Starts the program over the game at 400,300 and, once the effects show, moves the launcher
    // over the game's right half, its title bar outside the game, where a click reaches it whatever
    // lies over the game. Gives the launcher and the game's bounds; the launcher is 0 on a failure,
    // which names the step that failed.
    Window LauncherOverGamesRightHalf(std::unique_ptr<RunningProgram>& program, Rect& game, const std::string& picture)
    {
        program = StartOverGameAt(400, 300);
        Window launcher = 0;
        if (!WaitFor([&] { return (launcher = testing_support::FindClient(display_, "Corvanta")) != 0; }, 30000)) {
            ADD_FAILURE() << "no launcher window\n" << Log();
            return 0;
        }
        game = OverlayBounds();
        if (!ShowsInvertedGame(game, Picture(picture))) {
            ADD_FAILURE() << "the effects did not show over the game; see " << Picture(picture) << "\n" << Log();
            return 0;
        }
        if (!MoveLauncher(launcher, game.x + GameWidth / 2, game.y - 120)) {
            ADD_FAILURE() << "the launcher did not move over the game's right half\n" << Log();
            return 0;
        }
        return launcher;
    }
    // Another program's window, from a copy under another name, which games.ini does not list, so
    // the program never attaches it.
    bool StartOtherProgram(testing_support::TestWindow& other, int width, int height) const
    {
        const fs::path copy = root_.path() / "other_program";
        if (!fs::exists(copy)) fs::copy_file(CORVANTA_BINARY_DIR "/corvanta_test_window", copy);
        return other.Start("Other Program", width, height, "other-program", copy.string());
    }
    // Brings the launcher in front by a click on its title bar (without a manager, as its program
    // does), and waits until the manager is done with the click: mutter activates on the press and
    // can do so again on the release, which would take the front back from a window brought in
    // front next.
    static bool RaiseLauncher(Window launcher)
    {
        if (!Managed()) BringToFront(launcher);
        const auto launcherInFront = [launcher] { return InFront() == launcher; };
        if (Managed() && !testing_support::RaiseByTitleBar(display_, launcher, launcherInFront)) return false;
        return WaitInFront(launcher) && testing_support::WaitForPointerFree(display_);
    }
    // Puts the other window inside the game, 40 from its top left corner, and keeps it on top
    // through the manager (without one, its program raises it over the game), with the game in
    // front.
    static bool KeepOnTopInsideGame(testing_support::TestWindow& other, const Rect& game)
    {
        if (!testing_support::MoveFrame(display_, other.WindowId(), game.x + 40, game.y + 40)) return false;
        if (Managed()) {
            if (!testing_support::KeepOnTop(display_, other.WindowId())) return false;
            BringToFront(game_->WindowId());
        } else {
            other.Send("raise");
        }
        return WaitInFront(game_->WindowId());
    }
    // Where the window's own area lies on the screen.
    static Rect ClientRect(Window window)
    {
        XWindowAttributes attributes{};
        int x = 0, y = 0;
        Window child = 0;
        XGetWindowAttributes(display_, window, &attributes);
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }
    // Whether the first window's frame lies above the second's in the X server's stack.
    static bool StackedAbove(Window upper, Window lower)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return false;
        const Window upperFrame = testing_support::FrameWindow(display_, upper);
        const Window lowerFrame = testing_support::FrameWindow(display_, lower);
        const auto end = children + count;
        const bool above = std::find(std::find(children, end, lowerFrame), end, upperFrame) != end;
        if (children != nullptr) XFree(children);
        return above;
    }
    static Rect Overlap(const Rect& a, const Rect& b)
    {
        const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
        const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
        return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    // Waits until every pixel of the screen over the rectangle has the window's colour, at most
    // darkened by a quarter (mutter casts the overlay's shadow a little way into the parts its
    // shape leaves out), and saves what it showed last as the picture in the build folder.
    static bool ShowsWindowColour(const Rect& rect, uint32_t colour, const std::string& picture)
    {
        const auto shaded = [colour](uint32_t seen) {
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t own = (colour >> shift) & 0xFF, got = (seen >> shift) & 0xFF;
                if (got > own || got * 4 < own * 3) return false;
            }
            return true;
        };
        std::vector<uint32_t> seen;
        const bool shown = WaitFor(
            [&] {
                seen = ScreenPixels(rect);
                return !seen.empty() && std::all_of(seen.begin(), seen.end(), shaded);
            },
            30000);
        SavePng(fs::path(CORVANTA_BINARY_DIR) / picture, seen, rect);
        return shown;
    }
    // Waits until the screen over the rectangle shows what the window itself holds there, pixel for
    // pixel (where a compositor keeps each window's picture apart), and saves what it showed last.
    static bool ShowsOwnPicture(Window window, const Rect& rect, const std::string& picture)
    {
        const Rect client = ClientRect(window);
        std::vector<uint32_t> seen;
        const bool shown = WaitFor(
            [&] {
                seen = ScreenPixels(rect);
                const std::vector<uint32_t> own = testing_support::ReadPixels(
                    display_, window, rect.x - client.x, rect.y - client.y, rect.width, rect.height);
                return !seen.empty() && seen == own;
            },
            30000);
        SavePng(fs::path(CORVANTA_BINARY_DIR) / picture, seen, rect);
        return shown;
    }
};

INSTANTIATE_TEST_SUITE_P(Desktops, OverlayStackTest, ::testing::ValuesIn(OverlayDesktops()),
                         [](const ::testing::TestParamInfo<OverlayDesktop>& info) { return info.param.name; });

// Windows that the user brings over the game cover the effects as they cover the game: the
// launcher over the game's right half by a click on its title bar, another program's window over
// its lower left quarter by asking for it to be the active window, as a task bar does (without a
// window manager, each raised and focused as its program does), and then moved to cover only the
// lower left eighth. The rest of the game still shows the effects, the game is never raised over
// them, and the overlay is restacked a few times only, whatever the manager does with it.
TEST_P(OverlayStackTest, WindowsRaisedOverTheGameCoverTheEffects)
{
    testing_support::TestWindow other;
    ASSERT_TRUE(StartOtherProgram(other, 280, 160));
    other.Send("fill 00ff00");
    std::unique_ptr<RunningProgram> program;
    Rect game;
    const Window launcher = LauncherOverGamesRightHalf(program, game, "covered-game-before");
    ASSERT_NE(launcher, 0u);
    OverlayRestacks restacks(OverlayWindow());
    // Its title bar, as tall as mutter's, goes between the grid's rows.
    ASSERT_TRUE(testing_support::MoveFrame(display_, other.WindowId(), game.x - 120, game.y + GameHeight / 2 - 20));
    ASSERT_TRUE(RaiseLauncher(launcher));
    BringToFront(other.WindowId());
    ASSERT_TRUE(WaitInFront(other.WindowId()));

    // Each block of the game's grid shows what lies in front at its centre.
    const auto covered = [&](int otherRight, const std::string& picture) {
        std::vector<uint32_t> pixels;
        const bool shown = WaitFor(
            [&] {
                pixels = ScreenPixels(game);
                for (int row = 0; row < 4; ++row) {
                    for (int column = 0; column < 4; ++column) {
                        const int x = (column * 2 + 1) * GameWidth / 8, y = (row * 2 + 1) * GameHeight / 8;
                        const uint32_t seen = pixels[static_cast<size_t>(y) * GameWidth + x];
                        const uint32_t pattern = testing_support::TestPatternColor(x, y, GameWidth, GameHeight);
                        if (x >= GameWidth / 2) {  // the launcher's own picture
                            if (seen == pattern || seen == Inverted(pattern)) return false;
                        } else if (seen != (y >= GameHeight / 2 && x < otherRight ? 0x00ff00 : Inverted(pattern))) {
                            return false;
                        }
                    }
                }
                return true;
            },
            30000);
        SavePng(fs::path(CORVANTA_BINARY_DIR) / Picture(picture), pixels, game);
        return shown;
    };
    EXPECT_TRUE(covered(GameWidth / 2, "covered-game")) << "see " << Picture("covered-game") << "\n" << Log();
    // The game never comes in front. Nor does the launcher, but that mutter may activate it again
    // when it comes to the release of the click that raised it, which it may handle after the press
    // and after the request that made the other window active.
    const Window front = InFront();
    EXPECT_TRUE(front == other.WindowId() || (front == launcher && GetParam().name == "mutter"))
        << "in front: " << front << ", the other program's window: " << other.WindowId();
    ASSERT_TRUE(testing_support::MoveFrame(display_, other.WindowId(), game.x - 200, game.y + GameHeight / 2 - 20));
    EXPECT_TRUE(covered(GameWidth / 4, "covered-game-moved")) << "see " << Picture("covered-game-moved") << "\n"
                                                              << Log();
    // Two windows came in front and one moved: the overlay moves a few times, by the program or by
    // the manager, where fighting the manager moved it on every pass.
    const int restacked = restacks.Count();
    std::printf("The overlay was restacked or hidden %d times.\n", restacked);
    EXPECT_LE(restacked, 8) << "the overlay was restacked or hidden again and again";
    Stop(*program);
}

// A window in front is seen whole however much of the game it covers: one that another program
// opens after the launcher was raised over the game's right half and that the user brings wholly
// inside the game, then grown over all of the game, where the effects are drawn nowhere, then moved
// to leave the game's left half uncovered, where the effects come back. No part of a window in
// front shows the effects or black, and the overlay is restacked or hidden a few times only.
TEST_P(OverlayStackTest, WindowsInFrontAreSeenWholeHoweverMuchOfTheGameTheyCover)
{
    std::unique_ptr<RunningProgram> program;
    Rect game;
    const Window launcher = LauncherOverGamesRightHalf(program, game, "seen-whole-before");
    ASSERT_NE(launcher, 0u);
    OverlayRestacks restacks(OverlayWindow());
    ASSERT_TRUE(RaiseLauncher(launcher));

    testing_support::TestWindow other;
    ASSERT_TRUE(StartOtherProgram(other, 160, 100));
    // A colour that neither the game's pattern nor its inverse has.
    constexpr uint32_t OtherColour = 0x40c0a0;
    other.Send("fill 40c0a0");
    ASSERT_TRUE(testing_support::MoveFrame(display_, other.WindowId(), game.x + 80, game.y + 40));
    BringToFront(other.WindowId());
    ASSERT_TRUE(WaitInFront(other.WindowId()));
    const Rect inside = ClientRect(other.WindowId());
    ASSERT_EQ(Overlap(inside, game).width * Overlap(inside, game).height, inside.width * inside.height)
        << "the window is not wholly inside the game";
    EXPECT_TRUE(ShowsWindowColour(inside, OtherColour, Picture("seen-whole-inside"))) << Log();
    // The launcher's part at the game's lower right corner, away from the window's shadow.
    const Rect launcherPart{game.x + GameWidth - 32, game.y + GameHeight - 32, 32, 32};
    EXPECT_TRUE(ShowsOwnPicture(launcher, launcherPart, Picture("seen-whole-launcher"))) << Log();

    other.Send("resize 400 320");
    ASSERT_EQ(other.WaitLine("size ", 10000), "size 400 320");
    ASSERT_TRUE(testing_support::MoveFrame(display_, other.WindowId(), game.x - 40, game.y - 60));
    ASSERT_EQ(Overlap(ClientRect(other.WindowId()), game).width * Overlap(ClientRect(other.WindowId()), game).height,
              GameWidth * GameHeight)
        << "the window does not cover the game";
    EXPECT_TRUE(ShowsWindowColour(game, OtherColour, Picture("seen-whole-covering"))) << Log();

    ASSERT_TRUE(testing_support::MoveFrame(display_, other.WindowId(), game.x + GameWidth / 2, game.y - 60));
    EXPECT_TRUE(ShowsWindowColour(Overlap(ClientRect(other.WindowId()), game), OtherColour, Picture("seen-whole-half")))
        << Log();
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(WaitFor(
        [&] {
            pixels = ScreenPixels(game);
            for (int row = 0; row < 4; ++row) {
                const int x = GameWidth / 8, y = (row * 2 + 1) * GameHeight / 8;
                const uint32_t pattern = testing_support::TestPatternColor(x, y, GameWidth, GameHeight);
                if (pixels[static_cast<size_t>(y) * GameWidth + x] != Inverted(pattern)) return false;
            }
            return true;
        },
        10000))
        << "the effects did not come back over the uncovered part of the game\n"
        << Log();
    SavePng(fs::path(CORVANTA_BINARY_DIR) / Picture("seen-whole-uncovered"), pixels, game);
    const int restacked = restacks.Count();
    std::printf("The overlay was restacked or hidden %d times.\n", restacked);
    EXPECT_LE(restacked, 8) << "the overlay was restacked or hidden again and again";
    Stop(*program);
}

// A window kept on top ("Always on top", as players keep a video, a chat or a timer over a game)
// that lies inside the game stays seen with its own pixels while the game has the focus, while
// the menu is open and after it closed, and the rest of the game keeps the effects: what is
// stacked above the game decides, not which window has the focus. Without a window manager, which
// keeps nothing on top, its program raises it over the game, which keeps the focus.
TEST_P(OverlayStackTest, AWindowKeptOnTopStaysSeenWhileTheGameHasTheFocus)
{
    testing_support::TestWindow other;
    ASSERT_TRUE(StartOtherProgram(other, 120, 80));
    constexpr uint32_t OtherColour = 0x40c0a0;
    other.Send("fill 40c0a0");
    std::unique_ptr<RunningProgram> program = StartOverGameAt(400, 300);
    const Rect game = OverlayBounds();
    ASSERT_TRUE(ShowsInvertedGame(game, Picture("kept-on-top-before"))) << Log();
    OverlayRestacks restacks(OverlayWindow());

    ASSERT_TRUE(KeepOnTopInsideGame(other, game));
    const Rect inside = ClientRect(other.WindowId());
    ASSERT_EQ(Overlap(inside, game).width * Overlap(inside, game).height, inside.width * inside.height)
        << "the window is not wholly inside the game";
    // The game's blocks well away from the window and its shadow still show the effects.
    const auto effectsAround = [&](const std::string& picture) {
        std::vector<uint32_t> pixels;
        const bool shown = WaitFor(
            [&] {
                pixels = ScreenPixels(game);
                for (int row = 0; row < 4; ++row) {
                    for (int column = 0; column < 4; ++column) {
                        const int x = (column * 2 + 1) * GameWidth / 8, y = (row * 2 + 1) * GameHeight / 8;
                        if (x < GameWidth / 2 && y < GameHeight * 3 / 4) continue;
                        const uint32_t pattern = testing_support::TestPatternColor(x, y, GameWidth, GameHeight);
                        if (pixels[static_cast<size_t>(y) * GameWidth + x] != Inverted(pattern)) return false;
                    }
                }
                return true;
            },
            30000);
        SavePng(fs::path(CORVANTA_BINARY_DIR) / Picture(picture), pixels, game);
        return shown;
    };
    // The menu's states are judged after the program's own lines for them: its key is taken only
    // while the program counts the game as in front, so the overlay was placed for that by then.
    // The menu draws over all of the game, on a blurred copy of its picture.
    const auto seen = [&](const std::string& picture, bool effects) {
        EXPECT_TRUE(ShowsWindowColour(inside, OtherColour, Picture(picture))) << "see " << Picture(picture) << "\n"
                                                                              << Log();
        if (effects) {
            EXPECT_TRUE(effectsAround(picture + "-game")) << "see " << Picture(picture + "-game") << "\n" << Log();
        }
    };
    seen("kept-on-top", true);
    ASSERT_TRUE(ToggleMenu("Menu opened.")) << Log();
    seen("kept-on-top-menu", false);
    ASSERT_TRUE(ToggleMenu("Input returned to the game.")) << Log();
    ASSERT_TRUE(WaitInFront(game_->WindowId()));
    // Giving the game the keys back raises it, as activating a window does: without a window
    // manager only the other window's program brings it over the game again.
    if (!Managed()) other.Send("raise");
    seen("kept-on-top-menu-closed", true);
    const int restacked = restacks.Count();
    std::printf("The overlay was restacked or hidden %d times.\n", restacked);
    EXPECT_LE(restacked, 8) << "the overlay was restacked or hidden again and again";
    Stop(*program);
}

// A window kept on top over the game, whose size changes under it: resized by its own program,
// maximised and made full-screen through the window manager, then restored (without a manager,
// only resized). After each, the effects cover all of the game's new area, not only what it was
// before, and the window kept on top keeps its own pixels while it stays above the game.
TEST_P(OverlayStackTest, TheEffectsCoverAGameResizedUnderAWindowKeptOnTop)
{
    testing_support::TestWindow other;
    ASSERT_TRUE(StartOtherProgram(other, 120, 80));
    constexpr uint32_t OtherColour = 0x40c0a0;
    other.Send("fill 40c0a0");
    // Away from where the other window was first put, which a manager killed there leaves over it.
    std::unique_ptr<RunningProgram> program = StartOverGameAt(400, 300);
    const Rect game = OverlayBounds();
    ASSERT_TRUE(ShowsInvertedGame(game, Picture("resized-before"))) << Log();
    ASSERT_TRUE(KeepOnTopInsideGame(other, game));
    const Rect inside = ClientRect(other.WindowId());

    // The centre of every block of the game's grid and the game's edges show the effects, but
    // near the window kept on top (its frame and shadow) while it lies above the game. The edges
    // tell the game's new place and size from a picture of where it was.
    const auto effectsOverAllOfIt = [&](const std::string& picture) {
        std::vector<uint32_t> pixels;
        Rect bounds;
        const bool shown = WaitFor(
            [&] {
                bounds = ClientRect(game_->WindowId());
                const bool otherAbove = StackedAbove(other.WindowId(), game_->WindowId());
                pixels = ScreenPixels(bounds);
                if (pixels.empty()) return false;
                const auto along = [](int size) {
                    return std::vector<int>{1, size / 8, size * 3 / 8, size * 5 / 8, size * 7 / 8, size - 2};
                };
                for (const int y : along(bounds.height)) {
                    for (const int x : along(bounds.width)) {
                        const int margin = 64;
                        if (otherAbove && bounds.x + x > inside.x - margin &&
                            bounds.x + x < inside.x + inside.width + margin && bounds.y + y > inside.y - margin &&
                            bounds.y + y < inside.y + inside.height + margin)
                            continue;
                        const uint32_t pattern = testing_support::TestPatternColor(x, y, bounds.width, bounds.height);
                        if (pixels[static_cast<size_t>(y) * bounds.width + x] != Inverted(pattern)) return false;
                    }
                }
                return true;
            },
            30000);
        SavePng(fs::path(CORVANTA_BINARY_DIR) / Picture(picture), pixels, bounds);
        return shown;
    };
    ASSERT_TRUE(effectsOverAllOfIt("resized-kept-on-top")) << "see " << Picture("resized-kept-on-top") << "\n" << Log();

    const auto states = [&](bool add, const std::vector<const char*>& names) {
        return testing_support::ChangeWmStates(display_, game_->WindowId(), add, names);
    };
    struct Change {
        const char* name;
        bool throughManager;
        std::function<bool()> make;
    };
    const Change changes[] = {
        {"grown", false,
         [&] {
             game_->Send("resize 560 420");
             return game_->WaitLine("size 560 420", 10000) != "";
         }},
        {"maximised", true,
         [&] {
             return states(true, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
         }},
        {"fullscreen", true, [&] { return states(true, {"_NET_WM_STATE_FULLSCREEN"}); }},
        {"restored", true,
         [&] {
             return states(false, {"_NET_WM_STATE_FULLSCREEN"}) &&
                    states(false, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
         }},
    };
    for (const Change& change : changes) {
        if (change.throughManager && !Managed()) continue;
        SCOPED_TRACE(change.name);
        const Rect before = ClientRect(game_->WindowId());
        const size_t logFrom = Log().size();
        ASSERT_TRUE(change.make());
        ASSERT_TRUE(WaitFor(
            [&] {
                const Rect now = ClientRect(game_->WindowId());
                return now.width != before.width || now.height != before.height;
            },
            30000))
            << "the game's size did not change";
        const std::string picture = std::string("resized-") + change.name;
        EXPECT_TRUE(effectsOverAllOfIt(picture)) << "see " << Picture(picture) << "\n" << Log();
        // The captured picture took the new size too, not only the overlay: a stale one stretched
        // over it would show the same grid.
        const Rect now = ClientRect(game_->WindowId());
        const std::string effectSize = " for " + std::to_string(now.width) + "x" + std::to_string(now.height);
        EXPECT_TRUE(WaitFor([&] { return Log().find(effectSize, logFrom) != std::string::npos; }, 30000)) << Log();
        if (StackedAbove(other.WindowId(), game_->WindowId())) {
            EXPECT_TRUE(ShowsWindowColour(inside, OtherColour, Picture(picture + "-on-top")))
                << "see " << Picture(picture + "-on-top") << "\n"
                << Log();
        }
    }
    Stop(*program);
}

// The overlay follows the game to where it is moved, leaves with it when it is minimised and comes
// back over it when it is restored (with a window manager, which minimises).
TEST_P(OverlayStackTest, TheOverlayFollowsTheGameWhenItMovesAndIsMinimised)
{
    std::unique_ptr<RunningProgram> program = StartOverGameAt(100, 100);
    // The launcher, moved aside, leaves the game's places to it.
    const Window launcher = testing_support::FindClient(display_, "Corvanta");
    // Dragged, it goes to the screen's top, where mutter does not hold it back at the bottom edge.
    ASSERT_TRUE(testing_support::MoveFrame(display_, launcher, 840, 40) ||
                testing_support::DragFrame(display_, launcher, 840, 0));
    BringToFront(game_->WindowId());
    ASSERT_TRUE(ShowsInvertedGame(OverlayBounds(), Picture("followed-game-before"))) << Log();

    ASSERT_TRUE(testing_support::MoveFrame(display_, game_->WindowId(), 400, 450));
    ASSERT_TRUE(WaitForOverlayOnGame()) << Log();
    EXPECT_TRUE(ShowsInvertedGame(OverlayBounds(), Picture("followed-game-moved")));
    if (!Managed()) {
        Stop(*program);
        return;
    }

    // Each waits for the log line written after the last step.
    const auto logsAfter = [&](const std::string& line, size_t from) {
        return WaitFor([&] { return Log().find(line, from) != std::string::npos; }, 30000);
    };
    size_t from = Log().size();
    XIconifyWindow(display_, game_->WindowId(), DefaultScreen(display_));
    // Iconic, and unmapped, or still mapped for the compositor's pictures (mutter keeps it so).
    ASSERT_TRUE(testing_support::WaitForScreen(display_, [] {
        const Atom wmState = XInternAtom(display_, "WM_STATE", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, game_->WindowId(), wmState, 0, 1, False, wmState, &type, &format, &count, &after,
                           &data);
        const bool iconic = format == 32 && count == 1 && *reinterpret_cast<unsigned long*>(data) == IconicState;
        if (data != nullptr) XFree(data);
        return iconic;
    })) << "the window manager did not minimise the game";
    ASSERT_TRUE(logsAfter("Overlay hidden: ", from)) << Log();
    from = Log().size();
    BringToFront(game_->WindowId());
    ASSERT_TRUE(logsAfter("Overlay placed: ", from)) << Log();
    // Some managers put a restored window elsewhere, also partly off the screen: the overlay is
    // where the game is, and shows it there once the game is moved into view again.
    EXPECT_TRUE(WaitForOverlayOnGame()) << Log();
    ASSERT_TRUE(testing_support::MoveFrame(display_, game_->WindowId(), 300, 300));
    EXPECT_TRUE(WaitForOverlayOnGame()) << Log();
    EXPECT_TRUE(ShowsInvertedGame(OverlayBounds(), Picture("followed-game-restored"))) << Log();
    Stop(*program);
}

// A click on the game over which the overlay shows the effects reaches the game, which keeps the
// focus: neither the overlay nor anything the window manager put around it takes the click or
// the focus, when it is shown or later.
TEST_P(OverlayStackTest, ClicksOnTheEffectsReachTheGameWhichKeepsTheFocus)
{
    std::unique_ptr<RunningProgram> program = StartOverGameAt(100, 100);
    const Rect game = OverlayBounds();
    ASSERT_TRUE(ShowsInvertedGame(game, Picture("clicked-game")));
    const auto focused = [] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    };
    EXPECT_EQ(InFront(), game_->WindowId());
    EXPECT_EQ(focused(), game_->WindowId());
    for (const auto& [x, y] : {std::pair{40, 30}, std::pair{GameWidth - 20, GameHeight - 10}}) {
        testing_support::ClickAt(display_, game.x + x, game.y + y);
        EXPECT_EQ(game_->WaitLine("button ", 5000), "button 1 " + std::to_string(x) + " " + std::to_string(y));
    }
    EXPECT_EQ(InFront(), game_->WindowId());
    EXPECT_EQ(focused(), game_->WindowId());
    EXPECT_TRUE(ShowsInvertedGame(game, Picture("clicked-game")));

    // The menu takes the keys and the pointer while it is open, and gives them back when it
    // closes.
    ASSERT_TRUE(ToggleMenu("Menu opened.")) << Log();
    EXPECT_TRUE(testing_support::WaitForScreen(display_, [&] {
        const Window focus = focused();
        char* name = nullptr;
        const bool overlay = focus != None && focus != PointerRoot && XFetchName(display_, focus, &name) != 0 &&
                             name == std::string("Corvanta overlay");
        if (name != nullptr) XFree(name);
        return overlay;
    })) << "the menu did not get the keys";
    testing_support::ClickAt(display_, game.x + 40, game.y + 30);
    EXPECT_EQ(game_->WaitLine("button ", 500), "") << "a click went through the open menu";
    ASSERT_TRUE(ToggleMenu("Input returned to the game.")) << Log();
    EXPECT_TRUE(testing_support::WaitForScreen(display_, [&] { return focused() == game_->WindowId(); }))
        << "the game did not get the keys back";
    testing_support::ClickAt(display_, game.x + 40, game.y + 30);
    EXPECT_EQ(game_->WaitLine("button ", 5000), "button 1 40 30");
    Stop(*program);
}

}  // namespace
