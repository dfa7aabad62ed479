// Corvanta as a user sees it, under Xvfb with a window manager on lavapipe with the validation
// layer on: the launcher window with its shelf, game page and sheets, clicked and typed at with
// XTest; and the in-game menu over a stand-in game. Screenshots are saved in the build folder.

// The launcher's headers come before Xlib's, whose Status macro would rename the Model's record.
#include "launcher/interface/in_game.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/tray/tray_fields.hpp"
#include "launcher/tray/tray_fixture.hpp"
#include "support/ui_harness.hpp"
#include "ui/buttons.hpp"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <stb/stb_image_write.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/desktop_program_test.hpp"
#include "support/local_http_server.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"
#include "support/test_window.hpp"
#include "support/x_pixels.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RunningProgram;
using testing_support::WaitFor;
using testing_support::WriteFile;

constexpr uint32_t LogoColour = 0x28A0DC;  // the logo.png of the first game
constexpr uint32_t Background = 0x0B0B0C;

// Strength mixes the picture with its inverse, so that a slider shows in the picture.
const char* const InvertEffect = R"(
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; MinFilter = POINT; MagFilter = POINT; };
uniform float Strength < ui_type = "slider"; ui_min = 0.0; ui_max = 1.0; > = 1.0;
float4 InvertPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    const float3 colour = tex2Dfetch(BackBuffer, int2(position.xy)).rgb;
    return float4(lerp(colour, 1.0 - colour, Strength), 1.0);
}
technique Invert { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; } }
)";

// A window's pixels as 0xRRGGBB, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Save(const std::string& name) const
    {
        testing_support::WriteRgbPng(fs::path(CORVANTA_BINARY_DIR) / name, pixels, width, height);
    }
};

