// Launcher views as a user sees them, in a real window under Xvfb drawn by the kit's Vulkan
// renderer on lavapipe: the running game's page right after a start, before its preset's
// effects have loaded, and a refused shortcut with its reason. Saved in the build folder.

#include "effects/effect_installer.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher_scene.hpp"
#include "support/kit_window.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

constexpr int Width = 1120;
constexpr int Height = 740;

class LauncherPicturesTest : public GlfwWindowTest {
protected:
    void SetUp() override
    {
        GlfwWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(kit_.Open(Width, Height, "Corvanta"));
        launcher::UseInterfaceState(window_);
        platform::TheLauncherFrame() = platform::LauncherFrame();
    }
    void TearDown() override
    {
        kit_.Close();
        GlfwWindowTest::TearDown();
    }

    // The window's pixels once the drawing has settled (sheets and tweens), saved under the name.
    std::vector<uint32_t> Picture(const std::function<void()>& draw, const std::string& name)
    {
        const double start = glfwGetTime();
        int presented = 0;
        for (int frame = 0; frame < 100000 && presented < 3; ++frame) {
            glfwPollEvents();
            ui::BeginWindowFrame(kit_.input);
            ui::ApplyTheme(ImGui::GetStyle());
            draw();
            ImGui::Render();
            if (glfwGetTime() - start < 1.5) continue;
            if (kit_.Present({{0.043f, 0.043f, 0.047f, 1.0f}})) ++presented;
        }
        vkQueueWaitIdle(gVulkan.queue);
        EXPECT_EQ(presented, 3);
        std::vector<uint32_t> pixels = ReadWindow(kit_.window, Width, Height);
        EXPECT_TRUE(testing_support::WriteRgbPng(std::string(CORVANTA_BINARY_DIR) + "/" + name, pixels, Width, Height));
        return pixels;
    }

    // Pixels within the tolerance of the ImGui colour, in the rectangle.
    static int CountNear(const std::vector<uint32_t>& pixels, ImU32 colour, int x0, int y0, int x1, int y1)
    {
        const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * Width + x];
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                            static_cast<int>((rgb >> shift) & 0xFF)) <= 24;
                count += near ? 1 : 0;
            }
        return count;
    }

    KitWindow kit_;
    launcher::InterfaceState window_;  // the launcher window's
    RecordingHost host_;
    launcher::Model model_ = SampleModel();
};

// The game page of the running game as the launcher window draws it.
void DrawPage(const launcher::Model& model, launcher::Host& host)
{
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    launcher::DrawGamePage(model, host, 0, ImVec2(40, 20), 1000, true);
    ImGui::End();
}

TEST_F(LauncherPicturesTest, TheRunningGamesPageRightAfterAStartSaysItsEffectsAreLoading)
{
    // The preset lists effects, none has loaded yet: the Model says so with an empty list.
    model_.effects = launcher::EffectList();
    model_.effects->loading = true;
    const std::vector<uint32_t> loading =
        Picture([&] { DrawPage(model_, host_); }, "game-page-after-start.png");
    model_.effects->loading = false;
    const std::vector<uint32_t> empty = Picture([&] { DrawPage(model_, host_); }, "game-page-empty-preset.png");
    // The card's top bar carries the loading line; an empty preset's has none.
    int differing = 0;
    for (size_t i = 0; i < loading.size(); ++i) differing += loading[i] != empty[i] ? 1 : 0;
    EXPECT_GT(differing, 100) << "see game-page-after-start.png and game-page-empty-preset.png";
}

TEST_F(LauncherPicturesTest, ARefusedShortcutsReasonShowsUnderItsRowInView)
{
    launcher::Views().pageRequest = 2;
    launcher::Views().settingsTab = 2;
    model_.shortcut_error = "Turn effects on or off and previous preset cannot share Ctrl+F8.";
    model_.shortcut_error_row = 6;
    const std::vector<uint32_t> pixels =
        Picture([&] { launcher::DrawLauncherViews(model_, host_, 1, window_); }, "launcher-shortcut-refused.png");
    EXPECT_GT(CountNear(pixels, ui::Palette.Danger, 0, 0, Width, Height), 30)
        << "see launcher-shortcut-refused.png";
}

