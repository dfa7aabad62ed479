/*
 * Runs the tray icon and its menu against a real tray program, which each test starts as a child
 * process. The tests act as a user would: they find the program's windows by class name, work out
 * points on the screen, click and press keys there, and read the pixels shown. Callbacks append a
 * word each to one string, so that string tells which choices ran and in what order. Since the
 * tray, the X server and the program run at their own pace, nearly every expectation waits in
 * LoopUntil for its condition instead of checking once.
 */
#include <gtest/gtest.h>

#include "platform/message_window.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/x11/x11_tray_menu_window.hpp"
#include "platform_session.hpp"
#include "support/x_pixels.hpp"

#include <stb/stb_image.h>

namespace {

// A freedesktop system tray, as a desktop panel would run one.
class Trayer {
public:
    // An ASSERT that fails returns from the test at once; the tray is still ended here.
    ~Trayer() { Stop(); }
    void Start()
    {
        // The parent returns without waiting for the tray to be ready, so a test must wait for the
        // icon or the tray's selection. A failed fork leaves -1, which Stop ignores.
        pid_ = fork();
        if (pid_ != 0) return;
        // Ends the tray even when the test process dies without running the destructor; the
        // setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("trayer", "trayer", "--edge", "top", "--align", "left", "--widthtype", "request", "--height", "32",
               "--SetDockType", "false", "--SetPartialStrut", "false", static_cast<char*>(nullptr));
        // Reached only when exec fails. Unlike exit, it neither runs the exit handlers nor flushes
        // the stdio buffers copied from the test process.
        _exit(127);
    }
    void Stop()
    {
        // kill with -1 would signal every process it may reach, and with 0 the test's own group.
        // The check also makes a second Stop, from the destructor, do nothing.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Searches the window itself and then everything below it, depth first, and gives 0 when nothing
// matches. The whole tree is needed because a docked icon is a child of the tray's window, not of
// the root.
Window FindByClass(Display* display, Window window, const char* className)
{
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) != 0) {
        // Compared before the strings are freed; the caller owns both.
        const bool found = std::strcmp(hint.res_class, className) == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (found) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = FindByClass(display, children[i], className);
    XFree(children);
    return found;
}

class TrayIconTest : public testing_support::PlatformSession {
protected:
    // The viewable window of the class, 0 while there is none.
    Window Shown(const char* className)
    {
        const Window window = FindByClass(user_, DefaultRootWindow(user_), className);
        XWindowAttributes attributes{};
        if (window == 0 || XGetWindowAttributes(user_, window, &attributes) == 0) return 0;
        // Viewable means that the window and all its ancestors are mapped. A result of 0 therefore
        // does not prove that the window was destroyed.
        return attributes.map_state == IsViewable ? window : 0;
    }

    // A point of the window, as a fraction of its size, on the screen.
    std::pair<int, int> PointOf(Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        // x and y are pixels from the window's upper left corner; the server adds the offsets of
        // all its parents, so this works for a docked icon too.
        XTranslateCoordinates(user_, window, DefaultRootWindow(user_), x, y, &rootX, &rootY, &child);
        return {rootX, rootY};
    }

    std::pair<int, int> Centre(Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(user_, window, &attributes);
        return PointOf(window, attributes.width / 2, attributes.height / 2);
    }

    // Right-clicks the icon and waits for the menu.
    Window OpenMenu(Window icon)
    {
        const auto [x, y] = Centre(icon);
        Click(x, y, 3);
        Window menu = 0;
        // The condition stores the window it finds, so the menu returned is the one seen by the
        // last check.
        return LoopUntil([&] { return (menu = Shown("CorvantaTrayMenu")) != 0; }) ? menu : 0;
    }

    // The callbacks hold the fixture's address, so a later change of dark_ takes effect without
    // setting them again.
    platform::TrayCallbacks Callbacks()
    {
        platform::TrayCallbacks callbacks;
        callbacks.openLauncher = [this] { called_ += "open "; };
        callbacks.darkMenus = [this] { return dark_; };
        callbacks.effectsShown = [] { return true; };
        callbacks.toggleEffects = [this] { called_ += "toggle "; };
        callbacks.quit = [this] { called_ += "quit "; };
        return callbacks;
    }

