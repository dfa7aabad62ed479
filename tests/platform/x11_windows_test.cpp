// The window queries and the overlay window on a real X server, with jwm as window manager,
// without one and after it was killed, against the test window program standing in for a game.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <tuple>

#include "core/temp_folder.hpp"
#include "platform/hotkeys.hpp"
#include "platform/message_window.hpp"
#include "platform/windows/overlay_window.hpp"
#include "platform/processes/processes.hpp"
#include "platform/windows/window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_properties.hpp"
#include "support/test_files.hpp"
#include "support/test_window.hpp"
#include "support/window_frames.hpp"
#include "support/window_manager.hpp"
#include "support/xvfb_display.hpp"

namespace {

using platform::x11::FrameOf;
using platform::x11::MappedStack;
using testing_support::ClickAt;
using testing_support::MoveFrame;
using testing_support::TestWindow;
using testing_support::WaitForScreen;

class X11WindowsTest : public ::testing::Test {
protected:
    void Begin(bool withWindowManager)
    {
        std::string error;
        ASSERT_TRUE(xvfb_.Start(error)) << error;
        watcher_ = XOpenDisplay(nullptr);
        ASSERT_NE(watcher_, nullptr);
        if (withWindowManager) {
            ASSERT_TRUE(manager_.Start(watcher_)) << "jwm did not start";
        }
    }
    void TearDown() override
    {
        if (overlay_ != nullptr) glfwDestroyWindow(overlay_);
        if (glfwStarted_) glfwTerminate();
        platform::x11::CloseMainDisplay();
        if (watcher_ != nullptr) XCloseDisplay(watcher_);
        manager_.Stop();
    }

    // The overlay as the application makes it.
    void MakeOverlay()
    {
        ASSERT_TRUE(glfwInit());
        glfwStarted_ = true;
        overlay_ = platform::CreateOverlayWindow();
        ASSERT_NE(overlay_, nullptr);
    }

    // Shows the overlay over the game's picture, as the overlay placement does.
    void ShowOverlayOver(const TestWindow& game)
    {
        platform::WindowRect rect;
        ASSERT_TRUE(WaitForScreen(watcher_, [&] { return platform::VisibleWindowRect(game.WindowId(), rect); }));
        glfwSetWindowPos(overlay_, rect.x, rect.y);
        glfwSetWindowSize(overlay_, rect.width, rect.height);
        platform::ShowOverlay(overlay_, true);
        platform::PlaceOverlayAbove(overlay_, game.WindowId());
    }

    unsigned long OverlayId() const { return glfwGetX11Window(overlay_); }

    // Stack position of the windows' frames; -1 when not shown.
    long Position(unsigned long window)
    {
        const std::vector<unsigned long> stack = MappedStack(watcher_);
        const auto found = std::find(stack.begin(), stack.end(), FrameOf(watcher_, window));
        return found == stack.end() ? -1 : static_cast<long>(found - stack.begin());
    }
    bool Under(unsigned long lower, unsigned long upper)
    {
        const long low = Position(lower), high = Position(upper);
        return low >= 0 && high > low;
    }
    bool DirectlyUnder(unsigned long lower, unsigned long upper)
    {
        const long low = Position(lower);
        return low >= 0 && Position(upper) == low + 1;
    }

    // The innermost window that a click at a point of the screen would reach: input shapes count,
    // so a window that lets clicks through is not it.
    unsigned long WindowAt(int x, int y)
    {
        const ::Window root = DefaultRootWindow(watcher_);
        ::Window window = root, child = 0;
        int innerX = 0, innerY = 0;
        while (XTranslateCoordinates(watcher_, root, window, x, y, &innerX, &innerY, &child) && child != 0)
            window = child;
        return window;
    }

