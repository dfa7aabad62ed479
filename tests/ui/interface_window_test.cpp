// The kit in a real window under Xvfb, drawn by its Vulkan renderer on lavapipe with the
// validation layer on: the gallery of widgets in both themes with one picture of the program's
// own, read back from the X server; and the window layer's input reaching each window's own
// context.

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/window_target.hpp"
#include "support/kit_window.hpp"
#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/interface_renderer.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"
#include "ui/text.hpp"
#include "ui/tile_face.hpp"
#include "ui/window_input.hpp"

#include <imgui_internal.h>

#include <cstring>

namespace {

constexpr int Width = 720;
constexpr int Height = 400;

// A 4 x 4 picture in four single-colour quadrants: red, green / blue, white.
constexpr uint32_t QuadrantColours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};

// Fills a small image through a staging buffer and a one-shot command buffer, and returns it ready
// for sampling. The caller owns the image and has to destroy it once the renderer no longer uses
// it.
GpuImage UploadQuadrants()
{
    uint32_t pixels[16];
    for (int y = 0; y < 4; ++y) {
        // Halving x and y maps the 16 pixels to four 2 x 2 blocks. Pixel (3, 1) gives (1 / 2) * 2
        // + 3 / 2 = 1, the green one.
        for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = QuadrantColours[(y / 2) * 2 + x / 2];
    }
    GpuImage image;
    EXPECT_TRUE(CreateImage(gVulkan, image, 4, 4, 1, VK_FORMAT_R8G8B8A8_UNORM,
                            VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT));
    GpuBuffer staging;
    EXPECT_TRUE(gVulkan.CreateBuffer(staging, sizeof pixels, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false));
    std::memcpy(staging.mapped, pixels, sizeof pixels);
    VkCommandBuffer commands = gVulkan.BeginOneShot();
    // Has to come before the copy, which names the general layout as the one the image is in.
    InitImageLayout(commands, image);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {4, 4, 1};
    vkCmdCopyBufferToImage(commands, staging.buffer, image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    // Makes the copied pixels visible to the commands that sample the image later.
    FullBarrier(commands);
    EXPECT_TRUE(gVulkan.SubmitOneShot(commands));
    // The copy reads from this buffer, so it may go only after the submission.
    gVulkan.DestroyBuffer(staging);
    return image;
}

// 0xRRGGBB of a palette colour drawn opaque.
uint32_t Rgb(ImU32 colour)
{
    // ImU32 keeps red in its lowest byte, so red and blue change places and alpha is dropped:
    // 0xFF332211 becomes 0x112233.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Compares red, green and blue separately, each within 2 steps, so that rounding on the way to the
// screen passes. Compared as whole numbers, 0x0000FF and 0x000100 would look like neighbours. The
// top byte is ignored.
void ExpectColourNear(uint32_t actual, uint32_t expected, const char* what)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_NEAR(a, e, 2) << what << std::hex << ": 0x" << actual << " instead of 0x" << expected;
    }
}

class InterfaceWindowTest : public GlfwWindowTest {
protected:
    GLFWwindow* MakeWindow() { return testing_support::MakeFixedWindow(Width, Height, "Corvanta kit gallery"); }
};

// One theme's half of the gallery.
struct GalleryPanel {
    bool Dark;
    float Left;
    ImVec2 PrimaryButton;  // where the primary button went
};