    // The colour of the menu's background, just inside its bottom edge.
    unsigned long Background(Window menu)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(user_, menu, &attributes);
        XImage* image = XGetImage(user_, menu, attributes.width / 2, attributes.height - 2, 1, 1, AllPlanes, ZPixmap);
        // The mask keeps the 24 colour bits. A failed read gives 0, which matches neither
        // background the test expects.
        const unsigned long pixel = image != nullptr ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image != nullptr) XDestroyImage(image);
        return pixel;
    }

    std::string called_;
    bool dark_ = true;
};

TEST_F(TrayIconTest, TheIconDocksWhenATrayAppearsAndClicksReachTheCallbacks)
{
    platform::SetTrayCallbacks(Callbacks());
    EXPECT_FALSE(platform::TrayIconShown());

    Trayer trayer;
    trayer.Start();
    Window icon = 0;
    ASSERT_TRUE(LoopUntil([&] { return platform::TrayIconShown() && (icon = Shown("CorvantaTrayIcon")) != 0; }));
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(user_, icon, &root, &parent, &children, &count);
    XFree(children);
    EXPECT_NE(parent, root);  // embedded in the tray

    const auto [x, y] = Centre(icon);
    Click(x, y, 1);
    // called_ is never cleared: each wait compares the whole history, so a click that ran twice
    // would give "open open " and fail.
    ASSERT_TRUE(LoopUntil([&] { return called_ == "open "; })) << called_;

    // The menu: a click on "Show effects" toggles them and closes it.
    Window menu = OpenMenu(icon);
    ASSERT_NE(menu, 0u);
    // A menu can be mapped before it is painted, hence the wait for the colour.
    EXPECT_TRUE(LoopUntil([&] { return Background(menu) == 0x2B2B2B; })) << std::hex << Background(menu);
    const auto items = platform::TrayMenuItems(Callbacks());
    // Pins the item's index, so a changed order fails here instead of clicking another row.
    ASSERT_EQ(items[1].text, "Show effects");
    const int row = platform::x11::TrayMenuRowTop(items, 1) + platform::x11::TrayMenuItemHeight / 2;
    const auto [itemX, itemY] = PointOf(menu, 40, row);
    Click(itemX, itemY, 1);
    ASSERT_TRUE(LoopUntil([&] { return called_ == "open toggle "; })) << called_;
    EXPECT_TRUE(LoopUntil([&] { return Shown("CorvantaTrayMenu") == 0; }));

    // Escape, and a click elsewhere, close it without a choice; the dark look lasted only while
    // the menu that wanted it was open.
    dark_ = false;
    menu = OpenMenu(icon);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(LoopUntil([&] { return Background(menu) == 0xF3F3F3; })) << std::hex << Background(menu);
    Key(XK_Escape, true);
    Key(XK_Escape, false);
    EXPECT_TRUE(LoopUntil([&] { return Shown("CorvantaTrayMenu") == 0; }));
    ASSERT_NE(OpenMenu(icon), 0u);
    Click(900, 600, 1);
    EXPECT_TRUE(LoopUntil([&] { return Shown("CorvantaTrayMenu") == 0; }));

    // By keyboard: the third item down, past the separator, is Quit.
    ASSERT_NE(OpenMenu(icon), 0u);
    for (int press = 0; press < 3; ++press) {
        Key(XK_Down, true);
        Key(XK_Down, false);
    }
    Key(XK_Return, true);
    Key(XK_Return, false);
    // The exact string also shows that Escape and the click elsewhere ran no callback.
    ASSERT_TRUE(LoopUntil([&] { return called_ == "open toggle quit "; })) << called_;

    trayer.Stop();
    EXPECT_TRUE(LoopUntil([] { return !platform::TrayIconShown(); }));
    EXPECT_EQ(Shown("CorvantaTrayIcon"), 0u);  // not left on the desktop by the tray's end
}

TEST_F(TrayIconTest, ARunningTrayTakesTheIconAtOnceAndShuttingDownRemovesIt)
{
    Trayer trayer;
    trayer.Start();
    Atom selection = XInternAtom(user_, "_NET_SYSTEM_TRAY_S0", False);
    // A tray announces itself by owning this selection, S0 being screen 0. Waiting for the owner
    // ensures that the tray is there before the callbacks are set, the reverse of the first test.
    ASSERT_TRUE(LoopUntil([&] { return XGetSelectionOwner(user_, selection) != None; }));

    platform::SetTrayCallbacks(Callbacks());
    EXPECT_TRUE(platform::TrayIconShown());  // known before the launcher decides to stay hidden
    ASSERT_TRUE(LoopUntil([&] { return Shown("CorvantaTrayIcon") != 0; }));

    platform::ShutdownPlatform();
    EXPECT_FALSE(platform::TrayIconShown());
    XSync(user_, False);
    // Searches by class alone, as Shown would also accept a window that is merely hidden.
    EXPECT_EQ(FindByClass(user_, DefaultRootWindow(user_), "CorvantaTrayIcon"), 0u);
}