    // The game reports a click in its window where the overlay lies over it.
    void ExpectClickReachesGame(TestWindow& game, int x, int y)
    {
        platform::WindowRect rect, overlay;
        ASSERT_TRUE(platform::VisibleWindowRect(game.WindowId(), rect));
        if (overlay_ != nullptr) {
            ASSERT_TRUE(WaitForScreen(watcher_,
                                      [&] {
                                          return platform::VisibleWindowRect(OverlayId(), overlay) &&
                                                 overlay.x == rect.x && overlay.y == rect.y;
                                      }))
                << "the overlay lies at " << overlay.x << "," << overlay.y << ", the game at " << rect.x << ","
                << rect.y;
        }
        // The window manager raises a window some time after it made it the active one.
        EXPECT_TRUE(WaitForScreen(watcher_, [&] { return WindowAt(rect.x + x, rect.y + y) == game.WindowId(); }))
            << "the game's picture is not the window at the point";
        ClickAt(watcher_, rect.x + x, rect.y + y);
        EXPECT_EQ(game.WaitLine("button ", 5000), "button 1 " + std::to_string(x) + " " + std::to_string(y));
    }

    XvfbDisplay xvfb_;
    testing_support::WindowManager manager_;
    Display* watcher_ = nullptr;
    GLFWwindow* overlay_ = nullptr;
    bool glfwStarted_ = false;
};

std::optional<platform::Window> Listed(unsigned long handle)
{
    for (const platform::Window& window : platform::ListWindows())
        if (window.handle == handle) return window;
    return std::nullopt;
}

TEST_F(X11WindowsTest, ListsTheGameWithItsProcessAndRectangleAndFollowsTheForegroundWindow)
{
    Begin(true);
    TestWindow game, other;
    ASSERT_TRUE(game.Start("Test Game", 640, 360));
    ASSERT_TRUE(other.Start("Other Window", 320, 200));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Listed(game.WindowId()) && Listed(other.WindowId()); }));
    const platform::Window window = *Listed(game.WindowId());
    EXPECT_EQ(window.title, "Test Game");
    EXPECT_EQ(window.processId, static_cast<uint32_t>(game.Pid()));
    EXPECT_EQ(platform::ProcessImagePath(window.processId),
              std::filesystem::canonical(CORVANTA_BINARY_DIR "/corvanta_test_window").string());
    EXPECT_EQ(platform::ListWindows().front().title, "Other Window");  // sorted by title

    platform::WindowRect rect;
    ASSERT_TRUE(platform::VisibleWindowRect(window.handle, rect));
    EXPECT_EQ(rect.width, 640);
    EXPECT_EQ(rect.height, 360);
    EXPECT_TRUE(window.Activate());
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return platform::ForegroundWindow() == window.handle; }));
    EXPECT_TRUE(platform::IsForegroundProcess(window.processId));
    ExpectClickReachesGame(game, 25, 40);  // the rectangle is where the picture is on the screen

    ASSERT_TRUE(platform::ActivateWindow(*Listed(other.WindowId())));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return platform::ForegroundWindow() == other.WindowId(); }));
    EXPECT_FALSE(platform::IsForegroundProcess(window.processId));

    // The window's own icon, the larger of two, as a PNG file.
    const long icons[] = {1, 1, 0xFF00FF00, 3, 2, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0, 0, 0};
    XChangeProperty(watcher_, window.handle, XInternAtom(watcher_, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(icons), 11);
    XSync(watcher_, False);
    const TempFolder folder;
    ASSERT_TRUE(window.SaveIcon(folder.path(), "icon.png"));
    const std::string png = testing_support::ReadAll(folder.path() / "icon.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x03\0\0\0\x02", 8)) << "width 3, height 2";
    const platform::Window withoutIcon = *Listed(other.WindowId());
    EXPECT_FALSE(withoutIcon.SaveIcon(folder.path(), "none.png"));
    // Links planted at the icon's name and as its folder: replaced, and refused.
    const TempFolder outside;
    std::ofstream(outside.path() / "victim") << "precious";
    std::filesystem::create_symlink(outside.path() / "victim", folder.path() / "linked.png");
    std::filesystem::create_symlink(outside.path(), folder.path() / "linked");
    EXPECT_TRUE(window.SaveIcon(folder.path(), "linked.png"));
    EXPECT_EQ(std::filesystem::symlink_status(folder.path() / "linked.png").type(),
              std::filesystem::file_type::regular);
    EXPECT_FALSE(window.SaveIcon(folder.path(), "linked/icon.png"));
    EXPECT_EQ(testing_support::ReadAll(outside.path() / "victim"), "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), {}), 1);

    EXPECT_TRUE(platform::IsWindowOfProcess(window));
    game.Stop();
    EXPECT_TRUE(WaitForScreen(watcher_, [&] { return !platform::IsWindowOfProcess(window); }));
    EXPECT_FALSE(platform::WindowFromHandle(window.handle));
    EXPECT_FALSE(platform::VisibleWindowRect(window.handle, rect));
}

