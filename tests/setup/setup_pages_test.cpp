// The setup's pages headless, drawn into the kit's harness as the window draws them.

#include "setup/setup_pages.hpp"

#include "setup/setup_jobs.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_window_state.hpp"
#include "setup_test_folder.hpp"
#include "support/test_files.hpp"
#include "support/ui_harness.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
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

    // The first place down the content panel at x that shows the hand cursor: a link or button.
    ImVec2 FindHand(float x, float from = 80, float to = 400)
    {
        for (float y = from; y < to; y += 4) {
            ui_.MoveMouse(ImVec2(x, y));
            Draw();
            if (ImGui::GetMouseCursor() == ImGuiMouseCursor_Hand) return ImVec2(x, y + 4);
        }
        ADD_FAILURE() << "nothing to click at " << x;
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

// Why the privacy policy did not open shows above its link on the page the user clicked it on,
// and goes when the user moves to another page.
TEST_F(SetupPagesTest, APrivacyLinkProblemStaysOnlyOnThePageItWasClickedOn)
{
    const SetupTestFolder bin;  // no xdg-open on the way
    setenv("PATH", bin.Path().c_str(), 1);
    const auto reasonShown = [] {
        const ImRect reason = UiHarness::Bounds(VerticesOfColour(ui::Palette.Danger));
        return reason.Min.y < reason.Max.y && reason.Max.x < 236;  // in the sidebar
    };
    Draw();
    ui_.Click(ImVec2(60, 640 - 74 + 8), setup::DrawSetupPage);
    Draw();
    EXPECT_TRUE(reasonShown()) << "the reason is not drawn";
    setup::Window.page = setup::kDonePage;
    Draw();
    EXPECT_FALSE(reasonShown());
    setup::Window.page = setup::kWelcomePage;
    Draw();
    EXPECT_FALSE(reasonShown()) << "an old reason came back";
}

// The failed page shows the log this run wrote, read once through the file the run holds. The
// name is another user's pipe by now, which never answers, or their link to a file of their
// choice: neither is opened, and the window goes on drawing.
TEST_F(SetupPagesTest, TheLogDialogShowsTheLogThisRunWroteWhateverHasItsNameNow)
{
    const SetupTestFolder folder;
    const std::filesystem::path log = folder.Path() / "Corvanta-Setup.log", theirs = folder.Path() / "theirs";
    testing_support::WriteFile(theirs, "their text");
    const std::function<void()> swaps[] = {
        [&] { ASSERT_EQ(mkfifo(log.c_str(), 0666), 0); },
        [&] { std::filesystem::create_symlink(theirs, log); },
    };
    for (const std::function<void()>& swap : swaps) {
        setup::OpenSetupLog(log);
        setup::SetupLog("Error: the run's own line");
        std::filesystem::remove(log);
        swap();
        setup::Window.page = setup::kFailedPage;
        setup::Window.shownLog.clear();
        ui_.Frames(3, setup::DrawSetupPage);
        ui_.Click(FindHand(290), setup::DrawSetupPage);
        ui_.Frames(3, setup::DrawSetupPage);
        EXPECT_NE(setup::Window.shownLog.find("Error: the run's own line\r\n"), std::string::npos)
            << setup::Window.shownLog;
        EXPECT_EQ(setup::Window.shownLog.find("their text"), std::string::npos);
        ui_.Click(FindHand(720, 400, 600), setup::DrawSetupPage);  // the dialog's Close
        std::filesystem::remove(log);
    }

    // Without a log of this run the page says why in the link's place.
    setup::OpenSetupLog(folder.Path() / "missing" / "Corvanta-Setup.log");
    setup::Window.shownLog.clear();
    Draw();
    EXPECT_NE(setup::SetupLogFailure(), "");
    for (float y = 80; y < 400; y += 4) {
        ui_.MoveMouse(ImVec2(290, y));
        Draw();
        EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand) << "a link at " << y;
    }
    setup::OpenSetupLog(folder.Path() / "closing.log");
}

// "Go back to try again." is offered where trying again can help: after a cancel or a failure
// of no known remedy, not after one whose sentence names what the user must change first.
TEST_F(SetupPagesTest, TheFailedPageOffersTryingAgainOnlyWhereItCanHelp)
{
    // The page's muted line is the only text in that colour right of the sidebar.
    const auto mutedLineShown = [] {
        for (const ImDrawVert& vertex : VerticesOfColour(ui::Palette.MutedText))
            if (vertex.pos.x > 236) return true;
        return false;
    };
    const SetupTestFolder folder;
    setup::OpenSetupLog(folder.Path() / "Corvanta-Setup.log");  // the page's link is drawn in the body colour
    const struct {
        bool cancelled, mendFirst, offered;
    } cases[] = {
        {true, false, true},
        {false, false, true},
        {false, true, false},
    };
    for (const auto& c : cases) {
        setup::InstallJob.error = c.cancelled ? "" : "Setup changed nothing, as it cannot record the installation.";
        setup::InstallJob.cancelled = c.cancelled;
        setup::InstallJob.mendFirst = c.mendFirst;
        setup::Window.page = setup::kFailedPage;
        ui_.Frames(2, setup::DrawSetupPage);
        EXPECT_EQ(mutedLineShown(), c.offered) << c.cancelled << c.mendFirst;
    }
    setup::InstallJob.error.clear();
    setup::InstallJob.cancelled = setup::InstallJob.mendFirst = false;
    setup::OpenSetupLog(folder.Path() / "closing.log");
}

}  // namespace