bool Near(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

std::string Hex(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// 0xRRGGBB of an ImGui colour.
uint32_t Rgb(ImU32 colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

std::vector<uint8_t> SolidPng(uint32_t rgb, int side)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < side * side; ++i)
        pixels.insert(pixels.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, side, side, 4, pixels.data(), side * 4);
    return png;
}

class LauncherWindowTest : public DesktopProgramTest {
protected:
    void SetUp() override
    {
        LayOutDataFolder(
            InvertEffect,
            "[Games]\r\nCount=3\r\n\r\n[Game0]\r\nExecutable=corvanta_test_window\r\nName=Test Game\r\nEnabled=1\r\n"
            "\r\n[Game1]\r\nExecutable=second_game\r\nName=Second Game\r\nEnabled=1\r\n"
            "\r\n[Game2]\r\nExecutable=third_game\r\nName=Third Game\r\nEnabled=0\r\n");
        WriteFile(data_ / "presets" / "Test Game" / "Bright.ini", "Techniques=Invert@Invert.fx\n");
        const std::vector<uint8_t> logo = SolidPng(LogoColour, 64);
        WriteFile(data_ / "presets" / "Test Game" / "logo.png", std::string(logo.begin(), logo.end()));
    }

    void Start()
    {
        program_run_ = std::make_unique<RunningProgram>(
            program_, home_, std::vector<std::string>{}, root_.path() / "output.txt",
            std::vector<std::string>{"CORVANTA_ONLINE_SERVER=" + online_.Url("")}, true);
    }
    std::string Log() const { return ReadAll(data_ / "Corvanta.log"); }

    // The first viewable window with the name, searched from the root.
    static Window FindWindow(Window parent, const char* name)
    {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* title = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(display_, children[i], &title) && title != nullptr) {
                if (std::strcmp(title, name) == 0 && XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    found = children[i];
                XFree(title);
            }
            if (found == 0) found = FindWindow(children[i], name);
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // The drawable's pixels in the rectangle.
    static Picture Grab(Drawable drawable, int x, int y, int width, int height)
    {
        Picture picture;
        picture.pixels = testing_support::ReadPixels(display_, drawable, x, y, width, height);
        if (picture.pixels.empty()) return picture;
        picture.width = width;
        picture.height = height;
        return picture;
    }
    static Picture Capture(Window window)
    {
        XWindowAttributes attributes{};
        XSync(display_, False);
        if (!XGetWindowAttributes(display_, window, &attributes)) return {};
        return Grab(window, 0, 0, attributes.width, attributes.height);
    }
    // The screen over the window's rectangle, as the user sees it: over the game, the overlay's
    // picture.
    static Picture CaptureScreen(Window window)
    {
        XWindowAttributes attributes{};
        XSync(display_, False);
        if (!XGetWindowAttributes(display_, window, &attributes)) return {};
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return Grab(DefaultRootWindow(display_), x, y, attributes.width, attributes.height);
    }
    // Waits until the picture meets the condition, then, when asked, for the sheets' springs to
    // settle; the picture taken then (or the last one, when the condition was never met).
    static Picture WaitForPicture(const std::function<Picture()>& capture,
                                  const std::function<bool(const Picture&)>& condition, bool& met, bool settle = true)
    {
        Picture picture;
        met = WaitFor(
            [&] {
                picture = capture();
                return picture.width > 0 && condition(picture);
            },
            20000);
        if (!met || !settle) return picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        Picture settled = capture();
        met = condition(settled);
        return settled;
    }
    static Picture WaitForPicture(Window window, const std::function<bool(const Picture&)>& condition, bool& met,
                                  bool settle = true)
    {
        return WaitForPicture([window] { return Capture(window); }, condition, met, settle);
    }
    // Raises the window manager's frame around the window.
    static void RaiseTopLevel(Window window)
    {
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
            if (children != nullptr) XFree(children);
            if (parent == root) break;
            window = parent;
        }
        XRaiseWindow(display_, window);
        XSync(display_, False);
    }
    // Waits until the window has been drawn twice since the call, so that the program has handled
    // what was sent before, however slow its frames are; gives up after a few seconds, as a window
    // that draws nothing new would never end the wait.
    static void WaitForFrames(Window window)
    {
        int eventBase = 0, errorBase = 0;
        if (!XDamageQueryExtension(display_, &eventBase, &errorBase)) return;
        const Damage damage = XDamageCreate(display_, window, XDamageReportNonEmpty);
        XSync(display_, False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5) * CORVANTA_TEST_WAIT_SCALE;
        for (int frames = 0; frames < 2;) {
            if (XPending(display_) == 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
                if (left.count() <= 0) break;
                pollfd connection{ConnectionNumber(display_), POLLIN, 0};
                poll(&connection, 1, static_cast<int>(left.count()));
                continue;
            }
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type != eventBase + XDamageNotify) continue;
            ++frames;
            XDamageSubtract(display_, damage, None, None);
        }
        XDamageDestroy(display_, damage);
        XSync(display_, False);
    }
    static void ClickAt(Window window, int x, int y)
    {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, -1, rootX, rootY, 0);
        WaitForFrames(window);
        XTestFakeButtonEvent(display_, 1, True, 0);
        WaitForFrames(window);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
    }
    // Presses at one place, moves to the other over a few frames and lets go there.
    static void DragAt(Window window, ImVec2 from, ImVec2 to)
    {
        Window child = 0;
        int fromX = 0, fromY = 0, toX = 0, toY = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), static_cast<int>(from.x),
                              static_cast<int>(from.y), &fromX, &fromY, &child);
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), static_cast<int>(to.x),
                              static_cast<int>(to.y), &toX, &toY, &child);
        XTestFakeMotionEvent(display_, -1, fromX, fromY, 0);
        WaitForFrames(window);
        XTestFakeButtonEvent(display_, 1, True, 0);
        WaitForFrames(window);
        for (int step = 1; step <= 4; ++step) {
            XTestFakeMotionEvent(display_, -1, fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4, 0);
            WaitForFrames(window);
        }
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
    }
    static void PressKey(KeySym key, KeySym modifier = 0)
    {
        if (modifier != 0) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, 0);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
        XSync(display_, False);
        // Held over a few frames, as a hand would.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, 0);
        if (modifier != 0) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), False, 0);
        XSync(display_, False);
    }

    testing_support::LocalHttpServer online_{[](const std::string&) { return testing_support::Reply(204, ""); }};
    std::unique_ptr<RunningProgram> program_run_;
};

// The sizes of the window's icons, from its _NET_WM_ICON property.
std::vector<unsigned long> IconSizes(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL,
                       &type, &format, &count, &after, &data);
    std::vector<unsigned long> sizes;
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; data != nullptr && i + 1 < count; i += 2 + items[i] * items[i + 1])
        sizes.push_back(items[i]);
    if (data != nullptr) XFree(data);
    return sizes;
}

