// The tray over a grey stand-in for the game in a real window under Xvfb, drawn by the kit's
// Vulkan renderer on lavapipe: its tiles, top bar and an open Tune sheet, read back and saved as
// tray-overlay.png in the build folder.

#include "core/gpu/window_target.hpp"
#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "support/glfw_window_test.hpp"
#include "ui/fonts.hpp"
#include "ui/interface_renderer.hpp"
#include "ui/style.hpp"
#include "ui/window_input.hpp"

namespace {

constexpr int Width = 1000;
constexpr int Height = 640;

class TrayWindowTest : public GlfwWindowTest {};

TEST_F(TrayWindowTest, TheTrayOverTheGameWithATuneSheet)
{
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(Width, Height, "Corvanta tray", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    WindowTarget target;
    std::string error;
    testing::internal::CaptureStderr();
    const bool created = target.Create(window, false, error);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(created) << error;
    ui::WindowInput input;
    ui::AttachWindowInput(input, window);
    ui::LoadFonts(ui::InterRegularFace(), {}, ui::InterSemiBoldFace(), {}, ui::InterBoldFace());
    ui::InterfaceRenderer renderer;
    ASSERT_TRUE(renderer.Init(target.renderPass, 2, error)) << error;
    ASSERT_TRUE(renderer.UploadFonts());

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
    launcher::tray::States[0] = launcher::tray::State();
    launcher::tray::States[0].tuneEffect = "Bloom@Bloom.fx";

    int presented = 0;
    for (int frame = 0; frame < 100000 && presented < 3; ++frame) {
        glfwPollEvents();
        ui::BeginWindowFrame(input);
        ui::ApplyTheme(ImGui::GetStyle());
        if (frame == 1) launcher::tray::States[0].sheet = launcher::tray::TuneSheetKind;
        launcher::tray::DrawOverlay(model, host, 1.0f, false);
        ImGui::Render();
        // Let the panel slide in and the sheet spring open before reading the picture.
        if (ImGui::GetTime() < 2.5) continue;
        if (!target.BeginFrame(true)) continue;
        const VkClearColorValue grey = {{0.35f, 0.35f, 0.35f, 1.0f}};
        const VkImageSubresourceRange range = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(target.commandBuffer, target.currentImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &grey, 1,
                             &range);
        target.BeginRenderPass();
        renderer.Render(ImGui::GetDrawData(), target.commandBuffer);
        target.EndFrame();
        ++presented;
    }
    vkQueueWaitIdle(gVulkan.queue);
    ASSERT_EQ(presented, 3);

    const std::vector<uint32_t> pixels = ReadWindow(window, Width, Height);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
    EXPECT_TRUE(
        testing_support::WriteRgbPng(std::string(CORVANTA_BINARY_DIR) + "/tray-overlay.png", pixels, Width, Height));
    // The panel lies at the bottom centre: its inside differs from the game, the corners of the
    // window do not.
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * Width + x)]; };
    EXPECT_EQ(at(5, 5), at(Width - 5, 5));
    EXPECT_NE(at(Width / 2, Height - 30), at(5, 5));

    renderer.Shutdown();
    ui::DetachWindowInput(input);
    target.Destroy();
    glfwDestroyWindow(window);
}

}  // namespace
