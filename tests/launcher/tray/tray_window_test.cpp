// The tray over a grey stand-in for the game in a real window under Xvfb, drawn by the kit's
// Vulkan renderer on lavapipe: its tiles, top bar and an open Tune sheet, read back and saved as
// tray-overlay.png in the build folder.

#include "core/gpu/window_target.hpp"
#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "support/vulkan_test_support.hpp"
#include "support/xvfb_display.hpp"
#include "ui/fonts.hpp"
#include "ui/interface_renderer.hpp"
#include "ui/style.hpp"
#include "ui/window_input.hpp"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb/stb_image_write.h>

extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Width = 1000;
constexpr int Height = 640;

std::vector<uint32_t> ReadWindow(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    XSync(display, False);
    XImage* image = XGetImage(display, glfwGetX11Window(window), 0, 0, Width, Height, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image) return pixels;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
    XDestroyImage(image);
    return pixels;
}

void WritePng(const std::vector<uint32_t>& pixels, const std::string& path)
{
    std::vector<unsigned char> rgb;
    for (uint32_t pixel : pixels) {
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    EXPECT_NE(stbi_write_png(path.c_str(), Width, Height, 3, rgb.data(), Width * 3), 0);
}

class TrayWindowTest : public GpuTest {
protected:
    static void SetUpTestSuite()
    {
        GpuTest::SetUpTestSuite();
        display_ = std::make_unique<XvfbDisplay>();
        if (!display_->Start(startError_)) return;
        if (glfwInit() != GLFW_TRUE) startError_ = "GLFW could not start on " + display_->Name();
    }

    static void TearDownTestSuite()
    {
        if (startError_.empty()) glfwTerminate();
        display_.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(startError_.empty()) << startError_;
        OpenContext(false);
    }

    static inline std::unique_ptr<XvfbDisplay> display_;
    static inline std::string startError_;
};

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

    const std::vector<uint32_t> pixels = ReadWindow(window);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
    WritePng(pixels, std::string(CORVANTA_BINARY_DIR) + "/tray-overlay.png");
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