// Where the navigation's buttons and the Settings tabs are, measured with the program's fonts.
struct Measures {
    float settings = 0;  // the Settings button's width
    float addons = 0;
    std::vector<float> tabs;  // each tab's width in the Settings header
};

Measures Measure()
{
    Measures measures;
    UiHarness ui;
    ui.Frame([&] {
        measures.settings = launcher::NavButtonWidth("Settings", 3, "");
        measures.addons = launcher::NavButtonWidth("Add-ons", 2, "");
        for (const char* tab : {"General", "Performance", "Shortcuts", "Discord", "About"})
            measures.tabs.push_back(ui::SegmentedChoiceWidth({tab}, false));
    });
    return measures;
}

// Where the tray over the game is clicked, worked out by the tray itself: drawn headless at the
// overlay's size and interface scale over a Model like the program's (the test game running the
// Invert preset, whose one tile has a Strength slider, with the hint shown), each place is tried
// there first against a recording Host. Whole pixels, as XTest sends them.
struct TrayPlaces {
    ImVec2 tile;        // the Invert tile's middle
    ImVec2 dot;         // its dot
    ImVec2 sliderFrom;  // the Tune sheet's Strength slider at three quarters
    ImVec2 sliderTo;    // and at a half
};

ImVec2 Whole(ImVec2 at)
{
    return ImVec2(std::round(at.x), std::round(at.y));
}

void RehearseTray(ImVec2 display, TrayPlaces& places)
{
    using namespace launcher::tray;
    const float scale = launcher::InGameScale(1, display, 1);
    UiHarness::Options options;
    options.Display = display;
    options.Scale = scale;
    options.Dark = true;
    options.FrameTime = 0.125;
    UiHarness ui(options);
    State tray;  // over the game
    launcher::Model model = MakeModel();
    model.effects->tiles = {MakeTile("Invert", true)};
    model.menu_hints = true;
    model.dark_menu = true;
    model.menu_key = "Home";
    launcher::EffectSetting strength;
    strength.kind = 3;
    strength.is_float = true;
    strength.label = "Strength";
    strength.has_range = true;
    strength.max = 1;
    strength.float_values[0] = 1;
    launcher::EffectSettingsList settings;
    settings.settings = {strength};
    RecordingHost host;
    host.Settings = &settings;
    const auto draw = [&] { DrawOverlay(model, host, scale, false, tray); };
    ui.RunFor(2, draw);

    const ImGuiWindow* panel = ImGui::FindWindowByName("##tray");
    ASSERT_NE(panel, nullptr);
    const ImRect panelRect(panel->Pos, ImVec2(panel->Pos.x + panel->Size.x, panel->Pos.y + panel->Size.y));
    const TileGrid grid{panelRect, scale, 2};
    places.tile = Whole(grid.CellCentre(0));
    places.dot = Whole(grid.DotCentre(0));
    ui.Click(places.tile, draw);
    ui.RunFor(2, draw);
    ASSERT_EQ(tray.sheet, TuneSheetKind);

    // The slider is the sheet's first field, one grid column wide at the corner of the fields'
    // child window, inside its outset.
    const ImGuiWindow* fields = nullptr;
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->Active && std::strstr(window->Name, "##settings") != nullptr) fields = window;
    ASSERT_NE(fields, nullptr);
    const float outset = 4 * scale;
    const float width = MakeGrid(fields->Size.x - 2 * outset, 288 * scale).width;
    const float middle = fields->Pos.y + fields->Size.y / 2;
    places.sliderFrom = Whole(ImVec2(fields->Pos.x + outset + 0.75f * width, middle));
    places.sliderTo = Whole(ImVec2(fields->Pos.x + outset + 0.5f * width, middle));
    ui.MoveMouse(places.sliderFrom);
    ui.Frame(draw);
    ui.MouseDown();
    ui.Frame(draw);
    ui.MoveMouse(places.sliderTo);
    ui.Frame(draw);
    ui.MouseUp();
    ui.Frame(draw);
    ASSERT_FALSE(host.Rows.empty());
    EXPECT_NEAR(host.Rows.back().float_values[0], 0.5f, 0.02f);

    // The dot turns the effect off and leaves the sheet open.
    host.Calls.clear();
    ui.Click(places.dot, draw);
    EXPECT_EQ(host.CallsOf("SetEffectEnabled"), std::vector<std::string>{"SetEffectEnabled 0 0"});
    EXPECT_EQ(tray.sheet, TuneSheetKind);
}

