// The tray over a grey stand-in for the game in a real window under Xvfb, drawn by the kit's
// Vulkan renderer on lavapipe: its tiles, top bar and an open Tune sheet, read back and saved as
// tray-overlay.png in the build folder.

#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "support/kit_window.hpp"
#include "ui/style.hpp"

namespace {

constexpr int Width = 1000;
constexpr int Height = 640;

class TrayWindowTest : public GlfwWindowTest {
protected:
    launcher::tray::State tray;  // over the game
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

    int presented = 0;
    for (int frame = 0; frame < 100000 && presented < 3; ++frame) {
        glfwPollEvents();
        ui::BeginWindowFrame(kit.input);
        ui::ApplyTheme(ImGui::GetStyle());
        if (frame == 1) tray.sheet = launcher::tray::TuneSheetKind;
        launcher::tray::DrawOverlay(model, host, 1.0f, false, tray);
        ImGui::Render();
        // Let the panel slide in and the sheet spring open before reading the picture.
        if (ImGui::GetTime() < 2.5) continue;
        if (kit.Present({{0.35f, 0.35f, 0.35f, 1.0f}})) ++presented;
    }
    vkQueueWaitIdle(gVulkan.queue);
    ASSERT_EQ(presented, 3);

    const std::vector<uint32_t> pixels = ReadWindow(kit.window, Width, Height);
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

}  // namespace
