// The tray over a stand-in for the game in a real window under Xvfb, drawn by the kit's Vulkan
// renderer on lavapipe and read back: its tiles, top bar and an open Tune sheet, saved as
// tray-overlay.png in the build folder; and a preset whose effect did not compile, in both themes
// over a black and a white game, saved as tray-broken-*.png.

#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_fields.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "support/contrast.hpp"
#include "support/kit_window.hpp"
#include "ui/style.hpp"
#include "ui/text.hpp"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr int Width = 1000;
constexpr int Height = 640;

// A frame of the window's context with the mouse where the test puts it.
void BeginFrame(KitWindow& kit, ImVec2 mouse, bool down)
{
    ImGui::SetCurrentContext(kit.input.Context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(Width, Height);
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
}

const ImGuiWindow* WindowNamed(const char* part)
{
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->Active && std::strstr(window->Name, part) != nullptr) return window;
    return nullptr;
}

// Of text drawn in the box: its most inked pixel against the ground, the box's most common colour.
double MostInkedContrast(const std::vector<uint32_t>& pixels, ImVec2 from, ImVec2 to)
{
    std::map<uint32_t, int> counts;
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x)
            ++counts[pixels[static_cast<size_t>(y) * Width + static_cast<size_t>(x)]];
    if (counts.empty()) return 0;
    const auto common = [](const auto& a, const auto& b) { return a.second < b.second; };
    const ImU32 ground = testing_support::FromRgb(std::max_element(counts.begin(), counts.end(), common)->first);
    double most = 0;
    for (const auto& [pixel, count] : counts)
        most = std::max(most, testing_support::ContrastRatio(testing_support::FromRgb(pixel), ground));
    return most;
}

class TrayWindowTest : public GlfwWindowTest {
protected:
    launcher::tray::State tray;  // over the game

    // The tray over a grey game with the sheet opened, once it has slid in and the sheet has
    // sprung open, as the window shows it.
    std::vector<uint32_t> Draw(KitWindow& kit, const launcher::Model& model, RecordingHost& host, int sheet)
    {
        int presented = 0;
        double start = -1;
        for (int frame = 0; frame < 100000 && presented < 3; ++frame) {
            glfwPollEvents();
            ui::BeginWindowFrame(kit.input);
            ui::ApplyTheme(ImGui::GetStyle());
            if (frame == 0) start = ImGui::GetTime();
            if (frame == 1) tray.sheet = sheet;
            launcher::tray::DrawOverlay(model, host, 1.0f, false, tray);
            ImGui::Render();
            if (ImGui::GetTime() - start < 2.5) continue;
            if (kit.Present({{0.35f, 0.35f, 0.35f, 1.0f}})) ++presented;
        }
        vkQueueWaitIdle(gVulkan.queue);
        EXPECT_EQ(presented, 3);
        return ReadWindow(kit.window, Width, Height);
    }
};

TEST_F(TrayWindowTest, TheTrayOverTheGameWithATuneSheet)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));

    launcher::Model model = MakeModel();
    model.effects->tiles[0].gpu_ms = 0.84f;
    model.effects->tiles[2].failed = true;
    model.menu_key = "Home";
    RecordingHost host;
    launcher::EffectSettingsList settings;
    for (const char* label : {"Strength", "Radius", "Threshold"}) {
        launcher::EffectSetting setting;
        setting.kind = 3;
        setting.label = label;
        setting.category = "Glow";
        setting.has_range = true;
        setting.max = 1;
        setting.float_values[0] = 0.6f;
        settings.settings.push_back(setting);
    }
    host.Settings = &settings;
    tray.tuneEffect = "Bloom@Bloom.fx";

    const std::vector<uint32_t> pixels = Draw(kit, model, host, launcher::tray::TuneSheetKind);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
    EXPECT_TRUE(
        testing_support::WriteRgbPng(std::string(CORVANTA_BINARY_DIR) + "/tray-overlay.png", pixels, Width, Height));
    // The panel lies at the bottom centre: its inside differs from the game, the corners of the
    // window do not.
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * Width + x)]; };
    EXPECT_EQ(at(5, 5), at(Width - 5, 5));
    EXPECT_NE(at(Width / 2, Height - 30), at(5, 5));

    kit.Close();
}