// Draws one half of the window in the panel's theme and notes where the primary button went, so
// that the test can sample its fill later. The slider value belongs to the caller and is shared by
// both panels.
void DrawPanel(GalleryPanel& panel, float& slider)
{
    // The theme is global and the palette is read by every call below, so it is switched before
    // anything is drawn. It stays switched on return.
    ui::SetTheme(panel.Dark);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float x = panel.Left;
    drawList->AddRectFilled(ImVec2(x, 0), ImVec2(x + Width / 2.0f, Height), ui::Palette.Surface);
    ui::DrawTextFit(drawList, x + 20, x + 340, 30, panel.Dark ? "Dark theme" : "Light theme", ui::Palette.Text, 24.96f,
                    true, false);
    panel.PrimaryButton = ImVec2(x + 20, 60);
    // Both panels use the same labels in one window. The flag, 0 or 1, goes into their IDs and
    // keeps the widgets of the two halves apart.
    ImGui::PushID(panel.Dark);
    ui::Button("Save", panel.PrimaryButton, 40, ui::Primary);
    ui::Button("Cancel", ImVec2(x + 140, 60), 40, ui::Secondary);
    ui::Button("Later", ImVec2(x + 260, 60), 40, ui::Quiet);
    ui::ToggleSwitch("##switch", ImVec2(x + 20, 120), true);
    ui::ToggleSwitch("##off", ImVec2(x + 90, 120), false);
    ui::PowerButton("##power", ImVec2(x + 160, 114), true, nullptr);
    ui::SegmentedChoice("segments", ImVec2(x + 20, 170), {"Low", "Medium", "High"}, 1, true);
    ui::SliderSpec spec;
    spec.Label = "Strength";
    spec.Max = 100;
    spec.Format = "%.0f %%";
    spec.FillColor = ui::AccentColor(4);
    ui::SliderField("slider", ImVec2(x + 20, 230), ImVec2(320, 44), spec, slider);
    ui::TileFace tile;
    tile.Name = "Ambient Occlusion";
    tile.Accent = ui::AccentColor(panel.Dark ? 5 : 1);
    tile.Ripple = 1;
    tile.Emphasis = 1;
    tile.DotFill = 1;
    tile.DotCore = 1;
    ui::DrawTileFace(drawList, ImVec2(x + 20, 290), ImVec2(x + 150, 380), tile);
    ImGui::PopID();
}

// Draws both panels and the uploaded picture until three frames are presented, then reads the
// window back and samples single pixels. The sample points are spots where one flat colour is
// expected, clear of text and edges.
TEST_F(InterfaceWindowTest, GalleryInBothThemesWithAPictureDrawsWhereItShould)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta kit gallery"));
    GpuImage picture = UploadQuadrants();
    const ImTextureID texture = kit.renderer.AddTexture(picture.sampledView);
    ASSERT_NE(texture, nullptr);

    // Inside the dark panel, in the free area right of the tile: the tile ends at x = 360 + 150 =
    // 510 and the picture covers 560 to 672.
    const ImVec2 pictureMin(560, 280);
    const float pictureSize = 112;
    GalleryPanel panels[2] = {{false, 0, {}}, {true, Width / 2.0f, {}}};
    float slider = 65;
    int presented = 0;
    // A frame counts only if Present succeeds, so up to 12 attempts are made for the three wanted.
    // The bound keeps a window that never presents from hanging the test.
    for (int frame = 0; frame < 12 && presented < 3; ++frame) {
        glfwPollEvents();
        ui::BeginWindowFrame(kit.input);
        ui::ApplyTheme(ImGui::GetStyle());
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(Width, Height));
        ImGui::Begin("##gallery", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        for (GalleryPanel& panel : panels) DrawPanel(panel, slider);
        // Added after the panels, so it lies on top of the dark panel's background.
        ImGui::GetWindowDrawList()->AddImage(texture, pictureMin,
                                             ImVec2(pictureMin.x + pictureSize, pictureMin.y + pictureSize));
        ImGui::End();
        ImGui::Render();

        if (kit.Present({{0.5f, 0.5f, 0.5f, 1.0f}})) ++presented;
    }
    // Lets the GPU finish before the window is read, and before the texture and its image are
    // destroyed at the end.
    vkQueueWaitIdle(gVulkan.queue);
    ASSERT_EQ(presented, 3);

    const std::vector<uint32_t> pixels = ReadWindow(kit.window, Width, Height);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
    EXPECT_TRUE(
        testing_support::WriteRgbPng(std::string(CORVANTA_BINARY_DIR) + "/ui-gallery.png", pixels, Width, Height));
    const auto at = [&](float x, float y) { return pixels[static_cast<int>(y) * Width + static_cast<int>(x)]; };

    // The picture's quadrants where they were drawn.
    const float quarter = pictureSize / 4;
    ExpectColourNear(at(pictureMin.x + quarter, pictureMin.y + quarter), 0xFF0000, "top-left quadrant");
    ExpectColourNear(at(pictureMin.x + 3 * quarter, pictureMin.y + quarter), 0x00FF00, "top-right quadrant");
    ExpectColourNear(at(pictureMin.x + quarter, pictureMin.y + 3 * quarter), 0x0000FF, "bottom-left quadrant");
    ExpectColourNear(at(pictureMin.x + 3 * quarter, pictureMin.y + 3 * quarter), 0xFFFFFF, "bottom-right quadrant");

    // The primary button's fill in its rounded left end: Text of each theme.
    ui::SetTheme(false);
    // The palette holds one theme at a time, so the expected colours are copied out while each
    // theme is set.
    const uint32_t lightText = Rgb(ui::Palette.Text);
    const uint32_t lightSurface = Rgb(ui::Palette.Surface);
    ui::SetTheme(true);
    const uint32_t darkText = Rgb(ui::Palette.Text);
    const uint32_t darkSurface = Rgb(ui::Palette.Surface);
    ui::SetTheme(false);
    // Half of the button's height of 40 and 12 in from its left end: inside the rounding and left
    // of the label. For the light panel that is pixel (32, 80).
    ExpectColourNear(at(panels[0].PrimaryButton.x + 12, panels[0].PrimaryButton.y + 20), lightText, "light button");
    ExpectColourNear(at(panels[1].PrimaryButton.x + 12, panels[1].PrimaryButton.y + 20), darkText, "dark button");
    // Row 390 is below the tile, which ends at 380. The dark sample at x = 710 is also right of
    // the picture.
    ExpectColourNear(at(300, 390), lightSurface, "light panel");
    ExpectColourNear(at(Width - 10, 390), darkSurface, "dark panel");

    // The renderer's texture refers to the image's view, so it is removed before the image, and
    // both go before the kit closes.
    kit.renderer.RemoveTexture(texture);
    DestroyImage(gVulkan, picture);
    kit.Close();
}