// A window's process is the client the X server knows, whatever the window claims: a program
// that names another process, and a game in a process-id namespace, which names its id there.
TEST_F(X11WindowsTest, AWindowsProcessIsTheClientThatMadeItNotTheOneItNames)
{
    Begin(true);
    const std::string program = std::filesystem::canonical(CORVANTA_BINARY_DIR "/corvanta_test_window").string();
    TestWindow liar;
    liar.SetOptions({"--claim-pid", "1"});
    ASSERT_TRUE(liar.Start("Claims Init", 320, 200));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Listed(liar.WindowId()).has_value(); }));
    EXPECT_EQ(Listed(liar.WindowId())->processId, static_cast<uint32_t>(liar.Pid()));

    const std::vector<std::string> sandbox = {"/usr/bin/bwrap", "--unshare-pid", "--dev-bind", "/", "/"};
    if (!std::filesystem::exists(sandbox[0]) ||
        std::system("/usr/bin/bwrap --unshare-pid --dev-bind / / /bin/true 2>/dev/null") != 0)
        GTEST_SKIP() << "bwrap cannot make a process-id namespace here (no bubblewrap, or no user namespaces).";
    TestWindow contained;
    ASSERT_TRUE(contained.Start("Contained Game", 320, 200, "corvanta-test-game", program, sandbox));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Listed(contained.WindowId()).has_value(); }));
    const uint32_t processId = Listed(contained.WindowId())->processId;
    EXPECT_EQ(platform::ProcessImagePath(processId), program);
    // Inside, the game is the sandbox's second process; here it is one that bwrap started.
    bool bwrapStartedIt = false;
    for (std::optional<platform::ProcessFamily> family = platform::ReadProcessFamily(processId);
         family && family->parentId > 1 && !bwrapStartedIt; family = platform::ReadProcessFamily(family->parentId))
        bwrapStartedIt = family->parentId == static_cast<uint32_t>(contained.Pid());
    EXPECT_TRUE(bwrapStartedIt) << "the window names process " << processId;
}

// The platform layer started, as in the program: its message window reads the events that tell
// when an answer about a window may have changed.
struct StartedPlatform {
    StartedPlatform()
    {
        std::string error;
        started = platform::StartPlatform(error);
    }
    ~StartedPlatform() { platform::ShutdownPlatform(); }
    bool started = false;
};