// A preset naming Broken.fx, which did not compile: the top bar's warning, a tile that failed, and
// the Add sheet with the compiler's error, at the least opacity over the darkest and the brightest
// game. The panel drawn there keeps the palette's text readable.
TEST_F(TrayWindowTest, ABrokenEffectReadsInBothThemesOverAnyGame)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    model.effects->tiles[0].gpu_ms = 0.84f;
    model.effects->tiles[2].failed = true;
    model.effects->problems = {
        {"Broken.fx", "Broken.fx(7, 1): error X3000: syntax error: unexpected 'identifier', expected ';'"}};
    model.games[0].broken = {"Broken@Broken.fx did not compile: Broken.fx(7, 1): error X3000: syntax error: "
                             "unexpected 'identifier', expected ';'"};
    model.menu_key = "Home";
    model.menu_opacity = 0.2f;
    RecordingHost host;

    struct Look {
        const char* name;
        bool dark;
        float game;  // the stand-in game's grey
    };
    const Look looks[] = {{"light-over-black", false, 0},
                          {"light-over-white", false, 1},
                          {"dark-over-black", true, 0},
                          {"dark-over-white", true, 1}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        launcher::tray::State tray;                                                // over the game
        for (ImGuiWindow* window : GImGui->Windows) window->StateStorage.Clear();  // groups start closed
        tray.sheet = launcher::tray::AddSheetKind;
        tray.addSlot = "Broken.fx";  // its errors shown once its group is open
        model.dark_menu = look.dark;
        const auto frame = [&](ImVec2 mouse, bool down) {
            BeginFrame(kit, mouse, down);
            ui::SetTheme(look.dark);
            launcher::tray::DrawOverlay(model, host, 1.0f, false, tray);
            ImGui::Render();
        };
        const ImVec2 away(-FLT_MAX, -FLT_MAX);
        for (int i = 0; i < 150; ++i) frame(away, false);

        // Open "Did not compile": its heading follows the note that every effect is in the preset.
        const ImGuiWindow* library = WindowNamed("##library");
        ASSERT_NE(library, nullptr);
        const ImVec2 corner = library->Pos;
        const float width = library->Size.x - 8;
        float note = 0;
        BeginFrame(kit, away, false);
        note = 4 + ui::MeasureText("Every effect is in the preset.", 19.2f, false, width - 9.6f).y;
        ImGui::EndFrame();
        const ImVec2 heading(corner.x + 4 + 20, corner.y + 4 + note + launcher::tray::GridGap + 15);
        frame(heading, false);
        frame(heading, true);
        frame(heading, false);
        for (int i = 0; i < 90; ++i) frame(away, false);

        const ImGuiWindow* panel = WindowNamed("##tray");
        ASSERT_NE(panel, nullptr);
        const ImVec2 margin(panel->Pos.x + 8, panel->Pos.y + panel->Size.y / 2);
        int presented = 0;
        for (int i = 0; i < 100 && presented < 3; ++i) {
            frame(away, false);
            if (kit.Present({{look.game, look.game, look.game, 1.0f}})) ++presented;
        }
        vkQueueWaitIdle(gVulkan.queue);
        ASSERT_EQ(presented, 3);
        const std::vector<uint32_t> pixels = ReadWindow(kit.window, Width, Height);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
        const std::string picture = std::string(CORVANTA_BINARY_DIR) + "/tray-broken-" + look.name + ".png";
        EXPECT_TRUE(testing_support::WriteRgbPng(picture, pixels, Width, Height));

        const ImU32 ground =
            testing_support::FromRgb(pixels[static_cast<size_t>(margin.y) * Width + static_cast<size_t>(margin.x)]);
        for (ImU32 text : {ui::Palette.Text, ui::Palette.MutedText, ui::Palette.Danger, ui::Palette.Warning})
            EXPECT_GE(testing_support::ContrastRatio(text, ground), 4.5) << "see " << picture;
    }
    kit.Close();
}