// The tray shows the program's logo at the tray's size; the test saves the icon beside the logo,
// both enlarged to the same size.
TEST_F(TrayIconTest, TheIconIsTheLogoAtTheTraysSize)
{
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, which the size below
    // relies on.
    stbi_uc* decoded = stbi_load(CORVANTA_SOURCE_DIR "/assets/icons/corvanta-logo.png", &width, &height, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    platform::IconPicture logo{{decoded, decoded + static_cast<size_t>(width) * height * 4}, width, height};
    stbi_image_free(decoded);
    platform::SetTrayIconPicture(logo);
    platform::SetTrayCallbacks(Callbacks());
    Trayer trayer;
    trayer.Start();
    Window icon = 0;
    ASSERT_TRUE(LoopUntil([&] { return (icon = Shown("CorvantaTrayIcon")) != 0; }));
    XWindowAttributes attributes{};
    XGetWindowAttributes(user_, icon, &attributes);
    const int side = std::min(attributes.width, attributes.height);
    ASSERT_GT(side, 8);
    // Centres the square: a 40 by 32 window gives side 32, left 4 and top 0.
    const int left = (attributes.width - side) / 2, top = (attributes.height - side) / 2;
    std::vector<uint32_t> shown;
    // Painted on the first exposure, which may come after the icon is mapped.
    ASSERT_TRUE(LoopUntil([&] {
        shown = testing_support::ReadPixels(user_, icon, left, top, side, side);
        // The middle pixel keeps the background colour until the logo is painted over it.
        return !shown.empty() && shown[static_cast<size_t>(side / 2) * side + side / 2] != 0x17151D;
    }));
    const auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * side + x]; };
    const auto channel = [](uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    // The white disc in the middle, the coloured ring around it, the dark square at the edge.
    EXPECT_GT(channel(at(side / 2, side / 2), 8), 200) << std::hex << at(side / 2, side / 2);
    // With side 32 this is the pixel (16, 7). A grey has equal channels, so a spread above 60
    // means a real colour.
    const uint32_t ring = at(side / 2, side * 3 / 16 + 1);
    EXPECT_GT(std::max({channel(ring, 16), channel(ring, 8), channel(ring, 0)}) -
                  std::min({channel(ring, 16), channel(ring, 8), channel(ring, 0)}),
              60)
        << std::hex << ring;
    EXPECT_LT(channel(at(side / 2, side - 2), 8), 60) << std::hex << at(side / 2, side - 2);

    constexpr int kShownSide = 256;
    std::vector<uint32_t> pair(static_cast<size_t>(kShownSide) * 2 * kShownSide);
    for (int y = 0; y < kShownSide; ++y)
        for (int x = 0; x < kShownSide; ++x) {
            // Takes the nearest pixel: with side 32, column 255 reads 255 * 32 / 256 = 31, the
            // last one.
            pair[static_cast<size_t>(y) * 2 * kShownSide + x] = at(x * side / kShownSide, y * side / kShownSide);
            const uint8_t* pixel = &logo.rgba[(static_cast<size_t>(y * height / kShownSide) * width +
                                               static_cast<size_t>(x * width / kShownSide)) *
                                              4];
            // Blends by alpha over the icon's background colour, so both halves compare alike:
            // channel 200 at alpha 128 over 23 gives 111.
            const auto over = [&](int c, int under) { return (pixel[c] * pixel[3] + under * (255 - pixel[3])) / 255; };
            pair[static_cast<size_t>(y) * 2 * kShownSide + kShownSide + x] =
                static_cast<uint32_t>(over(0, 0x17) << 16 | over(1, 0x15) << 8 | over(2, 0x1D));
        }
    // Only the writing is checked; the likeness of the two halves is left to whoever opens the
    // picture.
    EXPECT_TRUE(testing_support::WriteRgbPng(CORVANTA_BINARY_DIR "/tray-icon-beside-logo.png", pair, 2 * kShownSide,
                                             kShownSide));
}

}  // namespace