TEST_F(X11WindowsTest, AMinimisedGameIsAskedNothingUntilAnEventTellsThatItMayBeBack)
{
    Begin(true);
    ASSERT_TRUE(glfwInit());
    glfwStarted_ = true;
    const StartedPlatform platformLayer;
    ASSERT_TRUE(platformLayer.started);
    TestWindow game;
    ASSERT_TRUE(game.Start("Test Game", 320, 200));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Listed(game.WindowId()).has_value(); }));
    const platform::Window window = *Listed(game.WindowId());
    Display* display = platform::x11::MainDisplay();
    platform::WindowRect rect;
    // What the main loop asks about the game every pass, after its wait and its events.
    const auto pass = [&] {
        platform::WaitForEvents(0);
        platform::PollHotkeys();
        const bool shown = platform::VisibleWindowRect(window.handle, rect);
        EXPECT_TRUE(platform::IsWindowOfProcess(window));
        platform::IsForegroundProcess(window.processId);
        return shown;
    };
    ASSERT_TRUE(WaitForScreen(watcher_, pass));

    XIconifyWindow(watcher_, window.handle, DefaultScreen(watcher_));
    XFlush(watcher_);
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return !pass(); }));
    // Once the manager is done with it, passes send the server nothing.
    EXPECT_TRUE(WaitForScreen(watcher_, [&] {
        const unsigned long before = XNextRequest(display);
        return !pass() && XNextRequest(display) == before;
    }));

    XMapWindow(watcher_, window.handle);
    XFlush(watcher_);
    EXPECT_TRUE(WaitForScreen(watcher_, pass)) << "the game is back";
}

TEST_F(X11WindowsTest, TheOverlayStaysAboveTheGameAndLetsClicksThrough)
{
    Begin(true);
    TestWindow game, other;
    ASSERT_TRUE(game.Start("Test Game", 640, 360));
    ASSERT_TRUE(other.Start("Other Window", 320, 200));
    MakeOverlay();
    ShowOverlayOver(game);
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(game.WindowId(), OverlayId()); }));
    EXPECT_FALSE(Listed(OverlayId())) << "the program's own windows are never offered";
    EXPECT_NE(platform::ForegroundWindow(), OverlayId()) << "showing the overlay took the focus";
    EXPECT_EQ(FrameOf(watcher_, OverlayId()), OverlayId()) << "the window manager framed the overlay";

    game.Send("raise");
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(other.WindowId(), game.WindowId()); }));
    platform::PlaceOverlayAbove(overlay_, game.WindowId());
    EXPECT_TRUE(WaitForScreen(watcher_, [&] { return DirectlyUnder(game.WindowId(), OverlayId()); }))
        << "the raised game came over the overlay";
    ExpectClickReachesGame(game, 100, 50);

    // Directly above the game, under a window opened over it.
    other.Send("raise");
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(game.WindowId(), other.WindowId()); }));
    platform::PlaceOverlayAbove(overlay_, game.WindowId());
    EXPECT_TRUE(WaitForScreen(
        watcher_, [&] { return DirectlyUnder(game.WindowId(), OverlayId()) && Under(OverlayId(), other.WindowId()); }));
    game.Send("raise");
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(other.WindowId(), game.WindowId()); }));
    platform::PlaceOverlayAbove(overlay_, game.WindowId());
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return DirectlyUnder(game.WindowId(), OverlayId()); }));
    ExpectClickReachesGame(game, 300, 200);

    // Hidden and shown again, it comes back over the game.
    platform::ShowOverlay(overlay_, false);
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Position(OverlayId()) < 0; }));
    ShowOverlayOver(game);
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(game.WindowId(), OverlayId()); }));
    ExpectClickReachesGame(game, 600, 300);

    // The menu opens: the overlay takes the pointer and the keys.
    platform::SetMousePassThrough(overlay_, false);
    platform::FocusGlfwWindow(overlay_);
    EXPECT_TRUE(WaitForScreen(watcher_, [&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(watcher_, &focus, &revert);
        return focus == OverlayId();
    }));
    platform::WindowRect rect;
    ASSERT_TRUE(platform::VisibleWindowRect(game.WindowId(), rect));
    ClickAt(watcher_, rect.x + 10, rect.y + 10);
    EXPECT_EQ(game.WaitLine("button ", 300), "") << "a click went through the overlay while it takes the pointer";
}