// The line under the preset's name ("1 of 1 effect on") is the smallest text of the panel, drawn
// thin: measured as it shows, its most inked pixel against the ground around it, at the least size
// the menu is drawn at over a game, with the preset's button at rest and hovered, in both themes
// over the darkest and the brightest game.
TEST_F(TrayWindowTest, TheLineUnderThePresetsNameReadsAtTheLeastSizeHoveredOrNot)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    model.effects->tiles = {model.effects->tiles[0]};
    model.menu_opacity = 0.2f;
    RecordingHost host;
    // The in-game menu's least scale: a small game window at the least menu size.
    constexpr float Scale = 0.75f * 0.75f;

    struct Look {
        const char* name;
        bool dark;
        float game;
    };
    const Look looks[] = {{"light-over-black", false, 0},
                          {"light-over-white", false, 1},
                          {"dark-over-black", true, 0},
                          {"dark-over-white", true, 1}};
    for (const Look& look : looks) {
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(std::string(look.name) + (hovered ? ", hovered" : ", at rest"));
            launcher::tray::State tray;
            model.dark_menu = look.dark;
            ImVec2 mouse(-FLT_MAX, -FLT_MAX);
            const auto frame = [&] {
                BeginFrame(kit, mouse, false);
                ui::SetTheme(look.dark);
                launcher::tray::DrawOverlay(model, host, Scale, false, tray);
                ImGui::Render();
            };
            for (int i = 0; i < 150; ++i) frame();

            // The preset's button: second in the bar's one row, at the panel's bottom left.
            const ImGuiWindow* panel = WindowNamed("##tray");
            ASSERT_NE(panel, nullptr);
            const float s = Scale;
            const ImVec2 button(panel->Pos.x + 16 * s + 48 * s, panel->Pos.y + panel->Size.y - 16 * s - 48 * s);
            // Hovered near its top left corner, so that the tooltip it shows later lies clear of
            // the line, which is drawn before that.
            if (hovered) mouse = ImVec2(button.x + 12 * s, button.y + 4 * s);
            int presented = 0;
            for (int i = 0; i < 100 && presented < 2; ++i) {
                frame();
                if (kit.Present({{look.game, look.game, look.game, 1.0f}})) ++presented;
            }
            vkQueueWaitIdle(gVulkan.queue);
            ASSERT_EQ(presented, 2);
            EXPECT_EQ(GImGui->HoveredId != 0, hovered);
            const std::vector<uint32_t> pixels = ReadWindow(kit.window, Width, Height);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
            const std::string picture = std::string(CORVANTA_BINARY_DIR) + "/tray-status-" + look.name +
                                        (hovered ? "-hovered" : "") + ".png";
            EXPECT_TRUE(testing_support::WriteRgbPng(picture, pixels, Width, Height));

            // The line lies centred 35 below the button's top, between 8 from either side.
            const ImVec2 from(button.x + 8 * s, button.y + 29 * s);
            const ImVec2 to(button.x + 232 * s, button.y + 42 * s);
            EXPECT_GE(MostInkedContrast(pixels, from, to), 4.5) << "see " << picture;
        }
    }
    ui::SetTheme(false);
    kit.Close();
}

// An effect of the preset that did not compile is named with its error on the preset pill's line
// and in the Presets sheet, in the warning colour of either theme; the pictures are saved as
// tray-broken-light.png and tray-broken-dark.png in the build folder.
TEST_F(TrayWindowTest, AnEffectThatDidNotCompileIsNamedWithItsErrorInBothThemes)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    // Off, so that no tile's accent ripple shares the warning's colour.
    for (launcher::EffectEntry& tile : model.effects->tiles) {
        tile.enabled = false;
        tile.listed_off = true;
    }
    model.games[0].broken = {"Broken.fx did not compile: Broken.fx(7, 1): error X3000: syntax error: unexpected "
                             "'identifier', expected ';'"};
    model.games[0].missing = {"Gone.fx"};
    RecordingHost host;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ui::SetTheme(dark);
        tray = launcher::tray::State();
        const std::vector<uint32_t> pixels = Draw(kit, model, host, launcher::tray::PresetsSheetKind);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
        EXPECT_TRUE(testing_support::WriteRgbPng(
            std::string(CORVANTA_BINARY_DIR) + (dark ? "/tray-broken-dark.png" : "/tray-broken-light.png"), pixels,
            Width, Height));
        // The warnings' text: pixels that the glyphs cover whole are the warning colour itself.
        const ImU32 warning = ui::Palette.Warning;
        const uint32_t rgb = (warning & 0xFF) << 16 | (warning & 0xFF00) | (warning >> 16 & 0xFF);
        const auto near = [&](uint32_t pixel) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > 8)
                    return false;
            return true;
        };
        EXPECT_GE(std::count_if(pixels.begin(), pixels.end(), near), 10);
    }
    ui::SetTheme(false);
    kit.Close();
}

}  // namespace