// The middles of the runs of rows in the column whose colour is near the given one.
std::vector<int> RunsInColumn(const Picture& picture, int x, uint32_t colour, int tolerance)
{
    std::vector<int> runs;
    int start = -1;
    for (int y = 0; y <= picture.height; ++y) {
        const bool inside = y < picture.height && Near(picture.At(x, y), colour, tolerance);
        if (inside && start < 0) start = y;
        if (!inside && start >= 0) {
            if (y - start >= 8) runs.push_back((start + y) / 2);
            start = -1;
        }
    }
    return runs;
}

TEST_F(LauncherWindowTest, TheLauncherShowsItsGamesPagesAndSettings)
{
    Start();
    Window launcher = 0;
    ASSERT_TRUE(WaitFor([&] { return (launcher = FindWindow(DefaultRootWindow(display_), "Corvanta")) != 0; }, 30000))
        << Log();
    // Title, shelf and status card at known points: the BETA badge beside the logo; the first
    // game's tile with its logo.png and, around it, the colour made from the picture's average;
    // the status card, since no game runs.
    const uint32_t tileEdge = Rgb(launcher::GameColor(IM_COL32(0x28, 0xA0, 0xDC, 0xFF), "corvanta_test_window"));
    bool shown = false;
    // The page and the picture beside it slide in: the picture's middle shows the logo once they
    // have settled.
    const Picture window = WaitForPicture(
        launcher,
        [&](const Picture& p) {
            return Near(p.At(86, 26), 0xF8E44C, 8) && Near(p.At(86, 93), LogoColour, 6) &&
                   Near(p.At(55, 93), tileEdge, 8) && Near(p.At(887, 425), LogoColour, 6);
        },
        shown);
    window.Save("launcher-window.png");
    ASSERT_TRUE(shown) << "see launcher-window.png: badge " << Hex(window.At(86, 26)) << ", tile "
                       << Hex(window.At(86, 93)) << ", tile edge " << Hex(window.At(55, 93)) << " for "
                       << Hex(tileEdge);
    EXPECT_EQ(window.width, 1120);
    EXPECT_EQ(IconSizes(display_, launcher), (std::vector<unsigned long>{32, 64, 256}));
    EXPECT_GT((window.At(61, 26) & 0xFF), 0xC0u) << "the logo's white centre";
    EXPECT_TRUE(Near(window.At(60, 200), 0x131315, 3)) << "status card " << Hex(window.At(60, 200));
    EXPECT_TRUE(Near(window.At(10, 400), Background, 1));

    const Measures measures = Measure();
    // Messages, left of Settings at the navigation's right end.
    const int navigationEnd = 1120 - 48;
    ClickAt(launcher, navigationEnd - static_cast<int>(measures.settings + measures.addons + 2 * 9.6f) - 20, 26);
    bool dimmed = false;
    const Picture messages = WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), 0x040405, 2); }, dimmed);
    messages.Save("launcher-messages.png");
    EXPECT_TRUE(dimmed) << Hex(messages.At(10, 400));
    PressKey(XK_Escape);
    bool closed = false;
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), Background, 1); }, closed);
    EXPECT_TRUE(closed);

    // Settings: the General tab's switches; the second one that is on is "Save changes
    // automatically", and clicking it changes Corvanta.ini.
    ClickAt(launcher, navigationEnd - 30, 26);
    bool settingsShown = false;
    const uint32_t on = 0xF4F4F5;
    std::vector<int> switches;
    // Below the header, whose Done button is as white as a switch that is on.
    const auto onSwitches = [&](const Picture& p) {
        std::vector<int> runs = RunsInColumn(p, 848, on, 6);
        runs.erase(std::remove_if(runs.begin(), runs.end(), [](int y) { return y < 130; }), runs.end());
        return runs;
    };
    const Picture settings = WaitForPicture(
        launcher,
        [&](const Picture& p) {
            switches = onSwitches(p);
            return Near(p.At(10, 400), 0x040405, 2) && switches.size() >= 3;
        },
        settingsShown);
    settings.Save("launcher-settings.png");
    ASSERT_TRUE(settingsShown) << "see launcher-settings.png";
    ClickAt(launcher, 858, switches[1]);
    EXPECT_TRUE(
        WaitFor([&] { return ReadAll(data_ / "Corvanta.ini").find("AutoSavePresets=0") != std::string::npos; }, 10000))
        << ReadAll(data_ / "Corvanta.ini");
    bool switched = false;
    const Picture switchedOff = WaitForPicture(
        launcher, [&](const Picture& p) { return onSwitches(p).size() == switches.size() - 1; }, switched);
    switchedOff.Save("launcher-settings-switched.png");
    EXPECT_TRUE(switched);

    // The other tabs, left to right in the framed row at the header's top.
    const float tabsLeft = 192 + 22.4f + 3.2f;
    const int tabsMiddle = 52 + 22 + 21;
    float left = tabsLeft;
    const char* const names[5] = {"general", "performance", "shortcuts", "discord", "about"};
    for (size_t tab = 0; tab < measures.tabs.size(); ++tab) {
        if (tab > 0) {
            ClickAt(launcher, static_cast<int>(left + measures.tabs[tab] / 2), tabsMiddle);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            Capture(launcher).Save(std::string("launcher-settings-") + names[tab] + ".png");
        }
        left += measures.tabs[tab];
    }
    PressKey(XK_Escape);
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), Background, 1); }, closed);
    EXPECT_TRUE(closed);

    // The add tile after the three games opens the window picker.
    ClickAt(launcher, 42 + 6 + 88 + 72 + 72 + 3 + 27, 93);
    bool picker = false;
    const Picture pickerPicture = WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), 0x040405, 2); }, picker);
    pickerPicture.Save("launcher-picker.png");
    EXPECT_TRUE(picker);
    PressKey(XK_Escape);
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), Background, 1); }, closed);
    EXPECT_TRUE(closed);

    // Pick a window, on the status card, opens the picker that names it, in view behind.
    ClickAt(launcher, 576, 185);
    picker = false;
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), 0x040405, 2); }, picker)
        .Save("launcher-pick-window.png");
    EXPECT_TRUE(picker);
    PressKey(XK_Escape);
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), Background, 1); }, closed);
    EXPECT_TRUE(closed);

    // The Add-ons page, right of Messages.
    ClickAt(launcher, navigationEnd - static_cast<int>(measures.settings + 9.6f) - 20, 26);
    bool addons = false;
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), 0x040405, 2); }, addons)
        .Save("launcher-addons.png");
    EXPECT_TRUE(addons);
    PressKey(XK_Escape);
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), Background, 1); }, closed);
    EXPECT_TRUE(closed);

    // Deleting the first preset from its tile's menu is asked first; Escape keeps it.
    ClickAt(launcher, 328, 425);
    std::optional<ImVec2> remove;
    const uint32_t danger = 0xF98585;  // the dark theme's Danger
    WaitFor(
        [&] {
            const Picture menu = Capture(launcher);
            for (int y = 425; y < 700 && !remove; ++y)
                for (int x = 328; x < 600 && !remove; ++x)
                    if (Near(menu.At(x, y), danger, 12)) remove = ImVec2(static_cast<float>(x), static_cast<float>(y));
            return remove.has_value();
        },
        10000);
    ASSERT_TRUE(remove) << "the preset menu shows no Delete";
    ClickAt(launcher, static_cast<int>(remove->x) + 4, static_cast<int>(remove->y) + 2);
    bool asked = false;
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), 0x040405, 2); }, asked)
        .Save("launcher-confirm.png");
    EXPECT_TRUE(asked);
    PressKey(XK_Escape);
    WaitForPicture(
        launcher, [&](const Picture& p) { return Near(p.At(10, 400), Background, 1); }, closed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(fs::exists(data_ / "presets" / "Test Game" / "Bright.ini"));

    EXPECT_EQ(Log().find("Vulkan validation:"), std::string::npos) << Log();
    program_run_->Signal(SIGINT);
    EXPECT_EQ(program_run_->Wait(15000), 0);
}