// Feeds events to two windows by calling their GLFW callbacks directly, then looks into each ImGui
// context. Events must follow the window they are sent to, whichever context is current. The
// second half covers keys released before a frame could see them and the modifiers remembered for
// a press.
TEST_F(InterfaceWindowTest, EachWindowsInputReachesItsOwnContext)
{
    GLFWwindow* launcher = MakeWindow();
    GLFWwindow* overlay = MakeWindow();
    ASSERT_TRUE(launcher && overlay);
    ui::WindowInput launcherInput;
    ui::WindowInput overlayInput;
    ui::AttachWindowInput(launcherInput, launcher);
    ui::AttachWindowInput(overlayInput, overlay);
    ASSERT_NE(launcherInput.Context, overlayInput.Context);

    // GLFW hands back the kit's callbacks when they are replaced; call them as GLFW would.
    const GLFWkeyfun key = glfwSetKeyCallback(launcher, nullptr);
    glfwSetKeyCallback(launcher, key);
    const GLFWcharfun character = glfwSetCharCallback(overlay, nullptr);
    glfwSetCharCallback(overlay, character);
    const GLFWscrollfun scroll = glfwSetScrollCallback(overlay, nullptr);
    glfwSetScrollCallback(overlay, scroll);
    ASSERT_TRUE(key && character && scroll);

    // The overlay's context is made current while the keys go to the launcher. A callback that
    // wrote to the current context would be caught by the checks below.
    ImGui::SetCurrentContext(overlayInput.Context);
    key(launcher, GLFW_KEY_RIGHT, 0, GLFW_PRESS, 0);
    key(launcher, GLFW_KEY_LEFT_SHIFT, 0, GLFW_PRESS, 0);
    character(overlay, 'x');
    scroll(overlay, 0, 2);
    EXPECT_EQ(ImGui::GetCurrentContext(), overlayInput.Context) << "the current context is left alone";

    const int right = ui::KeyIndex(shortcut_key::RightArrow);
    EXPECT_TRUE(launcherInput.Context->IO.KeysDown[right]);
    EXPECT_TRUE(launcherInput.Context->IO.KeyShift);
    EXPECT_FALSE(overlayInput.Context->IO.KeysDown[right]);
    EXPECT_EQ(overlayInput.Context->IO.InputQueueCharacters.Size, 1);
    EXPECT_EQ(launcherInput.Context->IO.InputQueueCharacters.Size, 0);
    EXPECT_EQ(overlayInput.Context->IO.MouseWheel, 2);
    EXPECT_EQ(launcherInput.Context->IO.KeyMap[ImGuiKey_Enter], ui::KeyIndex(shortcut_key::Enter));

    // A tap between two frames is still seen by the next frame, and let go at the one after.
    key(launcher, GLFW_KEY_RIGHT, 0, GLFW_RELEASE, 0);
    // No frame has begun since the press, so the release is held back.
    EXPECT_TRUE(launcherInput.Context->IO.KeysDown[right]);
    unsigned char* atlas = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    // Builds the font atlas, which ImGui needs before a frame can begin without a renderer backend
    // having done so.
    launcherInput.Context->IO.Fonts->GetTexDataAsAlpha8(&atlas, &atlasWidth, &atlasHeight);
    for (int frame = 0; frame < 2; ++frame) {
        ui::BeginWindowFrame(launcherInput);
        // Down in the first frame although already released, up in the second.
        EXPECT_EQ(launcherInput.Context->IO.KeysDown[right], frame == 0) << frame;
        ImGui::EndFrame();
    }
    // A key held across a frame goes up at once.
    key(launcher, GLFW_KEY_LEFT_SHIFT, 0, GLFW_RELEASE, 0);
    // Checked without beginning another frame: Shift has already been seen down by the frames
    // above, so nothing has to be held back.
    EXPECT_FALSE(launcherInput.Context->IO.KeyShift);

    // A quick Ctrl+F11 (Ctrl let go before the frame): F11 remembers the Ctrl of its press.
    key(launcher, GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, 0);
    key(launcher, GLFW_KEY_F11, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    key(launcher, GLFW_KEY_F11, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    key(launcher, GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    // F1 + 10 is F11. Control is up by now, so the answer can come only from what was noted at the
    // press; the overlay got no such press and reports 0.
    EXPECT_EQ(ui::ModifiersAtPress(launcher, shortcut_key::F1 + 10), GLFW_MOD_CONTROL);
    EXPECT_EQ(ui::ModifiersAtPress(overlay, shortcut_key::F1 + 10), 0);
    key(launcher, GLFW_KEY_F11, 0, GLFW_PRESS, 0);
    EXPECT_EQ(ui::ModifiersAtPress(launcher, shortcut_key::F1 + 10), 0) << "the last press counts";

    // Detached while the windows still exist, since detaching also clears the user pointer checked
    // below.
    ui::DetachWindowInput(launcherInput);
    ui::DetachWindowInput(overlayInput);
    EXPECT_EQ(glfwGetWindowUserPointer(launcher), nullptr);
    glfwDestroyWindow(launcher);
    glfwDestroyWindow(overlay);
}

// A slow frame: the pointer pressed, dragged and let go between two frames. The next frame still
// sees the button down where it was let go, so a drag ends there; the frame after lets go.
TEST_F(InterfaceWindowTest, ADragLetGoBetweenFramesEndsWhereThePointerWasLetGo)
{
    GLFWwindow* window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ui::WindowInput input;
    ui::AttachWindowInput(input, window);
    const GLFWmousebuttonfun button = glfwSetMouseButtonCallback(window, nullptr);
    glfwSetMouseButtonCallback(window, button);
    const GLFWcursorposfun pointer = glfwSetCursorPosCallback(window, nullptr);
    glfwSetCursorPosCallback(window, pointer);
    ASSERT_TRUE(button && pointer);
    unsigned char* atlas = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&atlas, &atlasWidth, &atlasHeight);

    // A frame with the pointer at rest at (20, 30) comes first, so the press that follows starts
    // from a position ImGui has already seen.
    pointer(window, 20, 30);
    ui::BeginWindowFrame(input);
    ImGui::EndFrame();
    // Press, two moves and release arrive with no frame in between, so the next frame has to take
    // in the whole drag at once.
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    pointer(window, 120, 30);
    pointer(window, 200, 40);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    for (int frame = 0; frame < 2; ++frame) {
        ui::BeginWindowFrame(input);
        // The first frame shows the button held at the release point, which lets a widget follow
        // the drag to its end. The second one reports it up.
        EXPECT_EQ(ImGui::GetIO().MouseDown[0], frame == 0) << frame;
        if (frame == 0) {
            EXPECT_EQ(ImGui::GetIO().MousePos.x, 200) << "where it was let go";
        }
        ImGui::EndFrame();
    }
    // A click where the pointer already was is let go at the next frame as before.
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    for (int frame = 0; frame < 2; ++frame) {
        ui::BeginWindowFrame(input);
        EXPECT_EQ(ImGui::GetIO().MouseDown[0], frame == 0) << frame;
        ImGui::EndFrame();
    }
    ui::DetachWindowInput(input);
    glfwDestroyWindow(window);
}

}  // namespace
