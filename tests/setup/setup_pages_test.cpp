// The setup's pages headless, drawn into the kit's harness as the window draws them.

#include "setup/setup_pages.hpp"

#include "setup/setup_window_state.hpp"
#include "setup_test_folder.hpp"
#include "support/ui_harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The welcome page as a new user meets it, in the setup window's size.
class SetupPagesTest : public testing::Test {
protected:
    static UiHarness::Options WindowOptions()
    {
        UiHarness::Options options;
        options.Display = ImVec2(900, 640);
        options.Dark = true;
        options.OwnWindow = false;  // the page makes its own window
        return options;
    }

    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        setup::Window = {};
        setup::Window.page = setup::kWelcomePage;
        setup::SetFolderField("/home/you/Games/Corvanta");
    }
    void TearDown() override
    {
        setenv("PATH", savedPath_.c_str(), 1);
        setup::Window = {};
    }

    void Draw() { ui_.Frame(setup::DrawSetupPage); }

    // Where the Browse button is: down the right end of the field's row, the first place that
    // shows the hand cursor.
    ImVec2 FindBrowse()
    {
        for (float y = 80; y < 400; y += 4) {
            ui_.MoveMouse(ImVec2(900 - 12 - 36 - 10, y));
            Draw();
            if (ImGui::GetMouseCursor() == ImGuiMouseCursor_Hand) return ImVec2(900 - 12 - 36 - 10, y + 8);
        }
        ADD_FAILURE() << "no Browse button";
        return {};
    }

    // The vertices of any window drawn in the colour.
    static std::vector<ImDrawVert> VerticesOfColour(ImU32 colour)
    {
        std::vector<ImDrawVert> found;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            for (const ImDrawVert& vertex : window->DrawList->VtxBuffer)
                if (vertex.col == colour) found.push_back(vertex);
        return found;
    }

    std::string savedPath_;
    UiHarness ui_{WindowOptions()};
};

TEST_F(SetupPagesTest, BrowseWithoutAFolderDialogSaysWhyUnderTheField)
{
    const SetupTestFolder bin;  // no zenity on the way
    setenv("PATH", bin.Path().c_str(), 1);
    Draw();
    const ImVec2 browse = FindBrowse();
    ui_.Click(browse, setup::DrawSetupPage);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (setup::Window.folderError.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Draw();
    }
    Draw();
    EXPECT_EQ(setup::Window.folderError, "Choosing a folder needs zenity, which is not installed.");
    EXPECT_FALSE(setup::Window.browsing) << "Browse is ready again";
    EXPECT_EQ(std::string(setup::Window.folderField), "/home/you/Games/Corvanta");
    // Drawn in the danger colour below the button the user clicked.
    const ImRect reason = UiHarness::Bounds(VerticesOfColour(ui::Palette.Danger));
    ASSERT_LT(reason.Min.y, reason.Max.y) << "the reason is not drawn";
    EXPECT_GT(reason.Min.y, browse.y);
    EXPECT_LT(reason.Min.y, browse.y + 80);

    // Typing in the field takes the reason away.
    ui_.Click(ImVec2(400, browse.y), setup::DrawSetupPage);
    ui_.Type("x", setup::DrawSetupPage);
    EXPECT_EQ(setup::Window.folderError, "");
}

}  // namespace