// A window the user brings over the game with a click on its title bar stays over the overlay,
// which lies directly above the game, and so does one kept on top while the game has the focus;
// the game itself is never raised over them, and a click on its title bar brings it back in front
// with the overlay over it. The clicks land on the title itself whatever its font and buttons.
TEST_F(X11WindowsTest, TheOverlayStaysUnderAWindowRaisedByAClickOrKeptOnTop)
{
    Begin(true);
    TestWindow game, other;
    ASSERT_TRUE(game.Start("Test Game", 640, 360));
    ASSERT_TRUE(other.Start("Other Window", 320, 200));
    ASSERT_TRUE(MoveFrame(watcher_, game.WindowId(), 0, 0));
    // Its title bar lies clear of the game, where a click reaches it whatever lies over the game.
    ASSERT_TRUE(MoveFrame(watcher_, other.WindowId(), 700, 240));
    game.Send("raise");
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(other.WindowId(), game.WindowId()); }));
    MakeOverlay();
    ShowOverlayOver(game);
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return DirectlyUnder(game.WindowId(), OverlayId()); }));

    const auto inFront = [](const TestWindow& window) {
        return [id = window.WindowId()] { return platform::ForegroundWindow() == id; };
    };
    // Every pass of the program's loop places the overlay again, as the program does. What is
    // waited for must hold before a pass as well: the program, placing it every frame, sees every
    // order the manager leaves the windows in (jwm restacks a moment after giving the focus), and
    // its watch of lowerings counts on that.
    const auto placedSo = [&](const std::function<bool()>& placed) {
        return WaitForScreen(watcher_, [&] {
            const bool before = placed();
            platform::PlaceOverlayAbove(overlay_, game.WindowId());
            return before && placed();
        });
    };
    const auto placedBetween = [&](::Window lower, ::Window upper) {
        return placedSo([&] { return DirectlyUnder(lower, OverlayId()) && Under(OverlayId(), upper); });
    };
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(testing_support::RaiseByTitleBar(watcher_, other.WindowId(), inFront(other))) << "round " << round;
        EXPECT_TRUE(placedBetween(game.WindowId(), other.WindowId())) << "round " << round;

        // The game comes to the front again by a click: the overlay climbs back over it.
        ASSERT_TRUE(testing_support::RaiseByTitleBar(watcher_, game.WindowId(), inFront(game))) << "round " << round;
        const auto gameInFront = [&] {
            return Under(other.WindowId(), game.WindowId()) && DirectlyUnder(game.WindowId(), OverlayId());
        };
        EXPECT_TRUE(placedSo(gameInFront)) << "round " << round;
    }

    // Kept on top, the other window stays over the game in front, and over the effects.
    ASSERT_TRUE(testing_support::KeepOnTop(watcher_, other.WindowId()));
    ASSERT_TRUE(MoveFrame(watcher_, other.WindowId(), 100, 80));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(game.WindowId(), other.WindowId()); }));
    ASSERT_TRUE(testing_support::RaiseByTitleBar(watcher_, game.WindowId(), inFront(game)));
    EXPECT_TRUE(placedBetween(game.WindowId(), other.WindowId()));
}