// With the game attached: the menu's hint as a toast, then the menu opened by its shortcut over
// the game, where a tile's Tune sheet and dot change the picture and the preset; the blurred
// picture behind the tray and a toast at the top.
TEST_F(LauncherWindowTest, TheMenuOpensOverTheGameWithItsBackdropAndToasts)
{
    testing_support::TestWindow game;
    ASSERT_TRUE(game.Start("Test Game Window", 960, 600));
    // The debug information shows in the corner too.
    WriteFile(data_ / "Corvanta.ini", "[GENERAL]\r\nPresetPath=presets/Invert.ini\r\n[HOST]\r\nDebugInfo=1\r\n");
    Start();
    ASSERT_TRUE(WaitFor([&] { return Log().find("Overlay placed: bounds=") != std::string::npos; }, 30000)) << Log();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = game.WindowId();
    event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);

    Window overlay = 0;
    ASSERT_TRUE(
        WaitFor([&] { return (overlay = FindWindow(DefaultRootWindow(display_), "Corvanta overlay")) != 0; }, 20000));
    const uint32_t toast = Rgb(0xFF161414);
    // A toast lasts seconds, which a loaded machine may spend in capturing the screen: the picture
    // that shows one is the first that does, not one taken a moment later to see it settled.
    const auto withToast = [&](int x, int y, bool& shown) {
        return WaitForPicture(
            overlay, [&](const Picture& p) { return p.width == 960 && Near(p.At(x, y), toast, 3); }, shown, false);
    };
    bool hint = false;
    const Picture hinted = withToast(480, 533, hint);
    hinted.Save("overlay-hint.png");
    EXPECT_TRUE(hint) << "see overlay-hint.png";

    PressKey(XK_Home);
    ASSERT_TRUE(WaitFor([&] { return Log().find("Menu opened.") != std::string::npos; }, 10000)) << Log();
    // The Invert tile, tuned and turned off, as the picture over the game shows it: in the top
    // left cell, away from the tray, the toasts and the debug information, the game's red is
    // inverted, mixed half way by the Strength slider, then shown as it is.
    TrayPlaces places;
    ASSERT_NO_FATAL_FAILURE(RehearseTray(ImVec2(960, 600), places));
    const auto screen = [&] { return CaptureScreen(game.WindowId()); };
    const auto sample = [](const Picture& p) { return p.At(60, 40); };
    bool inverted = false;
    const Picture tray = WaitForPicture(
        screen, [&](const Picture& p) { return Near(sample(p), 0x00FFFF, 8); }, inverted);
    tray.Save("overlay-tray.png");
    ASSERT_TRUE(inverted) << "see overlay-tray.png: " << Hex(sample(tray));
    const uint32_t underSlider = tray.At(static_cast<int>(places.sliderTo.x), static_cast<int>(places.sliderTo.y));
    ClickAt(overlay, static_cast<int>(places.tile.x), static_cast<int>(places.tile.y));
    bool tune = false;
    const Picture tuneSheet = WaitForPicture(
        screen,
        [&](const Picture& p) {
            return p.At(static_cast<int>(places.sliderTo.x), static_cast<int>(places.sliderTo.y)) != underSlider;
        },
        tune);
    tuneSheet.Save("overlay-tune.png");
    ASSERT_TRUE(tune) << "see overlay-tune.png";
    DragAt(overlay, places.sliderFrom, places.sliderTo);
    bool mixed = false;
    const Picture tuned = WaitForPicture(
        screen, [&](const Picture& p) { return Near(sample(p), 0x808080, 12); }, mixed, false);
    tuned.Save("overlay-tuned.png");
    EXPECT_TRUE(mixed) << "see overlay-tuned.png: " << Hex(sample(tuned));
    ClickAt(overlay, static_cast<int>(places.dot.x), static_cast<int>(places.dot.y));
    bool off = false;
    const Picture turnedOff = WaitForPicture(
        screen, [&](const Picture& p) { return Near(sample(p), 0xFF0000, 8); }, off, false);
    turnedOff.Save("overlay-effect-off.png");
    EXPECT_TRUE(off) << "see overlay-effect-off.png: " << Hex(sample(turnedOff));
    // Both changes reach the preset with the auto-save.
    const auto saved = [&] {
        const std::string preset = ReadAll(data_ / "presets" / "Invert.ini");
        const std::string key = "\nStrength=";
        const size_t at = preset.find(key);
        return at != std::string::npos &&
               std::fabs(std::strtof(preset.c_str() + at + key.size(), nullptr) - 0.5f) < 0.02f &&
               preset.find("TechniquesOff=Invert@Invert.fx") != std::string::npos;
    };
    EXPECT_TRUE(WaitFor(saved, 10000)) << ReadAll(data_ / "presets" / "Invert.ini");
    // The Tune sheet closes, its slider gone, before the toast: the picture with the toast shows
    // the menu at rest.
    const uint32_t onSlider = turnedOff.At(static_cast<int>(places.sliderTo.x), static_cast<int>(places.sliderTo.y));
    PressKey(XK_Escape);
    bool closed = false;
    WaitForPicture(
        screen,
        [&](const Picture& p) {
            return p.At(static_cast<int>(places.sliderTo.x), static_cast<int>(places.sliderTo.y)) != onSlider;
        },
        closed);
    EXPECT_TRUE(closed);

    PressKey(XK_F8, XK_Control_L);
    bool menu = false;
    const Picture opened = withToast(480, 39, menu);
    opened.Save("overlay-menu.png");
    EXPECT_TRUE(menu) << "see overlay-menu.png";
    // Behind the tray docked at the bottom, the picture's sharp column edge at x 480 is blurred
    // into a run of colours.
    std::set<uint32_t> across;
    for (int x = 460; x <= 500; ++x) across.insert(opened.At(x, 500));
    EXPECT_GE(across.size(), 8u) << "see overlay-menu.png";

    // The tray's settings button, its Menu tab and the Games button there open the Games sheet
    // over the game (where the tray lays them out at this size). Each click waits until the one
    // before has changed the place of the next.
    const auto clickAndWaitAt = [&](int x, int y, int nextX, int nextY) {
        const uint32_t before = Capture(overlay).At(nextX, nextY);
        ClickAt(overlay, x, y);
        bool changed = false;
        const Picture after = WaitForPicture(
            overlay, [&](const Picture& p) { return p.At(nextX, nextY) != before; }, changed);
        after.Save("overlay-menu-steps.png");
        EXPECT_TRUE(changed) << "a click at " << x << "," << y << "; see overlay-menu-steps.png";
    };
    clickAndWaitAt(699, 551, 200, 197);
    clickAndWaitAt(200, 197, 565, 245);
    ClickAt(overlay, 565, 245);
    bool games = false;
    const Picture sheet = WaitForPicture(
        overlay, [&](const Picture& p) { return Near(p.At(212, 300), Rgb(0xFF161414), 3); }, games);
    sheet.Save("overlay-games.png");
    EXPECT_TRUE(games) << "see overlay-games.png";

    // The launcher brought to the front shows the running game's page with the tray in its card.
    // Closing the menu brings the game forward first, so the launcher is raised after that.
    const auto returned = [&] {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find("Input returned to the game."); at != std::string::npos;
             at = log.find("Input returned to the game.", at + 1))
            ++count;
        return count;
    };
    const size_t returnedBefore = returned();
    PressKey(XK_Home);
    ASSERT_TRUE(WaitFor([&] { return returned() > returnedBefore; }, 10000));
    Window launcher = FindWindow(DefaultRootWindow(display_), "Corvanta");
    ASSERT_NE(launcher, 0u);
    bool running = false;
    const Picture page = WaitForPicture(
        launcher,
        [&](const Picture& p) {
            const bool shown = Near(p.At(86, 26), 0xF8E44C, 8) && Near(p.At(887, 425), LogoColour, 6);
            if (!shown) RaiseTopLevel(launcher);
            return shown;
        },
        running);
    page.Save("launcher-running-game.png");
    EXPECT_TRUE(running) << "see launcher-running-game.png";

    EXPECT_EQ(Log().find("Vulkan validation:"), std::string::npos) << Log();
    program_run_->Signal(SIGINT);
    EXPECT_EQ(program_run_->Wait(15000), 0);
}

}  // namespace