// The effects download that failed offline, as its card says it on the Messages sheet: one
// plain sentence, the address whole and inside the card.
TEST_F(LauncherPicturesTest, AnOfflineDownloadsCardKeepsItsAddressWholeInsideTheSheet)
{
    const std::string address = DefaultInstallSources().effectListUrl;
    launcher::Card card;
    card.title = "Installing effects failed";
    card.text = "Could not download " + address + ": the server could not be reached. Check your connection.";
    card.progress = -1;
    card.buttons = {"Try again"};
    model_.cards = {card};
    launcher::Views().pageRequest = 4;
    const std::vector<uint32_t> pixels =
        Picture([&] { launcher::DrawLauncherViews(model_, host_, 1, window_); }, "launcher-messages-offline.png");
    // The sheet is 736 wide and centred: nothing of the card's text lies right of it, under the
    // title bar (whose navigation, dimmed behind the sheet, is as grey as muted text).
    const int sheetRight = (Width + 736) / 2;
    EXPECT_GT(CountNear(pixels, ui::Palette.MutedText, 0, 0, sheetRight, Height), 100)
        << "see launcher-messages-offline.png";
    EXPECT_EQ(CountNear(pixels, ui::Palette.MutedText, sheetRight, 52, Width, Height), 0)
        << "see launcher-messages-offline.png";
}

// The add-ons sheet of an install the user cannot change, right after the folder did not open:
// why it did not, in red, and why nothing can be installed, above the rows whose Install is off.
TEST_F(LauncherPicturesTest, TheAddonsSheetSaysWhyItsFolderDidNotOpenAndWhyNothingInstalls)
{
    launcher::AddonEntry upscaler;
    upscaler.id = "upscaler";
    upscaler.name = "Upscaler";
    upscaler.description = "Renders the game smaller and scales the picture up.";
    upscaler.official = true;
    upscaler.state = 0;
    model_.addons = std::vector<launcher::AddonEntry>{upscaler};
    model_.addons_open_error =
        "Could not open /opt/Corvanta/Addons: this desktop has no file manager to show folders. Install one, such as "
        "nautilus.";
    model_.addons_refusal = "You cannot change files in /opt/Corvanta, so add-ons cannot be installed or added there. "
                            "Install Corvanta for yourself with its setup.";
    launcher::Views().pageRequest = 3;
    const std::vector<uint32_t> pixels =
        Picture([&] { launcher::DrawLauncherViews(model_, host_, 1, window_); }, "launcher-addons-refused.png");
    EXPECT_GT(CountNear(pixels, ui::Palette.Danger, 0, 0, Width, Height), 30) << "see launcher-addons-refused.png";
    EXPECT_GT(CountNear(pixels, ui::Palette.Warning, 0, 0, Width, Height), 30) << "see launcher-addons-refused.png";
}

// A game's page ends with its HDR output row, whose note says what the switch does here.
TEST_F(LauncherPicturesTest, TheHdrRowSaysEveryGameShowsInSdr)
{
    float pageHeight = 0;
    const std::vector<uint32_t> pixels = Picture(
        [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            // The page's foot, with its last rows, in view.
            const float top = std::min(20.0f, static_cast<float>(Height) - 30 - pageHeight);
            pageHeight = launcher::DrawGamePage(model_, host_, 1, ImVec2(40, top), 1000, true);
            ImGui::End();
        },
        "game-page-hdr-row.png");
    EXPECT_GT(pageHeight, 0);
    EXPECT_GT(CountNear(pixels, ui::Palette.MutedText, 0, Height / 2, Width, Height), 100)
        << "see game-page-hdr-row.png";
}

}  // namespace