TEST_F(X11WindowsTest, WithoutAWindowManagerTheRootsWindowsAndTheFocusServe)
{
    Begin(false);
    TestWindow game, other;
    ASSERT_TRUE(game.Start("Test Game", 640, 360));
    ASSERT_TRUE(other.Start("Other Window", 320, 200));
    // As SDL games do without a window manager: the root is no owner.
    XSetTransientForHint(watcher_, game.WindowId(), DefaultRootWindow(watcher_));
    XSync(watcher_, False);
    ASSERT_TRUE(Listed(game.WindowId()));
    EXPECT_EQ(Listed(other.WindowId())->processId, static_cast<uint32_t>(other.Pid()));
    EXPECT_TRUE(platform::ActivateWindow(*Listed(game.WindowId())));
    EXPECT_EQ(platform::ForegroundWindow(), game.WindowId());

    MakeOverlay();
    ShowOverlayOver(game);
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(game.WindowId(), OverlayId()); }));
    EXPECT_FALSE(Listed(OverlayId()));
    game.Send("raise");
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(OverlayId(), game.WindowId()); }));
    platform::PlaceOverlayAbove(overlay_, game.WindowId());
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(game.WindowId(), OverlayId()); }));
    ExpectClickReachesGame(game, 30, 30);

    // Nothing raises the focused window: one that its program raised over the game stays over the
    // overlay, shown again directly above the game.
    other.Send("raise");
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(OverlayId(), other.WindowId()); }));
    EXPECT_EQ(platform::ForegroundWindow(), game.WindowId());
    platform::ShowOverlay(overlay_, false);
    ShowOverlayOver(game);
    EXPECT_TRUE(WaitForScreen(
        watcher_, [&] { return DirectlyUnder(game.WindowId(), OverlayId()) && Under(OverlayId(), other.WindowId()); }));

    // Where no program set the focus, the keys go to the window under the pointer, which the
    // overlay lets through.
    XSetInputFocus(watcher_, PointerRoot, RevertToPointerRoot, CurrentTime);
    for (const auto& [x, y, under] : {std::tuple{100, 100, other.WindowId()}, std::tuple{500, 300, game.WindowId()}}) {
        XTestFakeMotionEvent(watcher_, -1, x, y, CurrentTime);
        const auto window = under;  // a copy: clang 14 captures no structured binding
        EXPECT_TRUE(WaitForScreen(watcher_, [&] { return platform::ForegroundWindow() == window; })) << x << "," << y;
    }
}

// A window manager that is killed leaves its announcement on the root, naming a window that is
// gone, and hands the game back to the root window over the overlay: the overlay comes back
// directly above the game, and the focus tells the window in front.
TEST_F(X11WindowsTest, AfterTheWindowManagerIsKilledTheOverlayComesBackOverTheGame)
{
    Begin(true);
    TestWindow game, other;
    ASSERT_TRUE(game.Start("Test Game", 640, 360));
    ASSERT_TRUE(other.Start("Other Window", 320, 200));
    MakeOverlay();
    ShowOverlayOver(game);
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return DirectlyUnder(game.WindowId(), OverlayId()); }));

    manager_.Kill();
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return FrameOf(watcher_, game.WindowId()) == game.WindowId(); }));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Under(OverlayId(), game.WindowId()); }));
    platform::PlaceOverlayAbove(overlay_, game.WindowId());
    EXPECT_TRUE(WaitForScreen(watcher_, [&] { return DirectlyUnder(game.WindowId(), OverlayId()); }));
    XSetInputFocus(watcher_, other.WindowId(), RevertToPointerRoot, CurrentTime);
    EXPECT_TRUE(WaitForScreen(watcher_, [&] { return platform::ForegroundWindow() == other.WindowId(); }));
}

TEST_F(X11WindowsTest, ARunningInstancesHiddenLauncherIsShownAndRaised)
{
    Begin(true);
    platform::ActivateRunningInstance();  // no instance runs: nothing happens
    TestWindow launcher, game;
    ASSERT_TRUE(launcher.Start("Corvanta", 400, 300, "Corvanta"));
    ASSERT_TRUE(game.Start("Test Game", 640, 360));
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return Listed(launcher.WindowId()).has_value(); }));
    launcher.Send("hide");
    ASSERT_TRUE(WaitForScreen(watcher_, [&] { return !Listed(launcher.WindowId()); }));

    platform::ActivateRunningInstance();
    EXPECT_TRUE(WaitForScreen(watcher_, [&] {
        return platform::ForegroundWindow() == launcher.WindowId() && Under(game.WindowId(), launcher.WindowId());
    }));
}

}  // namespace
